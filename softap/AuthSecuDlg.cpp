/*
 * Carries the security record to the controls and back. OnInitDialog copies m_Record into the
 * members, FillControls builds the lists and shows the values, and OnOK checks the members before
 * writing them back. The authentication and encryption handlers first pull the controls into the
 * members, then rebuild or enable what depends on the new choice. Both combos carry the record's
 * numbers as item data, so a list must be filled before ExchangeData can select in it.
 * ReadIniFlags runs ahead of that, since its flags decide which entries exist.
 */
#include "softap/AuthSecuDlg.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "softap/ApDriverRequests.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"
#include "station/shell/IniReader.h"

namespace belvane {

// Index k means the same WEP key in all four tables. The ids do not run on evenly (6062 is
// followed by 1063), so a control is reached through its table, not by adding k to a base id.
const int CAuthSecuDlg::kDefaultKeyIds[4] = {6062, 1063, 1064, 1065};
const int CAuthSecuDlg::kTypeIds[4] = {1110, 1112, 1114, 1115};
const int CAuthSecuDlg::kHexIds[4] = {1120, 1121, 1122, 1123};
const int CAuthSecuDlg::kAsciiIds[4] = {1124, 1125, 1126, 1127};

namespace {

// An empty text passes, so callers test the length as well. The cast matters because isxdigit is
// undefined for a negative char.
bool IsHexDigits(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// Type 1 counts characters and accepts any of them; other types count hexadecimal digits. The
// lengths agree in bytes: 5 characters or 10 digits, 13 characters or 26 digits.
bool KeyComplete(const CString& key, int type) {
  const int n = key.GetLength();
  if (type == 1) return n == 5 || n == 13;
  return (n == 10 || n == 26) && IsHexDigits(key);
}

// Two lower-case hexadecimal digits per character: how an ASCII key is held.
CString AsciiToHex(const CString& ascii) {
  CString hex;
  // The cast stops a character above 0x7F from being sign-extended into eight digits. For example,
  // "abcde" becomes "6162636465".
  for (int i = 0; i < ascii.GetLength(); ++i) hex.AppendFormat("%02x", static_cast<unsigned char>(ascii[i]));
  return hex;
}

CString HexToAscii(const CString& hex) {
  // The buffer just fits the longest key, 26 digits, so the caller must have checked the length.
  // Passing n keeps a zero byte inside the key from ending the text early.
  BYTE bytes[13] = {};
  const int n = hex.GetLength() / 2;
  ApHexToBytes(hex, bytes, n);
  return CString(reinterpret_cast<const char*>(bytes), n);
}

// Shared key means WEP whatever the encryption value says; types 0 and 2 use WEP only with
// encryption 0.
bool UsesWep(int authenType, int encryption) {
  return authenType == 1 || ((authenType == 0 || authenType == 2) && encryption == 0);
}

}  // namespace

bool WepKeysComplete(const CString keys[4], const int types[4], int defaultKey) {
  // The range test comes first because defaultKey indexes both arrays. A half-typed spare key
  // fails the whole set: with a good default key 0, seven characters in key 2 still give false.
  if (defaultKey < 0 || defaultKey > 3 || !KeyComplete(keys[defaultKey], types[defaultKey])) return false;
  for (int k = 0; k < 4; ++k)
    if (!keys[k].IsEmpty() && !KeyComplete(keys[k], types[k])) return false;
  return true;
}

bool PreSharedKeyValid(const CString& key) {
  const int n = key.GetLength();
  if (n < 8 || n > 64) return false;
  // Below 64 characters the text counts as a passphrase and its characters are not examined.
  if (n < 64) return true;
  for (int i = 0; i < n; ++i) {
    // After upper-casing, letters past 'F' fail the comparison, digits sort below it and pass, and
    // isalnum refuses punctuation. So 'g' becomes 'G' and is refused, while '7' is accepted.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(key[i])));
    if (!std::isalnum(static_cast<unsigned char>(c)) || c > 'F') return false;
  }
  return true;
}

// The key type range 1110 to 1115 also spans 1111, the encryption combo. That combo's own entry
// stands earlier and the first match wins, so the order of these entries matters.
BEGIN_MESSAGE_MAP(CAuthSecuDlg, CDialog)
ON_CBN_SELCHANGE(CAuthSecuDlg::IDC_AUTH, &CAuthSecuDlg::OnAuthTypeChange)
ON_CBN_SELCHANGE(CAuthSecuDlg::IDC_ENCRYPTION, &CAuthSecuDlg::OnEncryptionChange)
ON_CONTROL_RANGE(CBN_SELCHANGE, 1110, 1115, &CAuthSecuDlg::OnKeyTypeChange)
ON_BN_CLICKED(CAuthSecuDlg::IDC_REKEY_UNIT, &CAuthSecuDlg::OnRekeyUnit)
ON_BN_CLICKED(6062, &CAuthSecuDlg::OnDefaultKey)
ON_BN_CLICKED(1063, &CAuthSecuDlg::OnDefaultKey)
ON_BN_CLICKED(1064, &CAuthSecuDlg::OnDefaultKey)
ON_BN_CLICKED(1065, &CAuthSecuDlg::OnDefaultKey)
ON_BN_CLICKED(CAuthSecuDlg::IDC_SHOW_PASSWORD, &CAuthSecuDlg::OnShowPassword)
ON_WM_HELPINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAuthSecuDlg::CAuthSecuDlg(CWnd* parent) : CDialog(IDD_AUTH_SECURITY, parent) {}

void CAuthSecuDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_AUTH, m_AuthCombo);
  DDX_Control(dx, IDC_ENCRYPTION, m_EncryptionCombo);
  for (int k = 0; k < 4; ++k) {
    DDX_Control(dx, kHexIds[k], m_HexEdit[k]);
    DDX_Control(dx, kAsciiIds[k], m_AsciiEdit[k]);
  }
  DDX_Radio(dx, kDefaultKeyIds[0], m_DefaultKey);
  // Each DDV_MaxChars directly follows the DDX_Text it checks, because a failed check returns the
  // focus to the control exchanged last.
  for (int k = 0; k < 4; ++k) {
    DDX_Text(dx, kHexIds[k], m_HexKey[k]);
    DDV_MaxChars(dx, m_HexKey[k], 26);
    DDX_Text(dx, kAsciiIds[k], m_AsciiKey[k]);
    DDV_MaxChars(dx, m_AsciiKey[k], 13);
    DDX_ApCBIndex(dx, kTypeIds[k], m_KeyType[k]);
  }
  DDX_Text(dx, IDC_RADIUS_KEY, m_RadiusKey);
  DDX_Text(dx, IDC_RADIUS_PORT, m_RadiusPort);
  DDX_Text(dx, IDC_REKEY, m_RekeyInterval);
  DDX_Text(dx, IDC_PSK, m_Psk);
  DDV_MaxChars(dx, m_Psk, 64);
}

