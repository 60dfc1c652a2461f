// The simulated driver's access-point mode (see AdapterAp.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sim/Adapter.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Description.h"

namespace sim {

namespace {

constexpr uint32_t kErrorGenFailure = 31;

// Query forms.
constexpr uint32_t kOidStationOpMode = 0xFF0C001A;
// The station's operating mode has separate OIDs for query and set. AnswerAp writes both when the
// access point's mode request changes it, so the two values agree afterwards.
constexpr uint32_t kOidStationOpModeSet = 0xFF8C001A;
constexpr uint32_t kOidStationDriverReady = 0xFF710181;
constexpr uint32_t kOidSsid = 0x0D010102;
constexpr uint32_t kOidAuthMode = 0x0D010118;
constexpr uint32_t kOidEncryption = 0x0D01011B;
constexpr uint32_t kOidAddKey = 0x0D01011D;
constexpr uint32_t kOidRemoveKey = 0x0D01011E;
constexpr uint32_t kOidNetworkTypes = 0x0D010203;
constexpr uint32_t kOidRssi = 0x0D010206;
constexpr uint32_t kOidFragThreshold = 0x0D010209;
constexpr uint32_t kOidRtsThreshold = 0x0D01020A;
constexpr uint32_t kOidApPreamble = 0x0D710101;
constexpr uint32_t kOidApCountryRegion = 0x0D710107;
constexpr uint32_t kOidApRadio = 0x0D710108;
constexpr uint32_t kOidApEventLog = 0x0D71010A;
constexpr uint32_t kOidApMacTable = 0x0D71010B;
constexpr uint32_t kOidApConfig = 0x0D71010F;
constexpr uint32_t kOidApAccessControl = 0x0D710110;
constexpr uint32_t kOidApRadius = 0x0D710113;
constexpr uint32_t kOidApRekey = 0x0D710114;
constexpr uint32_t kOidApTxPower = 0x0D710118;
constexpr uint32_t kOidApOpMode = 0x0D710126;
constexpr uint32_t kOidApResetCounters = 0x0D710103;
constexpr uint32_t kOidStatistics = 0x0D020212;
constexpr uint32_t kOidRcvOk = 0x00020102;
constexpr uint32_t kOidRcvNoBuffer = 0x00020105;
constexpr uint32_t kOidApDriverReady = 0x0D710181;
// The chip's versions, which the station's requests read as well.
constexpr uint32_t kOidApEepromVersion = 0x0D710119;
constexpr uint32_t kOidApFirmwareVersion = 0x0D710129;
constexpr uint32_t kOidStationEepromVersion = 0xFF0C0004;
constexpr uint32_t kOidStationFirmwareVersion = 0xFF0C0005;
// The link requests, answered for the access point's own link.
constexpr uint32_t kOidMediaConnectStatus = 0x00010114;
constexpr uint32_t kOidBssid = 0x0D010101;
constexpr uint32_t kOidConfiguration = 0x0D010211;
constexpr uint32_t kOidApLinkInfo = 0x0D710102;
constexpr uint32_t kOidApConfiguration = 0x0D710111;
constexpr uint32_t kOidApNoise = 0x0D71011A;
constexpr uint32_t kOidApRxRate = 0x0D71011B;
constexpr uint32_t kOidApTxRate = 0x0D71011C;
constexpr uint32_t kOidApLinkStatus = 0x0D71011D;
constexpr uint32_t kOidApRssi1 = 0x0D710125;
constexpr uint32_t kOidApRssi2 = 0x0D710134;
constexpr uint32_t kOidApSnr0 = 0x0D710135;
constexpr uint32_t kOidApSnr1 = 0x0D710136;

// The newest station's traffic: 802.11n MCS 7 at 20 MHz with the long
// guard interval on the later chips (the transmit-setting word of the MAC
// table), 54 Mbit/s OFDM (rate index 11) on the first ones.
constexpr uint16_t kStationRateWord = 0x8007;
constexpr uint32_t kStationLegacyIndex = 11;
constexpr uint32_t kStationLegacyRate = 108;  // 500 kbit/s units

constexpr uint16_t kEventStarted = 0;
constexpr uint16_t kEventAssociated = 1;
constexpr uint16_t kEventDisassociated = 2;
constexpr uint16_t kEventAuthFailed = 4;
constexpr uint16_t kEventRefused = 5;

// Little-endian, the byte order of the values kept for the OIDs: 0x00010114 becomes 14 01 01 00.
std::vector<uint8_t> U32Bytes(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Bytes past the end of the buffer read as zero, so a short or empty buffer still gives a value:
// the two bytes 01 00 read as 1, and an empty buffer as 0.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && offset + i < b.size(); ++i) v |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
  return v;
}

// Grows the buffer when the four bytes do not fit. PutU64 does not, so its callers must size the
// buffer first.
void PutU32(std::vector<uint8_t>& b, size_t offset, uint32_t v) {
  if (b.size() < offset + 4) b.resize(offset + 4);
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// With no current machine the time is 0, and FoldTraffic then adds nothing.
uint64_t NowMs() {
  if (Machine* m = Machine::Current()) return m->Get<Clock>().NowMs();
  return 0;
}

// The machine's UTC time as a Windows FILETIME.
uint64_t NowFileTime() {
  // The fixed boot time serves only when no machine is current. The sum below turns seconds and
  // milliseconds into 100 ns units and adds the distance from 1601 to 1970: 1797498000 s with 0 ms
  // gives 134419716000000000.
  uint64_t epoch = 1797498000;
  uint64_t ms = 0;
  if (Machine* m = Machine::Current()) {
    epoch = m->Get<Clock>().BootEpochSeconds();
    ms = m->Get<Clock>().NowMs();
  }
  return (epoch * 1000 + ms) * 10000 + 116444736000000000ull;
}

// Appends at the back. The event log query takes from the front, so events are reported oldest
// first. A null mac, as for the start of the access point, leaves the event's address as
// constructed.
void AddEvent(ApState& ap, const uint8_t mac[6], uint16_t code) {
  ApState::Event e;
  e.fileTime = NowFileTime();
  if (mac) std::memcpy(e.mac, mac, 6);
  e.code = code;
  ap.events.push_back(e);
}

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }

// The BSS stops (the access point restarts it, its radio goes off, it leaves
// access-point mode): every station is dropped, each with its
// disassociation in the event log.
void DropStations(ApState& ap) {
  // The events are written before the list is cleared, since they need the stations' addresses.
  for (const auto& s : ap.stations) AddEvent(ap, s.mac, kEventDisassociated);
  ap.stations.clear();
}

// Takes a new value of the BSS's security, noting whether it differs.
template <class T>
void TakeSecurity(ApState& ap, T& field, const T& value) {
  // The comparison must come before the assignment. Setting an equal value leaves securityChanged
  // alone, so the next SSID set can keep the stations, but it still raises the version, which
  // gives waiting clients another try. No station is dropped here; that is left to the SSID set.
  if (field != value) ap.securityChanged = true;
  field = value;
  ++ap.version;
}

// Whether the access list in force turns this station away.
bool RefusedByAcl(const ApState& ap, const uint8_t mac[6]) {
  bool listed = false;
  for (const auto& entry : ap.aclList)
    if (entry.size() == 6 && SameMac(entry.data(), mac)) listed = true;
  // Policy 1 admits only listed addresses and policy 2 refuses them; any other value admits
  // everyone. Policy 1 with an empty list therefore turns every station away.
  return (ap.aclPolicy == 1 && !listed) || (ap.aclPolicy == 2 && listed);
}

// Folds the stations' associated time up to now.
void FoldTraffic(ApState& ap) {
  // The traffic counters are all derived from stationMs, the sum of the time each station has been
  // associated: 3 stations over 2000 ms add 6000. The current number of stations is applied to the
  // whole interval since the last fold, so a fold belongs before a change to the list.
  const uint64_t now = NowMs();
  if (now > ap.lastFoldMs) ap.stationMs += (now - ap.lastFoldMs) * ap.stations.size();
  ap.lastFoldMs = now;
}

void PutU64(std::vector<uint8_t>& b, size_t offset, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The bytes of a WEP key as a station gives it: 10 or 26 hex digits.
std::vector<uint8_t> WepKeyBytes(const std::string& key) {
  // Anything that is not a well-formed key gives an empty result, which JoinLocked treats as no
  // match.
  std::vector<uint8_t> bytes;
  if (key.size() != 10 && key.size() != 26) return {};
  if (!ParseHexBytes(key, &bytes)) return {};
  return bytes;
}

// The channel of a DSConfig frequency; 0 for none.
uint32_t ChannelOfKhz(uint32_t khz) {
  // Searches upwards, so the lowest channel number with that frequency wins.
  for (int c = 1; c <= 196; ++c)
    if (ChannelToKhz(c) == khz) return static_cast<uint32_t>(c);
  return 0;
}

}  // namespace

// The station's register handler must be in place before this runs, because the last line takes
// its entry as it stands at that moment. The country region comes from the adapter's
// configuration; the other values are fixed.
void Adapter::SetApDefaults() {
  values_[kOidApRadio] = U32Bytes(1);
  values_[kOidApCountryRegion] = U32Bytes(config_.countryRegion);
  values_[kOidApConfig] = std::vector<uint8_t>(32, 0);
  values_[kOidApPreamble] = U32Bytes(0);
  values_[kOidApTxPower] = U32Bytes(100);
  values_[kOidRtsThreshold] = U32Bytes(2347);
  values_[kOidFragThreshold] = U32Bytes(2346);
  values_[kOidApRadius] = std::vector<uint8_t>(72, 0);
  values_[kOidApRekey] = std::vector<uint8_t>(8, 0);
  // Network types: direct sequence, OFDM at 5 GHz and at 2.4 GHz.
  std::vector<uint8_t> types(20, 0);
  // A count, then that many type numbers; the last four of the 20 bytes stay zero.
  PutU32(types, 0, 3);
  PutU32(types, 4, 1);
  PutU32(types, 8, 2);
  PutU32(types, 12, 3);
  values_[kOidNetworkTypes] = types;
  // The soft-AP's register OID reaches the same registers as the station's.
  handlers_[0x0D710105] = handlers_[0xFF0C0008];
}

// The mode is not held in a flag of its own but read from the station's stored OID value. A
// missing value means station mode.
bool Adapter::InApMode() const {
  auto it = values_.find(kOidStationOpMode);
  return it != values_.end() && GetU32(it->second, 0) == 1;
}

// Both switches must be on. A radio value that was never set counts as on.
bool Adapter::ApRadioOn() const {
  auto radio = values_.find(kOidApRadio);
  return hardwareRadioOn_ && (radio == values_.end() || GetU32(radio->second, 0) == 1);
}

void Adapter::SetHardwareRadio(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a change the version stays as it is, so waiting clients are not tried again.
  if (hardwareRadioOn_ == on) return;
  // The time up to now is counted while the stations are still listed; after the drop it would be
  // multiplied by zero.
  FoldTraffic(*ap_);
  hardwareRadioOn_ = on;
  if (!on && InApMode()) DropStations(*ap_);
  // Makes every waiting client eligible again, so that those turned away while the radio was off
  // can join once it is back on.
  ++ap_->version;
}

// Only queues the client. TryPendingClients makes the attempt during a later request in
// access-point mode, once the client's joinMs has passed.
void Adapter::AddApClient(const ApClient& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  ap_->clients.push_back({client, 0});
}

// Tries at once and returns the outcome, without putting the client on the waiting list.
uint32_t Adapter::ApJoin(const ApClient& client) {
  std::lock_guard<std::mutex> lock(mutex_);
  return JoinLocked(client);
}

// The version is not raised, so a queued client that leaves stays away until some setting changes.
// An unknown address is ignored and logs nothing.
void Adapter::ApLeave(const uint8_t mac[6]) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& st = ap_->stations;
  auto it = std::find_if(st.begin(), st.end(), [&](const ApState::Station& s) { return SameMac(s.mac, mac); });
  if (it == st.end()) return;
  FoldTraffic(*ap_);
  st.erase(it);
  AddEvent(*ap_, mac, kEventDisassociated);
}

std::vector<std::string> Adapter::ApStations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& s : ap_->stations) {
    char text[24];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4],
                  s.mac[5]);
    out.push_back(text);
  }
  return out;
}

