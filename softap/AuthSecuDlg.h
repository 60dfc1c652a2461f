// The modal authentication and security dialog of the Config page. It edits
// a copy of the page's security record; the page takes the record back only
// when the dialog ends with IDOK. Nothing is stored or sent here.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApControls.h"

namespace belvane {

// The soft-AP's security record. WEP keys are always held as hexadecimal
// digits (10 or 26), whatever type the user typed them in.
struct ApSecuritySettings {
  int AuthenType = 0;     // 0 open, 1 shared, 4 WPA-PSK, 7 WPA2-PSK, 9 both; 3, 6, 8 the 802.1X modes
  int Encryption = 1;     // 0 WEP, 1 none, 4 TKIP, 6 AES, 8 TKIP and AES
  CString WPAPSK;
  int RekeyInterval = 60;
  int RekeyMethod = 0;    // 0 time, 1 packets
  int RadiusPort = 0;
  DWORD RadiusIP = 0;     // first octet in the most significant byte
  CString RadiusKey;
  int WEPKeyUse = 0;      // 0 to 3
  int WEPKeyType[4] = {};  // 0 hexadecimal, 1 ASCII
  CString WEPKey[4];
};

// True when the WEP keys are what the driver can take: the default key
// complete and each other key empty or complete (types: 0 hexadecimal 10 or
// 26 digits, 1 ASCII 5 or 13 characters).
bool WepKeysComplete(const CString keys[4], const int types[4], int defaultKey);
// True when a pre-shared key is 8 to 63 characters or 64 hexadecimal digits.
bool PreSharedKeyValid(const CString& key);

class CAuthSecuDlg : public CDialog {
 public:
  enum {
    IDC_AUTH = 6012,
    IDC_ENCRYPTION = 1111,
    IDC_PSK = 6053,
    IDC_REKEY = 1113,
    IDC_REKEY_UNIT = 1130,
    IDC_SHOW_PASSWORD = 1215,
    IDC_NOTE = 1214,
    IDC_RADIUS_IP = 1117,
    IDC_RADIUS_PORT = 1118,
    IDC_RADIUS_KEY = 1119,
    IDC_WEP_GROUP = 1131,
  };
  static const int kDefaultKeyIds[4];
  static const int kTypeIds[4];
  static const int kHexIds[4];
  static const int kAsciiIds[4];

  explicit CAuthSecuDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void FillControls();
  void ReadIniFlags();
  void FillEncryptionList();
  void ExchangeData(BOOL save);
  BOOL CheckRekeyInterval();
  BOOL ValidateKeys();
  afx_msg void OnAuthTypeChange();
  afx_msg void OnEncryptionChange();
  afx_msg void OnKeyTypeChange(UINT id);
  afx_msg void OnRekeyUnit();
  afx_msg void OnDefaultKey();
  afx_msg void OnShowPassword();
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnDestroy();

  ApSecuritySettings m_Record;

  DWORD m_RadiusIP = 0;
  int m_RekeyMethod = 0;
  int m_AuthenType = 0;
  int m_Encryption = 1;
  int m_DefaultKey = 0;
  CString m_HexKey[4];
  CString m_AsciiKey[4];
  int m_KeyType[4] = {};
  CString m_RadiusKey;
  UINT m_RadiusPort = 0;
  UINT m_RekeyInterval = 0;
  CString m_Psk;
  CString m_WepKeyMessage;
  CString m_PskMessage;
  BOOL m_bShowPassword = FALSE;
  BOOL m_bProhibitTkip = FALSE;
  BOOL m_bProhibitWep = FALSE;
  CComboBox m_AuthCombo;
  CComboBox m_EncryptionCombo;
  CSmartEdit m_HexEdit[4];
  CSmartEdit m_AsciiEdit[4];

 private:
  BOOL m_bEnded = FALSE;
  void ShowKeyEdits(int key);
  void Warn(const CString& text);
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