BOOL CAuthSecuDlg::OnInitDialog() {
  // The base call attaches the member controls through DoDataExchange, so SetCharMask and the
  // combo calls made from here on must come after it.
  CDialog::OnInitDialog();
  m_WepKeyMessage = g_UiStr.IDS_MSGWEPKEYINVALID;
  m_PskMessage = g_UiStr.IDS_MSGPSKKEYINVALID;
  for (CSmartEdit& edit : m_HexEdit) edit.SetCharMask(0x40);

  const ApSecuritySettings& r = m_Record;
  m_RadiusIP = r.RadiusIP;
  m_AuthenType = r.AuthenType;
  m_Encryption = r.Encryption;
  // Values out of range become 0 here, because the key type later selects a list entry and the
  // default key indexes arrays.
  for (int k = 0; k < 4; ++k) m_KeyType[k] = r.WEPKeyType[k] == 1 ? 1 : 0;
  m_DefaultKey = r.WEPKeyUse >= 0 && r.WEPKeyUse <= 3 ? r.WEPKeyUse : 0;
  m_RadiusPort = static_cast<UINT>(r.RadiusPort);
  m_RekeyInterval = static_cast<UINT>(r.RekeyInterval);
  m_RekeyMethod = r.RekeyMethod;
  m_RadiusKey = r.RadiusKey;
  m_Psk = r.WPAPSK;
  SetDlgItemText(IDC_REKEY_UNIT, m_RekeyMethod == 1 ? g_UiStr.IDS_KPackets : g_UiStr.IDS_10Seconds);
  for (int k = 0; k < 4; ++k) {
    const CString& stored = r.WEPKey[k];
    if (m_KeyType[k] == 0) {
      m_HexKey[k] = stored;
    } else if ((stored.GetLength() == 10 || stored.GetLength() == 26) && IsHexDigits(stored)) {
      // Only a complete hexadecimal key is turned back into characters, which keeps HexToAscii
      // within its 13 bytes. Other stored text leaves this edit empty.
      m_AsciiKey[k] = HexToAscii(stored);
    }
  }
  FillControls();
  return TRUE;
}

