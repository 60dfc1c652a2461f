/*
 * Turns the network sections of the machine description into AirNetwork entries and keeps them in
 * one list. Configure passes each section through Parse, tests add or remove entries later, and
 * Audible filters a copy of the list by radio band. From a single entry the other methods derive
 * what a station would observe: capability bits, rates, PHY type, encoded elements and the PMK.
 * The list is guarded by mutex_ and handed out as copies, so a later Add or Clear does not disturb
 * a reader.
 */
#include "platform/sim/Air.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/sim/Adapter.h"

namespace sim {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}


// Appends one record of id, length and body. The length is a single byte, so it and the copied
// bytes are both cut at 255; if they differed, a parser would lose its place in the elements that
// follow.
void Element(std::vector<uint8_t>& out, uint8_t id, const std::vector<uint8_t>& body) {
  out.push_back(id);
  out.push_back(static_cast<uint8_t>(std::min<size_t>(body.size(), 255)));
  out.insert(out.end(), body.begin(), body.begin() + std::min<size_t>(body.size(), 255));
}

uint8_t CipherSuite(const std::string& cipher) { return cipher == "tkip" ? 2 : 4; }

}  // namespace

// Each band counts in 5 MHz steps from its own base: channel 6 gives 2412000 + 25000 = 2437000,
// channel 36 gives 5180000 and channel 184 gives 4920000. Channel 14 lies off that grid. Parse
// relies on the 0 result to replace an unknown channel.
uint32_t ChannelToKhz(int channel) {
  if (channel >= 1 && channel <= 13) return 2412000 + 5000 * (channel - 1);
  if (channel == 14) return 2484000;
  if (channel >= 34 && channel <= 165) return 5000000 + 5000 * channel;
  if (channel >= 184 && channel <= 196) return 4000000 + 5000 * channel;
  return 0;
}

std::vector<uint8_t> PmkFromPassphrase(const std::string& passphrase, const std::string& ssid) {
  // A 64-character key that is not valid hex also arrives here from Pmk, and the upper limit turns
  // it into an empty result.
  if (passphrase.size() < 8 || passphrase.size() > 63) return {};
  // 4096 rounds of HMAC on every association add up over a test run that
  // joins the same few networks again and again; the answer depends on the
  // two strings only, so it is kept.
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> known;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = known.find({passphrase, ssid});
  if (it != known.end()) return it->second;
  std::vector<uint8_t> pmk(32);
  PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()),
                         reinterpret_cast<const unsigned char*>(ssid.data()), static_cast<int>(ssid.size()), 4096,
                         32, pmk.data());
  // Bounds the cache: a new pair that finds 256 entries empties it first. The caller gets the
  // local pmk, so clearing cannot affect the result.
  if (known.size() >= 256) known.clear();
  known.emplace(std::make_pair(passphrase, ssid), pmk);
  return pmk;
}

uint16_t AirNetwork::Capability() const {
  // Zero counts as an override; a negative value means derive. A secured infrastructure network
  // gives 0x0001 | 0x0010 | 0x0400 = 0x0411.
  if (capability >= 0) return static_cast<uint16_t>(capability);
  uint16_t c = adhoc ? 0x0002 : 0x0001;
  if (Secured()) c |= 0x0010;
  c |= 0x0400;  // short slot time
  return c;
}

std::vector<uint8_t> AirNetwork::Rates() const {
  if (!rates.empty()) return rates;
  // The top bit marks a basic rate: 0x8C is 0x80 plus 12 units of 500 kb/s, a basic 6 Mb/s.
  if (Is5GHz()) return {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C};
  return {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C};
}

int AirNetwork::PhyType() const {
  if (ht) return 7;
  return Is5GHz() ? 4 : 6;
}

std::vector<uint8_t> AirNetwork::Pmk() const {
  if (key.size() == 64) {
    std::vector<uint8_t> raw;
    if (ParseHexBytes(key, &raw)) return raw;
  }
  return PmkFromPassphrase(key, ssid);
}

