// The credentials sub-page of the 802.1X tab: user ID and password, tunnel
// ID and tunnel password, domain, and the password mode.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPage8021XDlg;

enum NamePasswordControl : int {
  IDC_NP_USER = 1102,
  IDC_NP_PASSWORD = 1104,
  IDC_NP_TUNNEL_ID = 1103,
  IDC_NP_TUNNEL_PASSWORD = 1105,
  IDC_NP_DOMAIN = 4265,
  IDC_NP_SHOW_PASSWORD = 3241,
  // The four mode IDs must stay consecutive and in this order: CheckRadioButton takes them as a
  // range, and m_PasswordMode is the position within it.
  IDC_NP_MODE_TOKEN = 1149,
  IDC_NP_MODE_STATIC = 1150,
  IDC_NP_MODE_WINDOWS = 1151,
  IDC_NP_MODE_PROMPT = 1152,
};

class CPageNamePasswordDlg : public CStationPage<PAGE_EDGE_FRAME, true> {
 public:
  enum { IDD = 236 };
  explicit CPageNamePasswordDlg(CWnd* parent = nullptr);
  ~CPageNamePasswordDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int SyncData(BOOL save);
  // OnInitDialog does not call this, so the enabling has to be requested after the owner's method
  // is known or changes.
  void ApplyMethod();
  void ShowPasswords();

  afx_msg void OnPasswordMode();
  afx_msg void OnShowPassword();
  afx_msg void OnShowWindow(BOOL show, UINT status);

  // Not owned by this page, and may be null.
  CPage8021XDlg* m_pOwner = nullptr;
  CString m_UserId, m_Password, m_TunnelId, m_TunnelPassword, m_Domain;
  int m_ShowPassword = 0;
  int m_PasswordMode = 1;
  CFont m_Font;

 private:
  // Guards the methods that need the dialog's controls.
  bool m_bControlsMade = false;
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
