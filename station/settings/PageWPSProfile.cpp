/*
 * Shows one stored WPS credential and, when g_WpsConfigMode is 1, lets the user edit entry 0 of
 * WscCredentialTable. ShowCredential copies an entry into the member variables, and OnShowWindow
 * moves them into the controls, so the credential has to be chosen before the page appears. In
 * mode 1 LoadRegistrarCredential then sets up the combos and the key field. A change of
 * authentication runs on into encryption and key length, which settle m_KeyLimit, the value
 * ValidateKeyLength later judges the key by. OnBtnOk writes the result back to the table and the
 * store.
 */
#include "station/settings/PageWPSProfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/device/WpsCredentials.h"
#include "station/resources/SurveyDialogs.h"
#include "station/resources/WpsDialogs.h"
#include "station/settings/HtSettingFormat.h"
#include "station/settings/PageWPSDlg.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

namespace {

constexpr WORD kAnyCharacter = 0xFFFF;
constexpr WORD kHexDigits = 0x40;

// Matches whole values, not single bits: 0x0022 is 0x0002 and 0x0020 together and has its own
// text, while a combination not listed gives an empty string.
const char* AuthText(ULONG type) {
  switch (type) {
    case 0x0001: return "OPEN";
    case 0x0002: return "WPA-PSK";
    case 0x0004: return "SHARED";
    case 0x0008: return "WPA";
    case 0x0010: return "WPA2";
    case 0x0020: return "WPA2-PSK";
    case 0x0022: return "WPA-PSK;WPA2-PSK";
    default: return "";
  }
}

const char* EncryText(ULONG type) {
  switch (type) {
    case 0x0001: return "NONE";
    case 0x0002: return "WEP";
    case 0x0004: return "TKIP";
    case 0x0008: return "AES";
    case 0x000C: return "TKIP;AES";
    default: return "";
  }
}

// True for an empty string as well, so callers test the length beside it. The cast matters because
// isxdigit is undefined for negative values, which a signed char above 0x7F would become.
bool IsHex(const CString& s) {
  for (int i = 0; i < s.GetLength(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Empty when nothing is selected, so a comparison with an entry's text then simply fails.
CString ComboText(const CComboBox& combo) {
  CString text;
  const int sel = combo.GetCurSel();
  if (sel >= 0) combo.GetLBText(sel, text);
  return text;
}

}  // namespace

// Accepts 8 to 63 characters of any kind as a passphrase, or exactly 64 hexadecimal digits as the
// raw key. A 64-character text with one "g" in it is refused, though the same text cut to 63
// characters passes.
bool IsValidRegistrarPsk(const CString& key) {
  const int n = key.GetLength();
  if (n >= 8 && n <= 63) return true;
  return n == 64 && IsHex(key);
}

BEGIN_MESSAGE_MAP(CPageWPSProfile, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(CPageWPSProfile::IDC_SHOW_PASSWORD, &CPageWPSProfile::OnShowPassword)
ON_BN_CLICKED(CPageWPSProfile::IDC_ASCII, &CPageWPSProfile::OnAsciiFormat)
ON_CBN_SELCHANGE(CPageWPSProfile::IDC_AUTH_COMBO, &CPageWPSProfile::OnSelchangeAuth)
ON_CBN_SELCHANGE(CPageWPSProfile::IDC_ENCRY_COMBO, &CPageWPSProfile::OnSelchangeEncryption)
ON_CBN_SELCHANGE(CPageWPSProfile::IDC_KEY_LENGTH_COMBO, &CPageWPSProfile::OnSelchangeKeyLength)
ON_BN_CLICKED(CPageWPSProfile::IDC_OK, &CPageWPSProfile::OnBtnOk)
ON_BN_CLICKED(CPageWPSProfile::IDC_CANCEL, &CPageWPSProfile::OnBtnCancel)
END_MESSAGE_MAP()

CPageWPSProfile::CPageWPSProfile(CWnd* parent) : CStationPage(IDD, parent) { RegisterWpsDialogs(); }

void CPageWPSProfile::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SSID, m_SsidEdit);
  DDX_Control(dx, IDC_KEY, m_KeyEdit);
  DDX_Control(dx, IDC_AUTH_COMBO, m_AuthCombo);
  DDX_Control(dx, IDC_ENCRY_COMBO, m_EncryCombo);
  DDX_Control(dx, IDC_KEY_LENGTH_COMBO, m_KeyLengthCombo);
  DDX_Control(dx, IDC_KEY_INDEX_COMBO, m_KeyIndexCombo);
  DDX_Control(dx, IDC_SHOW_PASSWORD, m_ShowPasswordCheck);
  DDX_Control(dx, IDC_ASCII, m_AsciiCheck);
  DDX_Control(dx, IDC_OK, m_OkButton);
  DDX_Control(dx, IDC_CANCEL, m_CancelButton);
  DDX_Text(dx, IDC_SSID, m_Ssid);
  DDX_Text(dx, IDC_BSSID, m_BssidText);
  DDX_Text(dx, IDC_AUTH_TEXT, m_AuthText);
  DDX_Text(dx, IDC_ENCRY_TEXT, m_EncryText);
  DDX_Text(dx, IDC_KEY_LENGTH_TEXT, m_KeyLengthText);
  DDX_Text(dx, IDC_KEY_INDEX_TEXT, m_KeyIndexText);
  DDX_Text(dx, IDC_KEY, m_KeyText);
  // The two check boxes are carried by hand in the direction of the exchange. They must already be
  // bound by the DDX_Control calls above.
  if (dx->m_bSaveAndValidate) {
    m_bShowPassword = m_ShowPasswordCheck.GetCheck();
    m_bAsciiFormat = m_AsciiCheck.GetCheck();
  } else {
    m_ShowPasswordCheck.SetCheck(m_bShowPassword);
    m_AsciiCheck.SetCheck(m_bAsciiFormat);
  }
}

BOOL CPageWPSProfile::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_SSID_LABEL, t.IDS_SSID);
  ShowControlText(this, IDC_BSSID_LABEL, t.IDS_SITESUR_BSSID);
  ShowControlText(this, IDC_AUTH_LABEL, t.IDS_AUTH_TYPE);
  ShowControlText(this, IDC_ENCRY_LABEL, t.IDS_ENCRY_TYPE);
  ShowControlText(this, IDC_KEY_LENGTH_LABEL, t.IDS_KEY_LENGTH);
  ShowControlText(this, IDC_KEY_INDEX_LABEL, t.IDS_KEY_INDEX);
  ShowControlText(this, IDC_KEY_LABEL, t.IDS_KEY_MATERIAL);
  ShowControlText(this, IDC_SHOW_PASSWORD_LABEL, t.IDS_SHOW_PASSWORD);
  ShowControlText(this, IDC_ASCII_LABEL, t.IDS_ASCII_FORMAT);
  ShowControlText(this, IDC_OK, t.IDS_OK);
  ShowControlText(this, IDC_CANCEL, t.IDS_CANCEL);
  m_OkButton.SetShade(2, 8, 10, 0, 0);
  m_CancelButton.SetShade(2, 8, 10, 0, 0);
  m_ShowPasswordCheck.SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF);
  m_AsciiCheck.SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF);
  for (int id : {IDC_ASCII, IDC_ASCII_LABEL})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  // The order is a contract: LoadRegistrarCredential and OnBtnOk use positions 0, 1 and 2 for
  // open, WPA-PSK and WPA2-PSK. The first entry is translated, so code that compares texts may
  // only test for the other two.
  m_AuthCombo.ResetContent();
  m_AuthCombo.AddString(t.IDS_OPENSYSTEM);
  m_AuthCombo.AddString("WPA-PSK");
  m_AuthCombo.AddString("WPA2-PSK");
  // OnBtnOk turns the position back into a length through its own table, 5, 10, 13, 26, and
  // LoadRegistrarCredential selects by the same positions. All three have to change together.
  for (const char* s : {"5", "10", "13", "26"}) m_KeyLengthCombo.AddString(s);
  for (const char* s : {"1", "2", "3", "4"}) m_KeyIndexCombo.AddString(s);
  return TRUE;
}

