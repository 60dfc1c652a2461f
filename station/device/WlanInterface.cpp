/*
 * Manages one wireless adapter, partly through a Native WiFi client handle and partly through
 * driver OIDs. Attach comes first: it opens the handle, finds the adapter's interface record and
 * builds the helper objects, which are given the addresses of the handle and GUID inside this
 * object. Status queries such as GetChannel test the connect quiet window and then go through
 * QueryValue, which copies the service's answer and frees its memory. Connect saves some profile
 * values, prepares the driver and hands over to the connector; OnConnectionComplete later applies
 * the saved values. The time mark g_LastConnectTime drives both the quiet window and the progress
 * figure.
 */
#include "station/device/WlanInterface.h"

#include <algorithm>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ChannelFrequencies.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/PrivateOids.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanNotify.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/WlanProfileXml.h"

namespace corvina {

using kvcrt::time;

// The unsigned conversion also covers a clock set back: with the mark at 100, a time of 99 gives
// -1, which becomes a huge number and counts as outside the window. The limit is inclusive, so 115
// is still quiet and 116 is not.
bool IsInConnectQuietWindow() {
  const uint64_t elapsed = static_cast<uint64_t>(static_cast<int64_t>(time(nullptr)) - g_LastConnectTime.load());
  return elapsed <= static_cast<uint64_t>(kConnectQuietSeconds);
}

DWORD PSModeToPowerLevel(int mode) {
  switch (mode) {
    case 1: return 16;
    case 2: return 8;
    case 3: return 24;
    default: return 0;
  }
}

namespace {

// GetBssList clears and fills no more than this, whatever size its caller passes. The scan
// worker's list has the same size, so it loses nothing to the limit.
constexpr DWORD kScanListSize = 65536;

// The setting is only ever switched on here. A text other than exactly "1" leaves the global as it
// was, so its starting value decides in that case.
void ReadProfileEncryptionSetting() {
  char value[16] = {};
  ReadProgramIni("AuthEncry", "EncryptedPassword", "1", value, sizeof value);
  if (std::strcmp(value, "1") == 0) g_bProfileSecretsEncrypted = 1;
}

// HT runs in both bands, so only its centre frequency can tell them apart: 2437000 kHz gives 3 and
// 5180000 gives 2. The comparison is strict because 2484000 is itself a 2.4 GHz channel centre.
ULONG NetworkTypeOf(DOT11_PHY_TYPE phy, ULONG centreKhz) {
  switch (phy) {
    case dot11_phy_type_ofdm: return 2;
    case dot11_phy_type_hrdsss: return 1;
    case dot11_phy_type_erp: return 3;
    case dot11_phy_type_ht: return centreKhz > 2484000 ? 2 : 3;
    default: return 5;
  }
}

}  // namespace

void ConvertBssEntry(const WLAN_BSS_ENTRY& entry, BYTE* buffer, DWORD size, size_t* end) {
  ULONG count = 0;
  std::memcpy(&count, buffer, 4);
  const size_t at = *end;
  const ULONG ieSize = entry.ulIeSize;
  const size_t length = kBssidExHeaderSize + static_cast<size_t>(ieSize);
  // Testing at > size first keeps size - at from wrapping below zero. With size 65536 and at 65400
  // there are 136 bytes left, so a 200-byte entry is dropped; *end does not move, and a later,
  // shorter entry may still fit.
  if (at > size || length > size - at) return;

  // Zeroed because the header is copied out whole: unused SSID bytes and rate slots must read as
  // zero, not as stack contents.
  NDIS_WLAN_BSSID_EX e{};
  e.Length = static_cast<ULONG>(length);
  std::memcpy(e.MacAddress, entry.dot11Bssid, 6);
  e.Ssid.SsidLength = std::min<ULONG>(entry.dot11Ssid.uSSIDLength, 32);
  std::memcpy(e.Ssid.Ssid, entry.dot11Ssid.ucSSID, e.Ssid.SsidLength);
  // Bit 0x10 of the 802.11 capability field is the privacy bit.
  e.Privacy = (entry.usCapabilityInformation & 0x10) ? 1 : 0;
  e.Rssi = entry.lRssi;
  e.NetworkTypeInUse = NetworkTypeOf(entry.dot11BssPhyType, entry.ulChCenterFrequency);
  e.Configuration.BeaconPeriod = entry.usBeaconPeriod;
  e.Configuration.DSConfig = entry.ulChCenterFrequency;
  e.InfrastructureMode = entry.dot11BssType == dot11_BSS_type_infrastructure ? 1
                         : entry.dot11BssType == dot11_BSS_type_independent  ? 0
                                                                             : 2;
  // uRateSetLength counts bytes while the rates are 16-bit, hence the halving; 126 is the capacity
  // of usRateSet and keeps a wrong length from reading past it.
  const ULONG rates = std::min<ULONG>(entry.wlanRateSet.uRateSetLength / 2, 126);
  int out = 0;
  for (ULONG r = 0; r < rates && out < 16; ++r) {
    const USHORT rate = entry.wlanRateSet.usRateSet[r];
    if (rate == 0) continue;
    // The top bit of a Native WiFi rate marks a basic rate and moves to bit 7 of the one-byte
    // form. The rest is in units of 0.5 Mbit/s: 0x800B, a basic 5.5 Mbit/s, becomes 0x8B, and
    // 0x0016, 11 Mbit/s, stays 0x16.
    e.SupportedRates[out++] = static_cast<UCHAR>((rate & 0x7FFF) + ((rate & 0x8000) ? 0x80 : 0));
  }
  e.IELength = ieSize;
  std::memcpy(buffer + at, &e, kBssidExHeaderSize);
  // The offset counts from the entry's own address, so `entry` must be the one inside the
  // service's list. A copy of the structure would not have the information elements behind it.
  const BYTE* ies = reinterpret_cast<const BYTE*>(&entry) + entry.ulIeOffset;
  if (ieSize) std::memcpy(buffer + at + kBssidExHeaderSize, ies, ieSize);
  ++count;
  std::memcpy(buffer, &count, 4);
  *end = at + length;
}

CWlanInterface::CWlanInterface() {
  ReadProfileEncryptionSetting();
  // 20 seconds back lies beyond the 15-second window, so queries made before any connect are not
  // silenced and GetConnectProgress reports 100.
  g_LastConnectTime = static_cast<int64_t>(time(nullptr)) - 20;
}

CWlanInterface::~CWlanInterface() { Detach(); }

void CWlanInterface::DestroySubObjects() {
  delete m_pXmlBuilder;
  m_pXmlBuilder = nullptr;
  delete m_pProfileManager;
  m_pProfileManager = nullptr;
  delete m_pConnector;
  m_pConnector = nullptr;
  delete m_pPrivateOids;
  m_pPrivateOids = nullptr;
  delete m_pNotifier;
  m_pNotifier = nullptr;
  delete m_pIhvControl;
  m_pIhvControl = nullptr;
}

// When the open fails m_hClient stays null, and Attach then skips the interface search and returns
// ERROR_INVALID_HANDLE.
void CWlanInterface::OpenClient() {
  if (m_hClient) {
    WlanCloseHandle(m_hClient, nullptr);
    m_hClient = nullptr;
  }
  DWORD negotiated = 0;
  HANDLE client = nullptr;
  if (WlanOpenHandle(2, nullptr, &negotiated, &client) == ERROR_SUCCESS) m_hClient = client;
}

// The description must match the name exactly, case included, and the first match wins. *result
// speaks for the enumeration alone: it is ERROR_SUCCESS even when no description matched.
void CWlanInterface::FindInterface(const char* adapterName, DWORD* result) {
  WLAN_INTERFACE_INFO_LIST* list = nullptr;
  *result = WlanEnumInterfaces(m_hClient, nullptr, &list);
  if (*result != ERROR_SUCCESS || !list) return;
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
    char description[256];
    WideToAnsi(list->InterfaceInfo[i].strInterfaceDescription, 256, description, sizeof description);
    if (adapterName && std::strcmp(description, adapterName) == 0) {
      m_Interface = list->InterfaceInfo[i];
      break;
    }
  }
  WlanFreeMemory(list);
}

