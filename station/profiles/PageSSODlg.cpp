/*
 * Keeps the Winlogon subkey and the page's controls in step. Each time the page is shown it lists
 * the suitable profiles, loads the switch and the credential choice, and then selects the stored
 * profile, in that order because each step uses what the one before it set. The credential choice
 * and switching off are written to the registry at once, while switching on takes effect only with
 * Apply. Apply names the logon library, writes the page's values and then copies the chosen
 * profile's values into the same subkey. The set, query and delete operations go through
 * g_pHideDlg and fail when it is null.
 */
#include "station/profiles/PageSSODlg.h"

#include <cstring>
#include <string>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/profiles/ProfileActivation.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

namespace {

// The profile information, usable only while a profile is selected. The ids here and in
// kChoiceControls belong to this dialog; the profile editor's SSO page uses some of the same
// numbers for other controls.
const int kInfoControls[] = {1341, 1342, 1343, 1344, 1345, 1346, 1347};
const int kChoiceControls[] = {1332, 1333, 1334, 1335, 1336, 1337};

CString StationProfilesKey() { return CString(g_AdapterClassKey) + "\\Profile\\Station"; }

// Reads a text value without decryption. The buffer starts zeroed and its last byte is kept back
// from the call, so the text ends properly even when the value was stored without a terminating
// null. A missing value and an empty one both return an empty string; pass `ok` where the
// difference matters. A value too long for the buffer counts as a failed read.
std::string QueryText(HKEY key, const char* name, bool* ok = nullptr) {
  char text[260] = {};
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueViaShell(key, name, &type, reinterpret_cast<BYTE*>(text), &size, FALSE);
  if (ok) *ok = rc == ERROR_SUCCESS;
  return rc == ERROR_SUCCESS ? std::string(text) : std::string();
}

// The size passed is the text length without its terminating null, which QueryText allows for.
// `path` names the key that `key` was opened from and must match it.
LSTATUS SetText(HKEY key, const char* name, const std::string& value, const char* path) {
  return RegSetValueViaShell(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size()), path, FALSE);
}

// Removes the subkeys of `key` and leaves its values alone. The names are collected first because
// deleting a subkey during the enumeration shifts the indexes of those after it, and some would be
// skipped.
void DeleteSubkeys(HKEY key, const char* path) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  for (const std::string& n : names) {
    if (g_pHideDlg) g_pHideDlg->RegDeleteTree(key, n.c_str(), path);
  }
}

}  // namespace

// This forwarder and the three after it need the hidden window. Without it they return
// ERROR_INVALID_HANDLE and leave the output arguments untouched, so callers must test the result
// before using the data.
LSTATUS RegSetValueViaShell(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size, LPCSTR keyPath,
                            BOOL encrypt) {
  return g_pHideDlg ? g_pHideDlg->RegSetValue(key, name, 0, type, data, size, keyPath, HKEY_LOCAL_MACHINE, encrypt)
                    : ERROR_INVALID_HANDLE;
}
LSTATUS RegQueryValueViaShell(HKEY key, LPCSTR name, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt) {
  return g_pHideDlg ? g_pHideDlg->RegQueryValue(key, name, nullptr, type, data, size, decrypt)
                    : ERROR_INVALID_HANDLE;
}
LSTATUS RegDeleteValueViaShell(HKEY key, LPCSTR name, LPCSTR keyPath) {
  return g_pHideDlg ? g_pHideDlg->RegDeleteValue(key, name, keyPath) : ERROR_INVALID_HANDLE;
}
LSTATUS RegDeleteKeyViaShell(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  return g_pHideDlg ? g_pHideDlg->RegDeleteKey(key, subKey, keyPath) : ERROR_INVALID_HANDLE;
}

BEGIN_MESSAGE_MAP(CPageSSODlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_SSO_ENABLE, &CPageSSODlg::OnEnableSso)
ON_BN_CLICKED(IDC_SSO_USE_WINLOGON, &CPageSSODlg::OnCredentialChoice)
ON_BN_CLICKED(IDC_SSO_USE_PROFILE, &CPageSSODlg::OnCredentialChoice)
ON_BN_CLICKED(IDC_SSO_PROMPT, &CPageSSODlg::OnCredentialChoice)
ON_CBN_SELCHANGE(IDC_SSO_PROFILES, &CPageSSODlg::OnSelectProfile)
ON_BN_CLICKED(IDC_SSO_APPLY, &CPageSSODlg::OnApply)
END_MESSAGE_MAP()

