// The EAP-FAST sub-page of the 802.1X tab. Its tab is never shown; it holds
// the four EAP-FAST values a profile stores.
#pragma once

#include "platform/Afx.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageEAPFastDlg : public CStationPage<PAGE_EDGE_FRAME, true> {
 public:
  enum { IDD = 275 };
  explicit CPageEAPFastDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_ProvisionMode = 1;  // ProvisionMode
  int m_UsePac = 1;         // UsePAC
  int m_InnerIndex = 0;     // 0 EAP-MSCHAP v2, 1 EAP-TLS, 2 Generic Token Card
  CString m_PacFilePath;    // PACFilePath

  DECLARE_MESSAGE_MAP()
};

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
  afx_msg void OnShowWindow(BOOL show, UINT status);

  int m_EnableSso = 0;
  int m_AllowMachine = 0;
  int m_LogonType = 0;  // 0 pre-logon, 1 post-logon

 private:
  bool m_bControlsMade = false;
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
