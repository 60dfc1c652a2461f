/*
 * Checks the library's exported calls against a simulated driver, adapter and service manager. The
 * tests on the station fixture script what the driver or adapter answers or refuses, make the
 * call, then compare the result code and the caller's buffers. The scan tests build raw element
 * and BSSID list bytes by hand to reach the parser's limits. The life-cycle tests create their own
 * host instead, because the system version and the settings must be in place before the process
 * attaches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Services.h"
#include "tests/wapi/WaiStation.h"
#include "wapi/Library.h"

using namespace pellam;
using namespace wapitest;

namespace {

using DriverExports = WaiStation;

// Writes each value as four bytes, lowest first, the form in which the driver's answers carry
// numbers: 40 becomes 28 00 00 00 in hexadecimal.
std::vector<uint8_t> U32s(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

TEST_F(DriverExports, SetAndQueryReportTheDriversAnswer) {
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(WAPIAPISetOIDValue(0xFFEE0020, data, 4), 0u);
  uint8_t buffer[8] = {};
  uint32_t length = 99;
  // The query returns non-zero on success, the reverse of the set call, where 0 is success. The
  // length comes back as the full 4 bytes the driver holds although room for just 2 was given, so
  // a caller can tell that the value was cut.
  EXPECT_NE(WAPIAPIQueryOIDValue(0xFFEE0020, buffer, 2, &length), 0u);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 0);  // bounded by the caller's size
  // With -1 the refusal holds for both the set and the query that follow. The refused query also
  // overwrites the length, from 4 to 0.
  driver_->Refuse(0xFFEE0020, -1);
  EXPECT_EQ(WAPIAPISetOIDValue(0xFFEE0020, data, 4), 288u);
  EXPECT_EQ(WAPIAPIQueryOIDValue(0xFFEE0020, buffer, 8, &length), 0u);
  EXPECT_EQ(length, 0u);
}

TEST_F(DriverExports, NetCardStatusNeedsOkAndANul) {
  driver_->SetAnswer(OID_KX_WAPI_NETCARD_STATUS, {'O', 'K', 0});
  EXPECT_EQ(WAPIAPIIsNetCardWorkOK(), 1u);
  // Same length and same first two letters as the good answer, so a check of the letters alone
  // would wrongly accept it.
  driver_->SetAnswer(OID_KX_WAPI_NETCARD_STATUS, {'O', 'K', '!'});
  EXPECT_EQ(WAPIAPIIsNetCardWorkOK(), 0u);
}

TEST_F(DriverExports, AssociateTimeCopiesEightWordsOfTheAnswer) {
  uint32_t out[9];
  // The ninth word is a guard: the driver answers with nine words, and a copy of more than eight
  // would overwrite the marker.
  std::fill(std::begin(out), std::end(out), 0xEEEEEEEEu);
  driver_->SetAnswer(OID_KX_WAPI_ASSOCIATE_TIME, U32s({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(WAPIAPIGetAssociateTime(out), 0u);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 9), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xEEEEEEEE}));
  // A shorter answer leaves the rest zero.
  driver_->SetAnswer(OID_KX_WAPI_ASSOCIATE_TIME, U32s({40, 41}));
  EXPECT_EQ(WAPIAPIGetAssociateTime(out), 0u);
  // Words three to eight held 3 to 8 from the first call, so the zeros show that they were cleared
  // and not just left alone.
  EXPECT_EQ(std::vector<uint32_t>(out, out + 9), (std::vector<uint32_t>{40, 41, 0, 0, 0, 0, 0, 0, 0xEEEEEEEE}));
  driver_->Refuse(OID_KX_WAPI_ASSOCIATE_TIME, 1);
  EXPECT_EQ(WAPIAPIGetAssociateTime(out), 233u);
  // A refused query leaves the caller's array as it was, here with the 40 of the previous answer.
  EXPECT_EQ(out[0], 40u);
}

TEST_F(DriverExports, ConnectStatusIsTheAdaptersMediaState) {
  uint32_t status = 7;
  EXPECT_EQ(WAPIAPIGetNetCardConnectStatus(&status), 0u);
  EXPECT_EQ(status, 1u);  // the adapter has joined nothing: disconnected
  driver_->Refuse(OID_GEN_MEDIA_CONNECT_STATUS, 1);
  // 7 is a marker neither call reports: if it is still there after the refusal, the output was not
  // written.
  status = 7;
  EXPECT_EQ(WAPIAPIGetNetCardConnectStatus(&status), 231u);
  EXPECT_EQ(status, 7u);
}

TEST_F(DriverExports, WirelessModeFollowsTheNetworkTypes) {
  struct Row {
    std::vector<uint32_t> types;
    uint32_t mode;
  } rows[] = {{{2, 3, 2}, 2}, {{2, 1, 3}, 3}, {{0}, 77}};
  for (auto& row : rows) {
    // The count is taken from the vector's size, and a row's own first number is skipped. {2, 3,
    // 2} is sent as count 2 with types 3 and 2, and {0} as a lone count of 0. That empty list
    // still returns 0 but leaves mode at 77.
    std::vector<uint8_t> answer = U32s({uint32_t(row.types.size() - 1)});
    for (size_t i = 1; i < row.types.size(); ++i) {
      auto v = U32s({row.types[i]});
      answer.insert(answer.end(), v.begin(), v.end());
    }
    host_->machine().Get<sim::Adapters>().First()->SetValue(OID_802_11_NETWORK_TYPES_SUPPORTED, answer);
    uint32_t mode = 77;
    EXPECT_EQ(WAPIAPIGetNetCardWirelsesMode(&mode), 0u);
    EXPECT_EQ(mode, row.mode) << row.types.size();
  }
}

TEST_F(DriverExports, RadioAndDisassociateOnATypeOneAdapter) {
  EXPECT_EQ(WAPIAPIEnableRadio(), 0u);
  EXPECT_EQ(driver_->SetsOf(OID_KX_RADIO).back(), U32s({1}));
  driver_->Refuse(OID_KX_RADIO, 1);
  EXPECT_EQ(WAPIAPIDisableRadio(), 209u);
  // The dummy SSID may fail; the infrastructure request may not.
  driver_->Refuse(OID_802_11_SSID, 1);
  EXPECT_EQ(WAPIAPIDisAssociate(), 0u);
  driver_->Refuse(OID_802_11_INFRASTRUCTURE_MODE, 1);
  // The same code as for the refused radio request, so 209 alone does not tell a caller which
  // request failed.
  EXPECT_EQ(WAPIAPIDisAssociate(), 209u);
}

TEST_F(DriverExports, ChoosingAnAdapterBeyondTheEnumerationFails) {
  uint32_t type = 0;
  EXPECT_EQ(WAPIAPIGetUserSelectAdapterIndex(1, &type), 203u);
  // The largest index would pass as -1 in a signed comparison; it must be refused just like index
  // 1.
  EXPECT_EQ(WAPIAPIGetUserSelectAdapterIndex(0xFFFFFFFF, &type), 203u);
  _WAPIPROTOCOL_QUERY_ADAPTERINFO info{};
  EXPECT_EQ(WAPIAPIGetValidWLANAdapterInfo(&info), 0u);
  EXPECT_STREQ(info.name, "\\DEVICE\\{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}");
  EXPECT_EQ(ToHex(info.address, 6), ToHex(kStationMac));
}

TEST_F(DriverExports, CallbackNullKeepsTheEarlierOne) {
  EXPECT_EQ(WAPIAPISetIndicateProcCallBack(nullptr), 206u);
  EXPECT_EQ(Lib().indicate.load(), &Reports::Callback);
}

TEST_F(DriverExports, ScanElementsGiveTheNetworkType) {
  auto elements = [](std::initializer_list<Bytes> parts) {
    // Twelve bytes of fixed fields (timestamp, beacon interval, capability) stand before the first
    // element of a scan, so parsing has to start after them.
    Bytes out(12, 0);
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  Bytes psk = {0x44, 20, 1, 0, 1, 0, 0, 0x14, 0x72, 2, 1, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 1, 0, 0};
  Bytes both = {0x44, 24, 1, 0, 2, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 2, 1, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 1, 0, 0};
  Bytes three = {0x44, 28, 1, 0, 3, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 2, 0, 0x14, 0x72, 2,
                 1, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 1, 0, 0};
  // More AKM suites than the record holds (17).
  Bytes seventeen = {0x44, 2 + 2 + 17 * 4 + 2 + 4 + 4 + 2, 1, 0, 17, 0};
  // A suite takes 4 bytes, so the 17 fill 68 of the 84 bytes the element declares. The loop count
  // must match the 17 in the header, or the fields after the suites would be read from the wrong
  // place.
  for (int i = 0; i < 17; ++i) seventeen.insert(seventeen.end(), {0, 0x14, 0x72, 2});
  seventeen.insert(seventeen.end(), {1, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 1, 0, 0});
  struct Row {
    const char* name;
    Bytes e;
    uint32_t privacy;
    uint32_t type;
  } rows[] = {
      {"psk", elements({{0, 4, 'R', 'a', 'f', 't'}, psk}), 0, 3},
      {"both", elements({both}), 1, 1},
      {"three suites", elements({three}), 1, 0},
      {"more suites than the record holds", elements({seventeen}), 1, 0},
      {"a count of 3 with the suites cut off", elements({{0x44, 4, 1, 0, 3, 0}}), 1, 0},
      {"hidden SSID first", elements({{0, 0}, psk}), 1, 4},
      {"no WIE", elements({{0, 1, 'x'}}), 0, 0},
      {"element past the end", elements({{0x44, 200, 1, 0}}), 1, 4},
  };
  // An element running past the end gives 4 when privacy is set, and so does an empty SSID ahead
  // of a good element. With no element and privacy 0 the type is 0. Three suites give 0 as well,
  // whether their bytes are present or cut off.
  for (auto& row : rows) {
    _WAPIPROTOCOL_WIE wie{};
    EXPECT_EQ(GetWAPINetworkType(row.e.data(), uint32_t(row.e.size()), row.privacy, &wie), row.type) << row.name;
  }
  // A vendor value longer than its room is cut to 32 bytes.
  Bytes f2 = {221, 60, 0x00, 0x14, 0x72, 0xF2, 200};
  // Fills the element up to its declared 60 bytes. After the four-byte prefix 56 remain, more than
  // the 32 of the output, so the cut comes from the room and not from the element ending early.
  f2.resize(2 + 60, 0x33);
  Bytes e = elements({f2});
  uint32_t n = 0;
  uint8_t value[32];
  EXPECT_EQ(ReadVendorElementF2(e.data(), uint32_t(e.size()), &n, value), 1);
  EXPECT_EQ(n, 32u);
}

// One NDIS_WLAN_BSSID_EX item of a BSSID list.
Bytes BssItem(const Bytes& bssid, uint32_t privacy, uint32_t mode, const Bytes& elements) {
  Bytes item(116, 0);
  // The length covers the 116 fixed bytes and the elements, because a reader steps by it to the
  // next item: 34 bytes of elements make 150.
  uint32_t length = uint32_t(116 + elements.size());
  std::memcpy(item.data(), &length, 4);
  std::memcpy(item.data() + 4, bssid.data(), 6);
  std::memcpy(item.data() + 48, &privacy, 4);
  std::memcpy(item.data() + 92, &mode, 4);
  uint32_t ieLength = uint32_t(elements.size());
  std::memcpy(item.data() + 112, &ieLength, 4);
  item.insert(item.end(), elements.begin(), elements.end());
  return item;
}

TEST_F(DriverExports, BssidListClassifiesAndBoundsTheScan) {
  Bytes psk = {0x44, 20, 1, 0, 1, 0, 0, 0x14, 0x72, 2, 1, 0, 0, 0x14, 0x72, 1, 0, 0x14, 0x72, 1, 0, 0};
  Bytes pskOddLength = psk;
  // The element's length stays 20; what changes is the low byte of the capability, two bytes
  // before the end. It marks this element so that it can be told from a standard one below.
  pskOddLength[20] = 1;  // capability 1
  Bytes elements(12, 0);
  Bytes ibss = elements, infra = elements;
  ibss.insert(ibss.end(), pskOddLength.begin(), pskOddLength.end());
  infra.insert(infra.end(), pskOddLength.begin(), pskOddLength.end());
  Bytes vendor = {221, 6, 0x00, 0x14, 0x72, 0xF0, 7, 9};
  infra.insert(infra.end(), vendor.begin(), vendor.end());
  // The answer is the item count followed by the items back to back, with no padding between them.
  Bytes answer = U32s({2});
  for (const Bytes& item : {BssItem(Hex("02AA00000001"), 1, 0, ibss), BssItem(Hex("02AA00000002"), 1, 1, infra)})
    answer.insert(answer.end(), item.begin(), item.end());
  host_->machine().Get<sim::Adapters>().First()->SetValue(OID_802_11_BSSID_LIST, answer);
  auto list = std::make_unique<_WAPIPROTOCOL_BSSID_LIST>();
  ASSERT_EQ(WAPIAPIGetWAPIBSSIDList(list.get()), 0u);
  EXPECT_EQ(list->count, 2u);
  const _WAPIPROTOCOL_BSSID_INFO& first = list->entries[0];
  const _WAPIPROTOCOL_BSSID_INFO& second = list->entries[1];
  EXPECT_EQ(first.wapiNetworkType, 3u);  // pre-shared key only
  // Both items were sent with capability 1, so the 0 here and the 1 on the next line tell the
  // replaced element from the kept one.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&first.wie)[144], 0);   // an IBSS gets the standard element
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&second.wie)[144], 1);  // an access point keeps its own
  EXPECT_EQ(second.f0First, 7u);
  EXPECT_EQ(second.f0Second, 9u);
  EXPECT_EQ(ToHex(second.bssid, 6), "02aa00000002");
  EXPECT_EQ(second.infrastructureMode, 1u);
  EXPECT_EQ(first.infrastructureMode, 0u);
  // An item that claims more bytes than the answer holds ends the walk.
  Bytes broken = U32s({200});
  Bytes item = BssItem(Hex("02AA00000003"), 0, 1, elements);
  item[0] = 0xFF;
  item[1] = 0xFF;
  broken.insert(broken.end(), item.begin(), item.end());
  host_->machine().Get<sim::Adapters>().First()->SetValue(OID_802_11_BSSID_LIST, broken);
  ASSERT_EQ(WAPIAPIGetWAPIBSSIDList(list.get()), 0u);
  // The same list held 2 entries after the first call, so this also shows that the count is reset.
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(driver_->SetsOf(OID_802_11_BSSID_LIST_SCAN).size(), 2u);
}

TEST(DriverLifeCycle, InformationExportsNeedAnOlderSystem) {
  kvtest::Host vista(kAdapterInForce);
  vista.AttachAs("Corvina");
  uint32_t a = 0, b = 0, c = 0;
  char text[32] = {};
  // Each call has a failure code of its own. 216 is also what a missing file gives on the older
  // system in the next test, so that code does not tell the two causes apart.
  EXPECT_EQ(WAPIAPIGetDLLVersion("Corvina.exe", &a, &b, &c), 215u);
  EXPECT_EQ(WAPIAPIGetFileVersionInfo("pellam.sys", &a, &b, &c), 216u);
  EXPECT_EQ(WAPIAPIGetFileLastWriteTime("pellam.sys", text), 217u);
}

TEST(DriverLifeCycle, InformationExportsReadVersionsAndTimes) {
  kvtest::Host xp(std::string(kAdapterInForce) +
                  "[os]\nmajor=5\nminor=1\nbuild=2600\n"
                  "[file]\npath=C:\\Program Files\\Korvel\\Pellam.dll\nversion=5.1.2600.0\n"
                  "[file]\npath=C:\\Windows\\system32\\drivers\\pellam.sys\nversion=0.0.0.5\n");
  xp.AttachAs("Corvina");
  uint32_t a = 0, b = 0, c = 0;
  EXPECT_EQ(WAPIAPIGetDLLVersion("Pellam.dll", &a, &b, &c), 0u);
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(c, 2600u);
  EXPECT_EQ(WAPIAPIGetFileVersionInfo("pellam.sys", &a, &b, &c), 0u);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(WAPIAPIGetFileVersionInfo("missing.sys", &a, &b, &c), 216u);
  // 9:05 on 1 March 2008 (the machine's zone is UTC).
  sim::Disk::Path p;
  ASSERT_EQ(xp.machine().Get<sim::Disk>().Resolve("C:\\Windows\\system32\\drivers\\pellam.sys", &p), 0u);
  using namespace std::chrono;
  auto when = sys_days{year{2008} / March / 1} + hours{9} + minutes{5};
  // The file clock may count from another epoch than the system clock, so the date is turned into
  // a distance from now and applied to the file clock's own now. That clock is read second, so the
  // time lands a moment after 09:05:00, within the minute the text shows.
  auto offset = duration_cast<std::filesystem::file_time_type::duration>(when - system_clock::now());
  std::filesystem::last_write_time(p.host, std::filesystem::file_time_type::clock::now() + offset);
  char text[32] = {};
  EXPECT_EQ(WAPIAPIGetFileLastWriteTime("pellam.sys", text), 0u);
  EXPECT_STREQ(text, "2008/03/01  09:05");
}

TEST(DriverLifeCycle, NoAdapterRowInForceMeansNoAdapter) {
  // Without the setting the library's own default holds: no row in force.
  kvtest::Host host("[-registry]\n");
  host.AttachAs("Corvina");
  EXPECT_EQ(IsWAPIAdapterExist(), 235u);
  // Initialising reports the same code as the check before it, so a caller that skips the check
  // still learns that there is no adapter.
  EXPECT_EQ(WAPIAPIInitialize(), 235u);
}

TEST(DriverLifeCycle, UninitialiseStopsTheServiceAndFreesTheAdapter) {
  kvtest::Host host(kAdapterInForce);
  host.AttachAs("Corvina");
  ASSERT_EQ(IsWAPIAdapterExist(), 0u);
  ASSERT_EQ(WAPIAPIInitialize(), 0u);
  EXPECT_TRUE(host.machine().Get<sim::Services>().IsRunning("PellamProtocol"));
  // Starting it again is fine: it already runs.
  EXPECT_EQ(StartProtocolService("PellamProtocol"), 1);
  _WAPIPROTOCOL_QUERY_ADAPTERINFO info{};
  EXPECT_EQ(WAPIAPIGetValidWLANAdapterInfo(&info), 210u);
  EXPECT_EQ(WAPIAPIUnInitialize(), 0u);
  // The service was seen running above, so this shows a real stop and not a service that had never
  // started.
  EXPECT_FALSE(host.machine().Get<sim::Services>().IsRunning("PellamProtocol"));
}

}  // namespace
