/*
 * Answers the WLAN client calls from a simulated service shared by the whole machine. A call
 * typically checks its arguments, has the service resolve the client handle and interface to a
 * key, and then reads or changes that interface's state inside With. Queries work on a copy of the
 * state or fill their result under With, and return it in a zeroed heap block that the caller
 * releases through WlanFreeMemory. Connecting, scanning and notifications are passed on to the
 * service. Profile calls share one lookup by name that skips profiles the caller may not see.
 */
#include "platform/win32/wlanapi.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/sim/Adapter.h"
#include "platform/sim/Os.h"
#include "platform/sim/Wlan.h"
#include "platform/sim/WlanProfileSchema.h"

namespace {

sim::WlanService& Service() { return sim::TheMachine().Get<sim::WlanService>(); }

// Allocates a zeroed result that WlanFreeMemory can release, so it must come from calloc and not
// from new. The size is raised to at least sizeof(T): an empty list asks for only its 8 header
// bytes but still gets a whole T.
template <class T>
T* Block(size_t bytes) {
  return static_cast<T*>(std::calloc(1, std::max<size_t>(bytes, sizeof(T))));
}

// The destination must hold 256 characters: a name of 300 is cut to its first 255, and the
// terminator takes the last place.
void CopyName(WCHAR* dest, const std::u16string& name) {
  const size_t n = std::min<size_t>(name.size(), 255);
  std::memcpy(dest, name.data(), n * sizeof(WCHAR));
  dest[n] = 0;
}

}  // namespace

DWORD WlanOpenHandle(DWORD clientVersion, PVOID, PDWORD negotiatedVersion, HANDLE* clientHandle) {
  // Versions 1 and 2 are both accepted, and both are answered with 2.
  if (!clientHandle || !negotiatedVersion || clientVersion < 1 || clientVersion > 2) return ERROR_INVALID_PARAMETER;
  *negotiatedVersion = 2;
  *clientHandle = Service().Open();
  return ERROR_SUCCESS;
}

DWORD WlanCloseHandle(HANDLE clientHandle, PVOID) { return Service().Close(clientHandle); }

DWORD WlanEnumInterfaces(HANDLE clientHandle, PVOID, WLAN_INTERFACE_INFO_LIST** list) {
  if (!list) return ERROR_INVALID_PARAMETER;
  // This call names no interface, so the handle is checked directly instead of through Resolve.
  if (!Service().IsClient(clientHandle)) return ERROR_INVALID_HANDLE;
  auto infos = Service().Interfaces();
  // The 8 bytes are the two DWORDs, count and index, that stand before the array.
  auto* out = Block<WLAN_INTERFACE_INFO_LIST>(8 + infos.size() * sizeof(WLAN_INTERFACE_INFO));
  out->dwNumberOfItems = static_cast<DWORD>(infos.size());
  for (size_t i = 0; i < infos.size(); ++i) out->InterfaceInfo[i] = infos[i];
  *list = out;
  return ERROR_SUCCESS;
}