void CAuthSecuDlg::ReadIniFlags() {
  char value[256] = {};
  corvina::ReadIniString("AuthEncry", "ShowPassword", "0", value);
  // Anything but "0" turns this on, while the two prohibitions below need exactly "1" and
  // g_bHtSupported as well.
  m_bShowPassword = std::strcmp(value, "0") != 0;
  corvina::ReadIniString("Settings", "ProhibitTKIPonHT", "0", value);
  m_bProhibitTkip = std::strcmp(value, "1") == 0 && g_bHtSupported;
  corvina::ReadIniString("Settings", "ProhibitWEPonHT", "0", value);
  m_bProhibitWep = std::strcmp(value, "1") == 0 && g_bHtSupported;
}

void CAuthSecuDlg::FillControls() {
  ReadIniFlags();
  m_AuthCombo.ResetContent();
  auto addAuth = [this](const CString& text, int data) {
    // The number is attached at the index AddString returns, so lookups hold even if the combo
    // orders its entries itself.
    m_AuthCombo.SetItemData(m_AuthCombo.AddString(text), static_cast<DWORD_PTR>(data));
  };
  addAuth(g_UiStr.IDS_OPENSYSTEM, 0);
  if (!m_bProhibitWep) addAuth(g_UiStr.IDS_SHARED, 1);
  addAuth(g_UiStr.IDS_WPAPSK, 4);
  addAuth(g_UiStr.IDS_WPA2PSK, 7);
  addAuth(g_UiStr.IDS_WPAPSK_WPA2PSK, 9);

  SetDlgItemText(1204, g_UiStr.IDS_AUTH_AUTH_TYPE);
  SetDlgItemText(1206, g_UiStr.IDS_WPAPSKKEY);
  SetDlgItemText(1207, g_UiStr.IDS_GROUPREKEY);
  SetDlgItemText(1205, g_UiStr.IDS_ENCRYPTYPE);
  SetDlgItemText(kDefaultKeyIds[0], g_UiStr.IDS_AUTH_KEY1);
  SetDlgItemText(kDefaultKeyIds[1], g_UiStr.IDS_AUTH_KEY2);
  SetDlgItemText(kDefaultKeyIds[2], g_UiStr.IDS_AUTH_KEY3);
  SetDlgItemText(kDefaultKeyIds[3], g_UiStr.IDS_AUTH_KEY4);
  SetDlgItemText(IDC_WEP_GROUP, g_UiStr.IDS_AUTH_WEPKEY);
  SetDlgItemText(IDC_NOTE, g_UiStr.IDS_KEY_LENGTH_DESCRIPTION_HEX);
  if (m_bShowPassword)
    SetDlgItemText(IDC_SHOW_PASSWORD, g_UiStr.IDS_SHOW_PASSWARD);
  else
    GetDlgItem(IDC_SHOW_PASSWORD)->ShowWindow(SW_HIDE);
  SetDlgItemText(IDOK, g_UiStr.IDS_OK);
  SetDlgItemText(IDCANCEL, g_UiStr.IDS_CANCEL);
  for (int id : kTypeIds) {
    SendDlgItemMessage(id, CB_RESETCONTENT, 0, 0);
    // The order of these two entries fixes the meaning of m_KeyType: hexadecimal at index 0, ASCII
    // at index 1.
    SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_UiStr.IDS_HEXA.GetString()));
    SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_UiStr.IDS_ASCII.GetString()));
  }
  FillEncryptionList();
  SetWindowText(g_UiStr.IDS_TAB_AUTHSEC);
  // OnAuthTypeChange follows the first display to set the enabled states and to settle a stored
  // choice that the lists do not offer.
  ExchangeData(FALSE);
  OnAuthTypeChange();
}