std::vector<uint8_t> AirNetwork::Elements() const {
  std::vector<uint8_t> out;
  const std::string shown = BeaconSsid();
  Element(out, 0, std::vector<uint8_t>(shown.begin(), shown.begin() + std::min<size_t>(shown.size(), 32)));
  std::vector<uint8_t> r = Rates();
  Element(out, 1, std::vector<uint8_t>(r.begin(), r.begin() + std::min<size_t>(r.size(), 8)));
  Element(out, 3, {static_cast<uint8_t>(channel)});
  // The first rates element holds at most eight, and the remainder goes here: the twelve 2.4 GHz
  // defaults split into 8 and 4, while the eight 5 GHz ones need no second element.
  if (r.size() > 8) Element(out, 50, std::vector<uint8_t>(r.begin() + 8, r.end()));
  const bool wpa = security == "wpa" || security == "wpa-psk";
  const bool rsn = security == "wpa2" || security == "wpa2-psk";
  const uint8_t akm = (security == "wpa" || security == "wpa2") ? 1 : 2;
  const uint8_t suite = CipherSuite(cipher);
  // A CCKM network lists CCKM's suite after 802.1X's.
  const bool withCckm = cckm && akm == 1;
  if (rsn) {
    // Version 1, group suite, then one pairwise suite, with 16-bit counts low byte first. The key
    // management count on the next line must match the suites that follow it: with CCKM it is 2
    // and the body grows from 20 to 24 bytes.
    std::vector<uint8_t> e = {1, 0, 0x00, 0x0F, 0xAC, suite, 1, 0, 0x00, 0x0F, 0xAC, suite};
    e.insert(e.end(), {static_cast<uint8_t>(withCckm ? 2 : 1), 0, 0x00, 0x0F, 0xAC, akm});
    if (withCckm) e.insert(e.end(), {0x00, 0x40, 0x96, 0});
    e.insert(e.end(), {0, 0});
    Element(out, 48, e);
  }
  if (security == "wapi-psk" || security == "wapi-cert") {
    const uint8_t wakm = security == "wapi-psk" ? 2 : 1;
    Element(out, 68, {1, 0, 1, 0, 0x00, 0x14, 0x72, wakm, 1, 0, 0x00, 0x14, 0x72, 1, 0x00, 0x14, 0x72, 1, 0, 0});
  }
  if (ht) {
    std::vector<uint8_t> htCap(26, 0);
    htCap[0] = 0x62;  // 40 MHz, short GI 20 and 40
    htCap[3] = 0xFF;  // MCS 0-7
    htCap[4] = 0xFF;  // MCS 8-15
    Element(out, 45, htCap);
    std::vector<uint8_t> htInfo(22, 0);
    htInfo[0] = static_cast<uint8_t>(channel);
    Element(out, 61, htInfo);
  }
  if (wpa) {
    std::vector<uint8_t> e = {0x00, 0x50, 0xF2, 1, 1, 0, 0x00, 0x50, 0xF2, suite, 1, 0, 0x00, 0x50, 0xF2, suite};
    e.insert(e.end(), {static_cast<uint8_t>(withCckm ? 2 : 1), 0, 0x00, 0x50, 0xF2, akm});
    if (withCckm) e.insert(e.end(), {0x00, 0x40, 0x96, 0});
    Element(out, 221, e);
  }
  if (wps) {
    // Version 1.0, Wi-Fi Simple Configuration state "configured".
    Element(out, 221, {0x00, 0x50, 0xF2, 4, 0x10, 0x4A, 0x00, 0x01, 0x10, 0x10, 0x44, 0x00, 0x01, 0x02});
  }
  // Copied raw because the configured bytes already carry their own id and length.
  out.insert(out.end(), vendorIe.begin(), vendorIe.end());
  return out;
}

