/*
 * Simulates wireless cards at the level of their driver: Request takes one OID query or set, picks
 * the source that answers it and logs the outcome. The access-point code, the counter reset and
 * the answers computed from the current link come ahead of the stored values; a registered handler
 * replaces the access-point and link answers, and a pinned value overrides the handler too.
 * Traffic counts are worked out from accumulated associated time, not from single frames. Each
 * adapter's mutex guards its state and is released while handlers and presence listeners run.
 * Adapters builds the cards from the machine description and writes their registry keys.
 */
#include "platform/sim/Adapter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/sim/AdapterBssidList.h"
#include "platform/sim/AdapterSettings.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Registry.h"

namespace sim {

namespace {

constexpr uint32_t kErrorNotSupported = 50;        // ERROR_NOT_SUPPORTED
constexpr uint32_t kErrorGenFailure = 31;          // ERROR_GEN_FAILURE
constexpr uint32_t kErrorInsufficientBuffer = 122; // ERROR_INSUFFICIENT_BUFFER

// OIDs that the driver queries and sets under one form; the four listed are
// its sets, the rest of the range are queries.
bool IsSameFormSet(uint32_t oid) { return oid >= 0xFFEE0001 && oid <= 0xFFEE0004; }
// Every value in this range already has bit 0x00800000 on (0xEE contains 0x80), so the usual
// set-bit test would call all of them sets. That is why IsSetForm and QueryForm check the range
// first.
bool IsSameFormRange(uint32_t oid) { return (oid & 0xFFFF0000) == 0xFFEE0000; }

std::vector<uint8_t> U32Bytes(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Little-endian whatever the host's byte order. The buffer grows when the field would end past it,
// so a wrong offset lengthens the answer instead of failing.
void PutU32(std::vector<uint8_t>& b, size_t offset, uint32_t v) {
  if (b.size() < offset + 4) b.resize(offset + 4);
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes past the end count as zero, so a short buffer gives a smaller number and no error. Callers
// that must tell the two apart check the size first, as U32 does.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && offset + i < b.size(); ++i) v |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
  return v;
}

// Centre frequency in kHz: channel 6 gives 2412000 + 5 x 5000 = 2437000, channel 36 gives 5180000
// and channel 184 gives 4920000. Channel 14 lies off the 5 MHz grid and needs its own case. Any
// other number, 0 included, falls to the 5 GHz formula without a range check.
uint32_t ConfiguredChannelKhz(uint32_t channel) {
  if (channel >= 1 && channel <= 13) return 2412000 + 5000 * (channel - 1);
  if (channel == 14) return 2484000;
  if (channel >= 184 && channel <= 196) return 4000000 + 5000 * channel;
  return 5000000 + 5000 * channel;
}

// NDIS_802_11_CONFIGURATION: length, beacon period, ATIM window, DS
// configuration (kHz) and the frequency-hopping block (length 16).
std::vector<uint8_t> ConfigurationBlock(uint32_t channel) {
  std::vector<uint8_t> b(32, 0);
  PutU32(b, 0, 32);
  PutU32(b, 4, 100);
  PutU32(b, 12, ConfiguredChannelKhz(channel));
  PutU32(b, 16, 16);
  return b;
}

// Without a current machine the time reads 0, and Accrue then adds nothing.
uint64_t NowMs() {
  if (Machine* m = Machine::Current()) return m->Get<Clock>().NowMs();
  return 0;
}

void PutU64(std::vector<uint8_t>& b, size_t offset, uint64_t v) {
  if (b.size() < offset + 8) b.resize(offset + 8);
  for (int i = 0; i < 8; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}


// Query forms of the link OIDs.
constexpr uint32_t kOidLinkSpeed = 0x00010107;
constexpr uint32_t kOidMediaConnectStatus = 0x00010114;
constexpr uint32_t kOidXmitOk = 0x00020101;
constexpr uint32_t kOidRcvOk = 0x00020102;
constexpr uint32_t kOidRcvNoBuffer = 0x00020105;
constexpr uint32_t kOidBssid = 0x0D010101;
constexpr uint32_t kOidSsid = 0x0D010102;
constexpr uint32_t kOidInfrastructureMode = 0x0D010108;
constexpr uint32_t kOidAuthenticationMode = 0x0D010118;
constexpr uint32_t kOidEncryptionStatus = 0x0D01011B;
constexpr uint32_t kOidRssi = 0x0D010206;
constexpr uint32_t kOidSupportedRates = 0x0D01020E;
constexpr uint32_t kOidConfiguration = 0x0D010211;
constexpr uint32_t kOidLinkCounters = 0xFF0C0009;
constexpr uint32_t kOidNoise = 0xFF0C000A;
constexpr uint32_t kOidStatistics = 0xFF0C000B;
constexpr uint32_t kOidResetCounters = 0xFF0C000C;
constexpr uint32_t kOidLinkStatus = 0xFF0C000D;
constexpr uint32_t kOidLastRxPhy = 0xFF0C000E;
constexpr uint32_t kOidRssi0 = 0xFF0C000F;
constexpr uint32_t kOidRssi1 = 0xFF0C0010;
constexpr uint32_t kOidLastTxPhy = 0xFF0C0021;
constexpr uint32_t kOidRssi2 = 0xFF0C0022;
constexpr uint32_t kOidSnr0 = 0xFF0C0023;
constexpr uint32_t kOidSnr1 = 0xFF0C0024;
constexpr uint32_t kOidPeerInfo = 0xFF71011F;

// The transmit rate of a link: the PHY rate word (bits 0-6 MCS, bit 7
// 40 MHz, bit 8 short guard interval, bits 14-15 PHY mode) and its rate.
struct LinkRate {
  uint16_t word = 0;
  double mbps = 0;
  int legacyIndex = 0;  // 0-11: 1, 2, 5.5, 11, 6, 9, 12, 18, 24, 36, 48, 54
};

// Picks the rate from the signal for an HT network and from the network's highest advertised rate
// otherwise. At -60 dBm an HT link gets MCS 15, word 0x818F and 300 Mb/s; at -70 dBm it gets MCS
// 7, word 0x8187 and 150 Mb/s. A card passed as not HT capable takes the legacy path even on an HT
// network.
LinkRate RateOf(const AirNetwork& n, bool htCapable) {
  LinkRate r;
  if (n.ht && htCapable) {
    // Two streams on a strong signal, one on a weak one; 40 MHz, short GI.
    const int mcs = n.rssi >= -65 ? 15 : 7;
    r.word = static_cast<uint16_t>(0x8000 | 0x0100 | 0x0080 | mcs);
    r.mbps = mcs == 15 ? 300 : 150;
    r.legacyIndex = 11;
    return r;
  }
  uint8_t best = 0;
  // Rates are in units of 0.5 Mb/s, and the top bit only marks a basic rate, so it is masked off
  // before comparing: 0x96 is 22, or 11 Mb/s.
  for (uint8_t rate : n.Rates()) best = std::max<uint8_t>(best, rate & 0x7F);
  // The order is that of legacyIndex, with the four CCK rates ahead of the OFDM ones, so the table
  // is not ascending: 22 (11 Mb/s) stands before 12 (6 Mb/s). The word below relies on this, as
  // index minus 4 is the OFDM MCS: 108 has index 11 and gives 0x4007.
  static const uint8_t kLegacy[12] = {2, 4, 11, 22, 12, 18, 24, 36, 48, 72, 96, 108};
  for (int i = 0; i < 12; ++i)
    if (kLegacy[i] == best) r.legacyIndex = i;
  r.mbps = best / 2.0;
  const bool cck = best == 2 || best == 4 || best == 11 || best == 22;
  // OFDM: MCS 0-7 are 6, 9, 12, 18, 24, 36, 48 and 54 Mb/s.
  r.word = static_cast<uint16_t>(cck ? r.legacyIndex : (0x4000 | std::max(0, r.legacyIndex - 4)));
  return r;
}

// The primary channel's 40 MHz centre: above it on the low channels.
int CentralChannel(const AirNetwork& n) {
  if (!n.ht) return n.channel;
  if (n.Is5GHz()) return (n.channel / 4) % 2 == 1 ? n.channel + 2 : n.channel - 2;
  return n.channel <= 7 ? n.channel + 2 : n.channel - 2;
}

}  // namespace

// Colons and dashes are skipped wherever they stand; what remains must be exactly 12 hex digits.
// The output is written only after the whole text has passed, so a caller's address is untouched
// on failure.
bool ParseMac(const std::string& text, uint8_t out[6]) {
  std::string hex;
  for (char c : text) {
    if (c == ':' || c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    hex += c;
  }
  if (hex.size() != 12) return false;
  for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return true;
}

// Runs without the mutex, since no other thread can hold the adapter yet. config_ and index_ are
// set first because the defaults are read from them.
Adapter::Adapter(AdapterConfig config, int index) : config_(std::move(config)), index_(index) {
  present_ = config_.present;
  openable_ = config_.openable;
  SetDefaults();
  SetApDefaults();
  SetWpsDefaults();
}

// The index is padded to four digits, so adapter 1 ends in "\0001". ClassKeyPath builds the
// registry path from this, so the index must stay fixed for the adapter's lifetime.
std::string Adapter::DriverKeyName() const {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", index_);
  return std::string(Adapters::NetClassGuidText()) + "\\" + number;
}

// Writes into values_ directly and not through SetValue, which would pin each OID and so shut out
// the link answers and handlers. These values are what a query gets when nothing earlier in
// Request answers it.
void Adapter::SetDefaults() {
  std::vector<uint8_t> mac(config_.mac, config_.mac + 6);
  values_[0xFF0C001A] = U32Bytes(config_.apMode ? 1 : 0);     // operating mode
  values_[0xFF710181] = U32Bytes(config_.driverReady ? 1 : 0);  // driver ready
  // Two bytes, low byte first: 0x0302 is stored as 02 03. U32 therefore returns nothing for this
  // OID.
  values_[0x00010110] = {static_cast<uint8_t>(config_.driverVersion), static_cast<uint8_t>(config_.driverVersion >> 8)};
  values_[0x01010102] = mac;
  values_[0x0D010702] = mac;
  values_[0xFF0C0003] = U32Bytes(config_.countryRegion);
  values_[0xFF0C0002] = U32Bytes(config_.wirelessMode);
  values_[0xFF0C0007] = U32Bytes(0xFFFFFFFF);  // automatic transmit power
  values_[0xFF0C003B] = ConfigurationBlock(config_.channel);
  // AnswerLink gives way to this stored block while there is no link, so the configured channel
  // shows until an association replaces it with the network's.
  values_[0x0D010211] = ConfigurationBlock(config_.channel);
  values_[0xFF710111] = std::vector<uint8_t>(32, 0);
  values_[0xFF0C0004] = U32Bytes(0x0001);      // EEPROM 1.0
  values_[0xFF0C0005] = U32Bytes(0x0100);      // firmware 1.0
  values_[0xFF0C0028] = std::vector<uint8_t>(12, 0);
  // Supported PHY types: entries, total, then 64 slots (OFDM, HR/DSSS, ERP, HT).
  std::vector<uint8_t> phy(264, 0);
  // The block is 264 bytes: two 4-byte counts and 64 slots of 4 bytes. The 60 slots after these
  // types stay zero.
  const uint32_t types[] = {4, 5, 6, 7};
  PutU32(phy, 0, 4);
  PutU32(phy, 4, 4);
  for (int i = 0; i < 4; ++i) PutU32(phy, 8 + 4 * i, types[i]);
  values_[0x0D010326] = phy;

  InstallSettingsOids(*this);
  InstallBssidListOid(*this);
}

bool Adapter::present() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return present_;
}

bool Adapter::enabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

void Adapter::SetEnabled(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  enabled_ = on;
}

// An unplugged card never opens, whatever its own flag says; the flag survives an unplug and
// counts again once the card is back.
bool Adapter::openable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return present_ && openable_;
}

bool Adapter::FirstGeneration() const {
  for (const char* family : {"Aldane", "Tovrin", "Bricor", "Cedrix"})
    if (strcasecmp(config_.family.c_str(), family) == 0) return true;
  return false;
}

// Must run before link_.associated changes and before CountsNow is read. The time since the last
// fold is credited according to the old state, and sinceMs moves on even without a link, so
// unlinked time is never counted later. The comparison keeps the unsigned subtraction from
// wrapping when the clock has not advanced.
void Adapter::Accrue(uint64_t nowMs) {
  if (link_.associated && nowMs > link_.sinceMs) link_.activeMs += nowMs - link_.sinceMs;
  link_.sinceMs = nowMs;
}

Adapter::Counts Adapter::CountsNow() const {
  // Counted from the associated time since the last reset, so that however
  // often the driver is asked no part of a frame is lost.
  Counts c;
  // After 1500 ms of associated time this gives 75 frames and 45000 bytes sent, 120 frames and
  // 120000 bytes received. Bytes come from whole frames, so both figures always agree.
  c.sentFrames = link_.activeMs * kSentFramesPerSecond / 1000;
  c.receivedFrames = link_.activeMs * kReceivedFramesPerSecond / 1000;
  c.sentBytes = c.sentFrames * kSentFrameBytes;
  c.receivedBytes = c.receivedFrames * kReceivedFrameBytes;
  return c;
}

void Adapter::Associate(const AirNetwork& network) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Folds first, while the flag still shows the old state; otherwise the unlinked gap before this
  // association would count as traffic.
  Accrue(NowMs());
  link_.associated = true;
  link_.network = network;
  link_.status = kLinkUp;
}

void Adapter::Disassociate(uint32_t linkStatus) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Credits the time up to this moment while the link still counts as up. The network stays in
  // link_, but AnswerLink reads it only where the associated flag allows.
  Accrue(NowMs());
  link_.associated = false;
  link_.status = linkStatus;
}

