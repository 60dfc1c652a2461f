/*
 * Wraps the Native WiFi profile calls for one interface and reads fields out of the stored profile
 * XML. Most methods that read, delete or reorder profiles first test IsInConnectQuietWindow() and
 * return a zero or empty result while it holds, so that result can mean "not asked" as well as
 * "nothing there". SetProfile, SetOwnTag and IsOwnProfile run regardless. XML goes two ways:
 * GetProfileXml feeds GetXPathText for single yes-or-no questions, while ListProfileSummaries cuts
 * six texts out with a plain string search. Lists and XML that Windows allocates are released with
 * WlanFreeMemory.
 */
#include "station/device/WlanProfileManager.h"

#include <cstring>
#include <string>

#include "station/device/WlanInterface.h"

namespace corvina {

// Keeps the pointers, not the values: the client handle is read anew at each call, so both targets
// must outlive this object.
CWlanProfileManager::CWlanProfileManager(CWlanInterface* parent, HANDLE* client, GUID* iface, int allUsers)
    : m_pClient(client), m_pInterface(iface), m_bAllUsers(allUsers), m_pParent(parent) {}

DWORD CWlanProfileManager::SetProfile(const WCHAR* xml, int allUserRequest) {
  // Either the request or the object's own setting is enough for an all-user profile (flags 0);
  // otherwise the profile belongs to the current user alone.
  const DWORD flags = (allUserRequest == 1 || m_bAllUsers == 1) ? 0 : WLAN_PROFILE_USER;
  DWORD reason = 0;
  const DWORD r = WlanSetProfile(*m_pClient, m_pInterface, flags, xml, nullptr, TRUE, nullptr, &reason);
  WCHAR text[256];
  WlanReasonCodeToString(reason, 256, text, nullptr);
  return r;
}

DWORD CWlanProfileManager::SetOwnTag(const WCHAR* profileName) {
  // The tag attaches to a stored profile, so SetProfile has to succeed for this name first.
  return WlanSetProfileCustomUserData(*m_pClient, m_pInterface, profileName, sizeof kMakerTag, kMakerTag, nullptr);
}

bool CWlanProfileManager::IsOwnProfile(const WCHAR* profileName) {
  DWORD size = 0;
  BYTE* data = nullptr;
  const DWORD r = WlanGetProfileCustomUserData(*m_pClient, m_pInterface, profileName, nullptr, &size, &data);
  // The size is compared before the bytes, so shorter data is never read past its end and longer
  // data that merely begins with the tag does not match. A failed query counts as not own, which
  // makes DeleteOwnProfiles leave that profile alone.
  const bool own = r == ERROR_SUCCESS && data && size == sizeof kMakerTag &&
                   std::memcmp(data, kMakerTag, sizeof kMakerTag) == 0;
  if (data) WlanFreeMemory(data);
  return own;
}

void CWlanProfileManager::DeleteOwnProfiles() {
  if (IsInConnectQuietWindow()) return;
  WLAN_PROFILE_INFO_LIST* list = nullptr;
  if (WlanGetProfileList(*m_pClient, m_pInterface, nullptr, &list) != ERROR_SUCCESS || !list) return;
  // The list is a snapshot, so deleting while walking it does not shift the remaining entries.
  // DeleteProfile tests the quiet window again for each one.
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i)
    if (IsOwnProfile(list->ProfileInfo[i].strProfileName)) DeleteProfile(list->ProfileInfo[i].strProfileName);
  WlanFreeMemory(list);
}

DWORD CWlanProfileManager::DeleteProfile(const WCHAR* profileName) {
  // This 0 equals ERROR_SUCCESS although nothing was deleted.
  if (IsInConnectQuietWindow()) return 0;
  return WlanDeleteProfile(*m_pClient, m_pInterface, profileName, nullptr);
}

void CWlanProfileManager::DeleteAllProfiles() {
  if (IsInConnectQuietWindow()) return;
  WLAN_PROFILE_INFO_LIST* list = nullptr;
  if (WlanGetProfileList(*m_pClient, m_pInterface, nullptr, &list) != ERROR_SUCCESS || !list) return;
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i) DeleteProfile(list->ProfileInfo[i].strProfileName);
  WlanFreeMemory(list);
}

DWORD CWlanProfileManager::GetProfileXml(const WCHAR* profileName, WCHAR* out, size_t outChars) {
  // Also reads as ERROR_SUCCESS, with `out` left unwritten; the callers here pass zero-filled
  // buffers, which then hold an empty string.
  if (IsInConnectQuietWindow()) return 0;
  WCHAR* xml = nullptr;
  DWORD flags = 0, access = 0;
  DWORD r = WlanGetProfile(*m_pClient, m_pInterface, profileName, nullptr, &xml, &flags, &access);
  if (r == ERROR_SUCCESS && xml) {
    const size_t length = std::u16string(xml).size();
    // Strictly less, to leave room for the terminator: with outChars 5000, a text of 4999
    // characters is copied as 5000 and one of 5000 is refused.
    if (length < outChars) {
      std::memcpy(out, xml, (length + 1) * sizeof(WCHAR));
    } else {
      r = ERROR_INSUFFICIENT_BUFFER;
    }
  }
  if (xml) WlanFreeMemory(xml);
  return r;
}

int CWlanProfileManager::ProfileExists(const CString& name) {
  if (IsInConnectQuietWindow()) return 0;
  WCHAR wide[40];
  AnsiToWide(static_cast<const char*>(name), wide, 40);
  WLAN_PROFILE_INFO_LIST* list = nullptr;
  if (WlanGetProfileList(*m_pClient, m_pInterface, nullptr, &list) != ERROR_SUCCESS || !list) return 0;
  int found = 0;
  // The match is exact, including case.
  for (DWORD i = 0; i < list->dwNumberOfItems && !found; ++i)
    if (std::u16string(list->ProfileInfo[i].strProfileName) == std::u16string(wide)) found = 1;
  WlanFreeMemory(list);
  return found;
}

