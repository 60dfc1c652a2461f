// The profile list page's older registry form: profiles as subkeys of
// <class key>\Profile\Station, the current one as the class key's
// CurProfile, and the single-sign-on state the logon library keeps under
// Winlogon.
#include <cstring>
#include <string>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/device/StationProfile.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/profiles/PageSSODlg.h"
#include "station/profiles/ProfileActivation.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

// The values the single-sign-on page keeps for itself under its Winlogon
// subkey; every other value there is the chosen profile's copy.
const char* const kSsoOwnValues[] = {"SSOInstall",  "SSOEnable",    "SavedPassword",
                                     "CurProfile",  "DeviceRegistryPath", "SSOProfilePath",
                                     "ProfileName", "CardName",     "SSOAuthenticationCancelled"};

// Case is ignored because registry value names are not case-sensitive: "ssoenable" counts as the
// page's own value too.
bool IsSsoOwnValue(const char* name) {
  for (const char* own : kSsoOwnValues)
    if (CString(own).CompareNoCase(name) == 0) return true;
  return false;
}

// Gives an empty text both for a value that cannot be read and for one stored empty. A caller that
// must tell the two apart passes `ok`, which is true only when the query succeeded.
CString QueryText(CRegistryForwarders& reg, HKEY key, const char* name, bool* ok = nullptr) {
  char text[260] = {};
  // The size offered is one byte short of the zeroed buffer, so at most 259 bytes arrive and the
  // last byte still ends the text if the stored value has no terminator.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LSTATUS rc = reg.RegQueryValue(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size, FALSE);
  if (ok) *ok = rc == ERROR_SUCCESS;
  return rc == ERROR_SUCCESS ? CString(text) : CString();
}

// The length counts the closing zero, as REG_SZ data should: "Home" is stored as 5 bytes and an
// empty text as 1. The final FALSE asks for no encryption, matching the plain read in QueryText.
LSTATUS SetText(CRegistryForwarders& reg, HKEY key, const char* name, const CString& value, const char* path) {
  return reg.RegSetValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                         static_cast<DWORD>(value.GetLength() + 1), path, HKEY_LOCAL_MACHINE, FALSE);
}

// Only the exact text "1" counts as on. A key that does not open, a missing value and a text such
// as "01" all give 0, so callers cannot tell "off" from "unreadable".
int ReadSsoFlag(const char* name) {
  CRegistryForwarders reg;
  HKEY key = nullptr;
  if (reg.RegOpenKey(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key) return 0;
  const CString text = QueryText(reg, key, name);
  RegCloseKey(key);
  return text == "1" ? 1 : 0;
}

}  // namespace

// The current name is refreshed first, and an unreadable or empty CurProfile leaves the known one
// in place. UpdateData(FALSE) then moves the members to the controls, so it has to come last.
void CPageProfileDlg::ShowRegistryDetails(const CString& name) {
  HKEY classKey = nullptr;
  if (RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &classKey) == ERROR_SUCCESS && classKey) {
    const CString current = QueryText(*this, classKey, "CurProfile");
    if (!current.IsEmpty()) m_CurrentProfileName = current;
    RegCloseKey(classKey);
  }
  const CRegistryProfile profile(name, false);
  if (profile.IsOpen())
    FillDetails(name, profile.Reader());
  else
    EmptyDetails();
  UpdateData(FALSE);
}

// The profile is opened before anything is written, so a name without a subkey returns 0 and
// leaves CurProfile and the connect globals as they were.
int CPageProfileDlg::ActivateRegistryProfile(const CString& name) {
  const CRegistryProfile profile(name, false);
  if (!profile.IsOpen()) return 0;
  HKEY classKey = nullptr;
  if (RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &classKey) != ERROR_SUCCESS) return 0;
  const LSTATUS written = SetText(*this, classKey, "CurProfile", name, g_AdapterClassKey);
  if (classKey) RegCloseKey(classKey);
  // A choice that could not be recorded is not made.
  if (written != ERROR_SUCCESS) return 0;
  m_CurrentProfileName = name;
  g_bWscMode = 0;
  g_ConnectOrigin = 1;
  g_bConnectFromSurvey = 0;
  g_bConnectFromProfile = 1;
  _STATION_PROFILE* record = AllocConnectRecord();
  if (!record) return 0;
  FillAdapterSettings(record, 0, 0);
  // Both the reader and the lambda refer to the local `profile`, which therefore has to stay alive
  // during this call. The lambda cuts the blob's hex text to the room it is given: with `chars` 4,
  // "A1B2C3" becomes "A1B2".
  FillProfileSettingsFrom(record, profile.Reader(), [&profile](size_t chars) {
    std::string hex = profile.Get("EapConfigBlob").str();
    if (hex.size() > chars) hex.resize(chars);
    return hex;
  });
  QueueConnectRecord(record, 1);
  return 1;
}

int CPageProfileDlg::ReadSsoInstall() { return ReadSsoFlag("SSOInstall"); }
int CPageProfileDlg::ReadSsoEnable() { return ReadSsoFlag("SSOEnable"); }
int CPageProfileDlg::ReadSsoAuthenticationCancelled() { return ReadSsoFlag("SSOAuthenticationCancelled"); }

// True only when `name`, compared without case, was the profile chosen for single sign-on. In
// every other case it returns false with nothing changed and no message shown.
bool CPageProfileDlg::CleanUpSsoForRemovedProfile(const CString& name) {
  CRegistryForwarders reg;
  HKEY key = nullptr;
  if (reg.RegOpenKey(HKEY_LOCAL_MACHINE, kSsoKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS || !key) return false;
  bool ok = false;
  const CString current = QueryText(reg, key, "CurProfile", &ok);
  if (!ok || current.IsEmpty() || current.CompareNoCase(name) != 0) {
    RegCloseKey(key);
    return false;
  }
  // CurProfile is emptied, not deleted, and a second call for the same name then stops at the
  // IsEmpty test above.
  SetText(reg, key, "CurProfile", "", kSsoKey);
  // The copy holds the removed profile's secrets: it goes with the profile.
  std::vector<std::string> copied;
  // Names are collected first and deleted afterwards, because a deletion during enumeration shifts
  // the indexes: removing value 0 would move value 1 into its place, and the next pass, at index
  // 1, would skip it.
  for (DWORD i = 0;; ++i) {
    char value[260] = {};
    DWORD size = sizeof value;
    const LSTATUS rc = RegEnumValueA(key, i, value, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_SUCCESS && !IsSsoOwnValue(value)) copied.emplace_back(value);
  }
  for (const std::string& value : copied) reg.RegDeleteValue(key, value.c_str(), kSsoKey);
  RegCloseKey(key);
  ShowMessageBox("Selected profile is removed in SSO page.\n\nPlease re-select profile in SSO page");
  return true;
}

}  // namespace corvina