// Fills only the members; the controls follow at the UpdateData(FALSE) in OnShowWindow. Stored
// lengths are capped at 32 for the SSID and 64 for the key before any bytes are read, so an
// oversized length cannot run past those limits.
void CPageWPSProfile::ShowCredential(int index) {
  m_bWepView = 0;
  const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, index);
  const ULONG ssidLength = std::min<ULONG>(c.SsidLength, 32);
  m_Ssid = std::string(reinterpret_cast<const char*>(c.Ssid), ssidLength).c_str();
  m_BssidText = MacText(c.MacAddress);
  m_AuthText = AuthText(c.AuthType);
  m_EncryText = EncryText(c.EncryType);
  m_HexKey.Empty();
  m_AsciiKey.Empty();
  if (c.AuthType == 0x0001 && c.EncryType == 0x0001) {
    m_KeyLengthText.Empty();
    m_KeyIndexText.Empty();
    m_KeyText.Empty();
    m_KeyLength = 0;
  } else {
    m_KeyLength = static_cast<int>(std::min<ULONG>(c.KeyLength, 64));
    m_KeyLengthText.Format("%d", m_KeyLength);
    const bool wep = c.EncryType == 0x0002;
    // The top bit is dropped and the zero-based index is shown counting from one: 0x80000001
    // becomes "Key#2".
    if (wep)
      m_KeyIndexText.Format("Key#%d", static_cast<int>((c.KeyIndex & 0x7FFFFFFF) + 1));
    else
      m_KeyIndexText.Empty();
    const CString key(std::string(reinterpret_cast<const char*>(c.Key), static_cast<size_t>(m_KeyLength)).c_str());
    if (m_KeyLength != 0) {
      // A WEP key stored as characters is also spelled out in hexadecimal, and m_KeyLength becomes
      // the hexadecimal length. "abcde" with length 5 gives "6162636465" and 10. OnAsciiFormat
      // depends on this when it halves m_KeyLength for the character view.
      if (wep && (m_KeyLength == 5 || m_KeyLength == 13)) {
        m_KeyLength *= 2;
        m_KeyLengthText.Format("%d", m_KeyLength);
        m_AsciiKey = key;
        for (int i = 0; i < key.GetLength(); ++i) {
          CString pair;
          pair.Format("%02x", static_cast<unsigned char>(key[i]));
          m_HexKey += pair;
        }
      } else if (wep && (m_KeyLength == 10 || m_KeyLength == 26)) {
        m_HexKey = key;
        // At most 26 / 2 = 13 bytes are asked for, so the fourteenth stays zero. The character
        // form ends at the first zero byte of the key.
        BYTE bytes[14] = {};
        HexToBytes(key, bytes, m_KeyLength / 2);
        m_AsciiKey = std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 13)).c_str();
      }
      // WEP keys start in hexadecimal, which agrees with m_bAsciiFormat being cleared below. A WEP
      // length other than 5, 10, 13 or 26 has left both forms empty, so no key text is shown.
      if (wep) {
        m_KeyText = m_HexKey;
        m_bWepView = 1;
      } else {
        m_KeyText = key;
      }
    } else {
      m_KeyText.Empty();
    }
  }
  m_bAsciiFormat = 0;
}