int CWlanProfileManager::GetXPathText(const WCHAR* xml, const WCHAR* xpath, WCHAR* out, size_t outChars) {
  if (!xml || !xpath) return 0;
  std::u16string text;
  if (!XmlSelectSingleNodeText(xml, xpath, &text)) return 0;
  // A null `out` or a zero size turns the call into a pure test for the node. Otherwise one
  // character is kept for the terminator, so a 16-character buffer takes 15 of the text.
  if (out && outChars) {
    const size_t n = std::min(text.size(), outChars - 1);
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
  }
  return 1;
}

int CWlanProfileManager::GetDiagnosticsXml(const CString& profileName) {
  if (IsInConnectQuietWindow()) return 0;
  WCHAR name[33];
  AnsiToWide(static_cast<const char*>(profileName), name, 33);
  std::u16string xml(5000, u'\0');
  if (GetProfileXml(name, xml.data(), xml.size()) != ERROR_SUCCESS) return 0;
  WCHAR text[256];
  // The answer is whether the node is found, whatever its text says.
  return GetXPathText(xml.c_str(), u"/WLANProfile/IHV/connectivity/CCX/Diagnostics", text, 256);
}

int CWlanProfileManager::IsIbssProfile(const WCHAR* profileName) {
  if (IsInConnectQuietWindow()) return 0;
  std::u16string xml(5000, u'\0');
  if (GetProfileXml(profileName, xml.data(), xml.size()) != ERROR_SUCCESS) return 0;
  WCHAR text[16];
  return GetXPathText(xml.c_str(), u"/WLANProfile/connectionType", text, 16) && std::u16string(text) == u"IBSS";
}

DWORD CWlanProfileManager::SetPosition(const WCHAR* profileName, DWORD position) {
  if (IsInConnectQuietWindow()) return 0;
  return WlanSetProfilePosition(*m_pClient, m_pInterface, profileName, position, nullptr);
}

namespace {

// The span of the first element `tag` inside [begin, end) of `doc`: its
// content's first and one-past-last character. False when either tag is
// missing.
bool FindElement(const std::u16string& doc, size_t begin, size_t end, const std::u16string& tag, size_t* from,
                 size_t* to) {
  const std::u16string open = u"<" + tag;
  const std::u16string close = u"</" + tag + u">";
  // For `name` in "<name>ab</name>" the open tag matches at 0, `after` and `gt` are 5, so the
  // content runs from 6 up to 8. begin and end are passed by value, which lets ElementText hand in
  // the same variables as input and output.
  for (size_t p = doc.find(open, begin); p != std::u16string::npos && p < end; p = doc.find(open, p + 1)) {
    const size_t after = p + open.size();
    // Searching for SSID meets "<SSIDConfig" first; the character after the match is 'C', so the
    // search moves on. A space is accepted because attributes may follow the tag name.
    if (after >= end || (doc[after] != u'>' && doc[after] != u' ')) continue;  // a longer tag name
    const size_t gt = doc.find(u'>', after);
    if (gt == std::u16string::npos || gt >= end) return false;
    const size_t c = doc.find(close, gt + 1);
    if (c == std::u16string::npos || c + close.size() > end) return false;
    *from = gt + 1;
    *to = c;
    return true;
  }
  return false;
}

// The text at the end of a path of elements, each found inside the last.
std::u16string ElementText(const std::u16string& doc, std::initializer_list<const char16_t*> path) {
  size_t from = 0, to = doc.size();
  // Each step narrows the span to the element just found, which is how the SSID's name is told
  // apart from the profile's own. The text comes back as written, with entities such as &amp; not
  // decoded.
  for (const char16_t* tag : path)
    if (!FindElement(doc, from, to, tag, &from, &to)) return std::u16string();
  return doc.substr(from, to - from);
}

}  // namespace

std::vector<WLAN_PROFILE_SUMMARY> CWlanProfileManager::ListProfileSummaries() {
  std::vector<WLAN_PROFILE_SUMMARY> out;
  if (IsInConnectQuietWindow()) return out;
  WLAN_PROFILE_INFO_LIST* list = nullptr;
  if (WlanGetProfileList(*m_pClient, m_pInterface, nullptr, &list) != ERROR_SUCCESS || !list) return out;
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
    WCHAR* xml = nullptr;
    DWORD flags = 0, access = 0;
    if (WlanGetProfile(*m_pClient, m_pInterface, list->ProfileInfo[i].strProfileName, nullptr, &xml, &flags,
                       &access) != ERROR_SUCCESS ||
        !xml)
      continue;
    const std::u16string doc = xml;
    WlanFreeMemory(xml);
    WLAN_PROFILE_SUMMARY s;
    s.Text[0] = ElementText(doc, {u"WLANProfile", u"name"});
    s.Text[1] = ElementText(doc, {u"WLANProfile", u"SSIDConfig", u"SSID", u"name"});
    s.Text[2] = ElementText(doc, {u"WLANProfile", u"connectionType"});
    s.Text[3] = ElementText(doc, {u"WLANProfile", u"MSM", u"security", u"authEncryption", u"authentication"});
    s.Text[4] = ElementText(doc, {u"WLANProfile", u"MSM", u"security", u"authEncryption", u"encryption"});
    s.Text[5] = ElementText(doc, {u"WLANProfile", u"autoSwitch"});
    out.push_back(std::move(s));
  }
  WlanFreeMemory(list);
  return out;
}

}  // namespace corvina
