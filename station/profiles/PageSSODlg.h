// The single-sign-on tab of the main window: registers the logon library
// with Winlogon and copies one LEAP or EAP-FAST profile of the adapter's
// registry profiles into the Winlogon subkey the library reads.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/CorvinaDlg.h"  // RegOpenKeyViaShell
#include "station/shell/ResizeDlg.h"

namespace corvina {

constexpr const char* kWinlogonKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kSsoKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Korvel";
constexpr const char* kGinaDll = "KorvelGina.DLL";

enum SsoControl : int {
  IDC_SSO_ENABLE = 1330,
  IDC_SSO_USE_WINLOGON = 1332,
  IDC_SSO_USE_PROFILE = 1333,
  IDC_SSO_PROMPT = 1334,
  IDC_SSO_PROFILES = 1340,
  IDC_SSO_APPLY = 1136,
};

// The page's forwarders to the hidden window's registry operations.
LSTATUS RegSetValueViaShell(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size, LPCSTR keyPath,
                            BOOL encrypt);
LSTATUS RegQueryValueViaShell(HKEY key, LPCSTR name, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt);
LSTATUS RegDeleteValueViaShell(HKEY key, LPCSTR name, LPCSTR keyPath);
LSTATUS RegDeleteKeyViaShell(HKEY key, LPCSTR subKey, LPCSTR keyPath);

class CPageSSODlg : public CStationPage<PAGE_EDGE_NONE, true> {
 public:
  enum { IDD = 2300 };
  explicit CPageSSODlg(CWnd* parent = nullptr);
  ~CPageSSODlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void FillProfileList();
  void LoadSsoState();
  void ShowSelectedProfile();
  void SaveCredentialChoice();
  // The logon library's registration and the page's values; false when a
  // key could not be opened or a value was refused.
  bool WriteSsoSettings();

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnEnableSso();
  afx_msg void OnCredentialChoice();
  afx_msg void OnSelectProfile();
  afx_msg void OnApply();

  int m_EnableSso = 0;
  int m_CredentialChoice = 0;
  CString m_ProfileName, m_Authentication, m_Ssid;
  CComboBox m_Profiles;
  CFont m_Font;

 private:
  void EnableControls(bool on);
  void ShowProfile(const CString& name);
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