// Takes no lock itself: ApJoin already holds the mutex, which is not recursive. The checks run
// from the air inwards: beacon and SSID, existing association, access list, then key. The first
// failure decides the result and the event.
uint32_t Adapter::JoinLocked(const ApClient& client) {
  ApState& ap = *ap_;
  // A client that finds no matching beacon leaves no trace in the event log, since the access
  // point never heard from it.
  if (!present_ || !InApMode() || !ApRadioOn() || ap.ssid.empty() || client.ssid != ap.ssid) return kApNotBeaconing;
  for (const auto& s : ap.stations)
    if (SameMac(s.mac, client.mac)) return kApJoined;

  // Checked before the key, so a barred station is logged as refused even if its key is wrong too.
  if (RefusedByAcl(ap, client.mac)) {
    AddEvent(ap, client.mac, kEventRefused);
    return kApRefusedByAcl;
  }

  bool admitted = false;
  const uint32_t auth = ap.authMode;
  // These modes compare the pairwise master key. A client key of 64 characters is parsed as the
  // key in hex; any other length is a passphrase, hashed together with the SSID, so the same
  // passphrase gives another key under another SSID.
  if (auth == 4 || auth == 7 || auth == 9) {
    std::vector<uint8_t> pmk;
    if (client.key.size() == 64)
      ParseHexBytes(client.key, &pmk);
    else
      pmk = PmkFromPassphrase(client.key, ap.ssid);
    // Either client security name is accepted in all three modes. The test for an empty key keeps
    // a client without a usable key from matching an access point that has none set.
    admitted = (client.security == "wpa-psk" || client.security == "wpa2-psk") && !pmk.empty() && pmk == ap.pmk;
  } else if (auth == 0 || auth == 1) {
    if (ap.encryption == 0) {
      const std::vector<uint8_t> key = WepKeyBytes(client.key);
      // The mask keeps the index within the four key slots, whatever value was stored.
      const std::vector<uint8_t>& own = ap.wepKeys[ap.wepDefault & 3];
      // An empty client key must fail here, or it would equal an empty slot.
      admitted = client.security == "wep" && !key.empty() && key == own;
    } else {
      admitted = client.security == "open";
    }
  }
  // 802.1X modes need a RADIUS server, which the simulated air has not.
  if (!admitted) {
    AddEvent(ap, client.mac, kEventAuthFailed);
    return kApAuthFailed;
  }
  // Counts the time so far for the stations already present. If the last fold was at 5000 ms and
  // this station joins at 9000, folding after the insertion would credit it with 4000 ms it was
  // not there.
  FoldTraffic(ap);
  ApState::Station station;
  std::memcpy(station.mac, client.mac, 6);
  station.aid = ap.nextAid++;
  station.rssi = client.rssi;
  // New stations go to the back, and the signal and rate queries rely on that: they report the
  // last entry as the newest station.
  ap.stations.push_back(station);
  AddEvent(ap, client.mac, kEventAssociated);
  return kApJoined;
}