bool Adapter::associated() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return link_.associated;
}

uint64_t Adapter::FramesSent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The fold changes only the bookkeeping of elapsed time, which a const reader needs up to date;
  // the mutex held here makes that write exclusive.
  const_cast<Adapter*>(this)->Accrue(NowMs());
  return CountsNow().sentFrames;
}

uint64_t Adapter::FramesReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const_cast<Adapter*>(this)->Accrue(NowMs());
  return CountsNow().receivedFrames;
}

// A signal below the noise floor gives 0. At -48 dBm the difference is 44, the value that means no
// reading, so 45 is reported instead.
uint32_t Adapter::SnrOf(int rssi) {
  const uint32_t snr = static_cast<uint32_t>(std::max(0, rssi - kNoiseDbm));
  return snr == kNoSnr ? snr + 1 : snr;
}

// At -55 dBm: 2 x 45 - 10 = 80, then 80 x 10 / 12 = 66, which the panel shows as about 89 percent.
// The result is 0 at -95 dBm and below, and reaches its cap of 75 at -50 dBm.
uint32_t Adapter::QualityOf(int rssi) {
  // The link panel shows it as 1.2 x q + 10 percent.
  return static_cast<uint32_t>(std::clamp((2 * (rssi + 100) - 10) * 10 / 12, 0, 75));
}