DWORD CWlanInterface::Attach(const char* adapterName, HWND notifyWindow, int allUsers) {
  // The old handle is closed before the notifier goes, so that no callback
  // of the old registration can reach a notifier that no longer exists.
  OpenClient();
  DestroySubObjects();
  DWORD result = ERROR_INVALID_HANDLE;
  if (m_hClient) FindInterface(adapterName, &result);
  m_hNotifyWindow = notifyWindow;
  m_bAllUsers = allUsers;
  m_bAutoConfigAvailable = result == ERROR_SUCCESS ? 1 : 0;
  // The helpers get the addresses of m_hClient and of the GUID, so this object must stay in place
  // while they live. They are created even when the handle or the enumeration failed, so the
  // accessors return objects after any Attach.
  m_pConnector = new CWlanConnector(this, &m_hClient, &m_Interface.InterfaceGuid, notifyWindow, allUsers);
  m_pPrivateOids = new CPrivateOidAccess();
  // Must follow OpenClient and FindInterface, because the notifier's constructor registers on the
  // handle and copies the GUID as they are at that moment.
  m_pNotifier = new CWlanNotifier(&m_hClient, &m_Interface.InterfaceGuid, notifyWindow);
  m_pXmlBuilder = new CWlanProfileXmlBuilder(m_Registry);
  m_pProfileManager = new CWlanProfileManager(this, &m_hClient, &m_Interface.InterfaceGuid, allUsers);
  m_pIhvControl = new CIhvControl(&m_hClient, &m_Interface.InterfaceGuid);
  return result;
}