CPageSSODlg::CPageSSODlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageSSODlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SSO_PROFILES, m_Profiles);
  DDX_Check(dx, IDC_SSO_ENABLE, m_EnableSso);
  // The choice is the position in the radio group: 0 the Winlogon credentials, 1 those in the
  // profile, 2 the prompt. The same number is stored as text in SavedPassword.
  DDX_Radio(dx, IDC_SSO_USE_WINLOGON, m_CredentialChoice);
  DDX_Text(dx, 1345, m_ProfileName);
  DDX_Text(dx, 1346, m_Ssid);
  DDX_Text(dx, 1347, m_Authentication);
}

BOOL CPageSSODlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetWindowText("SSO");
  const struct {
    int id;
    const CString* text;
  } texts[] = {{1331, &t.IDS_SSO_ENABLE_SSO_FEATURE},       {1335, &t.IDS_SSO_USE_ID_PASSWORD_IN_WINLOGON},
               {1336, &t.IDS_SSO_USE_ID_PASSWORD_IN_PROFILE}, {1337, &t.IDS_SSO_PROMPT_ID_PASSWORD_DIALOG},
               {1338, &t.IDS_GROUP_SSO_PROFILE_LIST},         {1339, &t.IDS_STATIC_SELECT_PROFILE},
               {1341, &t.IDS_STATIC_PROFILE_INFORMATION},     {1342, &t.IDS_STATIC_PROFILENAME},
               {1343, &t.IDS_SSID},                           {1344, &t.IDS_LINK_AUTHEN},
               {1136, &t.IDS_APPLY}};
  for (const auto& x : texts) {
    ShowControlText(this, x.id, *x.text);
    if (CWnd* c = GetDlgItem(x.id)) c->SetFont(&m_Font, FALSE);
  }
  return TRUE;
}

// The page is reloaded at every showing, so profiles added or removed on other pages appear here.
// The list is filled first because EnableControls, called by LoadSsoState, looks at its count;
// ShowSelectedProfile comes last because it needs both the list and m_EnableSso.
void CPageSSODlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  m_Profiles.ResetContent();
  FillProfileList();
  LoadSsoState();
  ShowSelectedProfile();
}

// Lists the profiles whose AuthenProtocol is "3" or whose LeapEnabled is "1", the same two tests
// ShowProfile uses to name the authentication. A profile key that cannot be opened is passed over
// and the walk goes on. When the parent key cannot be opened the list stays empty, and
// ShowSelectedProfile then disables the profile controls.
void CPageSSODlg::FillProfileList() {
  HKEY key = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, StationProfilesKey(), 0, KEY_READ, &key) != ERROR_SUCCESS || !key)
    return;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY profile = nullptr;
    if (RegOpenKeyViaShell(key, name, 0, KEY_READ, &profile) != ERROR_SUCCESS || !profile) continue;
    if (QueryText(profile, "AuthenProtocol") == "3" || QueryText(profile, "LeapEnabled") == "1")
      m_Profiles.AddString(name);
    RegCloseKey(profile);
  }
  RegCloseKey(key);
}

// Enables in steps, each needing the one before: the choices need `on`, the profile list also
// needs at least one entry, and the information and Apply also need a selection. With `on` true
// and three profiles but none selected, the list is usable and Apply is not.
void CPageSSODlg::EnableControls(bool on) {
  for (int id : kChoiceControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on ? TRUE : FALSE);
  const bool profiles = on && m_Profiles.GetCount() > 0;
  for (int id : {1339, static_cast<int>(IDC_SSO_PROFILES)})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(profiles ? TRUE : FALSE);
  const bool selected = profiles && m_Profiles.GetCurSel() >= 0;
  for (int id : kInfoControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(selected ? TRUE : FALSE);
  if (CWnd* c = GetDlgItem(IDC_SSO_APPLY)) c->EnableWindow(selected ? TRUE : FALSE);
}

// Leaves the fields and controls as they are when the key cannot be opened or SSOInstall is
// missing or "0".
void CPageSSODlg::LoadSsoState() {
  HKEY key = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS || !key) return;
  bool ok = false;
  const std::string install = QueryText(key, "SSOInstall", &ok);
  if (!ok || install == "0") {
    RegCloseKey(key);
    return;
  }
  // A missing switch counts as off and is written back as "0", so that later readers find the
  // value present.
  std::string enable = QueryText(key, "SSOEnable", &ok);
  if (!ok) {
    SetText(key, "SSOEnable", "0", kSsoKey);
    enable = "0";
  }
  m_EnableSso = enable == "0" ? 0 : 1;
  const std::string saved = QueryText(key, "SavedPassword", &ok);
  // A missing value or "0" gives 0, "1" gives 1, and any other text gives 2, the prompt. The
  // result is thus a valid radio index whatever the registry holds.
  m_CredentialChoice = !ok || saved == "0" ? 0 : saved == "1" ? 1 : 2;
  RegCloseKey(key);
  UpdateData(FALSE);
  EnableControls(m_EnableSso == 1);
}

