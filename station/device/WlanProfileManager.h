// The Native WiFi profile calls of the station utility's interface. Profiles
// the utility writes carry the 6-byte custom user data "Korvel", so that it
// can find and delete its own profiles without touching the user's others.
#pragma once

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "station/device/AnsiText.h"

namespace corvina {

class CWlanInterface;

constexpr BYTE kMakerTag[6] = {'K', 'o', 'r', 'v', 'e', 'l'};

// What the profile list shows of one stored profile; the seventh text is
// not filled.
struct WLAN_PROFILE_SUMMARY {
  std::u16string Text[7];  // name, SSID name, connectionType, authentication,
                           // encryption, autoSwitch, (empty)
};

class CWlanProfileManager {
 public:
  CWlanProfileManager(CWlanInterface* parent, HANDLE* client, GUID* iface, int allUsers);

  DWORD SetProfile(const WCHAR* xml, int allUserRequest);
  DWORD SetOwnTag(const WCHAR* profileName);
  bool IsOwnProfile(const WCHAR* profileName);
  void DeleteOwnProfiles();
  DWORD DeleteProfile(const WCHAR* profileName);
  void DeleteAllProfiles();
  // Copies the stored XML into `out` (outChars characters, always
  // terminated); a longer document is not copied and ERROR_INSUFFICIENT_BUFFER
  // is returned.
  DWORD GetProfileXml(const WCHAR* profileName, WCHAR* out, size_t outChars);
  int ProfileExists(const CString& name);
  // Copies the first node's text into `out` (outChars characters, cut and
  // terminated).
  int GetXPathText(const WCHAR* xml, const WCHAR* xpath, WCHAR* out, size_t outChars);
  int GetDiagnosticsXml(const CString& profileName);
  int IsIbssProfile(const WCHAR* profileName);
  // Moves the profile to `position` of the interface's list (0 first).
  DWORD SetPosition(const WCHAR* profileName, DWORD position);
  // Every profile of the interface, in list order. A text is the content
  // between its start and end tags inside its parent element; empty when
  // either tag is missing.
  std::vector<WLAN_PROFILE_SUMMARY> ListProfileSummaries();

 private:
  HANDLE* m_pClient;
  GUID* m_pInterface;
  int m_bAllUsers;
  CWlanInterface* m_pParent;
};

}  // namespace corvina