// Closes the handle before deleting the notifier, for the same reason as in Attach. It must not
// run inside the notification callback: WlanCloseHandle waits for a running callback to return and
// would wait for itself.
void CWlanInterface::Detach() {
  if (m_hClient) {
    WlanCloseHandle(m_hClient, nullptr);
    m_hClient = nullptr;
  }
  delete m_pConnector;
  m_pConnector = nullptr;
  delete m_pPrivateOids;
  m_pPrivateOids = nullptr;
  delete m_pNotifier;
  m_pNotifier = nullptr;
  delete m_pXmlBuilder;
  m_pXmlBuilder = nullptr;
  delete m_pProfileManager;
  m_pProfileManager = nullptr;
  delete m_pIhvControl;
  m_pIhvControl = nullptr;
}

namespace {
// Fetches one fixed-size value. An answer shorter than T is not copied although the result is
// still success, so callers give *out a sensible value beforehand. The service's memory is freed
// on success and failure alike.
template <class T>
DWORD QueryValue(HANDLE client, const GUID* iface, WLAN_INTF_OPCODE opcode, T* out) {
  DWORD size = 0;
  PVOID data = nullptr;
  const DWORD r = WlanQueryInterface(client, iface, opcode, nullptr, &size, &data, nullptr);
  if (r == ERROR_SUCCESS && data && size >= sizeof(T)) std::memcpy(out, data, sizeof(T));
  if (data) WlanFreeMemory(data);
  return r;
}
}  // namespace

DWORD CWlanInterface::QueryConnection(WLAN_CONNECTION_ATTRIBUTES* out) {
  return QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_current_connection, out);
}

// `take` runs before this returns, so the callers' lambdas can capture their output pointers by
// reference. The attributes start zeroed, so it never sees uninitialised fields.
template <class Take>
DWORD CWlanInterface::QueryConnectionField(Take take) {
  if (IsInConnectQuietWindow()) return 0;
  WLAN_CONNECTION_ATTRIBUTES a{};
  const DWORD r = QueryConnection(&a);
  if (r == ERROR_SUCCESS) take(a);
  return r;
}

// A failed query reads as not connected. In the quiet window *connected keeps what the caller put
// there, so the caller has to initialise it.
DWORD CWlanInterface::IsConnected(int* connected) {
  if (IsInConnectQuietWindow()) return 0;
  WLAN_INTERFACE_STATE state = wlan_interface_state_not_ready;
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_interface_state, &state);
  *connected = r == ERROR_SUCCESS && state == wlan_interface_state_connected ? 1 : 0;
  return r;
}