// On success data points to a new block that the caller frees with WlanFreeMemory, and dataSize
// holds its length. On failure both are left untouched, though valueType may already be set when
// the opcode is refused.
DWORD WlanQueryInterface(HANDLE clientHandle, const GUID* iface, WLAN_INTF_OPCODE opcode, PVOID, PDWORD dataSize,
                         PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType) {
  if (!dataSize || !data) return ERROR_INVALID_PARAMETER;
  std::string key;
  std::shared_ptr<sim::Adapter> adapter;
  if (DWORD e = Service().Resolve(clientHandle, iface, &adapter, &key)) return e;
  if (valueType) *valueType = wlan_opcode_value_type_query_only;
  // The state is copied out, so the rest of the call reads one snapshot and needs no further
  // access to it under With.
  auto state = Service().With(key, [](sim::WlanService::IfaceState& s) { return s; });
  const auto& c = state.connection;
  // Copies a local value into a heap block of its own, because the locals in the cases below are
  // gone once the call returns.
  auto give = [&](const void* bytes, size_t size) {
    void* block = std::calloc(1, size);
    std::memcpy(block, bytes, size);
    *data = block;
    *dataSize = static_cast<DWORD>(size);
    return DWORD(ERROR_SUCCESS);
  };
  switch (opcode) {
    case wlan_intf_opcode_autoconf_enabled: {
      BOOL v = state.autoConf;
      return give(&v, sizeof v);
    }
    case wlan_intf_opcode_background_scan_enabled: {
      BOOL v = state.backgroundScan;
      return give(&v, sizeof v);
    }
    case wlan_intf_opcode_radio_state: {
      WLAN_RADIO_STATE r{};
      r.dwNumberOfPhys = 1;
      // The software switch is kept per interface, while the hardware switch is asked of the
      // service as a whole. The leading 0 is the index of the single PHY.
      r.PhyRadioState[0] = {0, state.softwareRadioOn ? dot11_radio_state_on : dot11_radio_state_off,
                            Service().HardwareRadioOn() ? dot11_radio_state_on : dot11_radio_state_off};
      return give(&r, sizeof r);
    }
    case wlan_intf_opcode_bss_type: {
      // Without a connection the answer is infrastructure, even if the last network was ad hoc.
      DOT11_BSS_TYPE t = c.connected && c.network.adhoc ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
      return give(&t, sizeof t);
    }
    case wlan_intf_opcode_interface_state: {
      WLAN_INTERFACE_STATE s = c.connected ? wlan_interface_state_connected : wlan_interface_state_disconnected;
      return give(&s, sizeof s);
    }
    case wlan_intf_opcode_current_connection: {
      // There are no attributes to report without a link, so the caller gets an error and not a
      // zeroed record.
      if (!c.connected) return ERROR_INVALID_STATE;
      WLAN_CONNECTION_ATTRIBUTES a{};
      a.isState = wlan_interface_state_connected;
      a.wlanConnectionMode = c.mode;
      CopyName(a.strProfileName, c.profileName);
      auto& as = a.wlanAssociationAttributes;
      // The length is capped at 32, the size of ucSSID, and the capped value is also the copy
      // count, so the copy cannot run past the array.
      as.dot11Ssid.uSSIDLength = static_cast<ULONG>(std::min<size_t>(c.network.ssid.size(), 32));
      std::memcpy(as.dot11Ssid.ucSSID, c.network.ssid.data(), as.dot11Ssid.uSSIDLength);
      as.dot11BssType = c.network.adhoc ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
      std::memcpy(as.dot11Bssid, c.network.bssid, 6);
      as.dot11PhyType = static_cast<DOT11_PHY_TYPE>(c.network.PhyType());
      // Maps signal strength linearly onto 0 to 100: -100 dBm gives 0, -70 gives 60, and -50 or
      // stronger gives 100.
      as.wlanSignalQuality = static_cast<ULONG>(std::clamp(2 * (c.network.rssi + 100), 0, 100));
      as.ulRxRate = as.ulTxRate = c.network.ht ? 300000 : 54000;
      auto& sec = a.wlanSecurityAttributes;
      sec.bSecurityEnabled = c.network.Secured();
      sec.bOneXEnabled = c.facts.oneX;
      // Names are matched with their exact case. A name missing here is not an error: it leads to
      // the extension branches below and finally to the general fallback.
      static const std::map<std::string, DOT11_AUTH_ALGORITHM> auths = {
          {"open", DOT11_AUTH_ALGO_80211_OPEN}, {"shared", DOT11_AUTH_ALGO_80211_SHARED_KEY},
          {"WPA", DOT11_AUTH_ALGO_WPA},         {"WPAPSK", DOT11_AUTH_ALGO_WPA_PSK},
          {"WPA2", DOT11_AUTH_ALGO_RSNA},       {"WPA2PSK", DOT11_AUTH_ALGO_RSNA_PSK}};
      auto au = auths.find(c.facts.authentication);
      const std::string& e = c.facts.encryption;
      // Tested before the CCX branch, so a profile that carries both kinds of facts is reported by
      // its ihvParam1.
      if (au == auths.end() && !c.facts.ihvParam1.empty()) {
        // A link the adapter's IHV extension secures runs what the extension
        // reports in its own range: WAPI with a pre-shared key or with
        // certificates, over SMS4.
        constexpr DWORD kIhvWapiPsk = 0x80000102, kIhvWapiCertificate = 0x80000103, kIhvSms4 = 0x80000003;
        // Only "2" selects the pre-shared key; other non-empty values are reported as
        // certificates.
        sec.dot11AuthAlgorithm =
            static_cast<DOT11_AUTH_ALGORITHM>(c.facts.ihvParam1 == "2" ? kIhvWapiPsk : kIhvWapiCertificate);
        sec.dot11CipherAlgorithm = static_cast<DOT11_CIPHER_ALGORITHM>(kIhvSms4);
        return give(&a, sizeof a);
      }
      if (au == auths.end() && !c.facts.ccx.empty()) {
        // CCX security runs in the IHV extension too: CCKM is reported in
        // its range with its ciphers there (AES, TKIP); WPA2 with
        // management-frame protection and CCX's open network (WPA with
        // TKIP) as the standard algorithms they run.
        constexpr DWORD kIhvCckm = 0x80000001, kIhvAes = 0x80000001, kIhvTkip = 0x80000002;
        const std::string& ce = c.facts.ccxEncryption;
        // kIhvCckm and kIhvAes share one number without clashing, because one goes into the
        // authentication field and the other into the cipher field.
        if (c.facts.ccx == "cckm") {
          sec.dot11AuthAlgorithm = static_cast<DOT11_AUTH_ALGORITHM>(kIhvCckm);
          sec.dot11CipherAlgorithm = static_cast<DOT11_CIPHER_ALGORITHM>(ce == "TKIP" ? kIhvTkip : kIhvAes);
        } else if (c.facts.ccx == "wpa2") {
          sec.dot11AuthAlgorithm = DOT11_AUTH_ALGO_RSNA;
          sec.dot11CipherAlgorithm = ce == "TKIP" ? DOT11_CIPHER_ALGO_TKIP : DOT11_CIPHER_ALGO_CCMP;
        } else {
          sec.dot11AuthAlgorithm = DOT11_AUTH_ALGO_WPA;
          sec.dot11CipherAlgorithm = DOT11_CIPHER_ALGO_TKIP;
        }
        return give(&a, sizeof a);
      }
      // An authentication or cipher name that nothing above recognised is reported as the start of
      // the IHV range, each of the two independently of the other.
      sec.dot11AuthAlgorithm = au == auths.end() ? DOT11_AUTH_ALGO_IHV_START : au->second;
      sec.dot11CipherAlgorithm = e == "none"   ? DOT11_CIPHER_ALGO_NONE
                                 : e == "WEP"  ? DOT11_CIPHER_ALGO_WEP
                                 : e == "TKIP" ? DOT11_CIPHER_ALGO_TKIP
                                 : e == "AES"  ? DOT11_CIPHER_ALGO_CCMP
                                               : DOT11_CIPHER_ALGO_IHV_START;
      return give(&a, sizeof a);
    }
    case wlan_intf_opcode_channel_number: {
      // While disconnected there is no network to ask, so the channel from the adapter's own
      // configuration is given.
      ULONG ch = c.connected ? static_cast<ULONG>(c.network.channel) : adapter->config().channel;
      return give(&ch, sizeof ch);
    }
    case wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs:
    case wlan_intf_opcode_supported_adhoc_auth_cipher_pairs: {
      std::vector<DOT11_AUTH_CIPHER_PAIR> pairs = {{DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_NONE},
                                                   {DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP},
                                                   {DOT11_AUTH_ALGO_RSNA_PSK, DOT11_CIPHER_ALGO_CCMP}};
      // Ad hoc keeps the three pairs above, and infrastructure gets five.
      if (opcode == wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs) {
        pairs.push_back({DOT11_AUTH_ALGO_WPA_PSK, DOT11_CIPHER_ALGO_TKIP});
        pairs.push_back({DOT11_AUTH_ALGO_RSNA, DOT11_CIPHER_ALGO_CCMP});
      }
      // This list has a single count DWORD before its array, hence 4 and not the 8 used for the
      // other lists. With 8-byte pairs that makes 28 bytes for ad hoc and 44 for infrastructure.
      const size_t size = 4 + pairs.size() * sizeof(DOT11_AUTH_CIPHER_PAIR);
      auto* list = Block<WLAN_AUTH_CIPHER_PAIR_LIST>(size);
      list->dwNumberOfItems = static_cast<DWORD>(pairs.size());
      for (size_t i = 0; i < pairs.size(); ++i) list->pAuthCipherPairList[i] = pairs[i];
      *data = list;
      *dataSize = static_cast<DWORD>(size);
      return ERROR_SUCCESS;
    }
    case wlan_intf_opcode_statistics: {
      WLAN_STATISTICS_COUNTERS s{};
      if (c.connected) s.ullMulticastReceivedFrameCount = 12;
      return give(&s, sizeof s);
    }
    case wlan_intf_opcode_rssi: {
      // Signal strength belongs to the connected network, so without one the call fails instead of
      // returning 0, which would read as a very strong signal.
      if (!c.connected) return ERROR_INVALID_STATE;
      LONG rssi = c.network.rssi;
      return give(&rssi, sizeof rssi);
    }
    default:
      return ERROR_NOT_SUPPORTED;
  }
}