void CPageWPSProfile::ShowPair(int staticId, int comboId, bool combos) {
  if (CWnd* s = GetDlgItem(staticId)) s->ShowWindow(combos ? SW_HIDE : SW_SHOW);
  if (CWnd* c = GetDlgItem(comboId)) c->ShowWindow(combos ? SW_SHOW : SW_HIDE);
}

void CPageWPSProfile::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  // Has to precede the rest: OnShowPassword, called at the end, reads the controls back into the
  // members and would otherwise overwrite what ShowCredential prepared.
  UpdateData(FALSE);
  if (!show) return;
  const bool registrar = g_WpsConfigMode == 1 && WscCredentialCount(WscCredentialTable) >= 1;
  m_SsidEdit.SetReadOnly(!registrar);
  m_KeyEdit.SetReadOnly(!registrar);
  ShowPair(IDC_AUTH_TEXT, IDC_AUTH_COMBO, registrar);
  ShowPair(IDC_ENCRY_TEXT, IDC_ENCRY_COMBO, registrar);
  ShowPair(IDC_KEY_LENGTH_TEXT, IDC_KEY_LENGTH_COMBO, registrar);
  ShowPair(IDC_KEY_INDEX_TEXT, IDC_KEY_INDEX_COMBO, registrar);
  // An earlier showing may have left a WEP limit or the hexadecimal mask on the key field, so the
  // widest rule is restored before a credential narrows it again.
  m_SsidEdit.SetLimitText(32);
  m_SsidEdit.SetCharMask(kAnyCharacter);
  m_KeyEdit.SetLimitText(64);
  m_KeyLimit = 64;
  if (g_WpsConfigMode == 1) {
    for (int id : {IDC_ASCII, IDC_ASCII_LABEL}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    LoadRegistrarCredential();
  } else {
    for (int id : {IDC_ASCII, IDC_ASCII_LABEL}) GetDlgItem(id)->ShowWindow(m_bWepView ? SW_SHOW : SW_HIDE);
  }
  OnShowPassword();
}