DWORD CWlanInterface::GetCurrentSsid(NDIS_802_11_SSID* ssid) {
  // Cleared before the query, so a failure or the quiet window reads as an empty SSID, not as the
  // previous one.
  std::memset(ssid, 0, sizeof *ssid);
  return QueryConnectionField([&](const WLAN_CONNECTION_ATTRIBUTES& a) {
    ssid->SsidLength = std::min<ULONG>(a.wlanAssociationAttributes.dot11Ssid.uSSIDLength, 32);
    std::memcpy(ssid->Ssid, a.wlanAssociationAttributes.dot11Ssid.ucSSID, ssid->SsidLength);
  });
}

DWORD CWlanInterface::GetCurrentBssid(BYTE bssid[6]) {
  std::memset(bssid, 0, 6);
  return QueryConnectionField(
      [&](const WLAN_CONNECTION_ATTRIBUTES& a) { std::memcpy(bssid, a.wlanAssociationAttributes.dot11Bssid, 6); });
}

// Translates to the numbering ConvertBssEntry uses for InfrastructureMode: infrastructure 1,
// independent 0, otherwise 2. GetConnectionBssType returns the raw Native WiFi value instead,
// where independent is 2, so the two must not be compared.
DWORD CWlanInterface::GetBssType(int* mode) {
  if (IsInConnectQuietWindow()) return 0;
  DOT11_BSS_TYPE type = dot11_BSS_type_any;
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_bss_type, &type);
  if (r == ERROR_SUCCESS)
    *mode = type == dot11_BSS_type_infrastructure ? 1 : type == dot11_BSS_type_independent ? 0 : 2;
  return r;
}

DWORD CWlanInterface::GetChannel(int* channel) {
  if (IsInConnectQuietWindow()) return 0;
  ULONG value = 0;
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_channel_number, &value);
  if (r == ERROR_SUCCESS) *channel = static_cast<int>(value);
  return r;
}

// In the quiet window this answers software on and leaves *hardwareOn alone; a failed query
// answers software off, hardware on.
DWORD CWlanInterface::GetRadioState(int* softwareOn, int* hardwareOn) {
  *softwareOn = 1;
  if (IsInConnectQuietWindow()) return 0;
  WLAN_RADIO_STATE state{};
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_radio_state, &state);
  *softwareOn = 0;
  *hardwareOn = 1;
  if (r != ERROR_SUCCESS) return r;
  // The first PHY that is unknown, off in hardware or on in software decides; one merely off in
  // software passes the question on. With PHY 0 off in software and PHY 1 on, the answer is on and
  // on; with all of them off in software it is off and on. 64 is the capacity of PhyRadioState.
  for (DWORD i = 0; i < std::min<DWORD>(state.dwNumberOfPhys, 64); ++i) {
    const WLAN_PHY_RADIO_STATE& phy = state.PhyRadioState[i];
    if (phy.dot11SoftwareRadioState == dot11_radio_state_unknown) {
      *softwareOn = 1;
      *hardwareOn = 0;
      break;
    }
    if (phy.dot11HardwareRadioState == dot11_radio_state_off) {
      *hardwareOn = 0;
      break;
    }
    if (phy.dot11SoftwareRadioState != dot11_radio_state_off) {
      *softwareOn = 1;
      break;
    }
  }
  return r;
}

DWORD CWlanInterface::GetAuthAlgorithm(int* algorithm) {
  return QueryConnectionField(
      [&](const WLAN_CONNECTION_ATTRIBUTES& a) { *algorithm = a.wlanSecurityAttributes.dot11AuthAlgorithm; });
}

DWORD CWlanInterface::GetCipherAlgorithm(int* algorithm) {
  return QueryConnectionField(
      [&](const WLAN_CONNECTION_ATTRIBUTES& a) { *algorithm = a.wlanSecurityAttributes.dot11CipherAlgorithm; });
}

DWORD CWlanInterface::IsOneXEnabled(int* enabled) {
  return QueryConnectionField(
      [&](const WLAN_CONNECTION_ATTRIBUTES& a) { *enabled = a.wlanSecurityAttributes.bOneXEnabled; });
}

DWORD CWlanInterface::GetConnectionBssType(int* type) {
  return QueryConnectionField(
      [&](const WLAN_CONNECTION_ATTRIBUTES& a) { *type = a.wlanAssociationAttributes.dot11BssType; });
}

