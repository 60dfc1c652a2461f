// The WPS credentials a run leaves in the driver, and their two writers into
// the adapter's WPS file of the profile store.
#pragma once

#include "platform/Afx.h"
#include "station/device/WscCredentials.h"

namespace corvina {

class CWlanProfileManager;
class CRegistryProxy;

#pragma pack(push, 4)
struct _WSC_CREDENTIAL {
  ULONG SsidLength;
  BYTE Ssid[32];
  ULONG AuthType;
  ULONG EncryType;
  ULONG KeyIndex;
  ULONG KeyLength;
  BYTE Key[64];
  BYTE MacAddress[6];
  BYTE Padding[2];
};
#pragma pack(pop)
static_assert(sizeof(_WSC_CREDENTIAL) == 124);
static_assert(offsetof(_WSC_CREDENTIAL, AuthType) == 36);
static_assert(offsetof(_WSC_CREDENTIAL, Key) == 52);
static_assert(offsetof(_WSC_CREDENTIAL, MacAddress) == 116);

constexpr int kWscCredentialSlots = 8;
// The count and slot i of the table's raw block.
ULONG WscCredentialCount(const _WSC_CREDENTIAL_TABLE& table);
_WSC_CREDENTIAL WscCredentialAt(const _WSC_CREDENTIAL_TABLE& table, int slot);

// The WPS settings written beside the credentials (the WPS page's and the
// monitor's globals).
struct WpsRunSettings {
  int ConfigMode = 0;
  DWORD ModeSetting = 0;
  DWORD PinCode = 0;
  int Channel = 0;
};

// Writes [Common] and all eight "Profile%d" sections of the "_wsc" file of
// `baseName`, each section whole and the file replaced in one step. With
// deleteOld, the Native WiFi profile named by a slot's old SSID is deleted
// once the file is written, but only when it is one of the utility's own
// (tagged) profiles. Returns 1, or 0 when a write failed (the disk is full,
// the file read-only, a key the transform refuses): the file and the Native
// WiFi profiles are then as they were.
BOOL WriteWscProfiles(int deleteOld, const char* baseName, const _WSC_CREDENTIAL_TABLE& table,
                      const WpsRunSettings& settings, CWlanProfileManager* manager);
// [Config] WSC of the "_sta" file and [Common] Channel of the "_wsc" file;
// 0 when a write failed.
BOOL SaveWscSettings(const char* baseName, int wscMode, int channel);
// The same credentials and settings as registry values: the class key's
// subkey WscProfile (`classKeyPath` under HKLM) gets the five settings and
// `bssid`, and its subkeys Profile0 to Profile7 one credential each (Key
// encrypted, SSID and key as long as their fields allow). Writes go through
// the proxy; 0 when a key cannot be created or a write failed. The device
// layer offers it beside the file store; nothing in the station utility
// calls it (the utility keeps its credentials in the WPS store file).
BOOL WriteWscProfilesToRegistry(CRegistryProxy& proxy, const char* classKeyPath, const _WSC_CREDENTIAL_TABLE& table,
                                const WpsRunSettings& settings, const BYTE bssid[6]);

}  // namespace corvina
