// Making a stored profile the active configuration and connecting with it:
// the connect record built from the adapter's class key and the active
// configuration, the stored WPS state, the neutral active configuration and
// the registry copy used by the mode swap and single sign-on.
#pragma once

#include <functional>
#include <string>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/StationProfile.h"
#include "station/profiles/RegistryProfile.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ProfileActivationGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The active profile's name as the device start-up read it from [Config]
  // CurProfile.
  CString g_CurrentProfileName_;
  CString g_ProfileActivationText_;
};
AFX_PROCESS_GLOBAL(ProfileActivationGlobals, g_CurrentProfileName)
AFX_PROCESS_GLOBAL(ProfileActivationGlobals, g_ProfileActivationText)
#define g_CurrentProfileName g_CurrentProfileName_()
#define g_ProfileActivationText g_ProfileActivationText_()
// The active profile's name for a user who may not change profiles (the
// same text: the start-up loads it, activation sets it).
#define g_UserCurProfile g_CurrentProfileName

// Builds the connect record of the active configuration (or hands over to
// the WPS credentials) and queues it as a connect action.
void ApplyActiveProfile(int includeAdapterSettings, int forceConnect, int keepWirelessMode);
// The adapter part of the record from the class key; 0 when the key cannot
// be opened.
int FillAdapterSettings(_STATION_PROFILE* record, int includeAdapterSettings, int keepWirelessMode);
// The profile part of the record from the active configuration.
void FillProfileSettings(_STATION_PROFILE* record);
// The stored configuration blob's hex text, at most `chars` characters.
using EapBlobReader = std::function<std::string(size_t chars)>;
// The profile part of the record from any stored form of a profile.
void FillProfileSettingsFrom(_STATION_PROFILE* record, const ProfileKeyReader& read, const EapBlobReader& readBlob);
// Queues a filled record as a connect action (the queue owns it from
// here); it connects now unless the interface is connected and
// `forceConnect` is 0.
void QueueConnectRecord(_STATION_PROFILE* record, int forceConnect);
void LoadWscSettings();
// Copies every value of `source` into `destination` through the hidden
// window's registry forwarder (`path` under HKLM names the destination for
// the registry service), each whole whatever its size. 1 when every value
// was copied; 0 at the first write that fails. With
// `secretsThroughTransform` values with secret names are taken back in the
// clear and written through the stored-secret transform, so that the copy
// never holds a secret in the clear.
int CopyRegValues(HKEY source, HKEY destination, const CString& path, bool secretsThroughTransform = false);

}  // namespace corvina