DWORD CWlanInterface::IsInfrastructure(int* infrastructure) {
  // Starting from 1 makes a failed or silenced query answer infrastructure. 1, 2 and 3 are Native
  // WiFi's infrastructure, independent and any.
  int type = 1;
  const DWORD r = GetConnectionBssType(&type);
  if (type == 1 || type == 3)
    *infrastructure = 1;
  else if (type == 2)
    *infrastructure = 0;
  return r;
}

DWORD CWlanInterface::GetConnectionMode(int* mode) {
  return QueryConnectionField([&](const WLAN_CONNECTION_ATTRIBUTES& a) { *mode = a.wlanConnectionMode; });
}

DWORD CWlanInterface::GetProfileName(WCHAR* name) {
  return QueryConnectionField(
      [&](const WLAN_CONNECTION_ATTRIBUTES& a) { std::memcpy(name, a.strProfileName, sizeof a.strProfileName); });
}

int CWlanInterface::SupportsAdhocWpa2Psk() {
  if (IsInConnectQuietWindow()) return 0;
  DWORD size = 0;
  PVOID data = nullptr;
  const DWORD r = WlanQueryInterface(m_hClient, &m_Interface.InterfaceGuid,
                                     wlan_intf_opcode_supported_adhoc_auth_cipher_pairs, nullptr, &size, &data, nullptr);
  int found = 0;
  if (r == ERROR_SUCCESS && data && size >= 4) {
    auto* list = static_cast<WLAN_AUTH_CIPHER_PAIR_LIST*>(data);
    // The answer has a variable length, so QueryValue cannot fetch it and the item count is
    // checked against the bytes received. A pair takes 8 bytes: an answer of 20 bytes holds (20 -
    // 4) / 8 = 2 pairs, even if it claims more.
    const DWORD fit = (size - 4) / sizeof(DOT11_AUTH_CIPHER_PAIR);
    for (DWORD i = 0; i < std::min(list->dwNumberOfItems, fit); ++i)
      if (list->pAuthCipherPairList[i].AuthAlgoId == DOT11_AUTH_ALGO_RSNA_PSK &&
          list->pAuthCipherPairList[i].CipherAlgoId == DOT11_CIPHER_ALGO_CCMP)
        found = 1;
  }
  if (data) WlanFreeMemory(data);
  return found;
}

DWORD CWlanInterface::IsAutoConfigEnabled(int* enabled) {
  if (IsInConnectQuietWindow()) return 0;
  BOOL value = FALSE;
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_autoconf_enabled, &value);
  if (r == ERROR_SUCCESS) *enabled = value ? 1 : 0;
  return r;
}

// The setters do not test the quiet window; they reach the service during an association too.
DWORD CWlanInterface::SetAutoConfig(int enabled) {
  BOOL value = enabled ? TRUE : FALSE;
  return WlanSetInterface(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_autoconf_enabled, sizeof value,
                          &value, nullptr);
}

DWORD CWlanInterface::SetBackgroundScan(int enabled) {
  BOOL value = enabled ? TRUE : FALSE;
  return WlanSetInterface(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_background_scan_enabled,
                          sizeof value, &value, nullptr);
}

DWORD CWlanInterface::GetRssi(LONG* rssi) {
  if (IsInConnectQuietWindow()) return 0;
  return QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_rssi, rssi);
}

DWORD CWlanInterface::GetCurrentPhy(int* phyType, int* phyIndex) {
  return QueryConnectionField([&](const WLAN_CONNECTION_ATTRIBUTES& a) {
    *phyType = a.wlanAssociationAttributes.dot11PhyType;
    *phyIndex = static_cast<int>(a.wlanAssociationAttributes.uDot11PhyIndex);
  });
}

int CWlanInterface::HasMulticastReceive() {
  if (IsInConnectQuietWindow()) return 0;
  WLAN_STATISTICS_COUNTERS s{};
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_statistics, &s);
  return r == ERROR_SUCCESS && s.ullMulticastReceivedFrameCount != 0 ? 1 : 0;
}