void CAuthSecuDlg::FillEncryptionList() {
  m_EncryptionCombo.ResetContent();
  auto add = [this](const CString& text, int data) {
    m_EncryptionCombo.SetItemData(m_EncryptionCombo.AddString(text), static_cast<DWORD_PTR>(data));
  };
  // Type 7 with TKIP allowed offers 4, 6 and 8; types 3, 4 and 9 get no combined entry; with TKIP
  // barred only AES stays. An unknown type leaves the list empty.
  switch (m_AuthenType) {
    case 0:
    case 2:
      add(g_UiStr.IDS_NOTUSE, 1);
      if (!m_bProhibitWep) add(g_UiStr.IDS_WEP, 0);
      break;
    case 1:
      add(g_UiStr.IDS_WEP, 0);
      break;
    case 3: case 4: case 6: case 7: case 8: case 9:
      if (!m_bProhibitTkip) add(g_UiStr.IDS_TKIP, 4);
      add(g_UiStr.IDS_AES, 6);
      if (!m_bProhibitTkip && m_AuthenType != 3 && m_AuthenType != 4 && m_AuthenType != 9) add(g_UiStr.IDS_BOTH, 8);
      break;
    default:
      break;
  }
}

// Adds to UpdateData what the DDX calls leave out: the IP address control and the item data of the
// two combos. A failed exchange returns before those are touched.
void CAuthSecuDlg::ExchangeData(BOOL save) {
  if (!UpdateData(save)) return;
  if (save) {
    SendDlgItemMessage(IDC_RADIUS_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&m_RadiusIP));
    // With nothing selected, GetCurSel gives CB_ERR and the member keeps its earlier value.
    if (m_AuthCombo.GetCurSel() != CB_ERR) m_AuthenType = static_cast<int>(m_AuthCombo.GetItemData(m_AuthCombo.GetCurSel()));
    if (m_EncryptionCombo.GetCurSel() != CB_ERR)
      m_Encryption = static_cast<int>(m_EncryptionCombo.GetItemData(m_EncryptionCombo.GetCurSel()));
    return;
  }
  SendDlgItemMessage(IDC_RADIUS_IP, IPM_SETADDRESS, 0, static_cast<LPARAM>(m_RadiusIP));
  auto select = [](CComboBox& combo, int data) {
    for (int i = 0; i < combo.GetCount(); ++i) {
      if (static_cast<int>(combo.GetItemData(i)) == data) {
        combo.SetCurSel(i);
        return;
      }
    }
    // No entry carries the value, so the first is taken. With WEP barred, a record of type 1 ends
    // here, and the next ExchangeData(TRUE) reads the replacement into m_AuthenType.
    combo.SetCurSel(0);
  };
  select(m_AuthCombo, m_AuthenType);
  select(m_EncryptionCombo, m_Encryption);
}

