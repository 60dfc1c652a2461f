/*
 * Runs the page where a user picks an authentication, a cipher and the keys, and keeps that
 * combination consistent. Menu picks, presets and reloads go through the same command handlers:
 * OnAuthCommand and OnCipherCommand store an index, then ApplyAuthentication and ApplyCipher
 * correct the other index and show, hide or enable controls. Members and controls are two copies
 * joined by UpdateData, so code that sets an exchanged member must push it to the controls before
 * a handler reads them back. The page also drives the EAP and WAPI buttons of the surrounding tabs
 * through m_pTabs, and ValidateKeys checks the keys at the end.
 */
#include "station/profiles/PageAuthEncryDlg.h"

#include <cctype>
#include <cstring>

#include "station/device/OsHelpers.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/resources/ProfileDialogs.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/TabDialog.h"

namespace corvina {

// The position in this table is the authentication index, and AuthCaption uses the same order. The
// ids are not sorted: 32904 sits at index 9, before 32895 at index 10. A new entry also needs a
// range in the message map, a caption and wider loop bounds.
const UINT kAuthCommands[12] = {32776, 32785, 32802, 32803, 32804, 32805, 32806, 32811, 32890, 32904, 32895, 32896};
// Indexed by the cipher index in the same order as CipherCaption. OnCipherMenu relies on the first
// five being none, WEP, TKIP, AES and SMS4.
const UINT kCipherCommands[7] = {32812, 32813, 32814, 32815, 32894, 32900, 32901};

namespace {

constexpr UINT UM_AUTH_MENU = WM_USER + 100;
constexpr UINT UM_CIPHER_MENU = WM_USER + 101;
// These four tables run in parallel: entry n holds the radio, label, format button and edit of WEP
// key n + 1.
const int kKeyRadios[4] = {1083, 1084, 1085, 1086};
const int kKeyLabels[4] = {1317, 1318, 1319, 1320};
const int kKeyFormatIds[4] = {1079, 1087, 1088, 1089};
const int kKeyEdits[4] = {1090, 1091, 1092, 1093};
const int kLeapControls[] = {1157, 1130, 1158, 1131, 3159, 3143, 3219, 3067, 3220, 1256, 1257, 1258};

// Returns null for an index outside 0 to 11, which makes SetAuth leave the button's old caption in
// place.
const CString* AuthCaption(int index) {
  const CLangStrings& t = g_LangStrings;
  const CString* captions[12] = {&t.IDS_OPENSYSTEM, &t.IDS_SHARED,  &t.IDS_LEAP,    &t.IDS_WPA,
                                 &t.IDS_WPAPSK,     &t.IDS_WPA2,    &t.IDS_WPA2PSK, &t.IDS_WPANONE,
                                 &t.IDS_WAPIPSK,    &t.IDS_WAPICA,  &t.IDS_CCKM,    &t.IDS_CCX};
  return index >= 0 && index < 12 ? captions[index] : nullptr;
}

const CString* CipherCaption(int index) {
  const CLangStrings& t = g_LangStrings;
  const CString* captions[7] = {&t.IDS_NONE, &t.IDS_WEP, &t.IDS_TKIP, &t.IDS_AES, &t.IDS_SMS4, &t.IDS_TKIP_MFP,
                                &t.IDS_AES_MFP};
  return index >= 0 && index < 7 ? captions[index] : nullptr;
}

// A string without characters passes, so callers test the length as well. The cast to unsigned
// char matters because isxdigit is undefined for negative values, which a signed char above 127
// would give.
bool IsHex(const CString& s) {
  for (int i = 0; i < s.GetLength(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageAuthEncryDlg, CResizeDlg)
ON_COMMAND_RANGE(32776, 32776, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32785, 32785, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32802, 32806, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32811, 32811, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32890, 32890, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32895, 32896, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32904, 32904, &CPageAuthEncryDlg::OnAuthCommand)
ON_COMMAND_RANGE(32812, 32815, &CPageAuthEncryDlg::OnCipherCommand)
ON_COMMAND_RANGE(32894, 32894, &CPageAuthEncryDlg::OnCipherCommand)
ON_COMMAND_RANGE(32900, 32901, &CPageAuthEncryDlg::OnCipherCommand)
ON_COMMAND_RANGE(32842, 32849, &CPageAuthEncryDlg::OnKeyFormat)
ON_COMMAND_RANGE(32912, 32913, &CPageAuthEncryDlg::OnPskFormat)
ON_BN_CLICKED(1083, &CPageAuthEncryDlg::SelectWepKey)
ON_BN_CLICKED(1084, &CPageAuthEncryDlg::SelectWepKey)
ON_BN_CLICKED(1085, &CPageAuthEncryDlg::SelectWepKey)
ON_BN_CLICKED(1086, &CPageAuthEncryDlg::SelectWepKey)
ON_BN_CLICKED(IDC_AE_8021X, &CPageAuthEncryDlg::On8021X)
ON_BN_CLICKED(IDC_AE_SHOW_PASSWORD, &CPageAuthEncryDlg::OnShowPasswordClicked)
ON_BN_CLICKED(3219, &CPageAuthEncryDlg::OnLeapCipher)
ON_BN_CLICKED(3067, &CPageAuthEncryDlg::OnLeapCipher)
ON_BN_CLICKED(3220, &CPageAuthEncryDlg::OnLeapCipher)
ON_MESSAGE(UM_AUTH_MENU, &CPageAuthEncryDlg::OnAuthMenu)
ON_MESSAGE(UM_CIPHER_MENU, &CPageAuthEncryDlg::OnCipherMenu)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CPageAuthEncryDlg::CPageAuthEncryDlg(CWnd* parent) : CStationPage(IDD, parent) { InitDefaults(); }

CPageAuthEncryDlg::~CPageAuthEncryDlg() = default;

// Touches members only, so the constructor can call it before a window exists. Callers with a live
// window must follow it with UpdateData(FALSE), or the next read brings the old control values
// back.
void CPageAuthEncryDlg::InitDefaults() {
  m_AuthIndex = 0;
  m_CipherIndex = 0;
  m_Use8021X = 0;
  m_WepKeyIndex = 0;
  for (int& f : m_KeyFormat) f = 1;
  m_PskFormat = 0;
  m_Psk.Empty();
  for (CString& k : m_Keys) k.Empty();
  m_LeapUser.Empty();
  m_LeapPassword.Empty();
  m_LeapDomain.Empty();
  m_LeapCipher = 0;
  m_LeapMode = 0;
  m_Infrastructure = 1;
  m_ShowPassword = 0;
}

// One UpdateData(TRUE) replaces every member exchanged here, not just the one a caller wants. The
// authentication and cipher indexes, the key formats, the LEAP mode and m_Infrastructure are not
// exchanged, so they survive such a read.
void CPageAuthEncryDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_AE_AUTH, m_AuthButton);
  DDX_Control(dx, IDC_AE_CIPHER, m_CipherButton);
  for (int i = 0; i < 4; ++i) {
    DDX_Control(dx, kKeyFormatIds[i], m_KeyFormatButton[i]);
    DDX_Control(dx, kKeyEdits[i], m_KeyEdit[i]);
  }
  DDX_Control(dx, IDC_AE_PSK_FORMAT, m_PskFormatButton);
  DDX_Control(dx, IDC_AE_PSK, m_PskEdit);
  // DDX_Radio gives the position within the radio group, so key 1 is 0 and key 4 is 3; it stores
  // -1 when no button is checked.
  DDX_Radio(dx, 1083, m_WepKeyIndex);
  DDX_Check(dx, IDC_AE_8021X, m_Use8021X);
  DDX_Text(dx, IDC_AE_PSK, m_Psk);
  // A DDV check must directly follow the DDX call of its own control, since a failure puts the
  // focus on the control exchanged last.
  DDV_MaxChars(dx, m_Psk, 64);
  for (int i = 0; i < 4; ++i) DDX_Text(dx, kKeyEdits[i], m_Keys[i]);
  DDX_Text(dx, IDC_AE_LEAP_USER, m_LeapUser);
  DDX_Text(dx, IDC_AE_LEAP_PASSWORD, m_LeapPassword);
  DDX_Text(dx, IDC_AE_LEAP_DOMAIN, m_LeapDomain);
  // The three radios have ids 3219, 3067 and 3220; the value is the position in the dialog's group
  // order and does not depend on the ids.
  DDX_Radio(dx, 3219, m_LeapCipher);
  DDX_Check(dx, IDC_AE_SHOW_PASSWORD, m_ShowPassword);
}

BOOL CPageAuthEncryDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetPageTexts(this, {{1074, &t.IDS_AUTHTYPE},   {1075, &t.IDS_ENCRYP_TYPE}, {1080, &t.IDS_WPAWPAPSK},
                {1316, &t.IDS_USE8021X},   {1251, &t.IDS_SHOW_PASSWORD}, {1081, &t.IDS_AUTH_WEPKEY},
                {1317, &t.IDS_AUTH_KEY1},  {1318, &t.IDS_AUTH_KEY2},   {1319, &t.IDS_AUTH_KEY3},
                {1320, &t.IDS_AUTH_KEY4},  {1157, &t.IDS_AUTH_ID},     {1158, &t.IDS_AUTH_PASSWORD},
                {3159, &t.IDS_DOMAIN_NAME}, {1256, &t.IDS_LEAP_WEP},   {1257, &t.IDS_LEAP_WPA_TKIP},
                {1258, &t.IDS_LEAP_WPA2_AES}}, &m_Font);
  const bool wapi = IniFlagIs("AuthEncry", "SupportWAPI", "0", "1");
  m_AuthButton.SetMenu(wapi ? IDM_AUTH_WAPI : IDM_AUTH, m_hWnd);
  m_AuthButton.SetMenuCallback(m_hWnd, UM_AUTH_MENU);
  m_CipherButton.SetMenu(wapi ? IDM_CIPHER_WAPI : IDM_CIPHER, m_hWnd);
  m_CipherButton.SetMenuCallback(m_hWnd, UM_CIPHER_MENU);
  // Adding i to the first menu id requires the four key format menus to have consecutive resource
  // ids.
  for (int i = 0; i < 4; ++i) m_KeyFormatButton[i].SetMenu(static_cast<UINT>(IDM_KEY1_FORMAT + i), m_hWnd);
  m_PskFormatButton.SetMenu(IDM_PSK_FORMAT, m_hWnd);
  m_PskEdit.SetLimitText(64);
  m_Info.Create(this);
  // Must be set after the base OnInitDialog has attached the controls and before the two calls
  // below: SetLeapMode returns early without it, and ResetSettings would leave the controls
  // untouched.
  m_bControlsMade = true;
  SetLeapMode(0);
  ResetSettings();
  return TRUE;
}

void CPageAuthEncryDlg::Show(int id, BOOL show) {
  if (CWnd* c = GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
void CPageAuthEncryDlg::Enable(int id, BOOL enable) {
  if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
}

bool CPageAuthEncryDlg::Adhoc() const { return m_Infrastructure == 0; }
// Without tabs the result is 0, so tests for method 4, EAP_MD5 in EapMethodIndex, fail.
int CPageAuthEncryDlg::EapMethod() const { return m_pTabs ? EapMethodOf(m_pTabs->eap) : 0; }

// Changes only the index and the caption. The rules that tie a cipher to an authentication run in
// ApplyAuthentication, so most callers go through OnAuthCommand instead.
void CPageAuthEncryDlg::SetAuth(int index) {
  m_AuthIndex = index;
  if (m_bControlsMade)
    if (const CString* c = AuthCaption(index)) m_AuthButton.SetWindowText(*c);
}

void CPageAuthEncryDlg::SetCipher(int index) {
  m_CipherIndex = index;
  if (m_bControlsMade)
    if (const CString* c = CipherCaption(index)) m_CipherButton.SetWindowText(*c);
}

// Serves both menu picks and calls from code; an id that is not in the table does nothing.
void CPageAuthEncryDlg::OnAuthCommand(UINT id) {
  for (int i = 0; i < 12; ++i) {
    if (kAuthCommands[i] != id) continue;
    SetAuth(i);
    // LEAP swaps in its own set of controls and skips ApplyAuthentication, which would switch LEAP
    // mode off again.
    if (i == AUTH_LEAP) {
      SetLeapMode(1);
      return;
    }
    ApplyAuthentication();
    if (i == AUTH_OPEN || i == AUTH_SHARED) {
      UpdateWepKeyAccess();
      ReapplyKeyFormats();
    }
    return;
  }
}

void CPageAuthEncryDlg::OnCipherCommand(UINT id) {
  for (int i = 0; i < 7; ++i) {
    if (kCipherCommands[i] != id) continue;
    SetCipher(i);
    // TKIP, AES, SMS4 and the MFP ciphers need no change to the WEP keys or the 802.1X box here,
    // so only the index and caption move.
    if (i == CIPHER_NONE || i == CIPHER_WEP) {
      ApplyCipher();
      UpdateWepKeyAccess();
      if (i == CIPHER_WEP) ReapplyKeyFormats();
    }
    return;
  }
}

void CPageAuthEncryDlg::OnKeyFormat(UINT id) {
  // Each key owns two consecutive ids, hex first. For 32845 the offset is 3, so n is 1 and the odd
  // remainder means ASCII: key 2 becomes ASCII. An id below 32842 wraps to a huge unsigned offset
  // and is dropped by the range check.
  const int n = static_cast<int>(id - 32842) / 2;
  const bool hex = ((id - 32842) % 2) == 0;
  if (n < 0 || n > 3) return;
  m_KeyFormat[n] = hex ? 1 : 0;
  if (!m_bControlsMade) return;
  m_KeyFormatButton[n].SetWindowText(hex ? g_LangStrings.IDS_HEXA : g_LangStrings.IDS_ASCII);
  m_KeyEdit[n].SetCharMask(hex ? SE_HEX : SE_ALL);
  // 26 hex digits and 13 characters both make 13 bytes, the longest WEP key ValidateKeys accepts.
  // The limit restricts typing and does not shorten text already in the edit.
  m_KeyEdit[n].SetLimitText(hex ? 26 : 13);
}

void CPageAuthEncryDlg::OnPskFormat(UINT id) {
  const bool hex = id == ID_PSK_HEX;
  m_PskFormat = hex ? 1 : 0;
  if (!m_bControlsMade) return;
  m_PskFormatButton.SetWindowText(hex ? g_LangStrings.IDS_HEXA : g_LangStrings.IDS_ASCII);
  m_PskEdit.SetCharMask(hex ? SE_HEX : SE_ALL);
}

// Replays the stored formats through the handlers so that captions, character masks and limits
// match members that were set directly.
void CPageAuthEncryDlg::ReapplyKeyFormats() {
  for (int n = 0; n < 4; ++n) OnKeyFormat(m_KeyFormat[n] ? ID_KEY_HEX(n) : ID_KEY_ASCII(n));
  OnPskFormat(m_PskFormat ? ID_PSK_HEX : ID_PSK_ASCII);
}

// Reads the radios first, then leaves only the chosen key's label, format button and edit enabled.
// The radios themselves stay as EnableWepKeys set them.
void CPageAuthEncryDlg::SelectWepKey() {
  UpdateData(TRUE);
  for (int i = 0; i < 4; ++i) {
    const BOOL on = i == m_WepKeyIndex ? TRUE : FALSE;
    Enable(kKeyLabels[i], on);
    Enable(kKeyFormatIds[i], on);
    Enable(kKeyEdits[i], on);
  }
}

void CPageAuthEncryDlg::EnableWepKeys(BOOL enable) {
  for (int i = 0; i < 4; ++i)
    for (int id : {kKeyRadios[i], kKeyLabels[i], kKeyFormatIds[i], kKeyEdits[i]}) Enable(id, enable);
  if (!enable) return;
  // Ad hoc networks are held to key 1. The index must be pushed to the radios before SelectWepKey
  // runs, because that method reads it back from them.
  if (Adhoc()) {
    m_WepKeyIndex = 0;
    UpdateData(FALSE);
    for (int i = 1; i < 4; ++i) Enable(kKeyRadios[i], FALSE);
  }
  SelectWepKey();
}

// Takes the state from the check box, not from the member, so code that changes m_Use8021X must
// set the box first. The EAP tab button then follows the box.
void CPageAuthEncryDlg::On8021X() {
  if (m_bControlsMade) UpdateData(TRUE);
  if (m_pTabs) EnableTabButton(m_pTabs->eapButton, m_Use8021X == 1 ? TRUE : FALSE);
  UpdateWepKeyAccess();
}

// Clears the member and the box before On8021X, which would otherwise read the old tick back.
// Through On8021X this also recomputes WEP key access, so it can enable the keys as well as
// disable them.
void CPageAuthEncryDlg::UncheckAndHide8021X() {
  m_Use8021X = 0;
  if (!m_bControlsMade) return;
  CheckDlgButton(IDC_AE_8021X, 0);
  On8021X();
  Show(IDC_AE_8021X, FALSE);
  Show(IDC_AE_8021X_LABEL, FALSE);
}

// With 802.1X on, this can only disable the static keys. With it off, shared authentication always
// gets them, and WEP gets them except under CCKM.
void CPageAuthEncryDlg::UpdateWepKeyAccess() {
  if (m_Use8021X) {
    if (m_AuthIndex == AUTH_SHARED || m_CipherIndex == CIPHER_WEP) EnableWepKeys(FALSE);
    return;
  }
  const bool on = m_AuthIndex == AUTH_SHARED || (m_CipherIndex == CIPHER_WEP && m_AuthIndex != AUTH_CCKM);
  EnableWepKeys(on ? TRUE : FALSE);
}

// Shows one of two control sets that share the page. The show password box is shown in both;
// ShowPasswords hides it again when that option is not allowed.
void CPageAuthEncryDlg::SetLeapMode(int mode) {
  m_LeapMode = mode;
  if (!m_bControlsMade) return;
  const int common[] = {1075, IDC_AE_CIPHER, IDC_AE_8021X, IDC_AE_8021X_LABEL, 1080, IDC_AE_PSK, 1081,
                        IDC_AE_PSK_FORMAT};
  if (mode == 1) CheckDlgButton(IDC_AE_8021X, 0);
  for (int id : common) Show(id, mode ? FALSE : TRUE);
  for (int i = 0; i < 4; ++i)
    for (int id : {kKeyRadios[i], kKeyLabels[i], kKeyFormatIds[i], kKeyEdits[i]}) Show(id, mode ? FALSE : TRUE);
  for (int id : kLeapControls) Show(id, mode ? TRUE : FALSE);
  Show(IDC_AE_SHOW_PASSWORD, TRUE);
  Show(1251, TRUE);
}

void CPageAuthEncryDlg::ApplyAuthentication() {
  if (m_bControlsMade) UpdateData(TRUE);
  const int a = m_AuthIndex;
  // Ad hoc keeps only open and WPA2-PSK. Anything else re-enters through OnAuthCommand as open,
  // which passes this test, so the recursion ends after one step.
  if (Adhoc() && a != AUTH_OPEN && a != AUTH_WPA2_PSK) {
    OnAuthCommand(kAuthCommands[AUTH_OPEN]);
    return;
  }
  // A reference, so each later test sees what SetCipher has just changed. Shared with TKIP shows
  // it: the first rule makes the cipher none, and the next turns none into WEP.
  int& c = m_CipherIndex;
  if (a == AUTH_OPEN || a == AUTH_SHARED) {
    SetLeapMode(0);
    if (c != CIPHER_NONE && c != CIPHER_WEP) SetCipher(CIPHER_NONE);
    if (a == AUTH_SHARED && c == CIPHER_NONE) SetCipher(CIPHER_WEP);
    Enable(IDC_AE_PSK, FALSE);
    ApplyCipher();
  } else {
    SetLeapMode(0);
    // An unsuitable cipher is replaced by a default for the chosen authentication. In
    // infrastructure mode WPA2-PSK with WEP becomes TKIP, while WPA2 keeps an MFP cipher. In ad
    // hoc mode none, WEP and TKIP all become AES, in line with OnCipherMenu, which greys TKIP
    // there.
    if (!Adhoc()) {
      if (a == AUTH_WPA2 && (c == CIPHER_NONE || c == CIPHER_WEP)) SetCipher(CIPHER_TKIP);
      if ((a == AUTH_WAPI_PSK || a == AUTH_WAPI_CA) && c != CIPHER_SMS4) SetCipher(CIPHER_SMS4);
      if (a == AUTH_CCKM && (c == CIPHER_NONE || c == CIPHER_TKIP_MFP || c == CIPHER_AES_MFP)) SetCipher(CIPHER_WEP);
      if (a == AUTH_CCX && c != CIPHER_NONE) SetCipher(CIPHER_NONE);
      if ((a == AUTH_WPA || a == AUTH_WPA_PSK || a == AUTH_WPA2_PSK || a == AUTH_WPA_NONE) &&
          (c == CIPHER_NONE || c == CIPHER_WEP || c == CIPHER_SMS4 || c == CIPHER_TKIP_MFP || c == CIPHER_AES_MFP))
        SetCipher(CIPHER_TKIP);
    } else if (c == CIPHER_NONE || c == CIPHER_WEP || c == CIPHER_TKIP) {
      SetCipher(CIPHER_AES);
    }
    EnableWepKeys(FALSE);
    if (a == AUTH_WPA || a == AUTH_WPA2 || a == AUTH_CCKM || a == AUTH_CCX) {
      Enable(IDC_AE_PSK, FALSE);
      Show(IDC_AE_8021X, FALSE);
      Show(IDC_AE_8021X_LABEL, FALSE);
      // These modes imply 802.1X, so the box is hidden but still ticked. Both member and box are
      // set before On8021X, which reads the box.
      m_Use8021X = 1;
      if (m_bControlsMade) CheckDlgButton(IDC_AE_8021X, 1);
      On8021X();
      if (m_pTabs) {
        EnableTabButton(m_pTabs->eapButton, TRUE);
        // EAP-MD5 derives no keying material, so it cannot supply the session keys these modes
        // need; method 0, PEAP, takes its place.
        if (EapMethod() == 4) SelectEapMethod(m_pTabs->eap, 0);
      }
    } else if (a == AUTH_WAPI_CA) {
      Enable(IDC_AE_PSK, FALSE);
      UncheckAndHide8021X();
    } else {
      Enable(IDC_AE_PSK, TRUE);
      UncheckAndHide8021X();
      Enable(IDC_AE_8021X, FALSE);
      Enable(IDC_AE_8021X_LABEL, FALSE);
      if (m_pTabs) EnableTabButton(m_pTabs->eapButton, FALSE);
    }
  }
  TabButtonsForMode();
  if (Adhoc()) {
    Show(IDC_AE_8021X, FALSE);
    Show(IDC_AE_8021X_LABEL, FALSE);
  }
  ShowPasswords();
  if (m_bControlsMade) UpdateData(TRUE);
}

void CPageAuthEncryDlg::TabButtonsForMode() {
  const int a = m_AuthIndex;
  if (m_pTabs) {
    if (a == AUTH_WPA || a == AUTH_WPA2) EnableTabButton(m_pTabs->eapButton, TRUE);
    if (a == AUTH_WPA_PSK || a == AUTH_WPA2_PSK || a == AUTH_WPA_NONE || a == AUTH_WAPI_PSK || a == AUTH_WAPI_CA)
      EnableTabButton(m_pTabs->eapButton, FALSE);
    EnableTabButton(m_pTabs->wapiButton, a == AUTH_WAPI_CA ? TRUE : FALSE);
  }
  // Only WAPI-PSK lets the user choose between hex and ASCII for the pre-shared key.
  Show(IDC_AE_PSK_FORMAT, a == AUTH_WAPI_PSK && !m_LeapMode ? TRUE : FALSE);
}

// Decides whether the 802.1X box is offered and the WEP keys are open. It expects m_AuthIndex and
// m_CipherIndex to be settled already, and ends by writing the members back to the controls.
void CPageAuthEncryDlg::ApplyCipher() {
  const int a = m_AuthIndex;
  const int c = m_CipherIndex;
  if (c == CIPHER_NONE && a == AUTH_OPEN) {
    EnableWepKeys(FALSE);
    UncheckAndHide8021X();
  } else if (c == CIPHER_NONE) {
  } else if (c == CIPHER_WEP && a == AUTH_OPEN) {
    // Open with WEP may take its keys from 802.1X.
    if (!Adhoc()) {
      Show(IDC_AE_8021X, TRUE);
      Show(IDC_AE_8021X_LABEL, TRUE);
      Enable(IDC_AE_8021X, TRUE);
      Enable(IDC_AE_8021X_LABEL, TRUE);
    }
  } else if (c == CIPHER_WEP && a == AUTH_CCKM) {
  } else {
    // This also covers shared with WEP. The following call turns 802.1X off and recomputes key
    // access, so shared ends with its keys enabled.
    EnableWepKeys(m_Use8021X != 1 ? TRUE : FALSE);
    UncheckAndHide8021X();
  }
  if (m_pTabs && m_pTabs->profileEditor && m_pTabs->sysConfig) {
    // In the profile editor the network type is owned by the system configuration page, so
    // m_Infrastructure is copied from there; type 0 means ad hoc.
    if (m_pTabs->sysConfig->m_NetworkType == 0) {
      m_Infrastructure = 0;
      UncheckAndHide8021X();
    }
  } else if (Adhoc()) {
    UncheckAndHide8021X();
  }
  if (m_bControlsMade) UpdateData(FALSE);
}

// Called by the button before its menu is used, with the menu handle in wParam. Ad hoc WPA2-PSK
// depends on the adapter's answer and is greyed when g_pHideDlg is null; the WAPI entries depend
// on the ini flag.
LRESULT CPageAuthEncryDlg::OnAuthMenu(WPARAM wParam, LPARAM) {
  HMENU menu = reinterpret_cast<HMENU>(wParam);
  if (!menu) return 0;
  for (int i = 0; i < 12; ++i) {
    bool on = true;
    if (Adhoc()) {
      if (i == AUTH_WPA_NONE || i == AUTH_OPEN)
        on = true;
      else if (i == AUTH_WPA2_PSK)
        on = g_pHideDlg && g_pHideDlg->m_Wlan.SupportsAdhocWpa2Psk() == 1;
      else
        on = false;
    }
    if ((i == AUTH_WAPI_PSK || i == AUTH_WAPI_CA) && !IniFlagIs("AuthEncry", "SupportWAPI", "0", "1")) on = false;
    ::EnableMenuItem(menu, kAuthCommands[i], MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  }
  return 0;
}

LRESULT CPageAuthEncryDlg::OnCipherMenu(WPARAM wParam, LPARAM) {
  HMENU menu = reinterpret_cast<HMENU>(wParam);
  if (!menu) return 0;
  // None, WEP, TKIP, AES, SMS4 by authentication; -1 keeps the item as it is.
  int state[5] = {0, 0, 0, 0, 0};
  const int a = m_AuthIndex;
  if (a == AUTH_OPEN) {
    state[0] = state[1] = 1;
  } else if (a == AUTH_SHARED) {
    state[1] = 1;
  } else if (a == AUTH_LEAP) {
    state[0] = -1;
    state[1] = 1;
  } else if (a == AUTH_WPA || a == AUTH_WPA_PSK || a == AUTH_WPA2 || a == AUTH_WPA2_PSK || a == AUTH_WPA_NONE) {
    state[2] = Adhoc() ? 0 : 1;
    state[3] = 1;
  } else if (a == AUTH_WAPI_PSK || a == AUTH_WAPI_CA) {
    state[4] = 1;
  } else if (a == AUTH_CCKM) {
    state[1] = state[2] = state[3] = 1;
  } else if (a == AUTH_CCX) {
    state[0] = 1;
  }
  for (int i = 0; i < 5; ++i)
    if (state[i] >= 0) ::EnableMenuItem(menu, kCipherCommands[i], MF_BYCOMMAND | (state[i] ? MF_ENABLED : MF_GRAYED));
  // The MFP ciphers are offered for WPA2 alone, matching the replacements in ApplyAuthentication.
  const bool mfp = a == AUTH_WPA2;
  ::EnableMenuItem(menu, kCipherCommands[CIPHER_TKIP_MFP], MF_BYCOMMAND | (mfp ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(menu, kCipherCommands[CIPHER_AES_MFP], MF_BYCOMMAND | (mfp ? MF_ENABLED : MF_GRAYED));
  return 0;
}

void CPageAuthEncryDlg::ShowPasswords() {
  if (!m_bControlsMade) return;
  UpdateData(TRUE);
  const bool allowed = g_pHideDlg && g_pHideDlg->m_bShowPasswords;
  if (!allowed) {
    Show(IDC_AE_SHOW_PASSWORD, FALSE);
    Show(1251, FALSE);
  }
  // A password character of zero makes the edits show plain text. That takes both the global
  // permission and the ticked box.
  const char mask = allowed && m_ShowPassword ? '\0' : '*';
  for (int id : {kKeyEdits[0], kKeyEdits[1], kKeyEdits[2], kKeyEdits[3], static_cast<int>(IDC_AE_PSK),
                 static_cast<int>(IDC_AE_LEAP_PASSWORD)})
    if (CWnd* c = GetDlgItem(id)) c->SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(mask));
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPageAuthEncryDlg::OnShowPasswordClicked() { ShowPasswords(); }
void CPageAuthEncryDlg::OnLeapCipher() { UpdateData(TRUE); }

void CPageAuthEncryDlg::ResetSettings() {
  InitDefaults();
  for (int n = 0; n < 4; ++n) OnKeyFormat(ID_KEY_HEX(n));
  OnPskFormat(ID_PSK_ASCII);
  // The defaults go to the controls before OnAuthCommand, because ApplyAuthentication starts by
  // reading the controls and would bring the previous keys back.
  if (m_bControlsMade) UpdateData(FALSE);
  OnAuthCommand(kAuthCommands[AUTH_OPEN]);
  OnCipherCommand(kCipherCommands[CIPHER_NONE]);
  On8021X();
  if (m_bControlsMade) UpdateData(FALSE);
}

namespace {

// The authentication index of a secured network's class (1 WPA to 7
// WAPI-CA); -1 for any other class. Systems before Windows 2000 know no
// WPA2 and get WPA in its place.
int AuthIndexOfClass(int securityClass) {
  const bool wpa2 = g_OsKind >= OS_KIND_WIN2000;
  switch (securityClass) {
    case 1: return AUTH_WPA;
    case 2: return AUTH_WPA_PSK;
    case 3: return AUTH_WPA_NONE;
    case 4: return wpa2 ? AUTH_WPA2 : AUTH_WPA;
    case 5: return wpa2 ? AUTH_WPA2_PSK : AUTH_WPA_PSK;
    case 6: return AUTH_WAPI_PSK;
    case 7: return AUTH_WAPI_CA;
    default: return -1;
  }
}

// The comparison is exact and case-sensitive; any text other than these two gives AES.
int CipherIndexOfText(const CString& text) {
  if (text == "TKIP") return CIPHER_TKIP;
  if (text == "SMS4") return CIPHER_SMS4;
  return CIPHER_AES;
}

}  // namespace

void CPageAuthEncryDlg::PresetFromNetwork(int infrastructure, int privacy, int securityClass,
                                          const CString& cipherText) {
  InitDefaults();
  for (int n = 0; n < 4; ++n) OnKeyFormat(ID_KEY_HEX(n));
  OnPskFormat(ID_PSK_ASCII);
  if (m_bControlsMade) UpdateData(FALSE);
  // Comes after InitDefaults, which sets infrastructure, and before the commands, whose rules
  // depend on it. Only the value 1 counts as infrastructure.
  m_Infrastructure = infrastructure == 1 ? 1 : 0;
  // Without privacy the class is ignored and the result is open with no cipher. Privacy with an
  // unknown class is taken as open with WEP. Class 5 with the text AES on Windows 2000 or later
  // gives WPA2-PSK: its rules settle on a default cipher, and the cipher command then sets AES.
  const int auth = privacy ? AuthIndexOfClass(securityClass) : -1;
  if (auth >= 0) {
    OnAuthCommand(kAuthCommands[AUTH_WPA_NONE]);
    OnAuthCommand(kAuthCommands[auth]);
    OnCipherCommand(kCipherCommands[CipherIndexOfText(cipherText)]);
  } else {
    OnAuthCommand(kAuthCommands[AUTH_OPEN]);
    OnCipherCommand(kCipherCommands[privacy ? CIPHER_WEP : CIPHER_NONE]);
  }
  On8021X();
  if (m_bControlsMade) UpdateData(FALSE);
}

void CPageAuthEncryDlg::PresetFromNetworkSecurity(int infrastructure, int securityClass, const CString& cipherText) {
  PresetFromNetwork(infrastructure, 1, securityClass, cipherText);
}

// Brings the page in line after its members were filled directly. Outside LEAP mode both indexes
// must lie within their command tables, since they are used as subscripts unchecked.
void CPageAuthEncryDlg::RefreshFromFields() {
  // Saved because the authentication and cipher commands may clear or set 802.1X as a side effect;
  // the loaded value is restored once they are done.
  const int use8021x = m_Use8021X;
  if (m_LeapMode) {
    SetAuth(AUTH_LEAP);
    SetLeapMode(1);
  } else {
    if (m_bControlsMade) UpdateData(FALSE);
    OnAuthCommand(kAuthCommands[m_AuthIndex]);
  }
  // Uses the index as it stands now, since the authentication rules may have replaced a cipher
  // that did not fit.
  if (!m_LeapMode) OnCipherCommand(kCipherCommands[m_CipherIndex]);
  ReapplyKeyFormats();
  m_Use8021X = use8021x;
  if (m_bControlsMade) CheckDlgButton(IDC_AE_8021X, use8021x ? 1 : 0);
  if (m_bControlsMade) UpdateData(FALSE);
  On8021X();
  m_ShowPassword = 0;
  if (m_bControlsMade) UpdateData(FALSE);
}

void CPageAuthEncryDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show || !m_bControlsMade) return;
  SetLeapMode(m_LeapMode);
  if (m_pTabs && m_pTabs->profileEditor && m_pTabs->sysConfig) {
    // The network type may have changed on the other page while this one was hidden, so it is read
    // again on each showing.
    m_Infrastructure = m_pTabs->sysConfig->m_NetworkType == 1 ? 1 : 0;
    if (!m_Infrastructure) UncheckAndHide8021X();
  }
  // With 802.1X the static keys stay usable only for EAP-MD5, which delivers no keys of its own.
  if (m_Use8021X) EnableWepKeys(EapMethod() == 4 ? TRUE : FALSE);
  if (Adhoc()) {
    Show(IDC_AE_8021X, FALSE);
    Show(IDC_AE_8021X_LABEL, FALSE);
    if (m_AuthIndex == AUTH_WPA2_PSK)
      SetCipher(CIPHER_AES);
    else if (m_AuthIndex != AUTH_OPEN && m_AuthIndex != AUTH_WAPI_PSK)
      OnAuthCommand(kAuthCommands[AUTH_OPEN]);
  }
  TabButtonsForMode();
  // SetLeapMode above may have shown the box, so its visibility is settled last. Only
  // infrastructure with open and WEP leaves 802.1X as the user's choice.
  const bool box = !Adhoc() && !m_LeapMode && m_AuthIndex == AUTH_OPEN && m_CipherIndex == CIPHER_WEP;
  Show(IDC_AE_8021X, box ? TRUE : FALSE);
  Show(IDC_AE_8021X_LABEL, box ? TRUE : FALSE);
  ShowPasswords();
}

// Returns TRUE when the keys fit the chosen mode. Otherwise it focuses the offending edit, shows a
// balloon there and returns FALSE. Modes whose keys will be checked first bring this tab to the
// front, so the edit is visible.
BOOL CPageAuthEncryDlg::ValidateKeys() {
  UpdateData(TRUE);
  const int a = m_AuthIndex;
  const int c = m_CipherIndex;
  const bool md5 = EapMethod() == 4;
  const bool editor = m_pTabs && m_pTabs->profileEditor;
  auto front = [&] {
    if (m_pTabs) ClickTabButton(m_pTabs->authButton);
  };
  if (m_Use8021X) {
    EnableWepKeys(md5 ? TRUE : FALSE);
    if (md5) front();
  } else if (a == AUTH_WPA_PSK || a == AUTH_WPA2_PSK || a == AUTH_WAPI_PSK || (editor && a == AUTH_WPA_NONE)) {
    EnableWepKeys(FALSE);
    front();
  } else if (a == AUTH_WAPI_CA) {
    EnableWepKeys(FALSE);
  } else if (editor && c != CIPHER_WEP) {
    EnableWepKeys(FALSE);
  } else {
    EnableWepKeys(TRUE);
    front();
  }

  auto fail = [&](int edit, const CString& text) {
    if (CWnd* e = GetDlgItem(edit)) {
      e->SetFocus();
      if (!m_Info.m_hWnd) m_Info.Create(this);
      m_Info.ShowInfo(e, text);
    }
    return FALSE;
  };
  // Open with WEP under 802.1X gets its keys from the EAP exchange, so static keys are checked
  // only when the method is MD5.
  const bool wepRule = a == AUTH_SHARED || (a == AUTH_OPEN && c == CIPHER_WEP && (!m_Use8021X || md5));
  if (wepRule) {
    // The selected key must be valid; every other key that holds text is
    // checked too, so that no malformed key is stored and later sent.
    for (int pass = 0; pass < 5; ++pass) {
      // Pass 0 takes the selected key and passes 1 to 4 take keys 0 to 3. With index 2 selected
      // the order is 2, 0, 1, 3, because pass 3 meets the selected key again and skips it.
      const int n = pass == 0 ? m_WepKeyIndex : pass - 1;
      if (pass > 0 && (n == m_WepKeyIndex || m_Keys[n].IsEmpty())) continue;
      if (n < 0 || n > 3) continue;
      const int len = m_Keys[n].GetLength();
      const bool hex = m_KeyFormat[n] == 1;
      // Ten hex digits or five characters make a 5-byte key; 26 digits or 13 characters make a
      // 13-byte key.
      const bool ok = hex ? ((len == 10 || len == 26) && IsHex(m_Keys[n])) : (len == 5 || len == 13);
      if (ok) continue;
      CString text;
      if (hex)
        text.Format("Invalid WEP Key %d length. WEP Key should be 10 or 26 hex digits", n + 1);
      else
        text.Format("Invalid WEP Key %d length. WEP Key should be 5 or 13 ascii characters", n + 1);
      m_KeyEdit[n].SetLimitText(hex ? 26 : 13);
      return fail(kKeyEdits[n], text);
    }
    return TRUE;
  }
  if (a == AUTH_WPA_PSK || a == AUTH_WPA2_PSK || a == AUTH_WPA_NONE) {
    const CString& text = a == AUTH_WPA_PSK    ? g_LangStrings.IDS_MSGPSKKEYINVALID
                          : a == AUTH_WPA2_PSK ? g_LangStrings.IDS_MSGWPA2PSKKEYINVALID
                                               : g_LangStrings.IDS_MSGWPANONEKEYINVALID;
    const int len = m_Psk.GetLength();
    // From 8 to 63 characters count as a passphrase, whatever they are. Exactly 64 is a raw
    // 256-bit key and must be all hex digits, so 64 characters containing a g are refused.
    if (len < 8 || len > 64 || (len == 64 && !IsHex(m_Psk))) return fail(IDC_AE_PSK, text);
    return TRUE;
  }
  if (a == AUTH_WAPI_PSK) {
    if (m_Psk.IsEmpty()) return fail(IDC_AE_PSK, g_LangStrings.IDS_MSGWAPIPSKKEYINVALID);
    // Two hex digits make one byte, so an odd count such as abc is refused even though each digit
    // is valid.
    if (m_PskFormat == 1 && (m_Psk.GetLength() % 2 != 0 || !IsHex(m_Psk)))
      return fail(IDC_AE_PSK, g_LangStrings.IDS_MSGHEXWAPIPSKKEYINVALID);
    return TRUE;
  }
  return TRUE;
}

}  // namespace corvina