// WlanScan only starts the scan; its end arrives as a notification at CWlanNotifier. In the quiet
// window 0 is returned although no scan was started, so a caller must not wait for a result on the
// strength of it.
DWORD CWlanInterface::Scan() {
  if (IsInConnectQuietWindow()) return 0;
  return WlanScan(m_hClient, &m_Interface.InterfaceGuid, nullptr, nullptr, nullptr);
}

DWORD CWlanInterface::Disconnect() { return WlanDisconnect(m_hClient, &m_Interface.InterfaceGuid, nullptr); }

// Reads the PHY list first, because the service takes the radio state one PHY at a time and needs
// its index back. The result is that of the read; the outcome of the individual writes is not
// reported.
DWORD CWlanInterface::SetRadio(int on) {
  WLAN_RADIO_STATE state{};
  const DWORD r = QueryValue(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_radio_state, &state);
  if (r != ERROR_SUCCESS) return r;
  for (DWORD i = 0; i < std::min<DWORD>(state.dwNumberOfPhys, 64); ++i) {
    WLAN_PHY_RADIO_STATE phy = state.PhyRadioState[i];
    phy.dot11SoftwareRadioState = on ? dot11_radio_state_on : dot11_radio_state_off;
    WlanSetInterface(m_hClient, &m_Interface.InterfaceGuid, wlan_intf_opcode_radio_state, sizeof phy, &phy, nullptr);
  }
  return r;
}

// Static, so the scan worker can call it with just a handle and a GUID. The buffer is cleared
// before the quiet window is tested, which makes a silenced call an empty list with count 0.
DWORD CWlanInterface::GetBssList(HANDLE* client, const GUID* iface, BYTE* buffer, DWORD size) {
  if (!buffer) return ERROR_INVALID_PARAMETER;
  size = std::min(size, kScanListSize);
  std::memset(buffer, 0, size);
  if (size < 4) return ERROR_INSUFFICIENT_BUFFER;
  if (IsInConnectQuietWindow()) return 0;
  WLAN_AVAILABLE_NETWORK_LIST* networks = nullptr;
  size_t end = 4;  // where the next entry goes
  DWORD r = WlanGetAvailableNetworkList(*client, iface, 0, nullptr, &networks);
  if (r != ERROR_SUCCESS) return r;
  for (DWORD i = 0; networks && i < networks->dwNumberOfItems; ++i) {
    const WLAN_AVAILABLE_NETWORK& n = networks->Network[i];
    if (n.dwFlags & WLAN_AVAILABLE_NETWORK_HAS_PROFILE) continue;
    WLAN_BSS_LIST* bss = nullptr;
    // A failure for one network does not end the loop; entries gathered from the others stay in
    // the buffer.
    r = WlanGetNetworkBssList(*client, iface, &n.dot11Ssid, n.dot11BssType, n.bSecurityEnabled, nullptr, &bss);
    if (r == ERROR_SUCCESS && bss) {
      for (DWORD b = 0; b < bss->dwNumberOfItems; ++b) ConvertBssEntry(bss->wlanBssEntries[b], buffer, size, &end);
    }
    if (bss) WlanFreeMemory(bss);
  }
  if (networks) WlanFreeMemory(networks);
  return r;
}

DWORD CWlanInterface::Connect(_CONNECT_REQUEST request) {
  _STATION_PROFILE* p = request.Profile;
  if (!p) return ERROR_INVALID_PARAMETER;
  // Stays set until OnConnectionComplete, which uses it to tell the completion of this connect
  // from later ones.
  m_bConnectPending = 1;
  m_SavedNetworkType = p->NetworkType;
  m_SavedRtsThresh = p->RtsThresh;
  m_SavedFragThresh = p->FragThresh;
  m_SavedPSMode = p->ProfilePSMode;
  if (m_pPrivateOids) m_pPrivateOids->SetWpsConnectFlag(request.WpsFlag ? 1 : 0);
  // Written into the caller's record, not just into the driver request, so the profile keeps
  // preamble type 2 afterwards.
  if (p->NetworkType == 1) p->PreambleType = 2;
  DWORD preamble = static_cast<DWORD>(p->PreambleType);
  SetOidWithRetry(OID_KX_PREAMBLE_TYPE, &preamble, sizeof preamble, nullptr, 3);
  // Has to come before ConnectProfile, which stores the new profile; afterwards it could delete
  // the one just made.
  if (m_pProfileManager) m_pProfileManager->DeleteOwnProfiles();
  if (m_pPrivateOids) {
    if (p->LockBssid == 1) m_pPrivateOids->SetDesiredBssid(p->Bssid);
    if (p->NetworkType == 0 || request.WpsFlag == 1 || p->LockBssid == 1)
      m_pPrivateOids->SetChannel(static_cast<DWORD>(p->Channel));
    m_pPrivateOids->SetTxPower(p->TXPower);
  }
  if (!m_pConnector) return ERROR_INVALID_HANDLE;
  // The request was passed by value, so this is the address of a local pointer. If the connector
  // replaces it, the caller's own pointer does not change.
  return m_pConnector->ConnectProfile(&request.Profile, request.AdhocInScan, request.CertManager, request.EapModule);
}