DWORD WlanSetInterface(HANDLE clientHandle, const GUID* iface, WLAN_INTF_OPCODE opcode, DWORD dataSize, LPCVOID data,
                       PVOID) {
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  // Checked after Resolve, so a bad handle or interface is reported ahead of missing data.
  if (!data) return ERROR_INVALID_PARAMETER;
  switch (opcode) {
    case wlan_intf_opcode_radio_state: {
      // A larger buffer is accepted and its tail ignored. The record is copied out, so the
      // caller's data needs no particular alignment.
      if (dataSize < sizeof(WLAN_PHY_RADIO_STATE)) return ERROR_INVALID_PARAMETER;
      WLAN_PHY_RADIO_STATE r;
      std::memcpy(&r, data, sizeof r);
      // Only plain on and off can be set; an unknown state is refused before anything changes.
      if (r.dot11SoftwareRadioState != dot11_radio_state_on && r.dot11SoftwareRadioState != dot11_radio_state_off)
        return ERROR_INVALID_PARAMETER;
      Service().SetSoftwareRadio(key, *iface, r.dot11SoftwareRadioState == dot11_radio_state_on);
      return ERROR_SUCCESS;
    }
    case wlan_intf_opcode_autoconf_enabled:
    case wlan_intf_opcode_background_scan_enabled: {
      if (dataSize < sizeof(BOOL)) return ERROR_INVALID_PARAMETER;
      BOOL v;
      std::memcpy(&v, data, sizeof v);
      // One lambda serves both opcodes by choosing the field to assign. Any non-zero BOOL is
      // stored as true. The returned 0 is only there to give With a result.
      Service().With(key, [&](sim::WlanService::IfaceState& s) {
        (opcode == wlan_intf_opcode_autoconf_enabled ? s.autoConf : s.backgroundScan) = v != 0;
        return 0;
      });
      return ERROR_SUCCESS;
    }
    default:
      return ERROR_NOT_SUPPORTED;
  }
}

