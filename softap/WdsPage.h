// The WDS page: WDS on or off and up to three peer access points. APPLY
// stores both under ApDefault, copies ApDefault into the class key and
// sends the peers (with a link key in the pre-shared-key modes).
#pragma once

#include "softap/MacListPage.h"

namespace belvane {

class CWdsPage : public CMacListPage {
 public:
  enum { IDC_ENABLE = 1171, IDC_DISABLE = 1172, IDC_LIST = 1173 };
  CWdsPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  void LoadList();
  afx_msg void OnEnable();
  afx_msg void OnDisable();
  afx_msg void ApplyList();

  int m_Policy = 1;  // radio index: 0 enabled, 1 disabled

 protected:
  void EnablePolicyControls(BOOL on) override {
    GetDlgItem(IDC_ENABLE)->EnableWindow(on);
    GetDlgItem(IDC_DISABLE)->EnableWindow(on);
  }
  BOOL ListIsOn() const override { return m_Policy == 0; }
  void ReportAddress(const CString& problem, int check) override;
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