// The power level goes to the driver on each completion unless the saved network type is 0; a
// saved power mode of 2, for example, sends level 8. The two thresholds are written only for the
// first completion after Connect, and only in profile mode. Clearing the flag at the end keeps
// later completions from writing them again.
void CWlanInterface::OnConnectionComplete(int profileMode) {
  if (m_SavedNetworkType != 0) {
    DWORD level = PSModeToPowerLevel(m_SavedPSMode);
    SetOidWithRetry(OID_DOT11_POWER_MGMT_REQUEST, &level, sizeof level, nullptr, 3);
  }
  if (m_bConnectPending == 1 && profileMode == 1 && m_pPrivateOids) {
    m_pPrivateOids->SetRtsThreshold(static_cast<DWORD>(m_SavedRtsThresh));
    m_pPrivateOids->SetFragmentationThreshold(static_cast<DWORD>(m_SavedFragThresh));
  }
  m_bConnectPending = 0;
}

// Rounds down to tens over the 15-second window: 1 second is 6 percent and gives 0, 7 seconds are
// 46 and give 40, 15 seconds give 100. A clock set back gives a negative share and so 0.
int CWlanInterface::GetConnectProgress() {
  const int64_t elapsed = static_cast<int64_t>(time(nullptr)) - g_LastConnectTime.load();
  const int64_t p = elapsed * 100 / kConnectQuietSeconds;
  if (p < 10) return 0;
  if (p >= 100) return 100;
  return static_cast<int>(p / 10 * 10);
}

DWORD CWlanInterface::Is5GHzSupported(int* supported) {
  *supported = 0;
  // A local object, so this works before Attach and leaves m_pPrivateOids alone. No Native WiFi
  // call is made here, hence no test of the quiet window.
  CPrivateOidAccess oids;
  BYTE types[256] = {};
  DWORD count = 0;
  if (!oids.GetSupportedPhyTypes(types, &count)) return 50;
  // The types are 4-byte values, so the buffer holds at most 64, whatever count comes back.
  const DWORD fit = std::min<DWORD>(count, 256 / 4);
  for (DWORD i = 0; i < fit; ++i) {
    DWORD type = 0;
    std::memcpy(&type, types + 4 * i, 4);
    if (type == 4) *supported = 1;
  }
  return 0;
}

// Only bytes 8 to 79 and 88 to 103 of `statistics` are written, so it must have room for 104 bytes
// and the gaps keep the caller's contents. The counter is the last 8 bytes of the 184-byte block.
// Nothing is written when the driver query fails.
BOOL CWlanInterface::QueryStatistics(BYTE* statistics, ULONGLONG* counter) {
  BYTE block[184] = {};
  if (!QueryOid(OID_KX_STATISTICS, block, sizeof block, nullptr)) return 0;
  std::memcpy(statistics + 8, block + 8, 72);
  std::memcpy(statistics + 88, block + 88, 16);
  std::memcpy(counter, block + 176, 8);
  return 1;
}

BOOL CWlanInterface::FlushBssList() { return SetOidWithRetry(OID_DOT11_FLUSH_BSS_LIST, nullptr, 0, nullptr, 3); }

int CWlanInterface::ChannelOfFrequency(DWORD khz) { return FrequencyToChannel(khz); }

}  // namespace corvina
