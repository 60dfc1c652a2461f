/*
 * Answers the BSSID list query by turning the networks the adapter hears into one packed byte
 * buffer. The handler asks the air for them at each query, BssidListOf writes their count and
 * appends the record EntryOf builds for each, and nothing is kept between queries. NdisSecurityOf
 * stands apart from that path: it only maps a network's security and cipher words to the driver's
 * numbers.
 */
#include "platform/sim/AdapterBssidList.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/Adapter.h"
#include "platform/sim/Wlan.h"

namespace sim {

namespace {

constexpr uint32_t kOidBssidList = 0x0D010217;
constexpr size_t kEntryHeader = 116;
constexpr size_t kFixedIes = 12;

// Writes in place, low byte first, and does not grow the buffer, so the caller must have sized it
// to at least at + 4 bytes.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> EntryOf(const AirNetwork& n) {
  const std::vector<uint8_t> elements = n.Elements();
  const size_t ieLength = kFixedIes + elements.size();
  // The zero fill supplies every field not written below, the timestamp among them. With 20 bytes
  // of elements the record is 116 + 12 + 20 = 148 bytes, and no padding follows.
  std::vector<uint8_t> e(kEntryHeader + ieLength, 0);
  Put32(e, 0, static_cast<uint32_t>(e.size()));
  std::memcpy(e.data() + 4, n.bssid, 6);
  // The name field ends at byte 48, so a longer SSID would run into the privacy word.
  const std::string ssid = n.BeaconSsid().substr(0, 32);
  Put32(e, 12, static_cast<uint32_t>(ssid.size()));
  std::memcpy(e.data() + 16, ssid.data(), ssid.size());
  Put32(e, 48, n.Secured() ? 1 : 0);
  // A negative RSSI goes out as two's complement: -55 becomes 0xFFFFFFC9.
  Put32(e, 52, static_cast<uint32_t>(n.rssi));
  Put32(e, 56, n.Is5GHz() ? 2 : 3);
  Put32(e, 60, 32);
  Put32(e, 64, n.beaconPeriod);
  Put32(e, 72, ChannelToKhz(n.channel));
  Put32(e, 92, n.adhoc ? 0 : 1);
  const std::vector<uint8_t> rates = n.Rates();
  std::copy_n(rates.begin(), std::min<size_t>(rates.size(), 16), e.begin() + 96);
  Put32(e, 112, static_cast<uint32_t>(ieLength));
  // Timestamp (8 bytes, 0), beacon interval, capability, then the elements.
  e[kEntryHeader + 8] = static_cast<uint8_t>(n.beaconPeriod);
  e[kEntryHeader + 9] = static_cast<uint8_t>(n.beaconPeriod >> 8);
  const uint16_t capability = n.Capability();
  e[kEntryHeader + 10] = static_cast<uint8_t>(capability);
  e[kEntryHeader + 11] = static_cast<uint8_t>(capability >> 8);
  std::copy(elements.begin(), elements.end(), e.begin() + kEntryHeader + kFixedIes);
  return e;
}

}  // namespace

bool NdisSecurityOf(const AirNetwork& n, uint32_t* authMode, uint32_t* encryption) {
  const std::string& s = n.security;
  // Any cipher word but "tkip" counts as AES; only the WPA kinds use it.
  const uint32_t cipher = n.cipher == "tkip" ? 4 : 6;
  if (s == "open") *authMode = 0, *encryption = 1;
  else if (s == "wep") *authMode = 0, *encryption = 0;
  else if (s == "shared") *authMode = 1, *encryption = 0;
  else if (s == "wpa") *authMode = 3, *encryption = cipher;
  else if (s == "wpa-psk") *authMode = 4, *encryption = cipher;
  else if (s == "wpa2") *authMode = 6, *encryption = cipher;
  else if (s == "wpa2-psk") *authMode = 7, *encryption = cipher;
  else return false;
  return true;
}

std::vector<uint8_t> BssidListOf(const std::vector<AirNetwork>& heard) {
  std::vector<uint8_t> list(4, 0);
  Put32(list, 0, static_cast<uint32_t>(heard.size()));
  for (const AirNetwork& n : heard) {
    const std::vector<uint8_t> e = EntryOf(n);
    list.insert(list.end(), e.begin(), e.end());
  }
  return list;
}

void InstallBssidListOid(Adapter& adapter) {
  Adapter* self = &adapter;
  adapter.SetHandler(kOidBssidList, [self](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return 0x32;  // ERROR_NOT_SUPPORTED: the list is only read
    Machine* m = Machine::Current();
    std::vector<AirNetwork> heard;
    // Without a machine or with the radio off, the query still succeeds, with a 4-byte reply
    // holding a count of 0.
    if (m && m->Get<WlanService>().HardwareRadioOn()) heard = m->Get<Air>().Audible(self->config().wirelessMode);
    data = BssidListOf(heard);
    return 0;
  });
}

}  // namespace sim
