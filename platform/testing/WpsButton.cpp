#include "platform/testing/WpsButton.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Air.h"

namespace kvtest {

namespace {

// The driver's WPS OIDs (query forms).
constexpr uint32_t kWpsStatus = 0xFF0C002D;
constexpr uint32_t kWpsProfileTable = 0xFF0C002E;
constexpr uint32_t kWpsHardwareButton = 0xFF0C002F;
constexpr uint32_t kWpsChannel = 0xFF710152;
constexpr uint32_t kWpsSuccess = 15;
constexpr uint32_t kWpsInProgress = 3;

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The credential table: a count, then 124-byte credentials (SSID length and
// bytes, authentication and encryption types, key index, key length and
// key, MAC address).
std::vector<uint8_t> CredentialTable(const sim::AirNetwork& n) {
  std::vector<uint8_t> table(996, 0);
  PutU32(table, 0, 1);
  const size_t c = 4;
  const size_t ssidLength = std::min<size_t>(n.ssid.size(), 32);
  PutU32(table, c, static_cast<uint32_t>(ssidLength));
  std::memcpy(&table[c + 4], n.ssid.data(), ssidLength);
  uint32_t auth = 0x0001;
  uint32_t encryption = 0x0001;
  if (n.security == "wpa2-psk") auth = 0x0020;
  if (n.security == "wpa-psk") auth = 0x0002;
  if (n.security == "wep") encryption = 0x0002;
  if (n.security == "wpa2-psk" || n.security == "wpa-psk") encryption = n.cipher == "tkip" ? 0x0004 : 0x0008;
  PutU32(table, c + 36, auth);
  PutU32(table, c + 40, encryption);
  PutU32(table, c + 44, 0);
  const size_t keyLength = encryption == 0x0001 ? 0 : std::min<size_t>(n.key.size(), 64);
  PutU32(table, c + 48, static_cast<uint32_t>(keyLength));
  std::memcpy(&table[c + 52], n.key.data(), keyLength);
  std::memcpy(&table[c + 116], n.bssid, 6);
  return table;
}

}  // namespace

bool PressWpsButton(Host& host, const std::string& ssid) {
  auto adapter = host.machine().Get<sim::Adapters>().First();
  if (!adapter) return false;
  std::vector<sim::AirNetwork> networks = host.machine().Get<sim::Air>().Networks();
  auto it = std::find_if(networks.begin(), networks.end(),
                         [&](const sim::AirNetwork& n) { return n.ssid == ssid && n.wps; });
  if (it == networks.end()) return false;
  // The button reads as pressed once; the run reports progress once and
  // then success.
  auto pressed = std::make_shared<std::atomic<int>>(1);
  adapter->SetHandler(kWpsHardwareButton, [pressed](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return 0;
    data.assign(4, 0);
    data[0] = static_cast<uint8_t>(pressed->exchange(0));
    return 0;
  });
  auto polls = std::make_shared<std::atomic<int>>(0);
  adapter->SetHandler(kWpsStatus, [polls](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return 0;
    data.assign(4, 0);
    data[0] = static_cast<uint8_t>(polls->fetch_add(1) == 0 ? kWpsInProgress : kWpsSuccess);
    return 0;
  });
  adapter->SetValue(kWpsProfileTable, CredentialTable(*it));
  adapter->SetU32(kWpsChannel, static_cast<uint32_t>(it->channel));
  return true;
}

}  // namespace kvtest
