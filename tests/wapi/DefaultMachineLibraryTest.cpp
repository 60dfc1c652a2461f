// The station utility on the default machine, as a user gets it: the WAPI
// library it loads from its folder is the real one, the adapter's row is in
// force, and the station's binding starts WAPI and joins a WAPI-PSK access
// point through that library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/sim/WapiProtocolDriver.h"
#include "platform/testing/Host.h"
#include "station/device/WapiBinding.h"
#include "tests/wapi/WaiTestPeer.h"
#include "wapi/ProtocolDriver.h"
#include "wapi/ProtocolRecords.h"

using wapitest::Bytes;
using wapitest::Hex;
using wapitest::ToHex;
using wapitest::WaiTestPeer;

namespace {

const Bytes kApMac = Hex("002133445566");
const Bytes kStationMac = Hex("000C43123456");  // the default machine's adapter
const char kKey[] = "harbor lights";

// The access point's network on the air: what the station associates with
// before the library authenticates it.
const char kAir[] =
    "[network]\nssid=Harbor\nbssid=00:21:33:44:55:66\nchannel=6\nsignal=-45\nsecurity=wapi-psk\n"
    "key=harbor lights\n";

std::unique_ptr<corvina::_WAPIPROTOCOL_ACCESSAP_CONFIG> PskConfig() {
  auto c = std::make_unique<corvina::_WAPIPROTOCOL_ACCESSAP_CONFIG>();
  std::memset(c.get(), 0, sizeof(*c));
  c->Mode = 1;
  c->SsidLength = 6;
  std::memcpy(c->Ssid, "Harbor", 6);
  std::memcpy(c->Bssid, kApMac.data(), 6);
  c->Wie.ElementId = 0x44;
  c->Wie.Length = 20;
  c->Wie.Version = 1;
  c->Wie.AkmSuiteCount = 1;
  c->Wie.AkmSuites[0] = pellam::kSuitePsk;
  c->Wie.UnicastSuiteCount = 1;
  c->Wie.UnicastSuites[0] = pellam::kSuiteSms4;
  c->Wie.MulticastSuite = pellam::kSuiteSms4;
  c->Infrastructure = 1;
  std::strncpy(c->Psk.Key, kKey, sizeof(c->Psk.Key) - 1);
  return c;
}

// The WIE the access point advertises: PSK, SMS4 for unicast and multicast.
Bytes ApWie() {
  return {0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, 0x02, 0x01,
          0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00};
}

TEST(DefaultMachineLibrary, TheStationStartsWapiThroughTheRealLibraryAndJoinsAPskAccessPoint) {
  kvtest::Host host(kAir);
  host.AttachAs("Corvina");

  // The library beside the program is the built shared library, not a
  // stand-in and not the copy linked into this test.
  HMODULE library = LoadLibraryA("C:\\Program Files\\Korvel\\Pellam.dll");
  ASSERT_NE(library, nullptr);
  auto adapterExists = reinterpret_cast<uint32_t (*)()>(GetProcAddress(library, "IsWAPIAdapterExist"));
  ASSERT_NE(adapterExists, nullptr);
  Dl_info where{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(adapterExists), &where), 0);
  EXPECT_TRUE(std::filesystem::equivalent(where.dli_fname, PELLAM_LIBRARY_PATH)) << where.dli_fname;

  // The default machine puts the adapter's row in force, so the adapter
  // check passes and the binding's start sequence succeeds.
  EXPECT_EQ(adapterExists(), 0u);
  EXPECT_EQ(corvina::StartWapi(), 1);
  corvina::_WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[corvina::WAPI_MAX_ADAPTERS] = {};
  ASSERT_EQ(corvina::EnumWapiAdapters(slots), 1);

  auto& driver = host.machine().Get<sim::WapiProtocolDriver>();
  WaiTestPeer peer(driver, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
  peer.SetPsk(kKey);
  peer.SetWie(ApWie());
  auto config = PskConfig();
  ASSERT_EQ(corvina::WapiAcquireAccessAPConfigParam(config.get()), 0u);
  host.PumpFor(10);
  peer.SendSessNegRequ();
  host.PumpFor(100);
  EXPECT_EQ(peer.lastError(), "");
  ASSERT_TRUE(peer.completed());

  // The driver holds the access point's unicast key (two install steps) and
  // its multicast key.
  auto sets = driver.SetsOf(pellam::OID_KX_WAPI_KEY_SET);
  ASSERT_EQ(sets.size(), 3u);
  std::vector<pellam::_WAPIPROTOCOL_KEY_INFO> keys(3);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(sets[i].size(), sizeof(keys[i]));
    std::memcpy(&keys[i], sets[i].data(), sizeof(keys[i]));
  }
  const WaiTestPeer::Keys ap = peer.aeKeys();
  EXPECT_EQ(ToHex(keys[0].EncryptionKey, 16), ToHex(ap.uek));
  EXPECT_EQ(ToHex(keys[1].IntegrityKey, 16), ToHex(ap.uck));
  EXPECT_EQ(keys[2].KeyKind, 1u);
  EXPECT_EQ(ToHex(keys[2].EncryptionKey, 16), ToHex(ap.mek));

  EXPECT_EQ(corvina::StopWapi(slots, nullptr), 0u);
}

TEST(DefaultMachineLibrary, WithoutTheRowInForceTheLibraryRefusesToStart) {
  kvtest::Host host("[registry]\nkey=HKLM\\SOFTWARE\\Korvel\\Pellam\nSupportedAdapterRows=dword:0\n");
  host.AttachAs("Corvina");
  HMODULE library = LoadLibraryA("C:\\Program Files\\Korvel\\Pellam.dll");
  ASSERT_NE(library, nullptr);
  auto adapterExists = reinterpret_cast<uint32_t (*)()>(GetProcAddress(library, "IsWAPIAdapterExist"));
  ASSERT_NE(adapterExists, nullptr);
  EXPECT_EQ(adapterExists(), 235u);
  EXPECT_EQ(corvina::WapiInitialize(), 235u);
  EXPECT_EQ(corvina::StartWapi(), 0);
}

}  // namespace
