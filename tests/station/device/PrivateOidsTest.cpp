/*
 * Drives CPrivateOidAccess against a simulated adapter and compares the requests it logs byte by
 * byte with the records the driver expects. A test first builds the machine, then calls a method,
 * then reads the end of the adapter's log; reads are checked by what comes back through the
 * caller's buffer. The fixture supplies the device path and the kind of system that the requests
 * depend on. Refused requests are arranged through the adapter and end up in a queue shared by the
 * whole process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceMachine.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/PrivateOids.h"

using namespace corvina;

namespace {

// The instance here and the one in the DeviceIoPath set by SetUp must be the same, or the requests
// would not be addressed to this adapter.
const char* kAdapter = "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\ninstance={AAAAAAAA-0000-0000-0000-000000000002}\n";

class PrivateOids : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  void SetUp() override {
    std::strcpy(DeviceIoPath, "\\\\.\\{AAAAAAAA-0000-0000-0000-000000000002}");
    g_OsKind = OS_KIND_VISTA;
  }
  void TearDown() override {
    // SetsReportTheFirstAttemptAndRetryRefusals leaves a refused set in the queue, so the queue is
    // dealt with here while the device path is still set.
    FlushPendingSets();
    DeviceIoPath[0] = 0;
  }
  // Copies the four bytes instead of casting the pointer, as the offset need not be aligned. The
  // caller must make sure that at + 4 lies within the record.
  static DWORD U32At(const std::vector<uint8_t>& b, size_t at) {
    DWORD v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  CPrivateOidAccess oids;
};

}  // namespace

TEST_F(PrivateOids, DesiredBssidRecordOnTheWire) {
  devtest::DeviceMachine m(kAdapter);
  const BYTE bssid[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  ASSERT_TRUE(oids.SetDesiredBssid(bssid));
  auto log = m.adapter()->Log();
  // A single entry: the record is built from the argument alone, with no query before the set.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].oid, 0xFF81017Eu);
  ASSERT_EQ(log[0].data.size(), 20u);
  // A 4-byte header whose third byte is the record's size, 20; two counts of 1; the six address
  // bytes; and two zero bytes, since 4 + 8 + 6 is only 18.
  const std::vector<uint8_t> expected = {0x80, 1, 20, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                         0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0};
  EXPECT_EQ(log[0].data, expected);
  BYTE back[6] = {};
  // The read gives back the bare six bytes, without the header and the counts around them.
  ASSERT_TRUE(oids.GetDesiredBssid(back));
  EXPECT_EQ(std::memcmp(back, bssid, 6), 0);
}

TEST_F(PrivateOids, TxPowerSettingTable) {
  devtest::DeviceMachine m(kAdapter);
  struct {
    int setting;
    LONG value;
  } cases[] = {{0, -1}, {1, 100}, {2, 75}, {3, 50}, {4, 25}, {5, 10}, {6, 6}, {7, -1}, {-3, -1}};
  // Settings 1 to 6 map to a table of falling values. Setting 0 and anything outside the table,
  // such as 7 or -3, send -1. The cast to LONG lets the 0xFFFFFFFF on the wire compare equal to
  // that -1.
  for (auto c : cases) {
    ASSERT_TRUE(oids.SetTxPower(c.setting));
    auto log = m.adapter()->Log();
    EXPECT_EQ(log.back().oid, 0xFF8C0007u);
    EXPECT_EQ(static_cast<LONG>(U32At(log.back().data, 0)), c.value) << "setting " << c.setting;
  }
}

TEST_F(PrivateOids, SetChannelChangesOnlyTheDsConfiguration) {
  devtest::DeviceMachine m(kAdapter);
  std::vector<uint8_t> block(32);
  // Bytes 0xA0 to 0xBF, all different, so that a byte changed outside the channel word is noticed.
  for (int i = 0; i < 32; ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
  m.adapter()->SetValue(OID_KX_CHANNEL_CONFIG, block);
  ASSERT_TRUE(oids.SetChannel(5180000));
  auto sent = m.adapter()->Log().back();
  EXPECT_EQ(sent.oid, 0xFF8C003Bu);
  ASSERT_EQ(sent.data.size(), 32u);
  for (int i = 0; i < 32; ++i) {
    // Bytes 12 to 15 hold the channel's frequency and are checked as one word below. The rest must
    // return to the driver exactly as it was read.
    if (i < 12 || i > 15) {
      EXPECT_EQ(sent.data[i], block[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(U32At(sent.data, 12), 5180000u);

}

TEST_F(PrivateOids, SetChannelIsMadeAlsoWhenTheBlockCannotBeRead) {
  // An ad hoc network starts on the profile's channel even when the driver
  // does not give its current block: the set goes out in a well-formed block.
  devtest::DeviceMachine m(kAdapter);
  // The log may already hold requests, so the count is taken first and the new ones are found
  // relative to it.
  const size_t before = m.adapter()->Log().size();
  m.adapter()->Refuse(OID_KX_CHANNEL_CONFIG, 1);
  EXPECT_TRUE(oids.SetChannel(2437000));
  auto log = m.adapter()->Log();
  // The refused query and the set that follows it. The refusal must not end the call, and the
  // query is not tried again before the set.
  ASSERT_EQ(log.size(), before + 2);
  EXPECT_FALSE(log[before].set);
  const auto& sent = log.back();
  EXPECT_TRUE(sent.set);
  EXPECT_EQ(sent.oid, 0xFF8C003Bu);
  ASSERT_EQ(sent.data.size(), 32u);
  EXPECT_EQ(U32At(sent.data, 0), 32u);      // the record's length
  EXPECT_EQ(U32At(sent.data, 4), 100u);     // beacon period
  EXPECT_EQ(U32At(sent.data, 8), 0u);       // ATIM window
  EXPECT_EQ(U32At(sent.data, 12), 2437000u);
  EXPECT_EQ(U32At(sent.data, 16), 16u);     // frequency-hopping block's length
  for (int offset : {20, 24, 28}) EXPECT_EQ(U32At(sent.data, offset), 0u) << offset;
}

TEST_F(PrivateOids, PhyTypesAreCopiedOutOnlyOnSuccess) {
  devtest::DeviceMachine m(kAdapter);
  BYTE types[256];
  std::memset(types, 0xEE, sizeof types);
  // 99 is not a count the adapter gives here, so it shows below whether a failed read has written
  // to the caller's variable.
  DWORD count = 99;
  ASSERT_TRUE(oids.GetSupportedPhyTypes(types, &count));
  EXPECT_EQ(count, 4u);
  DWORD first;
  std::memcpy(&first, types, 4);
  EXPECT_EQ(first, 4u);  // OFDM: 5 GHz capable
  // The buffer sent is 8 bytes longer than the 256 bytes of types that are handed to the caller.
  EXPECT_EQ(m.adapter()->Log().back().length, 264u);

  m.adapter()->Refuse(OID_DOT11_SUPPORTED_PHY_TYPES, 1);
  count = 99;
  EXPECT_FALSE(oids.GetSupportedPhyTypes(types, &count));
  EXPECT_EQ(count, 99u);
}

TEST_F(PrivateOids, SetsReportTheFirstAttemptAndRetryRefusals) {
  devtest::DeviceMachine m(kAdapter);
  // Only the first attempt is refused. The method answers for that attempt at once with a failure,
  // while the set itself waits in the queue to be tried again. The sets after it succeed even
  // though it is still waiting.
  m.adapter()->Refuse(OID_DOT11_RTS_THRESHOLD, 1);
  EXPECT_FALSE(oids.SetRtsThreshold(2347));
  EXPECT_EQ(g_SetInfoQueue.GetSize(), 1) << "sets are tried 3 times";
  EXPECT_TRUE(oids.SetFragmentationThreshold(2346));
  EXPECT_EQ(m.adapter()->Log().back().oid, 0xFF810322u);
  EXPECT_TRUE(oids.SendDisconnectRequest());
  EXPECT_EQ(m.adapter()->Log().back().oid, 0xFF81018Eu);
  // The disconnect request is its OID alone and carries no data.
  EXPECT_EQ(m.adapter()->Log().back().length, 0u);
  EXPECT_TRUE(oids.SetWpsConnectFlag(1));
  EXPECT_EQ(m.adapter()->Log().back().oid, 0xFF8C0030u);
  EXPECT_TRUE(oids.SetPowerManagement(2));
  EXPECT_EQ(m.adapter()->Log().back().oid, 0xFF81017Bu);
}

TEST_F(PrivateOids, RecordLayoutsOfTheOfferedRequests) {
  devtest::DeviceMachine m(kAdapter);
  ASSERT_TRUE(oids.SetUnicastCipherAlgorithm(4));
  auto sent = m.adapter()->Log().back().data;
  // The same 12 bytes of header and counts as in the BSSID record, here with size 16, followed by
  // the 4-byte algorithm.
  EXPECT_EQ(sent, (std::vector<uint8_t>{0x80, 1, 16, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0}));
  DWORD algorithm = 0;
  ASSERT_TRUE(oids.GetUnicastCipherAlgorithm(&algorithm));
  EXPECT_EQ(algorithm, 4u);

  // The caller passes a length word and 32 bytes of name, 36 in all. With the 12 bytes in front of
  // them the record comes to 48, which is also the size its header gives.
  BYTE ssid[36] = {4, 0, 0, 0, 'H', 'o', 'm', 'e'};
  ASSERT_TRUE(oids.SetDesiredSsid(ssid));
  sent = m.adapter()->Log().back().data;
  ASSERT_EQ(sent.size(), 48u);
  EXPECT_EQ(sent[2], 48);
  EXPECT_EQ(std::memcmp(sent.data() + 12, ssid, 36), 0);

  // A null list is valid and means no entries: both counts are 0, yet the record keeps its full 20
  // bytes.
  ASSERT_TRUE(oids.SetExcludedMacAddressList(nullptr));
  sent = m.adapter()->Log().back().data;
  EXPECT_EQ(sent, (std::vector<uint8_t>{0x80, 1, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  ASSERT_TRUE(oids.SendResetRequest());
  sent = m.adapter()->Log().back().data;
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(U32At(sent, 0), 3u);
  // The reset request carries the adapter's own address in bytes 4 to 9.
  EXPECT_EQ(sent[4], m.adapter()->config().mac[0]);
  EXPECT_EQ(sent[9], m.adapter()->config().mac[5]);

  ASSERT_TRUE(oids.RequestScan());
  sent = m.adapter()->Log().back().data;
  ASSERT_EQ(sent.size(), 60u);
  EXPECT_EQ(U32At(sent, 0), 3u);
  // Where the reset carries the adapter's address, the scan has 0xFF, the broadcast address, so it
  // is not limited to one access point.
  EXPECT_EQ(sent[4], 0xFF);
  EXPECT_EQ(sent[9], 0xFF);
  EXPECT_EQ(U32At(sent, 12), 3u);
  EXPECT_EQ(U32At(sent, 24), 1u);
}

TEST_F(PrivateOids, PhyIdMappingBothWays) {
  devtest::DeviceMachine m(kAdapter);
  struct {
    DWORD profile, driver;
  } sets[] = {{1, 5}, {2, 4}, {4, 6}, {3, 0}, {9, 0}};
  // Profile values 1, 2 and 4 go out as 5, 4 and 6. Values without a counterpart, 3 and 9, are
  // sent as 0 and not refused.
  for (auto c : sets) {
    ASSERT_TRUE(oids.SetCurrentPhyId(c.profile));
    EXPECT_EQ(U32At(m.adapter()->Log().back().data, 0), c.driver) << c.profile;
  }
  struct {
    DWORD driver, profile;
  } gets[] = {{4, 2}, {5, 1}, {6, 4}, {7, 0}};
  // The same pairs backwards. The unknown driver value 7 reads as 0, and the preset 77 proves that
  // this 0 was really written.
  for (auto c : gets) {
    m.adapter()->SetU32(OID_DOT11_CURRENT_PHY_ID, c.driver);
    DWORD phy = 77;
    ASSERT_TRUE(oids.GetCurrentPhyId(&phy));
    EXPECT_EQ(phy, c.profile) << c.driver;
  }
}
