// Lower panel 6: one WPS credential in detail. In enrollee mode it shows
// the credential of the WPS page's focused row; in registrar mode it edits
// the registrar's own credential (credential 0), which OK validates and
// stores.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"
#include "station/survey/InfoWnd.h"

namespace corvina {

// Whether a pre-shared key is one the registrar may hand out: 8 to 63
// characters, or exactly 64 hexadecimal digits.
bool IsValidRegistrarPsk(const CString& key);

class CPageWPSProfile : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 247 };
  enum Control : int {
    IDC_SSID_LABEL = 1130,
    IDC_SSID = 1131,
    IDC_BSSID_LABEL = 1132,
    IDC_BSSID = 1218,
    IDC_AUTH_LABEL = 1206,
    IDC_AUTH_TEXT = 1216,
    IDC_AUTH_COMBO = 1366,
    IDC_ENCRY_LABEL = 1207,
    IDC_ENCRY_TEXT = 1217,
    IDC_ENCRY_COMBO = 1365,
    IDC_KEY_LENGTH_LABEL = 1248,
    IDC_KEY_LENGTH_TEXT = 4015,
    IDC_KEY_LENGTH_COMBO = 1367,
    IDC_KEY_INDEX_LABEL = 1250,
    IDC_KEY_INDEX_TEXT = 3112,
    IDC_KEY_INDEX_COMBO = 1364,
    IDC_KEY_LABEL = 1249,
    IDC_KEY = 3269,
    IDC_SHOW_PASSWORD = 3241,
    IDC_SHOW_PASSWORD_LABEL = 1251,
    IDC_ASCII = 3242,
    IDC_ASCII_LABEL = 1252,
    IDC_OK = 1144,
    IDC_CANCEL = 1145,
  };

  explicit CPageWPSProfile(CWnd* parent = nullptr);
  ~CPageWPSProfile() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Fills the members from credential `index` of WscCredentialTable (the
  // WPS page's Profile Detail) and shows the panel expanded.
  void ShowCredential(int index);
  void LoadRegistrarCredential();
  BOOL ValidateKeyLength();

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnShowPassword();
  afx_msg void OnAsciiFormat();
  afx_msg void OnSelchangeAuth();
  afx_msg void OnSelchangeEncryption();
  afx_msg void OnSelchangeKeyLength();
  afx_msg void OnBtnOk();
  afx_msg void OnBtnCancel();

  int m_PskFamily = 0;
  int m_bShowPassword = 0;
  int m_bAsciiFormat = 0;
  CString m_HexKey;
  CString m_AsciiKey;
  int m_bWepView = 0;
  int m_KeyLength = 0;
  CString m_KeyIndexText;
  CString m_KeyText;
  CString m_KeyLengthText;
  CString m_AuthText;
  CString m_EncryText;
  CString m_Ssid;
  CString m_BssidText;

  CSmartEdit m_SsidEdit;
  CSmartEdit m_KeyEdit;
  CComboBoxSuper m_AuthCombo;
  CComboBoxSuper m_EncryCombo;
  CComboBoxSuper m_KeyLengthCombo;
  CComboBoxSuper m_KeyIndexCombo;
  CButtonST m_ShowPasswordCheck;
  CButtonST m_AsciiCheck;
  CShadeButtonST m_OkButton;
  CShadeButtonST m_CancelButton;
  CFont m_Font;
  CInfoWnd m_Info;

  DECLARE_MESSAGE_MAP()

 private:
  void FillEncryption(int family);
  // Sets the key edit's limit and character class; a changed limit empties
  // the key.
  void SetKeyRule(int limit, WORD mask);
  int KeyLimit() const { return m_KeyLimit; }
  void ShowPair(int staticId, int comboId, bool combos);
  int m_KeyLimit = 64;
};

}  // namespace corvina
