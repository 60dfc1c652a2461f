// The IHV element of the WLANProfile document, read by the adapter maker's
// Native WiFi extension: the CCX diagnostic channel, the CCX security block
// (CCKM, open, WPA2), or the whole WAPI security. For WAPI the certificate
// manager installs the pre-shared key or the certificates, and the material
// the extension reads is written under the extension's CLSID key.
#pragma once

#include <string>

#include "platform/Win32.h"
#include "station/device/StationProfile.h"
#include "station/device/WlanProfileXml.h"

namespace corvina {

namespace xmlns {
// The WAPI IHV profile schema of the extension's maker.
inline constexpr char kWapiIhv[] = "http://www.korvel.com/networking/WAPI/IHV/v1";
}  // namespace xmlns

// HKEY_CLASSES_ROOT key of the WAPI settings and its two subkeys.
inline constexpr char kWapiAuthKey[] = "CLSID\\{73407EDC-77F8-4183-9F20-D35867E6FEF2}\\Wapi_auth";
inline constexpr char kWapiCertSubkey[] = "Cert";
inline constexpr char kWapiX509Subkey[] = "X509Cert0";

// Output buffers the certificate manager fills.
constexpr int kWapiValueBytes = 128;
constexpr int kWapiMacBytes = 17;

// Exports of the certificate-manager module (C calling convention): each
// fills the two zeroed output buffers and their byte counts.
typedef int (*KvCertMgrInstallPskFn)(int keyTypeFlag, const char* preSharedKey, BYTE** value, int* valueBytes,
                                     BYTE** mac, int* macBytes);
typedef int (*KvCertMgrInstallCertFn)(const char* userCertPath, const char* asCertPath, BYTE** value,
                                      int* valueBytes, BYTE** mac, int* macBytes);
// KvCertMgr_CheckSTACert and KvCertMgr_CheckASCert: 0 when the file is no
// usable certificate of that kind.
typedef int (*KvCertMgrCheckCertFn)(const char* path);
// KvCertMgr_GetUserCertInfo and KvCertMgr_GetASCertInfo: the certificate's
// texts into the 220-byte record and its expiry.
typedef int (*KvCertMgrCertInfoFn)(const char* path, unsigned char* info, FILETIME* expiry);

// Whether the IHV element of `profile` carries the security settings (CCX or
// WAPI on an infrastructure network). Beside IHV security Native WiFi takes
// MSM security holding only its OneX element (802.1X through Windows' own
// supplicant, useMSOneX true), and nothing more.
bool WritesIhvSecurity(const _STATION_PROFILE& profile);

// The IHV element's content for `profile` (nothing unless NetworkType is 1).
// `preSharedKey` is the WAPI key text handed over by the key-material step
// (may be null). Texts taken from the profile are escaped as XML text.
std::string WriteIhvContent(const _STATION_PROFILE& profile, const char* preSharedKey, HMODULE* certManager,
                            const RegistryForwarder& registry);

// The Cert rows of the pre-shared-key mode.
void WriteWapiPskSettings(const RegistryForwarder& registry, const BYTE* value, DWORD valueBytes, const BYTE* mac,
                          DWORD macBytes);
// The Cert rows of the certificate mode, then the X509Cert0 rows.
void WriteWapiCertSettings(const RegistryForwarder& registry, const char* userCertPath, const char* asCertPath,
                           const BYTE* value, DWORD valueBytes, const BYTE* mac, DWORD macBytes);

}  // namespace corvina