DWORD WlanScan(HANDLE clientHandle, const GUID* iface, const DOT11_SSID* ssid, const void*, PVOID) {
  std::string key;
  std::shared_ptr<sim::Adapter> adapter;
  if (DWORD e = Service().Resolve(clientHandle, iface, &adapter, &key)) return e;
  if (ssid && ssid->uSSIDLength > 32) return ERROR_INVALID_PARAMETER;
  // The scan needs the adapter's wireless mode, which is why Resolve is asked for the adapter here
  // as well as for the key.
  return Service().Scan(key, *iface, adapter->config().wirelessMode);
}

DWORD WlanGetAvailableNetworkList(HANDLE clientHandle, const GUID* iface, DWORD, PVOID,
                                  WLAN_AVAILABLE_NETWORK_LIST** list) {
  if (!list) return ERROR_INVALID_PARAMETER;
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  // Scan results, profiles and connection come from one copy, so the flags set below agree with
  // the networks listed.
  auto state = Service().With(key, [](sim::WlanService::IfaceState& s) { return s; });
  std::vector<WLAN_AVAILABLE_NETWORK> nets;
  // Builds the part that entries for one network have in common. Profile name and flags stay zero,
  // and the loop below sets them where they apply.
  auto fill = [&](const sim::AirNetwork& n) {
    WLAN_AVAILABLE_NETWORK a{};
    const std::string shown = n.BeaconSsid();
    a.dot11Ssid.uSSIDLength = static_cast<ULONG>(shown.size());
    std::memcpy(a.dot11Ssid.ucSSID, shown.data(), shown.size());
    a.dot11BssType = n.adhoc ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
    a.uNumberOfBssids = 1;
    a.bNetworkConnectable = TRUE;
    a.uNumberOfPhyTypes = 1;
    a.dot11PhyTypes[0] = static_cast<DOT11_PHY_TYPE>(n.PhyType());
    a.wlanSignalQuality = static_cast<ULONG>(std::clamp(2 * (n.rssi + 100), 0, 100));
    a.bSecurityEnabled = n.Secured();
    return a;
  };
  // As the service does, one entry per SSID, BSS type and security: two
  // hidden networks, one open and one secured, are two networks (and each
  // one's BSS list, asked with its security, names only its own BSSs).
  using NetworkId = std::tuple<std::string, bool, bool>;
  std::vector<NetworkId> seen;
  // Rebuilds the identity from a finished entry, so it must use the same three values in the same
  // order as the id made from the scan below.
  const auto idOf = [](const WLAN_AVAILABLE_NETWORK& a) {
    return NetworkId(std::string(reinterpret_cast<const char*>(a.dot11Ssid.ucSSID), a.dot11Ssid.uSSIDLength),
                     a.dot11BssType == dot11_BSS_type_independent, a.bSecurityEnabled != FALSE);
  };
  // The first sighting of a network adds one entry per matching profile and then one without a
  // profile name. A network with two matching profiles therefore takes three entries.
  for (const sim::AirNetwork& n : state.lastScan) {
    const NetworkId id(n.BeaconSsid(), n.adhoc, n.Secured());
    // A further BSS of a known network adds no entry but raises the count on all its entries,
    // profile ones included. Three access points with one identity give uNumberOfBssids 3 on each.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
      for (auto& a : nets)
        if (idOf(a) == id) ++a.uNumberOfBssids;
      continue;
    }
    seen.push_back(id);
    for (const auto& p : state.profiles) {
      // Profiles are compared with the network's ssid, not with BeaconSsid(), which is what the
      // entry shows. The two may differ for a hidden network, which can still be tied to its
      // profile this way.
      if (p.ssid != n.ssid || p.adhoc != n.adhoc) continue;
      WLAN_AVAILABLE_NETWORK a = fill(n);
      CopyName(a.strProfileName, p.name);
      a.dwFlags = WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
      if (state.connection.connected && state.connection.profileName == p.name)
        a.dwFlags |= WLAN_AVAILABLE_NETWORK_CONNECTED;
      nets.push_back(a);
    }
    WLAN_AVAILABLE_NETWORK a = fill(n);
    // The entry without a profile name is marked connected by SSID, whereas a profile entry above
    // also needs its profile to be the one in use.
    if (state.connection.connected && state.connection.network.ssid == n.ssid) a.dwFlags |= WLAN_AVAILABLE_NETWORK_CONNECTED;
    nets.push_back(a);
  }
  auto* out = Block<WLAN_AVAILABLE_NETWORK_LIST>(8 + nets.size() * sizeof(WLAN_AVAILABLE_NETWORK));
  out->dwNumberOfItems = static_cast<DWORD>(nets.size());
  for (size_t i = 0; i < nets.size(); ++i) out->Network[i] = nets[i];
  *list = out;
  return ERROR_SUCCESS;
}