// Each client gets one attempt per version, successful or not, so a wrong key does not fill the
// event log on every request. A client whose time has not come is skipped without being marked,
// and so is still tried under the same version later.
void Adapter::TryPendingClients() {
  const uint64_t now = NowMs();
  for (auto& pending : ap_->clients) {
    if (pending.triedVersion == ap_->version || now < pending.client.joinMs) continue;
    // JoinLocked does not change the version, so marking the client before the attempt is sound.
    pending.triedVersion = ap_->version;
    JoinLocked(pending.client);
  }
}

// Returns true when the request is finished here, with the reply in data or a code in error. False
// hands it back to the caller, which also happens after a set whose effect on the access point has
// been applied.
bool Adapter::AnswerAp(uint32_t query, bool set, uint32_t length, std::vector<uint8_t>& data, uint32_t* error) {
  ApState& ap = *ap_;
  *error = 0;
  // One operating mode for both utilities.
  if (query == kOidApOpMode) {
    if (!set) {
      auto it = values_.find(kOidStationOpMode);
      data = it == values_.end() ? U32Bytes(0) : it->second;
      return true;
    }
    // Only the value 1 selects the access point; any other value means station mode.
    const bool toAp = GetU32(data, 0) == 1;
    const bool wasAp = InApMode();
    values_[kOidStationOpMode] = U32Bytes(toAp ? 1 : 0);
    values_[kOidStationOpModeSet] = U32Bytes(toAp ? 1 : 0);
    if (toAp && !wasAp) {
      // The card leaves its station link when it becomes an access point. Setting the mode it
      // already has skips this, and neither logs a start nor drops stations.
      link_.associated = false;
      link_.status = kLinkDown;
      AddEvent(ap, nullptr, kEventStarted);
    } else if (!toAp && wasAp) {
      DropStations(ap);
    }
    ++ap.version;
    data.clear();
    return true;
  }
  if (query == kOidApDriverReady && !set) {
    auto it = values_.find(kOidStationDriverReady);
    data = it == values_.end() ? U32Bytes(0) : it->second;
    return true;
  }
  // One EEPROM and one firmware on the card: the access point's requests
  // read the versions the station's read, in either mode.
  if (!set && (query == kOidApEepromVersion || query == kOidApFirmwareVersion)) {
    // If the station's version is not stored, the request is handed back rather than answered with
    // zero.
    auto it = values_.find(query == kOidApEepromVersion ? kOidStationEepromVersion : kOidStationFirmwareVersion);
    if (it == values_.end()) return false;
    data = it->second;
    return true;
  }

  // Brings stationMs up to date before any counter is read from it.
  FoldTraffic(ap);
  // Clients join before the request is carried out, so a query already shows them. A set raises
  // the version only afterwards, so clients it lets in appear with the next request.
  if (InApMode()) TryPendingClients();

  if (set) {
    // The access point's state follows its sets; the values are kept as
    // for any other OID, so a later query reads back what was set.
    switch (query) {
      case kOidSsid: {
        // Setting the SSID starts the BSS. The same SSID on an unchanged
        // security keeps it running with its stations (an APPLY that
        // changes nothing); another SSID or new security restarts it.
        const uint32_t len = std::min<uint32_t>(GetU32(data, 0), 32);
        std::string ssid = ap.ssid;
        if (data.size() >= 4 + len) ssid.assign(data.begin() + 4, data.begin() + 4 + len);
        // Must run before the two assignments below, which erase the difference it tests. For
        // example, a new passphrase followed by the same SSID drops the stations, while the same
        // passphrase followed by the same SSID does not.
        if ((ssid != ap.ssid || ap.securityChanged) && InApMode()) DropStations(ap);
        ap.ssid = ssid;
        ap.securityChanged = false;
        ++ap.version;
        break;
      }
      case kOidAuthMode: TakeSecurity(ap, ap.authMode, GetU32(data, 0)); break;
      case kOidEncryption: TakeSecurity(ap, ap.encryption, GetU32(data, 0)); break;
      case kOidAddKey: {
        // The fixed part takes 32 bytes, with the index at offset 4 and the key length at 8; the
        // key itself follows.
        if (data.size() < 32) break;
        const uint32_t index = GetU32(data, 4);
        const uint32_t keyLength = GetU32(data, 8);
        if (data.size() < 32 + keyLength) break;
        std::vector<uint8_t> key(data.begin() + 32, data.begin() + 32 + keyLength);
        // The length alone tells the kinds apart: 32 bytes are the pairwise master key, whatever
        // the index, and any other length goes into a WEP slot.
        if (keyLength == 32) {
          TakeSecurity(ap, ap.pmk, key);
        } else {
          TakeSecurity(ap, ap.wepKeys[index & 3], key);
          // The top bit also makes the slot the default: 0x80000002 stores the key in slot 2 and
          // selects slot 2.
          if (index & 0x80000000u) TakeSecurity(ap, ap.wepDefault, static_cast<int>(index & 3));
        }
        break;
      }
      case kOidRemoveKey:
        // Empties the slot but leaves the default index alone. While the default slot is empty, no
        // WEP client is admitted.
        if (data.size() >= 8) TakeSecurity(ap, ap.wepKeys[GetU32(data, 4) & 3], std::vector<uint8_t>{});
        break;
      case kOidApAccessControl: {
        // The policy is at offset 0, the count at 4, and the entries follow at offset 8, eight
        // bytes each, of which the first six are the address.
        ap.aclPolicy = GetU32(data, 0);
        const uint32_t count = std::min<uint32_t>(GetU32(data, 4), 32);
        ap.aclList.clear();
        // The list ends early if the buffer does: the third entry is taken only when at least 32
        // bytes are present.
        for (uint32_t i = 0; i < count && data.size() >= 8 + 8 * (i + 1); ++i)
          ap.aclList.emplace_back(data.begin() + 8 + 8 * i, data.begin() + 8 + 8 * i + 6);
        // The new list holds for the stations already associated too: those
        // it refuses are deauthenticated.
        auto& st = ap.stations;
        for (auto it = st.begin(); it != st.end();) {
          if (RefusedByAcl(ap, it->mac)) {
            AddEvent(ap, it->mac, kEventDisassociated);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = st.erase(it);
          } else {
            ++it;
          }
        }
        ++ap.version;
        break;
      }
      case kOidApResetCounters:
        // The fold above has already moved lastFoldMs to now, so the counters restart from this
        // moment.
        ap.stationMs = 0;
        break;
      case kOidApRadio:
        // Only switching off drops stations. The raised version lets waiting clients try again
        // after either change.
        if (GetU32(data, 0) == 0) DropStations(ap);
        ++ap.version;
        break;
      default:
        break;
    }
    return false;
  }

  // In station mode the remaining queries are not the access point's to answer.
  if (!InApMode()) return false;
  switch (query) {
    case kOidApRadio:
      // The utility's switch as it set it, off while the hardware switch is.
      if (hardwareRadioOn_) return false;
      data = U32Bytes(0);
      return true;
    case kOidSsid:
      data.assign(36, 0);
      PutU32(data, 0, static_cast<uint32_t>(std::min<size_t>(ap.ssid.size(), 32)));
      std::memcpy(data.data() + 4, ap.ssid.data(), std::min<size_t>(ap.ssid.size(), 32));
      return true;
    case kOidRssi:
      // The value is the newest station's signal; without a station the request fails instead of
      // reporting a made-up level.
      if (ap.stations.empty()) {
        *error = kErrorGenFailure;
        return true;
      }
      data = U32Bytes(static_cast<uint32_t>(ap.stations.back().rssi));
      return true;
    case kOidApEventLog: {
      // Eight bytes of header and ten entries of 16 bytes make 168. The log is consumed by
      // reading: with 13 events waiting, one query returns the oldest ten and the next returns
      // three.
      data.assign(168, 0);
      uint32_t n = 0;
      while (n < 10 && !ap.events.empty()) {
        const ApState::Event& e = ap.events.front();
        const size_t at = 8 + 16 * n;
        PutU32(data, at, static_cast<uint32_t>(e.fileTime));
        PutU32(data, at + 4, static_cast<uint32_t>(e.fileTime >> 32));
        std::memcpy(data.data() + at + 8, e.mac, 6);
        data[at + 14] = static_cast<uint8_t>(e.code);
        data[at + 15] = static_cast<uint8_t>(e.code >> 8);
        // The event is used by reference, so it may be removed only after its last field has been
        // copied.
        ap.events.pop_front();
        ++n;
      }
      PutU32(data, 0, n);
      data.resize(std::min<size_t>(data.size(), length));
      return true;
    }
    case kOidStatistics: {
      // No frames are counted one by one. Multiplying before dividing keeps the part of a second
      // that whole seconds would lose, and the error counts below are fixed shares: 20000 frames
      // sent give 200 failed, 2000 retried, 1000 RTS answered and 100 unanswered.
      const uint64_t sent = ap.stationMs * kSentFramesPerSecond / 1000;
      const uint64_t received = ap.stationMs * kReceivedFramesPerSecond / 1000;
      data.assign(176, 0);
      PutU32(data, 0, 176);
      PutU64(data, 8, sent);              // transmitted
      PutU64(data, 24, sent / 100);       // failed after all retries
      PutU64(data, 32, sent / 10);        // transmitted after retries
      PutU64(data, 48, sent / 20);        // RTS answered
      PutU64(data, 56, sent / 200);       // RTS unanswered
      PutU64(data, 72, received / 100);   // duplicates
      PutU64(data, 96, received / 50);    // FCS errors
      return true;
    }
    case kOidRcvOk:
      // The same formula as the received count behind the statistics, so the two queries agree;
      // only the low 32 bits are returned.
      data = U32Bytes(static_cast<uint32_t>(ap.stationMs * kReceivedFramesPerSecond / 1000));
      return true;
    case kOidRcvNoBuffer:
      data = U32Bytes(0);
      return true;
    case kOidApMacTable: {
      const bool wide = !FirstGeneration();
      const size_t entry = wide ? 10 : 8;
      // A 32-bit count and room for 32 entries: 4 + 32 * 10 = 324, or 4 + 32 * 8 = 260 on the
      // first generation, whose entries lack the rate word. The reply has its full size however
      // few stations there are, and stations beyond 32 are left out.
      data.assign(wide ? 324 : 260, 0);
      uint32_t n = 0;
      for (const auto& s : ap.stations) {
        if (n == 32) break;
        const size_t at = 4 + entry * n;
        std::memcpy(data.data() + at, s.mac, 6);
        data[at + 6] = s.aid;
        data[at + 7] = 0;
        if (wide) {
          data[at + 8] = static_cast<uint8_t>(kStationRateWord);
          data[at + 9] = static_cast<uint8_t>(kStationRateWord >> 8);
        }
        ++n;
      }
      PutU32(data, 0, n);
      return true;
    }
    default:
      return AnswerApLink(query, data, error);
  }
}