// Positions count here too: NONE and TKIP are 0, WEP and AES are 1. Refilling drops the selection,
// so the caller has to select an entry afterwards.
void CPageWPSProfile::FillEncryption(int family) {
  m_EncryCombo.ResetContent();
  if (family) {
    m_EncryCombo.AddString("TKIP");
    m_EncryCombo.AddString("AES");
  } else {
    m_EncryCombo.AddString("NONE");
    m_EncryCombo.AddString("WEP");
  }
}

// Clears the key only when the limit changes, since a key of another length would not fit the new
// rule; choosing the same length again keeps what was typed. Only m_KeyText is cleared, so the
// caller must follow with UpdateData(FALSE).
void CPageWPSProfile::SetKeyRule(int limit, WORD mask) {
  if (limit != m_KeyLimit) m_KeyText.Empty();
  m_KeyLimit = limit;
  m_KeyEdit.SetLimitText(static_cast<UINT>(limit));
  m_KeyEdit.SetCharMask(mask);
}

// Sets the combos, the key field and m_PskFamily from entry 0. The SSID is not read here; it stays
// as ShowCredential left it. An authentication type outside the cases keeps the previous selection
// and family.
void CPageWPSProfile::LoadRegistrarCredential() {
  const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, 0);
  switch (c.AuthType) {
    case 0x0001: m_AuthCombo.SetCurSel(0); m_PskFamily = 0; break;
    // The combo has no mixed entry, so 0x0022 appears as WPA-PSK, just as 0x000C appears as TKIP
    // below. Pressing OK then stores the single type shown.
    case 0x0002: case 0x0022: m_AuthCombo.SetCurSel(1); m_PskFamily = 1; break;
    case 0x0020: m_AuthCombo.SetCurSel(2); m_PskFamily = 1; break;
    default: break;
  }
  FillEncryption(m_PskFamily);
  const bool first = c.EncryType == 0x0001 || c.EncryType == 0x0004 || c.EncryType == 0x000C;
  m_EncryCombo.SetCurSel(first ? 0 : 1);
  if (c.EncryType == 0x0002) {
    m_KeyLengthCombo.EnableWindow(TRUE);
    m_KeyIndexCombo.EnableWindow(TRUE);
    switch (c.KeyLength) {
      case 10: m_KeyLengthCombo.SetCurSel(1); m_KeyLimit = 10; m_KeyEdit.SetCharMask(kHexDigits); break;
      case 13: m_KeyLengthCombo.SetCurSel(2); m_KeyLimit = 13; m_KeyEdit.SetCharMask(kAnyCharacter); break;
      case 26: m_KeyLengthCombo.SetCurSel(3); m_KeyLimit = 26; m_KeyEdit.SetCharMask(kHexDigits); break;
      default: m_KeyLengthCombo.SetCurSel(0); m_KeyLimit = 5; m_KeyEdit.SetCharMask(kAnyCharacter); break;
    }
    m_KeyEdit.SetLimitText(static_cast<UINT>(m_KeyLimit));
    // The stored index is zero-based like the combo position, and is capped at 3 because the combo
    // has four entries.
    m_KeyIndexCombo.SetCurSel(static_cast<int>(std::min<ULONG>(c.KeyIndex & 0x7FFFFFFF, 3)));
  } else {
    m_KeyLengthCombo.EnableWindow(FALSE);
    m_KeyIndexCombo.EnableWindow(FALSE);
    m_KeyLengthCombo.SetCurSel(0);
    m_KeyIndexCombo.SetCurSel(0);
    if (c.EncryType == 0x0004 || c.EncryType == 0x0008 || c.EncryType == 0x000C) {
      m_KeyEdit.SetCharMask(kAnyCharacter);
      m_KeyLimit = 64;
      m_KeyEdit.SetLimitText(64);
    }
    if (c.AuthType == 0x0001 && c.EncryType == 0x0001) m_KeyEdit.SetReadOnly(TRUE);
  }
  // The text runs to the first zero byte rather than to KeyLength, which is why OnBtnOk clears the
  // whole key array before it writes a shorter key.
  const size_t keyLength = strnlen(reinterpret_cast<const char*>(c.Key), 64);
  m_KeyText = std::string(reinterpret_cast<const char*>(c.Key), keyLength).c_str();
  UpdateData(FALSE);
}