// Returns one block laid out as an 8-byte header, then the fixed-size entries, then the
// information elements of each entry one after another. Entries find their elements by offset, so
// the block can be freed as a whole.
DWORD WlanGetNetworkBssList(HANDLE clientHandle, const GUID* iface, const DOT11_SSID* ssid, DOT11_BSS_TYPE bssType,
                            BOOL securityEnabled, PVOID, WLAN_BSS_LIST** list) {
  if (!list) return ERROR_INVALID_PARAMETER;
  if (ssid && ssid->uSSIDLength > 32) return ERROR_INVALID_PARAMETER;
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  auto scan = Service().With(key, [](sim::WlanService::IfaceState& s) { return s.lastScan; });
  // Holds pointers into the copied scan, so scan must stay alive and unchanged until the block is
  // filled.
  std::vector<const sim::AirNetwork*> picked;
  for (const auto& n : scan) {
    // Type and security narrow the list only together with an SSID. Without one, the whole last
    // scan is returned whatever the other two arguments say.
    if (ssid && std::string(reinterpret_cast<const char*>(ssid->ucSSID), ssid->uSSIDLength) != n.BeaconSsid()) continue;
    if (ssid && bssType != dot11_BSS_type_any && (bssType == dot11_BSS_type_independent) != n.adhoc) continue;
    if (ssid && (securityEnabled != 0) != n.Secured()) continue;
    picked.push_back(&n);
  }
  // The elements are fetched before allocating because their sizes go into the total, and they are
  // kept so that the bytes copied later match the sizes counted here. ies[i] belongs to picked[i].
  std::vector<std::vector<uint8_t>> ies;
  size_t total = 8 + picked.size() * sizeof(WLAN_BSS_ENTRY);
  for (const auto* n : picked) {
    ies.push_back(n->Elements());
    total += ies.back().size();
  }
  auto* out = Block<WLAN_BSS_LIST>(total);
  out->dwTotalSize = static_cast<DWORD>(total);
  out->dwNumberOfItems = static_cast<DWORD>(picked.size());
  size_t ieAt = 8 + picked.size() * sizeof(WLAN_BSS_ENTRY);
  for (size_t i = 0; i < picked.size(); ++i) {
    const sim::AirNetwork& n = *picked[i];
    WLAN_BSS_ENTRY& e = out->wlanBssEntries[i];
    const std::string shown = n.BeaconSsid();
    e.dot11Ssid.uSSIDLength = static_cast<ULONG>(shown.size());
    std::memcpy(e.dot11Ssid.ucSSID, shown.data(), shown.size());
    std::memcpy(e.dot11Bssid, n.bssid, 6);
    e.dot11BssType = n.adhoc ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
    e.dot11BssPhyType = static_cast<DOT11_PHY_TYPE>(n.PhyType());
    e.lRssi = n.rssi;
    e.uLinkQuality = static_cast<ULONG>(std::clamp(2 * (n.rssi + 100), 0, 100));
    e.bInRegDomain = 1;
    e.usBeaconPeriod = n.beaconPeriod;
    e.usCapabilityInformation = n.Capability();
    e.ulChCenterFrequency = sim::ChannelToKhz(n.channel);
    const auto rates = n.Rates();
    // The top bit of a rate byte moves to the top bit of the 16-bit value and the low seven bits
    // stay: 0x82 becomes 0x8002 and 0x0C becomes 0x000C. The limit of 126 is the size of
    // usRateSet.
    for (size_t r = 0; r < rates.size() && r < 126; ++r)
      e.wlanRateSet.usRateSet[r] = static_cast<USHORT>((rates[r] & 0x7F) | ((rates[r] & 0x80) ? 0x8000 : 0));
    // The length is in bytes, not in rates: eight rates give 16.
    e.wlanRateSet.uRateSetLength = static_cast<ULONG>(std::min<size_t>(rates.size(), 126) * 2);
    const size_t entryAt = 8 + i * sizeof(WLAN_BSS_ENTRY);
    // The offset counts from the start of this entry, not of the list. With two entries of S
    // bytes, the first has offset 2S; the second has S plus the length of the first one's
    // elements.
    e.ulIeOffset = static_cast<ULONG>(ieAt - entryAt);
    e.ulIeSize = static_cast<ULONG>(ies[i].size());
    std::memcpy(reinterpret_cast<BYTE*>(out) + ieAt, ies[i].data(), ies[i].size());
    ieAt += ies[i].size();
  }
  *list = out;
  return ERROR_SUCCESS;
}

DWORD WlanConnect(HANDLE clientHandle, const GUID* iface, const WLAN_CONNECTION_PARAMETERS* parameters, PVOID) {
  if (!parameters) return ERROR_INVALID_PARAMETER;
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  return Service().Connect(key, *iface, *parameters);
}

DWORD WlanDisconnect(HANDLE clientHandle, const GUID* iface, PVOID) {
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  return Service().Disconnect(key, *iface);
}