// A false return sends Request on to the stored value. True means the query is settled here,
// either with data or, when *error is not 0, with a refusal. Only queries reach this method; the
// buffer size is checked by the caller.
bool Adapter::AnswerLink(uint32_t query, uint32_t length, std::vector<uint8_t>& data, uint32_t* error) {
  if (pinned_.count(query)) return false;
  *error = 0;
  // Folding comes before CountsNow, or the counters would lag by the time since the last fold.
  Accrue(NowMs());
  const Link& link = link_;
  const Counts l = CountsNow();
  const AirNetwork& n = link.network;
  const bool up = link.associated;
  const bool firstGen = FirstGeneration();
  // With no link the rate is all zero, so link speed and rate words read 0 without a test in each
  // case.
  const LinkRate rate = up ? RateOf(n, !firstGen) : LinkRate{};
  const uint32_t quality = up ? QualityOf(n.rssi) : 0;
  switch (query) {
    case kOidMediaConnectStatus:
      // In NDIS 0 means connected and 1 disconnected.
      data = U32Bytes(up ? 0 : 1);
      return true;
    case kOidLinkSpeed:  // 100 b/s units
      // 300 Mb/s becomes 3000000.
      data = U32Bytes(static_cast<uint32_t>(rate.mbps * 10000));
      return true;
    case kOidBssid:
      if (!up) {
        *error = kErrorGenFailure;
        return true;
      }
      data.assign(n.bssid, n.bssid + 6);
      return true;
    case kOidSsid: {
      // A 4-byte length and a fixed 32-byte name field. The size is 36 even for a short name, and
      // without a link the length is 0. Longer names are cut at 32 bytes to stay inside the field.
      data.assign(36, 0);
      if (up) {
        const size_t len = std::min<size_t>(n.ssid.size(), 32);
        PutU32(data, 0, static_cast<uint32_t>(len));
        std::memcpy(data.data() + 4, n.ssid.data(), len);
      }
      return true;
    }
    case kOidInfrastructureMode:
      // 0 is ad hoc and 1 infrastructure; without a link the answer is infrastructure.
      data = U32Bytes(up && n.adhoc ? 0 : 1);
      return true;
    case kOidAuthenticationMode:
    case kOidEncryptionStatus: {
      uint32_t auth = 0, encryption = 0;
      // With no link, or a network whose security has no NDIS equivalent, the stored value
      // answers, so a mode set earlier reads back.
      if (!up || !NdisSecurityOf(n, &auth, &encryption)) return false;
      data = U32Bytes(query == kOidAuthenticationMode ? auth : encryption);
      return true;
    }
    case kOidRssi:
      if (!up) {
        *error = kErrorGenFailure;
        return true;
      }
      // The signed dBm value travels as two's complement: -55 is sent as 0xFFFFFFC9.
      data = U32Bytes(static_cast<uint32_t>(n.rssi));
      return true;
    case kOidSupportedRates: {
      if (!up) return false;  // the adapter's own set
      const auto rates = n.Rates();
      data.assign(rates.begin(), rates.begin() + static_cast<long>(std::min<size_t>(rates.size(), 16)));
      return true;
    }
    case kOidConfiguration:
      if (!up) return false;  // the configured channel
      // Channel 0 is only a placeholder; the frequency and beacon period are overwritten below,
      // leaving the length fields and zeros from the block.
      data = ConfigurationBlock(0);
      PutU32(data, 4, n.beaconPeriod);
      PutU32(data, 12, ChannelToKhz(n.channel));
      return true;
    case kOidXmitOk:
      data.assign(8, 0);
      PutU64(data, 0, l.sentFrames);
      // Little-endian order makes the first four bytes the low half of the counter. A buffer under
      // 4 bytes still fails in Request.
      if (length < 8) data.resize(4);  // the 32-bit form
      return true;
    case kOidRcvOk:
      data.assign(8, 0);
      PutU64(data, 0, l.receivedFrames);
      if (length < 8) data.resize(4);
      return true;
    case kOidRcvNoBuffer:
      data = U32Bytes(0);
      return true;
    case kOidLinkStatus:
      data = U32Bytes(link.status);
      return true;
    case kOidLastTxPhy:
      data = U32Bytes(rate.word);
      return true;
    case kOidLastRxPhy:
      // For a 54 Mb/s legacy link the older families report 11 and the later ones 0x4007.
      data = U32Bytes(firstGen ? static_cast<uint32_t>(rate.legacyIndex) : rate.word);
      return true;
    case kOidLinkCounters: {
      // The rate is in units of 0.5 Mb/s, so 300 Mb/s reads 600. The byte counts keep only their
      // low 32 bits and wrap.
      data.assign(firstGen ? 16 : 20, 0);
      PutU32(data, 0, static_cast<uint32_t>(rate.mbps * 2));
      PutU32(data, 4, quality);
      PutU32(data, 8, static_cast<uint32_t>(l.sentBytes));
      PutU32(data, 12, static_cast<uint32_t>(l.receivedBytes));
      if (!firstGen) PutU32(data, 16, up ? static_cast<uint32_t>(CentralChannel(n)) : 0);
      return true;
    }
    case kOidRssi0:
    case kOidRssi1:
    case kOidRssi2: {
      // Two receive chains; the third is not fitted.
      int32_t v = kNoChainRssi;
      // The second chain reads 3 dB weaker than the first. The third keeps the not-fitted value
      // even while linked, as do all chains without a link.
      if (up && query == kOidRssi0) v = n.rssi;
      if (up && query == kOidRssi1) v = n.rssi - 3;
      data = U32Bytes(static_cast<uint32_t>(v));
      return true;
    }
    case kOidNoise:
      data = U32Bytes(static_cast<uint32_t>(kNoiseDbm));
      return true;
    case kOidSnr0:
    case kOidSnr1: {
      data = U32Bytes(up ? SnrOf(n.rssi - (query == kOidSnr1 ? 3 : 0)) : kNoSnr);
      return true;
    }
    case kOidPeerInfo:
      data.assign(20, 0);
      return true;
    case kOidStatistics: {
      // Little-endian 64-bit counters at the offsets of the 802.11 statistics.
      data.assign(184, 0);
      // Every counter is a fixed share of the frame totals, so the figures stay consistent and
      // never go down between resets. With 1000 frames sent, 100 needed a retry, 25 more than one
      // and 10 failed. Integer division keeps the smaller shares at 0 early on, and offsets 104 to
      // 175 stay zero.
      PutU32(data, 0, 184);
      PutU64(data, 8, l.sentFrames);             // transmitted
      PutU64(data, 16, l.sentFrames / 25);       // multicast transmitted
      PutU64(data, 24, l.sentFrames / 100);      // failed after all retries
      PutU64(data, 32, l.sentFrames / 10);       // transmitted after retries
      PutU64(data, 40, l.sentFrames / 40);       // after more than one retry
      PutU64(data, 48, l.sentFrames / 20);       // RTS answered
      PutU64(data, 56, l.sentFrames / 200);      // RTS unanswered
      PutU64(data, 64, l.sentFrames / 100);      // ACK failures
      PutU64(data, 72, l.receivedFrames / 100);  // duplicates
      PutU64(data, 80, l.receivedFrames);        // fragments received
      PutU64(data, 88, l.receivedFrames / 20);   // multicast received
      PutU64(data, 96, l.receivedFrames / 50);   // FCS errors
      PutU64(data, 176, l.receivedFrames);       // received successfully
      return true;
    }
    default:
      return false;
  }
}