// Reached from AnswerAp only in access-point mode and after the fold, so stationMs is current.
// Takes no lock and changes no state of the access point.
bool Adapter::AnswerApLink(uint32_t query, std::vector<uint8_t>& data, uint32_t* error) {
  const ApState& ap = *ap_;
  const bool radioOn = ApRadioOn();
  // The access point's link is up while it beacons its SSID.
  const bool up = radioOn && !ap.ssid.empty();
  // Points into the station list, which nothing below alters.
  const ApState::Station* newest = ap.stations.empty() ? nullptr : &ap.stations.back();
  const bool firstGen = FirstGeneration();
  switch (query) {
    case kOidMediaConnectStatus:
      // For this OID 0 means connected and 1 disconnected.
      data = U32Bytes(up ? 0 : 1);
      return true;
    case kOidBssid:
      if (!up) {
        *error = kErrorGenFailure;
        return true;
      }
      data.assign(config_.mac, config_.mac + 6);
      return true;
    case kOidApConfiguration:
      data.assign(32, 0);
      PutU32(data, 20, radioOn ? 1 : 0);
      return true;
    case kOidApLinkStatus:
      // The order matters. A radio that is on without an SSID is merely down; once the radio is
      // known to be off, the hardware switch tells which of the two switches is the cause, and it
      // takes precedence if both are off.
      data = U32Bytes(up                 ? kLinkUp
                      : radioOn          ? kLinkDown
                      : hardwareRadioOn_ ? kLinkSoftwareRadioOff
                                         : kLinkHardwareRadioOff);
      return true;
    case kOidApLinkInfo: {
      data.assign(firstGen ? 16 : 20, 0);
      if (newest) {
        // Without a station, rate and quality stay zero, while the byte counts below still cover
        // stations that have left.
        PutU32(data, 0, kStationLegacyRate);
        PutU32(data, 4, QualityOf(newest->rssi));
      }
      // The division comes before the frame size, so only whole frames contribute bytes.
      PutU32(data, 8, static_cast<uint32_t>(ap.stationMs * kSentFramesPerSecond / 1000 * kSentFrameBytes));
      PutU32(data, 12,
             static_cast<uint32_t>(ap.stationMs * kReceivedFramesPerSecond / 1000 * kReceivedFrameBytes));
      if (!firstGen) {
        auto config = values_.find(kOidConfiguration);
        // The channel is derived from the frequency at offset 12 of the stored configuration, and
        // is 0 if there is none or no channel matches.
        PutU32(data, 16, config == values_.end() ? 0 : ChannelOfKhz(GetU32(config->second, 12)));
      }
      return true;
    }
    case kOidApTxRate:
    case kOidApRxRate: {
      uint32_t word = newest ? kStationRateWord : 0;  // beacons go at 1 Mbit/s
      // On the first generation the receive rate is a plain rate index instead of the rate word.
      if (query == kOidApRxRate && firstGen) word = newest ? kStationLegacyIndex : 0;
      data = U32Bytes(word);
      return true;
    }
    case kOidApNoise:
      data = U32Bytes(static_cast<uint32_t>(kNoiseDbm + 143));
      return true;
    case kOidApRssi1:
    case kOidApRssi2: {
      // Two receive chains; the third is not fitted.
      const int32_t v = newest && query == kOidApRssi1 ? newest->rssi - 3 : kNoChainRssi;
      data = U32Bytes(static_cast<uint32_t>(v));
      return true;
    }
    case kOidApSnr0:
    case kOidApSnr1: {
      // The second chain is worked out from a signal 3 dB weaker, in step with the RSSI above: for
      // a station at -60 the two use -60 and -63.
      data = U32Bytes(newest ? SnrOf(newest->rssi - (query == kOidApSnr1 ? 3 : 0)) : kNoSnr);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace sim
