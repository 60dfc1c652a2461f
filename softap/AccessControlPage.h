// The Access Control page: the policy (off, allow, reject) and up to 32
// station addresses. APPLY stores both under ApDefault, copies ApDefault
// into the class key and sends the list to the driver.
#pragma once

#include "softap/MacListPage.h"

namespace belvane {

class CAccessControlPage : public CMacListPage {
 public:
  enum { IDC_POLICY = 1132, IDC_LIST = 1139 };
  CAccessControlPage();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void LoadList();
  afx_msg void OnPolicyChange();
  afx_msg void ApplyList();

  int m_Policy = 0;
  CComboBox m_PolicyCombo;

 protected:
  void EnablePolicyControls(BOOL on) override { GetDlgItem(IDC_POLICY)->EnableWindow(on); }
  BOOL ListIsOn() const override { return m_Policy != 0; }
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