// Shows a profile from its registry key. The two texts are emptied first, so a profile that cannot
// be opened shows its name alone and not the details of the one shown before.
void CPageSSODlg::ShowProfile(const CString& name) {
  m_ProfileName = name;
  m_Authentication.Empty();
  m_Ssid.Empty();
  HKEY key = nullptr;
  const CString path = StationProfilesKey() + "\\" + name;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) == ERROR_SUCCESS && key) {
    if (QueryText(key, "AuthenProtocol") == "3") m_Authentication = "EAP-FAST";
    // Tested second, so a profile with both AuthenProtocol "3" and LeapEnabled "1" is shown as
    // LEAP.
    if (QueryText(key, "LeapEnabled") == "1") m_Authentication = "LEAP";
    m_Ssid = QueryText(key, "SSID").c_str();
    RegCloseKey(key);
  }
  UpdateData(FALSE);
}

// Selects the profile stored in CurProfile and shows its information. It relies on a filled list
// and on m_EnableSso being loaded; with an empty list it only disables the profile controls and
// returns.
void CPageSSODlg::ShowSelectedProfile() {
  if (m_Profiles.GetCount() == 0) {
    for (int id : {1339, static_cast<int>(IDC_SSO_PROFILES)})
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
    for (int id : kInfoControls)
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
    if (CWnd* c = GetDlgItem(IDC_SSO_APPLY)) c->EnableWindow(FALSE);
    return;
  }
  HKEY key = nullptr;
  bool ok = false;
  std::string current;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_READ, &key) == ERROR_SUCCESS && key) {
    current = QueryText(key, "CurProfile", &ok);
    RegCloseKey(key);
  }
  // The stored name must match a listed profile exactly: "Lab" is not
  // "Lab 2". Turning single sign-on off empties the name; the page then
  // offers the first profile again, as when no name was ever stored.
  const int index = ok && !current.empty() ? m_Profiles.FindStringExact(-1, current.c_str()) : 0;
  // When the stored profile is no longer listed the index is -1, which clears the selection. The
  // name below then stays empty and Apply is disabled, so the user has to choose a profile again.
  m_Profiles.SetCurSel(index);
  const int selected = m_Profiles.GetCurSel();
  CString name;
  if (selected >= 0) m_Profiles.GetLBText(selected, name);
  ShowProfile(name);
  // Apply and the information need both a selection and single sign-on switched on.
  const BOOL on = selected >= 0 && m_EnableSso ? TRUE : FALSE;
  if (CWnd* c = GetDlgItem(IDC_SSO_APPLY)) c->EnableWindow(on);
  for (int id : kChoiceControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(m_EnableSso ? TRUE : FALSE);
  // While single sign-on is off every control but its check box stays
  // disabled, the selected profile's information too.
  for (int id : kInfoControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on);
}

// Changes only what the page shows. The registry keeps the earlier profile until Apply.
void CPageSSODlg::OnSelectProfile() {
  const int selected = m_Profiles.GetCurSel();
  CString name;
  if (selected >= 0) m_Profiles.GetLBText(selected, name);
  ShowProfile(name);
  EnableControls(m_EnableSso == 1);
}

// Switching on only enables the controls, since a profile must still be applied. Switching off is
// carried out at once: the switch and the profile name are cleared, the subkeys are deleted, and
// the logon library's registration is withdrawn.
void CPageSSODlg::OnEnableSso() {
  UpdateData(TRUE);
  if (m_EnableSso) {
    EnableControls(true);
    return;
  }
  EnableControls(false);
  HKEY key = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS && key) {
    SetText(key, "SSOEnable", "0", kSsoKey);
    // The empty name makes ShowSelectedProfile offer the first profile at the next showing.
    SetText(key, "CurProfile", "", kSsoKey);
    DeleteSubkeys(key, kSsoKey);
    HKEY winlogon = nullptr;
    if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_ALL_ACCESS, &winlogon) == ERROR_SUCCESS &&
        winlogon) {
      // Only our own registration is taken back. Logon loads whatever
      // library is named here for everyone, so none is ever put in its
      // place from a value a standard user could have written.
      bool ok = false;
      // The comparison ignores case, so "korvelgina.dll" also counts as this program's
      // registration. Another library's name, or a missing value, is left as it is.
      const std::string gina = QueryText(winlogon, "GinaDLL", &ok);
      if (ok && CString(gina.c_str()).CompareNoCase(kGinaDll) == 0)
        RegDeleteValueViaShell(winlogon, "GinaDLL", kWinlogonKey);
      RegCloseKey(winlogon);
    }
    RegCloseKey(key);
  }
}

