// The authentication and encryption tab of both security editors: the
// authentication mode, the cipher, the four WEP keys, the pre-shared key,
// the 802.1X switch and a stored LEAP profile's credentials. It decides
// which of its controls and which of its editor's tab buttons are usable,
// and checks the keys before the editor stores or uses them.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/profiles/SecurityTabs.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"
#include "station/survey/InfoWnd.h"

namespace corvina {

enum AuthIndex : int {
  AUTH_OPEN = 0, AUTH_SHARED, AUTH_LEAP, AUTH_WPA, AUTH_WPA_PSK, AUTH_WPA2, AUTH_WPA2_PSK, AUTH_WPA_NONE,
  AUTH_WAPI_PSK, AUTH_WAPI_CA, AUTH_CCKM, AUTH_CCX,
};
enum CipherIndex : int { CIPHER_NONE = 0, CIPHER_WEP, CIPHER_TKIP, CIPHER_AES, CIPHER_SMS4, CIPHER_TKIP_MFP,
                         CIPHER_AES_MFP };

// Menu commands of the authentication and cipher buttons, by index.
extern const UINT kAuthCommands[12];
extern const UINT kCipherCommands[7];
// The key format commands: Hexadecimal and ASCII of key n (0 to 3), and of
// the pre-shared key.
constexpr UINT ID_KEY_HEX(int n) { return 32842u + 2u * static_cast<UINT>(n); }
constexpr UINT ID_KEY_ASCII(int n) { return 32843u + 2u * static_cast<UINT>(n); }
constexpr UINT ID_PSK_HEX = 32912;
constexpr UINT ID_PSK_ASCII = 32913;

enum AuthEncryControl : int {
  IDC_AE_AUTH = 1076,
  IDC_AE_CIPHER = 1077,
  IDC_AE_8021X = 1078,
  IDC_AE_8021X_LABEL = 1316,
  IDC_AE_PSK = 1082,
  IDC_AE_PSK_FORMAT = 1068,
  IDC_AE_KEY1_RADIO = 1083,
  IDC_AE_KEY1 = 1090,
  IDC_AE_SHOW_PASSWORD = 3241,
  IDC_AE_LEAP_USER = 1130,
  IDC_AE_LEAP_PASSWORD = 1131,
  IDC_AE_LEAP_DOMAIN = 3143,
};

class CPageAuthEncryDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 182 };
  explicit CPageAuthEncryDlg(CWnd* parent = nullptr);
  ~CPageAuthEncryDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void InitDefaults();
  void ResetSettings();
  // The choices a network of the site survey asks for: its network type,
  // its security class (the survey's SecurityClass) and cipher text. The
  // first keeps Open for a network without privacy; the second, used when
  // connecting, knows the network is secured.
  void PresetFromNetwork(int infrastructure, int privacy, int securityClass, const CString& cipherText);
  void PresetFromNetworkSecurity(int infrastructure, int securityClass, const CString& cipherText);
  void RefreshFromFields();
  BOOL ValidateKeys();
  void ApplyAuthentication();
  void ApplyCipher();
  void UpdateWepKeyAccess();
  void EnableWepKeys(BOOL enable);
  void SetLeapMode(int mode);
  void ShowPasswords();
  void ReapplyKeyFormats();
  void UncheckAndHide8021X();

  afx_msg void OnAuthCommand(UINT id);
  afx_msg void OnCipherCommand(UINT id);
  afx_msg void OnKeyFormat(UINT id);
  afx_msg void OnPskFormat(UINT id);
  afx_msg void SelectWepKey();
  afx_msg void On8021X();
  afx_msg void OnShowPasswordClicked();
  afx_msg void OnLeapCipher();
  afx_msg LRESULT OnAuthMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCipherMenu(WPARAM wParam, LPARAM lParam);
  afx_msg void OnShowWindow(BOOL show, UINT status);

  CSecurityTabs* m_pTabs = nullptr;

  int m_AuthIndex = 0;
  int m_CipherIndex = 0;
  int m_Use8021X = 0;
  int m_WepKeyIndex = 0;
  int m_KeyFormat[4] = {1, 1, 1, 1};
  int m_PskFormat = 0;
  CString m_Psk;
  CString m_Keys[4];
  CString m_LeapUser, m_LeapPassword, m_LeapDomain;
  int m_LeapCipher = 0;
  int m_LeapMode = 0;
  int m_Infrastructure = 1;
  int m_HostFlag = 1;
  int m_ShowPassword = 0;

  CButtonST m_AuthButton;
  CButtonST m_CipherButton;
  CButtonST m_KeyFormatButton[4];
  CButtonST m_PskFormatButton;
  CSmartEdit m_PskEdit;
  CSmartEdit m_KeyEdit[4];
  CInfoWnd m_Info;
  CFont m_Font;

 private:
  void SetAuth(int index);
  void SetCipher(int index);
  void Show(int id, BOOL show);
  void Enable(int id, BOOL enable);
  void TabButtonsForMode();
  int EapMethod() const;
  bool Adhoc() const;
  bool m_bControlsMade = false;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