void Adapter::Unplug() { SetPresent(false); }
void Adapter::Plug() { SetPresent(true); }

// Repeating the current state does nothing and calls no listener. Plugging the card back in does
// not restore the link; that takes a new Associate.
void Adapter::SetPresent(bool present) {
  std::vector<PresenceListener> listeners;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (present_ == present) return;
    present_ = present;
    if (!present) {
      Accrue(NowMs());  // the card keeps its counts until reset
      link_.associated = false;
      link_.status = kLinkDown;
    }
    listeners = listeners_;
  }
  // Called on a copy and without the mutex, because a listener that asks the adapter anything,
  // even present(), would otherwise block on the lock this thread holds.
  for (auto& l : listeners) l(*this, present);
}

// The listener hears later changes only; it is not told the present state.
void Adapter::AddPresenceListener(PresenceListener listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void Adapter::SetOpenable(bool openable) {
  std::lock_guard<std::mutex> lock(mutex_);
  openable_ = openable;
}

bool Adapter::IsSetForm(uint32_t wireOid) {
  if (IsSameFormRange(wireOid)) return IsSameFormSet(wireOid);
  return (wireOid & 0x00800000) != 0;
}

// Clears the set bit in the ordinary case: 0xFF8C001A becomes 0xFF0C001A. Published OIDs are
// rebased: 0xFF810118 becomes 0x0D010118, and 0xFF810178 becomes 0x0E010178. A query OID comes
// back unchanged, as does all of the same-form range.
uint32_t Adapter::QueryForm(uint32_t wireOid) {
  if (!IsSetForm(wireOid) || IsSameFormRange(wireOid)) return wireOid;
  if ((wireOid & 0xFFFF0000) == 0xFF810000) {
    // A published OID sent with the station utility's set bits: the Native
    // 802.11 operation OIDs live at 0x0E01xxxx, the rest at 0x0D01xxxx.
    uint32_t low = wireOid & 0xFFFF;
    return (low >= 0x0178 && low <= 0x01FF ? 0x0E010000 : 0x0D010000) | low;
  }
  return wireOid & ~0x00800000u;
}

// The order of the branches is the driver's order of precedence, so moving one changes which
// source wins. bytesReturned must point somewhere, as it is written at once. A null buffer works
// only with length 0, where any answer with data ends as insufficient buffer before a copy.
uint32_t Adapter::Request(uint32_t wireOid, void* buffer, uint32_t length, uint32_t* bytesReturned) {
  std::unique_lock<std::mutex> lock(mutex_);
  OidRequest entry;
  entry.timeMs = NowMs();
  entry.oid = wireOid;
  entry.length = length;
  entry.set = IsSetForm(wireOid);
  entry.associated = link_.associated;
  *bytesReturned = 0;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (entry.set && bytes && length) entry.data.assign(bytes, bytes + length);

  const uint32_t query = QueryForm(wireOid);
  // The on-wire OID is looked up before the query form. A refusal under the query form thus
  // catches both sets and queries, while one under a set form catches sets alone.
  auto refused = refusals_.find(wireOid);
  if (refused == refusals_.end()) refused = refusals_.find(query);
  if (refused != refusals_.end() && refused->second != 0) {
    // Refuse(oid, 2) fails two requests and then rests at 0, which lets requests pass. A negative
    // count is never reduced, so it lasts until replaced.
    if (refused->second > 0) --refused->second;
    entry.error = kErrorGenFailure;
    log_.push_back(std::move(entry));
    return kErrorGenFailure;
  }

  uint32_t error = 0;
  std::vector<uint8_t> linkData;
  // A value a test pinned answers in place of the driver's own behaviour.
  auto handler = pinned_.count(query) ? handlers_.end() : handlers_.find(query);
  // Starts as the set's data so that the access-point code can read it, and doubles as the place
  // for its answer. Working on a copy leaves the logged data as sent when the request fails.
  std::vector<uint8_t> apData = entry.data;
  if (!pinned_.count(query) && handler == handlers_.end() && AnswerAp(query, entry.set, length, apData, &error)) {
    // The size is compared before the copy, so the caller's buffer is never overrun; on this error
    // nothing is written and bytesReturned stays 0.
    if (!error && apData.size() > length) error = kErrorInsufficientBuffer;
    if (!error) {
      if (!apData.empty()) std::memcpy(bytes, apData.data(), apData.size());
      *bytesReturned = static_cast<uint32_t>(apData.size());
      entry.data = apData;
    }
  } else if (entry.set && query == kOidResetCounters) {
    // Folding moves sinceMs to now. Without it the time since the last fold would be added after
    // the reset, and the counters would not start from 0.
    Accrue(entry.timeMs);
    link_.activeMs = 0;
    *bytesReturned = length;
  } else if (!entry.set && handler == handlers_.end() && AnswerLink(query, length, linkData, &error)) {
    if (!error && linkData.size() > length) error = kErrorInsufficientBuffer;
    if (!error) {
      if (!linkData.empty()) std::memcpy(bytes, linkData.data(), linkData.size());
      *bytesReturned = static_cast<uint32_t>(linkData.size());
      entry.data = linkData;
    }
  } else if (handler != handlers_.end()) {
    // For a query too the handler receives the caller's buffer contents at full length, so it must
    // size the vector to its answer; left alone, all those bytes go back.
    std::vector<uint8_t> data = bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>{};
    // Copied because SetHandler may replace or erase the map entry while the lock is released.
    Handler fn = handler->second;
    lock.unlock();  // a handler may reach other components of the machine
    error = fn(entry.set, data);
    // The lock is taken again before the log is touched. Other requests may have run meanwhile, so
    // log entries can stand out of time order.
    lock.lock();
    // A handled set is not stored in values_ here; what a later query returns is up to the
    // handler.
    if (!error && !entry.set) {
      if (data.size() > length) {
        error = kErrorInsufficientBuffer;
      } else {
        if (!data.empty()) std::memcpy(bytes, data.data(), data.size());
        *bytesReturned = static_cast<uint32_t>(data.size());
        entry.data = data;
      }
    } else if (!error) {
      *bytesReturned = length;
    }
  } else if (entry.set) {
    // Any OID is accepted at any length, even one without a default, and the stored value takes
    // the length of the set. Setting a pinned OID also ends up here and replaces the pinned value.
    values_[wireOid] = entry.data;
    values_[query] = entry.data;
    *bytesReturned = length;
  } else {
    // Only queries get here, and for these the on-wire OID is already the query form, so one
    // lookup is enough.
    auto it = values_.find(wireOid);
    if (it == values_.end()) {
      error = kErrorNotSupported;
    } else if (it->second.size() > length) {
      error = kErrorInsufficientBuffer;
    } else {
      if (!it->second.empty()) std::memcpy(bytes, it->second.data(), it->second.size());
      *bytesReturned = static_cast<uint32_t>(it->second.size());
      entry.data = it->second;
    }
  }
  // Failures are logged as well. A failed query has no data in its entry, while a failed set keeps
  // what was sent.
  entry.error = error;
  log_.push_back(std::move(entry));
  return error;
}

std::vector<OidRequest> Adapter::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

std::string Adapter::DescribeLog() const {
  std::string text;
  // Log() hands over a copy, so the formatting runs without the lock and does not hold up
  // requests.
  for (const OidRequest& r : Log()) {
    char line[96];
    std::snprintf(line, sizeof line, "%7llu ms %-5s 0x%08X len %u", static_cast<unsigned long long>(r.timeMs),
                  r.set ? "set" : "query", r.oid, r.length);
    text += line;
    // The first bytes are enough to recognise a request.
    for (size_t i = 0; i < r.data.size() && i < 16; ++i) {
      std::snprintf(line, sizeof line, " %02X", r.data[i]);
      text += line;
    }
    if (r.data.size() > 16) text += " ...";
    if (r.error) {
      std::snprintf(line, sizeof line, " refused %u", r.error);
      text += line;
    }
    text += '\n';
  }
  return text;
}

void Adapter::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

// Replaces an earlier count and does not add to it.
void Adapter::Refuse(uint32_t oid, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusals_[oid] = times;
}

// Request checks pins by query form, so pass that form: a set form would store the value without
// pinning the OID that queries use.
void Adapter::SetValue(uint32_t oid, std::vector<uint8_t> value) {
  std::lock_guard<std::mutex> lock(mutex_);
  pinned_.insert(oid);
  values_[oid] = std::move(value);
}

void Adapter::SetU32(uint32_t oid, uint32_t value) { SetValue(oid, U32Bytes(value)); }

// Reads the store alone. Answers computed from the link or given by a handler do not show here, so
// this can differ from what Request returns for the same OID.
std::optional<std::vector<uint8_t>> Adapter::Value(uint32_t oid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(oid);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<uint32_t> Adapter::U32(uint32_t oid) const {
  auto v = Value(oid);
  if (!v || v->size() < 4) return std::nullopt;
  return GetU32(*v, 0);
}

// Register under the query form, since Request looks it up that way; sets reach the same handler
// with its flag true. An empty handler removes the entry and brings back the built-in answer.
void Adapter::SetHandler(uint32_t queryOid, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handler)
    handlers_[queryOid] = std::move(handler);
  else
    handlers_.erase(queryOid);
}

const char* Adapters::NetClassGuidText() { return "{4D36E972-E325-11CE-BFC1-08002BE10318}"; }

// Keys left out keep the defaults of AdapterConfig, except for the few derived from the index or
// the hardware id.
AdapterConfig Adapters::Parse(const Section& s, int index) {
  AdapterConfig c;
  c.family = s.Get("family", c.family);
  c.hardwareId = s.Get("hardware_id", c.hardwareId);
  std::string bus = s.Get("bus", "");
  if (bus.empty())
    c.usb = strncasecmp(c.hardwareId.c_str(), "USB\\", 4) == 0;
  else
    c.usb = strcasecmp(bus.c_str(), "USB") == 0;
  char guid[64];
  // The index forms the second group, so adapter 1 gets {6E4F1A20-0001-...}. Add builds its ids
  // the same way, so both must change together.
  std::snprintf(guid, sizeof guid, "{6E4F1A20-%04X-4C8B-9D3E-5A7B00000000}", index);
  c.instanceId = s.Get("instance", guid);
  c.friendlyName = s.Get("friendly_name", c.friendlyName);
  c.description = s.Get("description", c.description);
  c.manufacturer = s.Get("manufacturer", c.manufacturer);
  c.location = s.Get("location", "");
  if (s.Has("mac")) {
    uint8_t mac[6];
    // Text that does not parse leaves the default address, without the index added.
    if (ParseMac(s.Get("mac"), mac)) std::memcpy(c.mac, mac, 6);
  } else {
    // Only the last byte varies, so adapters without a configured address differ: 56 for index 0,
    // 57 for index 1.
    c.mac[5] = static_cast<uint8_t>(0x56 + index);
  }
  c.apMode = strcasecmp(s.Get("op_mode", "station").c_str(), "ap") == 0 || s.Get("op_mode") == "1";
  c.driverReady = s.GetBool("driver_ready", true);
  c.driverVersion = static_cast<uint16_t>(s.GetInt("driver_version", c.driverVersion));
  c.countryRegion = static_cast<uint32_t>(s.GetInt("country_region", 0));
  c.wirelessMode = static_cast<uint32_t>(s.GetInt("wireless_mode", c.wirelessMode));
  c.channel = static_cast<uint32_t>(s.GetInt("channel", c.channel));
  c.present = s.GetBool("present", true);
  c.openable = s.GetBool("openable", true);
  return c;
}

void Adapters::Configure(const Description& d) {
  std::vector<std::shared_ptr<Adapter>> made;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int index = 0;
    for (const Section* s : d.All("adapter")) {
      adapters_.push_back(std::make_shared<Adapter>(Parse(*s, index), index));
      ++index;
    }
    // The registry and the adapters are then worked on through this copy, outside the lock.
    made = adapters_;
  }
  for (auto& a : made) WriteClassKey(*a);
  for (const Section* s : d.All("ap_station")) {
    ApClient client;
    ParseMac(s->Get("mac"), client.mac);
    client.ssid = s->Get("ssid");
    client.security = s->Get("security", "open");
    client.key = s->Get("key");
    client.rssi = static_cast<int>(s->GetInt("signal", -55));
    client.joinMs = static_cast<uint64_t>(s->GetInt("join_ms", 0));
    // Each station of the description is offered to every adapter, whatever its mode.
    for (auto& a : made) a->AddApClient(client);
  }
}