void CPageSSODlg::OnCredentialChoice() {
  UpdateData(TRUE);
  SaveCredentialChoice();
}

// Stores the radio index at once, without waiting for Apply. The value is named SavedPassword but
// holds only "0", "1" or "2", the texts LoadSsoState reads back.
void CPageSSODlg::SaveCredentialChoice() {
  UpdateData(TRUE);
  HKEY key = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS || !key) return;
  char data[256] = {};
  std::snprintf(data, sizeof data, "%d", m_CredentialChoice);
  RegSetValueViaShell(key, "SavedPassword", REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data, kSsoKey, FALSE);
  RegCloseKey(key);
}

// Writes the library registration and the page's own values; OnApply copies the profile's values
// afterwards. A failed write does not stop the rest, but one failure is enough to make the result
// false. m_ProfileName must already hold the chosen profile, since several of the values are built
// from it.
bool CPageSSODlg::WriteSsoSettings() {
  bool written = false;
  HKEY winlogon = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kWinlogonKey, 0, KEY_ALL_ACCESS, &winlogon) == ERROR_SUCCESS &&
      winlogon) {
    written = SetText(winlogon, "GinaDLL", kGinaDll, kWinlogonKey) == ERROR_SUCCESS;
    RegCloseKey(winlogon);
  }
  HKEY key = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS || !key) return false;
  // SetText stands before `&& written` on purpose: in the other order, the first failure would
  // keep the remaining values from being written at all.
  auto put = [&](const char* name, const std::string& value) {
    written = SetText(key, name, value, kSsoKey) == ERROR_SUCCESS && written;
  };
  put("SSOEnable", m_EnableSso ? "1" : "0");
  // Clears the subkeys left by an earlier setup before the new profile's values go in.
  DeleteSubkeys(key, kSsoKey);
  const std::string name = m_ProfileName.str();
  put("CurProfile", name);
  put("DeviceRegistryPath", g_AdapterClassKey);
  // The full path of the profile's key: for a profile "Lab" it is the adapter's class key followed
  // by \Profile\Station\Lab.
  put("SSOProfilePath", std::string(g_AdapterClassKey) + "\\Profile\\Station\\" + name);
  put("ProfileName", "Profile Name: " + name);
  // The card's name stays empty when the class key cannot be read. CardName is then written with
  // its prefix alone, and this does not count as a failure.
  std::string card;
  HKEY classKey = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &classKey) == ERROR_SUCCESS && classKey) {
    card = QueryText(classKey, "DriverDesc");
    RegCloseKey(classKey);
  }
  put("CardName", "Card Name: " + card);
  RegCloseKey(key);
  return written;
}

// Combines the results of all its steps in `written`, so that a failure in any of them ends in the
// message below. The page's fields are read first because WriteSsoSettings works from them.
void CPageSSODlg::OnApply() {
  UpdateData(TRUE);
  bool written = WriteSsoSettings();
  HKEY key = nullptr;
  if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS && key) {
    written = SetText(key, "CurProfile", m_ProfileName.str(), kSsoKey) == ERROR_SUCCESS && written;
    HKEY source = nullptr;
    const CString path = StationProfilesKey() + "\\" + m_ProfileName;
    if (RegOpenKeyViaShell(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &source) == ERROR_SUCCESS && source) {
      // The profile's values are placed directly in the single-sign-on key, beside those
      // WriteSsoSettings wrote. A result other than 1 counts as a failure.
      written = CopyRegValues(source, key, kSsoKey, true) == 1 && written;
      RegCloseKey(source);
    } else {
      written = false;
    }
    RegCloseKey(key);
  } else {
    written = false;
  }
  // The logon connects with this profile: what the survey had chosen no
  // longer stands.
  if (g_pHideDlg && g_pHideDlg->m_pMainDlg && g_pHideDlg->m_pMainDlg->m_pSiteSurveyPage)
    g_pHideDlg->m_pMainDlg->m_pSiteSurveyPage->ResetSelectionAndSort();
  g_ConnectOrigin = 1;
  g_bConnectFromProfile = 1;
  g_bConnectFromSurvey = 0;
  // The profile page compares its rows with this name, so it is brought in line with the profile
  // chosen here.
  if (g_pHideDlg && g_pHideDlg->m_pMainDlg && g_pHideDlg->m_pMainDlg->m_pProfilePage)
    g_pHideDlg->m_pMainDlg->m_pProfilePage->m_CurrentProfileName = m_ProfileName;
  // A logon set up in part must not pass for done.
  if (!written) ShowMessageBox(g_LangStrings.IDS_SSO_NOT_SAVED);
}

}  // namespace corvina