// Stores a profile in three steps: check the document, read the facts from it, then add or replace
// under With. Nothing is stored unless both earlier steps succeed. The reason code is written only
// once handle and interface have resolved.
DWORD WlanSetProfile(HANDLE clientHandle, const GUID* iface, DWORD flags, LPCWSTR profileXml, LPCWSTR, BOOL overwrite,
                     PVOID, DWORD* reasonCode) {
  if (!profileXml || !reasonCode) return ERROR_INVALID_PARAMETER;
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  const std::u16string xml = profileXml;
  std::string why;
  *reasonCode = sim::CheckWlanProfileDocument(xml, &why);
  if (*reasonCode != WLAN_REASON_CODE_SUCCESS) {
    Service().AddLog("refuse-profile reason " + std::to_string(*reasonCode) + ": " + why);
    return ERROR_BAD_PROFILE;
  }
  const sim::WlanProfileFacts facts = sim::ReadProfileFacts(xml);
  // A second gate: a document may pass the check above and still yield no usable facts, in which
  // case the success reason already written must be replaced.
  if (!facts.valid) {
    *reasonCode = WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA;
    return ERROR_BAD_PROFILE;
  }
  const std::u16string& name = facts.name;
  // Only a per-user profile records an owner; for an all-user profile the owner stays empty.
  const std::string owner = (flags & WLAN_PROFILE_USER) ? sim::TheMachine().Get<sim::Os>().Current(false).user : "";
  const DWORD result = Service().With(key, [&](sim::WlanService::IfaceState& s) -> DWORD {
    const sim::WlanStoredProfile made{name, xml, flags, facts.ssid, facts.adhoc, std::nullopt, u"", owner};
    for (auto& p : s.profiles) {
      // A profile of the same name that the caller cannot see is no clash, so the new one is added
      // beside it. Replacing happens in place and keeps the profile's position in the list.
      if (p.name != name || !sim::ProfileVisibleToCaller(p)) continue;
      if (!overwrite) return ERROR_ALREADY_EXISTS;
      // An overwritten profile starts without its old user data.
      p = made;
      return ERROR_SUCCESS;
    }
    // A new profile goes to the end of the order, from where WlanSetProfilePosition can move it.
    s.profiles.push_back(made);
    return ERROR_SUCCESS;
  });
  if (result == ERROR_SUCCESS) Service().AddLog("set-profile " + sim::Utf8(facts.name) + (flags & WLAN_PROFILE_USER ? " user" : " all"));
  return result;
}

namespace {
// Runs fn on the first profile with this name that the caller may see, and returns its result, or
// ERROR_NOT_FOUND if there is none. The loop ends as soon as fn has run, which is what lets fn
// erase or move list elements. fn works inside With on the live state, so its changes last.
template <class F>
DWORD WithProfile(HANDLE clientHandle, const GUID* iface, LPCWSTR name, F fn) {
  if (!name) return ERROR_INVALID_PARAMETER;
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  const std::u16string wanted = name;
  return Service().With(key, [&](sim::WlanService::IfaceState& s) -> DWORD {
    for (size_t i = 0; i < s.profiles.size(); ++i)
      if (s.profiles[i].name == wanted && sim::ProfileVisibleToCaller(s.profiles[i])) return fn(s, i);
    return ERROR_NOT_FOUND;
  });
}
}  // namespace

DWORD WlanGetProfile(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, PVOID, LPWSTR* profileXml,
                     DWORD* flags, DWORD* grantedAccess) {
  if (!profileXml) return ERROR_INVALID_PARAMETER;
  // Key material in the clear only to an administrator who asks for it;
  // everyone else gets it sealed, as the service keeps it.
  const bool administrator = sim::TheMachine().Get<sim::Os>().CallerIsAdmin();
  // flags carries the request in and the profile's flags out, so the request must be read before
  // the callback overwrites it.
  const bool plainText = administrator && flags && (*flags & WLAN_PROFILE_GET_PLAINTEXT_KEY);
  return WithProfile(clientHandle, iface, profileName, [&](sim::WlanService::IfaceState& s, size_t i) -> DWORD {
    const std::u16string xml = Service().ProfileAsGiven(s.profiles[i].xml, plainText);
    // The extra zeroed character is the terminator, which the copy below does not write.
    auto* out = static_cast<WCHAR*>(std::calloc(xml.size() + 1, sizeof(WCHAR)));
    std::memcpy(out, xml.data(), xml.size() * sizeof(WCHAR));
    *profileXml = out;
    if (flags) *flags = s.profiles[i].flags;
    // An all-user profile is the administrators' to change; a per-user one
    // its owner's.
    const bool mayWrite = administrator || (s.profiles[i].flags & WLAN_PROFILE_USER);
    // Together these give 0x00020007 with write access and 0x00020005 without.
    if (grantedAccess) *grantedAccess = 0x00020001 | 0x00020004 | (mayWrite ? 0x00020002 : 0);  // read, execute, write
    return ERROR_SUCCESS;
  });
}