// Going from WPA-PSK to WPA2-PSK stays in one family, so the encryption choice and the typed key
// survive. Crossing between open and PSK refills the encryption list and selects its first entry.
void CPageWPSProfile::OnSelchangeAuth() {
  UpdateData(TRUE);
  const CString auth = ComboText(m_AuthCombo);
  const int family = auth == "WPA-PSK" || auth == "WPA2-PSK" ? 1 : 0;
  if (family != m_PskFamily) {
    m_PskFamily = family;
    FillEncryption(family);
    m_EncryCombo.SetCurSel(0);
  }
  OnSelchangeEncryption();
}

// Reads the controls first, because the closing UpdateData(FALSE) rewrites every field and would
// discard an SSID or key typed since the last exchange.
void CPageWPSProfile::OnSelchangeEncryption() {
  UpdateData(TRUE);
  const CString encryption = ComboText(m_EncryCombo);
  if (m_PskFamily == 0 && encryption == "NONE") {
    m_KeyText.Empty();
    m_KeyEdit.SetReadOnly(TRUE);
    m_KeyLengthCombo.EnableWindow(FALSE);
    m_KeyIndexCombo.EnableWindow(FALSE);
  } else if (m_PskFamily == 0) {
    m_KeyEdit.SetReadOnly(FALSE);
    m_KeyLengthCombo.EnableWindow(TRUE);
    m_KeyIndexCombo.EnableWindow(TRUE);
    UpdateData(FALSE);
    // The length handler applies the limit and mask of the selected length and does its own final
    // exchange, hence the return. Coming from PSK, for example, the limit drops from 64 to 5 and
    // the key is cleared.
    OnSelchangeKeyLength();
    return;
  } else {
    m_KeyEdit.SetReadOnly(FALSE);
    SetKeyRule(64, kAnyCharacter);
    m_KeyLengthCombo.EnableWindow(FALSE);
    m_KeyIndexCombo.EnableWindow(FALSE);
  }
  UpdateData(FALSE);
}

void CPageWPSProfile::OnSelchangeKeyLength() {
  UpdateData(TRUE);
  const CString length = ComboText(m_KeyLengthCombo);
  if (length == "5") SetKeyRule(5, kAnyCharacter);
  if (length == "10") SetKeyRule(10, kHexDigits);
  if (length == "13") SetKeyRule(13, kAnyCharacter);
  if (length == "26") SetKeyRule(26, kHexDigits);
  UpdateData(FALSE);
}