std::string Adapters::ClassKeyPath(const Adapter& adapter) {
  return "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\" + adapter.DriverKeyName();
}

void Adapters::WriteClassKey(const Adapter& adapter) {
  Registry& reg = machine_.Get<Registry>();
  const std::string path = ClassKeyPath(adapter);
  // A key that lacks NetCfgInstanceId counts as incomplete and is written in full; a complete one
  // keeps its values, even where they differ from the configuration.
  if (reg.KeyExists(path) && reg.GetString(path, "NetCfgInstanceId")) return;
  reg.CreateKey(path);
  const AdapterConfig& c = adapter.config();
  reg.SetString(path, "NetCfgInstanceId", c.instanceId);
  reg.SetString(path, "DriverDesc", c.description);
  std::string id = c.hardwareId;
  for (auto& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  reg.SetString(path, "MatchingDeviceId", id);
  reg.SetString(path, "ComponentId", id);
}

// The copy shares ownership, so callers can walk it without the lock while Add extends the list.
std::vector<std::shared_ptr<Adapter>> Adapters::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return adapters_;
}

std::vector<std::shared_ptr<Adapter>> Adapters::Present() const {
  std::vector<std::shared_ptr<Adapter>> r;
  for (auto& a : All())
    if (a->present()) r.push_back(a);
  return r;
}