AirNetwork Air::Parse(const Section& s, int index) {
  AirNetwork n;
  n.ssid = s.Get("ssid", "Network" + std::to_string(index));
  if (n.ssid.size() > 32) n.ssid.resize(32);
  uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x00, 0x00, static_cast<uint8_t>(index + 1)};
  // Without a bssid the index supplies the last two bytes: index 0 ends in 00:01 and index 255 in
  // 01:00, so neighbouring defaults stay distinct.
  if (!s.Has("bssid") || !ParseMac(s.Get("bssid"), mac)) {
    mac[4] = static_cast<uint8_t>((index + 1) >> 8);
  }
  std::copy(mac, mac + 6, n.bssid);
  n.channel = static_cast<int>(s.GetInt("channel", 6));
  if (ChannelToKhz(n.channel) == 0) n.channel = 6;
  n.rssi = static_cast<int>(s.GetInt("signal", -50));
  n.beaconPeriod = static_cast<uint16_t>(s.GetInt("beacon", 100));
  n.adhoc = Lower(s.Get("type", "ess")) == "ibss";
  n.security = Lower(s.Get("security", "open"));
  n.cipher = Lower(s.Get("cipher", n.security == "wpa" || n.security == "wpa-psk" ? "tkip" : "aes"));
  n.key = s.Get("key");
  std::stringstream eap(Lower(s.Get("eap")));
  for (std::string m; std::getline(eap, m, ',');)
    if (!m.empty()) n.eap.push_back(m);
  n.cckm = s.GetBool("cckm");
  n.user = s.Get("user");
  n.password = s.Get("password");
  n.asCert = s.Get("as_cert");
  n.wps = s.GetBool("wps");
  n.wpsPbc = n.wps && s.GetBool("wps_pbc");
  n.wpsPin = n.wps ? s.Get("wps_pin") : std::string();
  n.ht = s.GetBool("ht");
  n.hidden = s.GetBool("hidden");
  ParseHexBytes(s.Get("vendor_ie"), &n.vendorIe);
  if (s.Has("rates")) {
    std::stringstream rs(s.Get("rates"));
    for (std::string r; std::getline(rs, r, ',');)
      if (!r.empty()) n.rates.push_back(static_cast<uint8_t>(std::stoul(r, nullptr, 16)));
  }
  // The mask keeps the value non-negative, so a configured -1 becomes 0xFFFF and does not select
  // the derived default.
  if (s.Has("capability")) n.capability = static_cast<int>(s.GetInt("capability") & 0xFFFF);
  return n;
}

void Air::Configure(const Description& d) {
  std::lock_guard<std::mutex> lock(mutex_);
  int index = 0;
  for (const Section* s : d.All("network")) networks_.push_back(Parse(*s, index++));
}

void Air::Add(const AirNetwork& network) {
  std::lock_guard<std::mutex> lock(mutex_);
  networks_.push_back(network);
}

int Air::Remove(const std::string& ssid) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto before = networks_.size();
  networks_.erase(std::remove_if(networks_.begin(), networks_.end(), [&](const AirNetwork& n) { return n.ssid == ssid; }),
                  networks_.end());
  return static_cast<int>(before - networks_.size());
}

void Air::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  networks_.clear();
}

std::vector<AirNetwork> Air::Networks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return networks_;
}

std::vector<AirNetwork> Air::Audible(uint32_t wirelessMode) const {
  const bool a = wirelessMode == 2 || wirelessMode == 3 || wirelessMode == 5 || wirelessMode == 8;
  const bool bg = wirelessMode != 2;
  std::vector<AirNetwork> out;
  // Networks() takes the lock and returns a copy, so mutex_ must not be held here: it is not
  // recursive.
  for (const AirNetwork& n : Networks())
    if (n.Is5GHz() || n.channel >= 184 ? a : bg) out.push_back(n);
  return out;
}

}  // namespace sim
