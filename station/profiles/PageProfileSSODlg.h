// The SSO sub-page of the 802.1X tab: a profile's single-sign-on choices,
// stored by the profile editor as the bits of SSOInfoInProf.
#pragma once

#include "platform/Afx.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageProfileSSODlg : public CStationPage<PAGE_EDGE_FRAME, false> {
 public:
  enum { IDD = 312 };
  explicit CPageProfileSSODlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // The stored SSOInfoInProf bits: 0 enable, 1 machine authentication, 2
  // post-logon.
  int Bits() const { return (m_EnableSso ? 1 : 0) | (m_AllowMachine ? 2 : 0) | (m_LogonType ? 4 : 0); }
  void SetBits(int bits);

  afx_msg void OnEnableSso();
  // The other choices are read as the user makes them, so that showing the
  // page again (which writes the fields to the controls) keeps them.
  afx_msg void OnChoice();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  int m_EnableSso = 0;
  int m_AllowMachine = 0;
  int m_LogonType = 0;  // 0 pre-logon, 1 post-logon

 private:
  bool m_bControlsMade = false;
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