void CAuthSecuDlg::Warn(const CString& text) {
  ::MessageBoxA(m_hWnd, text, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CAuthSecuDlg::CheckRekeyInterval() {
  CString text;
  GetDlgItemText(IDC_REKEY, text);
  // This tests the edit's raw text, before UpdateData converts it. strtoul gives 0 when there is
  // no leading number, so "abc" is refused just as "0" is.
  if (text.IsEmpty() || strtoul(text.GetString(), nullptr, 10) == 0) {
    Warn(g_UiStr.IDS_GROUPREKEY_ERR);
    return FALSE;
  }
  return TRUE;
}

void CAuthSecuDlg::OnAuthTypeChange() {
  if (!CheckRekeyInterval()) return;
  // The new type must be read before the list is rebuilt from it. Going from type 7 with
  // encryption 8 to type 4 finds no 8 in the new list, so the first entry is selected. Selecting
  // from code sends no CBN_SELCHANGE, hence the direct call of OnEncryptionChange, which reads
  // that entry back.
  ExchangeData(TRUE);
  FillEncryptionList();
  ExchangeData(FALSE);
  OnEncryptionChange();
}

void CAuthSecuDlg::OnEncryptionChange() {
  if (!CheckRekeyInterval()) return;
  ExchangeData(TRUE);
  // Each group takes 1 to enable, 0 to disable and -1 to stay as it is. Type 8 matches no branch
  // below, so its groups stay as they were.
  int psk = -1;
  int rekey = -1;
  int radius = -1;
  int wep = -1;
  const int a = m_AuthenType;
  if ((a == 0 || a == 2) && m_Encryption == 1) {
    psk = rekey = radius = wep = 0;
  } else if (a == 0 || a == 1 || a == 2) {
    psk = rekey = radius = 0;
    wep = 1;
  } else if (a == 3 || a == 6) {
    psk = wep = 0;
    rekey = radius = 1;
  } else if (a == 4 || a == 7 || a == 9) {
    psk = rekey = 1;
    radius = wep = 0;
  }
  auto enable = [this](std::initializer_list<int> ids, int on) {
    if (on < 0) return;
    for (int id : ids) GetDlgItem(id)->EnableWindow(on);
  };
  enable({IDC_PSK}, psk);
  enable({IDC_REKEY, IDC_REKEY_UNIT}, rekey);
  enable({IDC_RADIUS_IP, IDC_RADIUS_PORT, IDC_RADIUS_KEY}, radius);
  enable({1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127, 1110, 1112, 1114, 1115, 6062, 1063, 1064, 1065, IDC_WEP_GROUP,
          IDC_NOTE},
         wep);
  for (int k = 0; k < 4; ++k) ShowKeyEdits(k);
}

void CAuthSecuDlg::OnKeyTypeChange(UINT id) {
  for (int k = 0; k < 4; ++k)
    if (kTypeIds[k] == static_cast<int>(id)) {
      UpdateData(TRUE);
      ShowKeyEdits(k);
    }
}

// One edit of the pair is shown and the other hidden. The hidden text is kept, not converted, so
// switching the type back shows it again.
void CAuthSecuDlg::ShowKeyEdits(int key) {
  UpdateData(TRUE);
  GetDlgItem(kAsciiIds[key])->ShowWindow(m_KeyType[key] == 1 ? SW_SHOW : SW_HIDE);
  GetDlgItem(kHexIds[key])->ShowWindow(m_KeyType[key] == 1 ? SW_HIDE : SW_SHOW);
  // The mask keeps the index within 0 to 3 even for -1, the DDX_Radio value for no button checked.
  if (m_KeyType[m_DefaultKey & 3] == 0 || m_KeyType[m_DefaultKey & 3] == 1)
    SetDlgItemText(IDC_NOTE, g_UiStr.IDS_KEY_LENGTH_DESCRIPTION_HEX);
}

void CAuthSecuDlg::OnDefaultKey() {
  UpdateData(TRUE);
  SetDlgItemText(IDC_NOTE, g_UiStr.IDS_KEY_LENGTH_DESCRIPTION_HEX);
}

void CAuthSecuDlg::OnRekeyUnit() {
  // The unit has no DDX entry: the member changes here, the caption follows it, and the record
  // receives it in OnOK.
  m_RekeyMethod = m_RekeyMethod == 0 ? 1 : 0;
  SetDlgItemText(IDC_REKEY_UNIT, m_RekeyMethod == 1 ? g_UiStr.IDS_KPackets : g_UiStr.IDS_10Seconds);
}

void CAuthSecuDlg::OnShowPassword() {
  if (!m_bShowPassword) {
    GetDlgItem(IDC_SHOW_PASSWORD)->ShowWindow(SW_HIDE);
    return;
  }
  const bool shown = IsDlgButtonChecked(IDC_SHOW_PASSWORD) == BST_CHECKED;
  for (int id : {1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127, static_cast<int>(IDC_PSK)}) {
    CWnd* edit = GetDlgItem(id);
    // A disabled window cannot take the focus, so each edit is enabled for the moment and then put
    // back as it was.
    const BOOL wasEnabled = edit->IsWindowEnabled();
    edit->EnableWindow(TRUE);
    edit->SendMessage(EM_SETPASSWORDCHAR, shown ? 0 : '*');
    edit->SetFocus();
    edit->Invalidate();
    edit->EnableWindow(wasEnabled);
  }
  GetDlgItem(IDC_PSK)->SetFocus();
}

BOOL CAuthSecuDlg::ValidateKeys() {
  // This works on the members, so ExchangeData(TRUE) has to run first. Types 3, 6 and 8 use
  // neither kind of key and pass unchecked.
  const int a = m_AuthenType;
  if (a == 4 || a == 7 || a == 9) {
    if (!PreSharedKeyValid(m_Psk)) {
      Warn(m_PskMessage);
      return FALSE;
    }
    return TRUE;
  }
  // Open system with WEP is checked as shared key is: a key the driver
  // cannot take would otherwise only be dropped at the next apply.
  if (UsesWep(a, m_Encryption)) {
    CString typed[4];
    // The text comes from the edit that the key's type makes visible, so leftovers in the hidden
    // one cannot fail the check.
    for (int k = 0; k < 4; ++k) typed[k] = m_KeyType[k] == 1 ? m_AsciiKey[k] : m_HexKey[k];
    if (!WepKeysComplete(typed, m_KeyType, m_DefaultKey)) {
      Warn(m_WepKeyMessage);
      return FALSE;
    }
  }
  return TRUE;
}

void CAuthSecuDlg::OnOK() {
  if (!CheckRekeyInterval()) return;
  ExchangeData(TRUE);
  // m_Record is still untouched here, so a refused key leaves it as it was and the dialog open.
  if (!ValidateKeys()) return;
  ApSecuritySettings& r = m_Record;
  r.RadiusIP = m_RadiusIP;
  r.AuthenType = m_AuthenType;
  r.Encryption = m_Encryption;
  for (int k = 0; k < 4; ++k) r.WEPKeyType[k] = m_KeyType[k];
  r.WEPKeyUse = m_DefaultKey;
  r.RadiusPort = static_cast<int>(m_RadiusPort);
  r.RekeyInterval = static_cast<int>(m_RekeyInterval);
  r.RekeyMethod = m_RekeyMethod;
  r.RadiusKey = m_RadiusKey;
  r.WPAPSK = m_Psk;
  // Without WEP the keys already in the record stay, while their types and the default index are
  // written either way.
  if (UsesWep(m_AuthenType, m_Encryption)) {
    for (int k = 0; k < 4; ++k) r.WEPKey[k] = m_KeyType[k] == 1 ? AsciiToHex(m_AsciiKey[k]) : m_HexKey[k];
  }
  // Set before EndDialog, so that OnDestroy does not end the dialog again with IDCANCEL.
  m_bEnded = TRUE;
  EndDialog(IDOK);
}

void CAuthSecuDlg::OnCancel() {
  m_bEnded = TRUE;
  CDialog::OnCancel();
}

void CAuthSecuDlg::OnDestroy() {
  // Destroyed while still running (the utility shuts down): the record is
  // not taken.
  if (!m_bEnded) {
    m_bEnded = TRUE;
    EndDialog(IDCANCEL);
  }
  CDialog::OnDestroy();
}

}  // namespace belvane
