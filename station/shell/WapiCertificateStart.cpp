// The WAPI certificate-mode start of the current connect record: the user
// and authentication-server certificates are loaded through the WAPI
// library, the driver is pointed at the access point and the library is
// handed the access point's configuration to run the exchange with.
#include <cstdio>
#include <cstring>
#include <memory>

#include "station/device/DriverRequests.h"
#include "station/device/NdisTypes.h"
#include "station/device/Oids.h"
#include "station/device/StationProfile.h"
#include "station/device/WapiBinding.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/HideDlg.h"

namespace corvina {

namespace {

constexpr uint32_t kCertificateMode = 2;

// The WAPI element of a certificate network: one AKM suite, one unicast
// suite and the multicast suite, each the WAPI suite.
void FillCertificateWie(_WAPIPROTOCOL_WIE* wie) {
  wie->ElementId = 0x44;
  wie->Length = 20;
  wie->Version = 1;
  wie->AkmSuiteCount = 1;
  wie->AkmSuites[0] = WAPI_SUITE;
  wie->UnicastSuiteCount = 1;
  wie->UnicastSuites[0] = WAPI_SUITE;
  wie->MulticastSuite = WAPI_SUITE;
}

}  // namespace

int CHideDlg::StartWAPICA() {
  if (!g_bWapiSupported || !g_pCurrentProfile) return 0;
  const _STATION_PROFILE& record = *g_pCurrentProfile;
  const BYTE* b = record.Bssid;
  char line[64];
  std::snprintf(line, sizeof line, "StartWAPICA: %02X-%02X-%02X-%02X-%02X-%02X\n", b[0], b[1], b[2], b[3], b[4], b[5]);
  AppendDebugText(line);

  // Zero-filled, as the library expects of every field the station leaves.
  auto config = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
  std::memset(config.get(), 0, sizeof *config);
  config->Mode = kCertificateMode;
  config->SsidLength = record.SSID.SsidLength <= 32 ? record.SSID.SsidLength : 32;
  std::memcpy(config->Ssid, record.SSID.Ssid, config->SsidLength);
  std::memcpy(config->Bssid, record.Bssid, 6);
  FillCertificateWie(&config->Wie);
  config->Infrastructure = 1;
  NDIS_802_11_CONFIGURATION channel{};
  DWORD returned = 0;
  if (QueryOid(OID_802_11_CONFIGURATION, &channel, sizeof channel, &returned)) config->Frequency = channel.DSConfig;

  // Without both certificates the exchange cannot succeed: the access point
  // is left alone rather than offered an empty certificate.
  if (WapiLoadX509UserCertificate(record.UserCertPath, &config->UserCertificate, &config->UserPrivateKey) != 0)
    return 0;
  if (WapiLoadX509ASCertificate(record.ASCertPath, &config->AsCertificate) != 0) return 0;

  SetOidWithRetry(OID_802_11_BSSID, record.Bssid, 6, &returned, 3);
  return WapiAcquireAccessAPConfigParam(config.get()) == 0 ? 1 : 0;
}

}  // namespace corvina