DWORD WlanDeleteProfile(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, PVOID) {
  const DWORD r = WithProfile(clientHandle, iface, profileName, [](sim::WlanService::IfaceState& s, size_t i) -> DWORD {
    s.profiles.erase(s.profiles.begin() + static_cast<long>(i));
    return ERROR_SUCCESS;
  });
  // The name can be used here without a null check, since WithProfile succeeds only for a non-null
  // one.
  if (r == ERROR_SUCCESS) Service().AddLog("delete-profile " + sim::Utf8(profileName));
  return r;
}

DWORD WlanSetProfilePosition(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, DWORD position, PVOID) {
  return WithProfile(clientHandle, iface, profileName, [&](sim::WlanService::IfaceState& s, size_t i) -> DWORD {
    // Checked before the removal, so a refused call leaves the order as it was. The position
    // counts in the finished list: moving A to 2 in A, B, C first leaves B, C and then gives B, C,
    // A. The last valid position equals the shortened list's size, which insert accepts.
    if (position >= s.profiles.size()) return ERROR_INVALID_PARAMETER;
    auto profile = std::move(s.profiles[i]);
    s.profiles.erase(s.profiles.begin() + static_cast<long>(i));
    s.profiles.insert(s.profiles.begin() + static_cast<long>(position), std::move(profile));
    return ERROR_SUCCESS;
  });
}

DWORD WlanGetProfileList(HANDLE clientHandle, const GUID* iface, PVOID, WLAN_PROFILE_INFO_LIST** list) {
  if (!list) return ERROR_INVALID_PARAMETER;
  std::string key;
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, &key)) return e;
  // Filters and copies under With, so the block is built from a list that later changes cannot
  // touch.
  auto profiles = Service().With(key, [](sim::WlanService::IfaceState& s) {
    std::vector<sim::WlanStoredProfile> seen;
    for (const auto& p : s.profiles)
      if (sim::ProfileVisibleToCaller(p)) seen.push_back(p);
    return seen;
  });
  auto* out = Block<WLAN_PROFILE_INFO_LIST>(8 + profiles.size() * sizeof(WLAN_PROFILE_INFO));
  out->dwNumberOfItems = static_cast<DWORD>(profiles.size());
  for (size_t i = 0; i < profiles.size(); ++i) {
    CopyName(out->ProfileInfo[i].strProfileName, profiles[i].name);
    out->ProfileInfo[i].dwFlags = profiles[i].flags;
  }
  *list = out;
  return ERROR_SUCCESS;
}

DWORD WlanSetProfileCustomUserData(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, DWORD dataSize,
                                   const BYTE* data, PVOID) {
  // A null pointer is fine with size 0. That stores empty data, which is not the same as none:
  // reading it back succeeds with size 0.
  if (dataSize && !data) return ERROR_INVALID_PARAMETER;
  return WithProfile(clientHandle, iface, profileName, [&](sim::WlanService::IfaceState& s, size_t i) -> DWORD {
    s.profiles[i].customData = std::vector<uint8_t>(data, data + dataSize);
    return ERROR_SUCCESS;
  });
}

DWORD WlanGetProfileCustomUserData(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, PVOID,
                                   DWORD* dataSize, PBYTE* data) {
  if (!dataSize || !data) return ERROR_INVALID_PARAMETER;
  return WithProfile(clientHandle, iface, profileName, [&](sim::WlanService::IfaceState& s, size_t i) -> DWORD {
    // Nothing was ever set, or the profile was overwritten since; empty data takes the path below
    // instead.
    if (!s.profiles[i].customData) return ERROR_FILE_NOT_FOUND;
    const auto& bytes = *s.profiles[i].customData;
    // At least one byte is requested, so empty data does not depend on what calloc does with size
    // zero.
    auto* out = static_cast<BYTE*>(std::calloc(1, std::max<size_t>(bytes.size(), 1)));
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    *data = out;
    *dataSize = static_cast<DWORD>(bytes.size());
    return ERROR_SUCCESS;
  });
}

DWORD WlanSetProfileEapXmlUserData(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, DWORD,
                                   LPCWSTR eapXmlUserData, PVOID) {
  if (!eapXmlUserData) return ERROR_INVALID_PARAMETER;
  std::string why;
  const DWORD r = WithProfile(clientHandle, iface, profileName, [&](sim::WlanService::IfaceState& s, size_t i) -> DWORD {
    // Checked inside the callback, so a missing profile is reported before bad credentials. A
    // failed check leaves the earlier user data in place, and why carries the explanation out for
    // the log.
    if (sim::CheckEapUserCredentials(eapXmlUserData, &why) != ERROR_SUCCESS) return ERROR_BAD_PROFILE;
    s.profiles[i].eapUserData = eapXmlUserData;
    return ERROR_SUCCESS;
  });
  if (r == ERROR_BAD_PROFILE) Service().AddLog("refuse-eap-user-data: " + why);
  return r;
}

