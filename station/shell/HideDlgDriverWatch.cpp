// The hidden window's watch of the driver itself rather than Native WiFi:
// the WMI subscription to the driver's message event and NDIS's
// media-connect event, and whether the selected WPS credential is the
// connection as the driver reports it.
#include <cstring>

#include "station/device/DriverRequests.h"
#include "station/device/NdisTypes.h"
#include "station/device/Oids.h"
#include "station/device/WpsCredentials.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/HideDlg.h"

namespace corvina {

namespace {

constexpr DWORD OID_802_11_AUTHENTICATION_MODE = 0x0D010118;
constexpr DWORD OID_802_11_ENCRYPTION_STATUS = 0x0D01011B;
constexpr DWORD kMediaConnected = 0;

BOOL QueryU32(DWORD oid, DWORD* value) {
  DWORD returned = 0;
  return QueryOid(oid, value, sizeof *value, &returned);
}

}  // namespace

int CHideDlg::StartWmiWatch() {
  if (m_WmiWatch.IsRunning()) return 1;
  AppendDebugText("Start to set window handle\n");
  m_WmiWatch.SetWindow(m_hWnd);
  AppendDebugText("Start to set event classes\n");
  m_WmiWatch.SetEventClasses("KvWLANMessageEvent", "MSNdis_StatusMediaConnect");
  AppendDebugText("Start to subscribe the events\n");
  const int started = m_WmiWatch.Start();
  AppendDebugText(started ? "Event subscription done\n" : "Event subscription failed\n");
  return started;
}

bool IsWpsConnectedByDriver(int index) {
  if (index < 0 || index >= kWscCredentialSlots) return false;
  const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, index);
  DWORD media = 1;
  if (!QueryU32(OID_GEN_MEDIA_CONNECT_STATUS, &media) || media != kMediaConnected) return false;
  NDIS_802_11_SSID ssid{};
  DWORD returned = 0;
  if (!QueryOid(OID_802_11_SSID, &ssid, sizeof ssid, &returned)) return false;
  const ULONG length = c.SsidLength <= 32 ? c.SsidLength : 32;
  if (ssid.SsidLength != length || std::memcmp(ssid.Ssid, c.Ssid, length) != 0) return false;
  // The record's modes are the driver's own numbers.
  DWORD auth = 0;
  DWORD encryption = 0;
  if (!QueryU32(OID_802_11_AUTHENTICATION_MODE, &auth) || !QueryU32(OID_802_11_ENCRYPTION_STATUS, &encryption))
    return false;
  return static_cast<int>(auth) == AuthModeOfWsc(c.AuthType) &&
         static_cast<int>(encryption) == CipherModeOfWsc(c.EncryType);
}

}  // namespace corvina