// Adapters are tried in order, present or not, and the first match on either name wins. With two
// cards of one family, the family name finds the lower index.
std::shared_ptr<Adapter> Adapters::FindByDeviceName(const std::string& name) const {
  for (auto& a : All())
    if (strcasecmp(a->config().instanceId.c_str(), name.c_str()) == 0 ||
        strcasecmp(a->config().family.c_str(), name.c_str()) == 0)
      return a;
  return nullptr;
}

std::string Adapters::Describe() const {
  std::string text;
  for (auto& a : All()) {
    const AdapterConfig& c = a->config();
    text += "adapter " + c.instanceId + " " + c.hardwareId + (c.usb ? " USB" : " PCI") +
            (a->present() ? " present" : " unplugged") + "\n";
    text += a->DescribeLog();
  }
  if (text.empty()) text = "no adapter\n";
  return text;
}

std::shared_ptr<Adapter> Adapters::First() const {
  auto all = All();
  return all.empty() ? nullptr : all.front();
}

void Adapters::AddPresenceListener(Adapter::PresenceListener listener) {
  std::vector<std::shared_ptr<Adapter>> adapters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recording the listener and copying the list happen under one lock. An adapter being added at
    // the same time is therefore either in the copy or picks up the listener in Add, never both
    // and never neither.
    listeners_.push_back(listener);
    adapters = adapters_;
  }
  for (auto& a : adapters) a->AddPresenceListener(listener);
}

// The MAC address is used as given, without the index step that Parse applies. No listener is
// called for the new card; they hear of its later plug and unplug only.
std::shared_ptr<Adapter> Adapters::Add(AdapterConfig config) {
  std::shared_ptr<Adapter> adapter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list only grows, so its size is the next free index and no driver key is used twice.
    int index = static_cast<int>(adapters_.size());
    if (config.instanceId.empty()) {
      char guid[64];
      std::snprintf(guid, sizeof guid, "{6E4F1A20-%04X-4C8B-9D3E-5A7B00000000}", index);
      config.instanceId = guid;
    }
    adapter = std::make_shared<Adapter>(std::move(config), index);
    adapters_.push_back(adapter);
    for (auto& l : listeners_) adapter->AddPresenceListener(l);
  }
  // Done after the lock is released, so the registry is never entered while the adapter list is
  // held.
  WriteClassKey(*adapter);
  return adapter;
}

}  // namespace sim