DWORD WlanIhvControl(HANDLE clientHandle, const GUID* iface, WLAN_IHV_CONTROL_TYPE type, DWORD inSize, PVOID inBuffer,
                     DWORD outSize, PVOID outBuffer, PDWORD bytesReturned) {
  if (inSize && !inBuffer) return ERROR_INVALID_PARAMETER;
  if (outSize && !outBuffer) return ERROR_INVALID_PARAMETER;
  // Resolve is called only to validate the handle and interface, as neither the key nor the
  // adapter is used here.
  if (DWORD e = Service().Resolve(clientHandle, iface, nullptr, nullptr)) return e;
  std::vector<uint8_t> in(static_cast<BYTE*>(inBuffer), static_cast<BYTE*>(inBuffer) + inSize);
  // Recorded before the handler is looked up, so requests that end in ERROR_NOT_SUPPORTED are kept
  // and logged too.
  Service().AddIhvRequest(in);
  Service().AddLog("ihv " + std::to_string(inSize));
  auto handler = Service().ihvHandler();
  if (!handler) return ERROR_NOT_SUPPORTED;
  std::vector<uint8_t> out;
  const DWORD r = handler(type, in, out);
  // A reply longer than the caller's buffer is cut: 100 bytes into 64 copies 64 and reports 64.
  // The handler's own result is returned unchanged either way.
  const size_t n = std::min<size_t>(out.size(), outSize);
  if (n) std::memcpy(outBuffer, out.data(), n);
  if (bytesReturned) *bytesReturned = static_cast<DWORD>(n);
  return r;
}

DWORD WlanSetSecuritySettings(HANDLE clientHandle, WLAN_SECURABLE_OBJECT object, LPCWSTR sddl) {
  // The settings have no effect here beyond a log line; a null or empty descriptor is refused.
  if (!Service().IsClient(clientHandle)) return ERROR_INVALID_HANDLE;
  if (!sddl || !*sddl) return ERROR_INVALID_PARAMETER;
  Service().AddLog("security " + std::to_string(object) + " " + sim::Utf8(sddl));
  return ERROR_SUCCESS;
}

DWORD WlanRegisterNotification(HANDLE clientHandle, DWORD sources, BOOL, WLAN_NOTIFICATION_CALLBACK callback,
                               PVOID context, PVOID, PDWORD previousSources) {
  if (previousSources) *previousSources = 0;
  // A callback may be missing only when no sources are asked for.
  if (sources != WLAN_NOTIFICATION_SOURCE_NONE && !callback) return ERROR_INVALID_PARAMETER;
  return Service().Register(clientHandle, sources, callback, context);
}

DWORD WlanReasonCodeToString(DWORD reasonCode, DWORD bufferSize, WCHAR* buffer, PVOID) {
  if (!buffer || bufferSize == 0) return ERROR_INVALID_PARAMETER;
  std::string text;
  switch (reasonCode) {
    case WLAN_REASON_CODE_SUCCESS: text = "The operation succeeded."; break;
    case WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE: text = "The network is not available."; break;
    case WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE: text = "The profile does not match the network."; break;
    case WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA: text = "The profile is not valid."; break;
    case WLAN_REASON_CODE_KEY_MISMATCH: text = "The network key does not match."; break;
    case WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED: text = "The pre-shared key may be wrong."; break;
    case WLAN_REASON_CODE_MSMSEC_AUTH_FAILURE: text = "Authentication failed."; break;
    case WLAN_REASON_CODE_RADIO_OFF: text = "The radio is off."; break;
    default: text = "Unknown reason."; break;
  }
  // One place is kept for the terminator, so a buffer of 5 receives "The " and a null. Since
  // bufferSize is at least 1 here, the subtraction cannot wrap.
  const size_t n = std::min<size_t>(text.size(), bufferSize - 1);
  // The texts are plain ASCII, so widening them one character at a time is enough.
  for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[n] = 0;
  return ERROR_SUCCESS;
}

// Matches the calloc behind the blocks returned above; a null pointer is allowed.
VOID WlanFreeMemory(PVOID memory) { std::free(memory); }

// Evaluates an XPath against the document element and gives the text of the first match. Returns
// false for XML that does not parse, a malformed XPath or no match. Pass a null text to test only
// whether something matches.
bool XmlSelectSingleNodeText(const std::u16string& xml, const std::u16string& xpath, std::u16string* text) {
  const std::string doc8 = sim::Utf8(xml);
  pugi::xml_document doc;
  if (!doc.load_buffer(doc8.data(), doc8.size())) return false;
  try {
    // Building the query throws xpath_exception on a malformed expression, so it has to stay
    // inside the try.
    pugi::xpath_query query(sim::Utf8(xpath).c_str());
    pugi::xpath_node node = query.evaluate_node(doc.document_element());
    if (!node) return false;
    // A match is either a node or an attribute, and node() is empty for an attribute, whose value
    // is then used. A matched element without text gives an empty string and still counts as
    // found.
    if (text) *text = sim::Utf16(node.node() ? node.node().text().get() : node.attribute().value());
    return true;
  } catch (const pugi::xpath_exception&) {
    return false;
  }
}