void CPageWPSProfile::OnShowPassword() {
  UpdateData(TRUE);
  // Without g_pHideDlg passwords count as not allowed. The key is then masked whatever the check
  // box says, and the box and its label are hidden.
  const int allowed = g_pHideDlg ? g_pHideDlg->m_bShowPasswords : 0;
  if (!allowed)
    for (int id : {IDC_SHOW_PASSWORD, IDC_SHOW_PASSWORD_LABEL}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  m_KeyEdit.SetPasswordChar(m_bShowPassword && allowed ? 0 : '*');
  Invalidate();
}

// Swaps between the two forms ShowCredential prepared. m_KeyLength always holds the hexadecimal
// length, so a key shown as 26 digits is shown as 13 characters.
void CPageWPSProfile::OnAsciiFormat() {
  UpdateData(TRUE);
  if (m_bAsciiFormat) {
    m_KeyText = m_AsciiKey;
    m_KeyLengthText.Format("%d", m_KeyLength / 2);
  } else {
    m_KeyText = m_HexKey;
    m_KeyLengthText.Format("%d", m_KeyLength);
  }
  UpdateData(FALSE);
}

// Works on m_KeyText, so the caller must have run UpdateData(TRUE). A read-only field passes at
// once, which lets open networks without encryption through with no key. Otherwise m_KeyLimit
// selects the rule, and a failure moves the focus to the key and shows a message beside it.
BOOL CPageWPSProfile::ValidateKeyLength() {
  if (m_KeyEdit.GetStyle() & ES_READONLY) return TRUE;
  const int n = m_KeyText.GetLength();
  const char* message = nullptr;
  switch (m_KeyLimit) {
    case 5: if (n != 5) message = "Invalid WEP Key length. WEP Key should be 5 ascii characters"; break;
    case 10:
      if (n != 10 || !IsHex(m_KeyText)) message = "Invalid WEP Key length. WEP Key should be 10 hex digits";
      break;
    case 13: if (n != 13) message = "Invalid WEP Key length. WEP Key should be 13 ascii characters"; break;
    case 26:
      if (n != 26 || !IsHex(m_KeyText)) message = "Invalid WEP Key length. WEP Key should be 26 hex digits";
      break;
    default:
      // A 64-character key is the raw key in hexadecimal: any other
      // character would make a key no peer derives.
      if (!IsValidRegistrarPsk(m_KeyText))
        message = "Invalid WPA Pre-Shared key. WPA-PSK use field should be 64 hex digits.";
      break;
  }
  if (!message) return TRUE;
  m_KeyEdit.SetFocus();
  if (!m_Info.m_hWnd) m_Info.Create(this);
  m_Info.ShowInfo(&m_KeyEdit, message);
  return FALSE;
}

void CPageWPSProfile::OnBtnOk() {
  UpdateData(TRUE);
  if (g_WpsConfigMode != 1) {
    if (g_pHideDlg) g_pHideDlg->ShowMainPage(0);
    return;
  }
  if (!ValidateKeyLength()) return;
  const int auth = m_AuthCombo.GetCurSel();
  const CString encryption = ComboText(m_EncryCombo);
  if (auth == 0 && encryption == "NONE") {
    if (AfxMessageBox("Your configuration is not secure", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  }
  // Starting from the stored entry keeps the fields this page does not edit, such as the MAC
  // address.
  _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, 0);
  std::memset(c.Ssid, 0, sizeof c.Ssid);
  const ULONG ssidLength = std::min<ULONG>(static_cast<ULONG>(m_Ssid.GetLength()), 32);
  c.SsidLength = ssidLength;
  std::memcpy(c.Ssid, static_cast<LPCSTR>(m_Ssid), ssidLength);
  std::memset(c.Key, 0, sizeof c.Key);
  const ULONG keyLength = std::min<ULONG>(static_cast<ULONG>(m_KeyText.GetLength()), 64);
  if (auth == 1 || auth == 2) {
    c.AuthType = auth == 1 ? 0x0002 : 0x0020;
    c.EncryType = encryption == "AES" ? 0x0008 : 0x0004;
    c.KeyIndex = 0;
    c.KeyLength = keyLength;
    std::memcpy(c.Key, static_cast<LPCSTR>(m_KeyText), keyLength);
  } else if (auth == 0) {
    c.AuthType = 0x0001;
    if (encryption == "WEP") {
      static const ULONG kLengths[4] = {5, 10, 13, 26};
      const int sel = m_KeyLengthCombo.GetCurSel();
      c.EncryType = 0x0002;
      // After validation this equals the length of the typed key, because each combo position set
      // the matching limit: position 2 means 13 characters.
      c.KeyLength = sel >= 0 && sel < 4 ? kLengths[sel] : 5;
      c.KeyIndex = static_cast<ULONG>(std::max(m_KeyIndexCombo.GetCurSel(), 0));
      std::memcpy(c.Key, static_cast<LPCSTR>(m_KeyText), keyLength);
    } else {
      c.EncryType = 0x0001;
      c.KeyLength = 0;
    }
  }
  // The copy begins four bytes into the table and leaves those leading bytes as they were. It must
  // come before the saves, since SaveWscProfilesNow writes from the globals.
  std::memcpy(WscCredentialTable.Raw + 4, &c, sizeof c);
  g_WscCredentialIndex = 0;
  g_WscCyclePosition = 0;
  // Both writes run before either result is tested, so a failure of the first does not skip the
  // second and the user sees one message. The edited credential stays in memory even then, and the
  // page still closes.
  const BOOL settingsSaved = SaveWscSettings(g_AdapterInstanceId, g_bWscMode, g_WpsChannel);
  const BOOL profilesSaved = SaveWscProfilesNow(0);
  if (!settingsSaved || !profilesSaved) ShowMessageBox(g_LangStrings.IDS_WSC_NOT_SAVED);
  // The main window may not be open, so its credential list is refreshed only when the window and
  // its WPS page exist.
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  if (main && main->m_pWpsPage) main->m_pWpsPage->FillCredentialList();
  if (g_pHideDlg) g_pHideDlg->ShowMainPage(0);
}

void CPageWPSProfile::OnBtnCancel() {
  if (g_pHideDlg) g_pHideDlg->ShowMainPage(0);
}

}  // namespace corvina
