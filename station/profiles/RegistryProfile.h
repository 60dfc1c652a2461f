// The adapter's older registry profiles: one subkey per profile under
// <adapter class key>\Profile\Station, its values named as the keys of the
// profile file. The single-sign-on page and the logon library still read
// profiles from there.
#pragma once

#include <functional>

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// One key of a stored profile as text; empty when it is missing.
using ProfileKeyReader = std::function<CString(const char* key)>;
// Stores one key of a profile; false when the store refused it.
using ProfileKeyWriter = std::function<bool(const char* key, const CString& value)>;

// <adapter class key>\Profile\Station (under HKLM).
CString RegistryProfilesPath();

// One profile's subkey, reached through the hidden window's registry
// forwarders so that a write the registry refuses locally can still reach
// the registry service.
class CRegistryProfile {
 public:
  // Opens the profile `name` for reading, or with `create` creates it (and
  // the keys above it) for writing.
  CRegistryProfile(const CString& name, bool create);
  ~CRegistryProfile();
  CRegistryProfile(const CRegistryProfile&) = delete;
  CRegistryProfile& operator=(const CRegistryProfile&) = delete;

  bool IsOpen() const { return m_bOpen; }
  // Secret values (keys, passwords, identities) come back in the clear.
  CString Get(const char* key) const;
  // Secret values are stored through the stored-secret transform, never in
  // the clear.
  bool Put(const char* key, const CString& value);
  ProfileKeyReader Reader() const;
  ProfileKeyWriter Writer();

 private:
  CString m_Path;
  HKEY m_Key = nullptr;
  bool m_bOpen = false;
};

// Whether a registry profile of that name (compared without regard to
// case) exists: 0 found, 1 not found, 2 when the profiles' key cannot be
// opened.
int FindRegistryProfile(const CString& name);

// The time an activation stamps into a profile's ActiveTime: "year, month,
// day, hour, minute, second". False, leaving `out` alone, for a text that is
// not six such numbers in their ranges.
bool ParseActiveTime(const CString& text, SYSTEMTIME* out);

}  // namespace corvina
