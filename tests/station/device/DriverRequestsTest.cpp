/*
 * Runs OID queries and sets, the mode and presence probes and the retry queue against a simulated
 * adapter, checking both what the caller gets back and what the adapter logged. A test arranges
 * the adapter's values, refusals or plug state, makes its calls, then reads the log and
 * g_SetInfoQueue. The device path and OS kind are globals of the simulated process, so the process
 * is made first, then the globals are set, then the machine is built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "DeviceMachine.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

using namespace corvina;

namespace {

const char* kAdapter = "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\ninstance={AAAAAAAA-0000-0000-0000-000000000001}\n";

class DriverRequests : public ::testing::Test {
 protected:
  // The globals SetUp sets belong to the process the test's machine uses.
  devtest::TestProcess process_;
  void SetUp() override {
    std::strcpy(DeviceIoPath, "\\\\.\\{AAAAAAAA-0000-0000-0000-000000000001}");
    g_OsKind = OS_KIND_VISTA;
  }
  // Runs after the test body's machine is gone but while process_ still lives, so a set that a
  // test left queued is dropped before its process ends.
  void TearDown() override {
    FlushPendingSets();
    DeviceIoPath[0] = 0;
  }
};

}  // namespace

TEST_F(DriverRequests, QueryReadsTheDriverValueWithTheOidAsInput) {
  devtest::DeviceMachine m(kAdapter);
  m.adapter()->SetU32(OID_KX_COUNTRY_REGION, 0x8005);
  // returned starts at 99, so the 4 checked below can only have been written by the call.
  DWORD value = 0, returned = 99;
  ASSERT_TRUE(QueryOid(OID_KX_COUNTRY_REGION, &value, sizeof value, &returned));
  EXPECT_EQ(value, 0x8005u);
  EXPECT_EQ(returned, 4u);
  auto log = m.adapter()->Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].oid, OID_KX_COUNTRY_REGION);
  EXPECT_FALSE(log[0].set);
  EXPECT_EQ(log[0].length, 4u);
}

TEST_F(DriverRequests, DeviceThatDoesNotOpenSendsNothingAndQueuesNothing) {
  devtest::DeviceMachine m(kAdapter);
  // Replaces the path SetUp wrote, so the open fails although the adapter is still there. Three
  // attempts are allowed below, yet a failed open must not count as a refusal worth retrying.
  std::strcpy(DeviceIoPath, "\\\\.\\{00000000-0000-0000-0000-00000000DEAD}");
  DWORD value = 5, returned = 77;
  EXPECT_FALSE(QueryOid(OID_KX_OP_MODE, &value, sizeof value, &returned));
  EXPECT_EQ(returned, 77u) << "the counter is left as it was";
  EXPECT_FALSE(SetOidWithRetry(OID_KX_OP_MODE, &value, sizeof value, &returned, 3));
  EXPECT_EQ(returned, 77u);
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_TRUE(m.adapter()->Log().empty());
}

TEST_F(DriverRequests, SetAddsTheSetBitsToEitherFormAndReadsBack) {
  devtest::DeviceMachine m(kAdapter);
  // The second row passes the finished wire value, which must come out unchanged, so a caller may
  // give either form. The SSID row shows the bits: 0x0D010102 goes out as 0xFF810102.
  struct {
    DWORD given, wire;
  } cases[] = {{OID_KX_OP_MODE, 0xFF8C001A},
               {0xFF8C001A, 0xFF8C001A},
               {OID_KX_CONFIGURATION, 0xFFF10111},
               {OID_802_11_SSID, 0xFF810102},
               {OID_DOT11_DESIRED_BSSID_LIST, 0xFF81017E}};
  for (auto c : cases) {
    m.adapter()->ClearLog();
    DWORD value = 1, returned = 0;
    EXPECT_TRUE(SetOidWithRetry(c.given, &value, sizeof value, &returned, 3));
    auto log = m.adapter()->Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].oid, c.wire) << std::hex << c.given;
    EXPECT_TRUE(log[0].set);
  }
  // The first two rows stored 1, and clearing the log leaves values alone, so this also shows that
  // a value set under the wire form is found by a later query.
  EXPECT_EQ(IsStationMode(), 0) << "the set of 1 reads back as access-point mode";
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
}

TEST_F(DriverRequests, RefusedSetWithOneAttemptQueuesNothing) {
  devtest::DeviceMachine m(kAdapter);
  m.adapter()->Refuse(OID_KX_TX_POWER, 1);
  // The count includes the first try, so 1 leaves nothing over for a retry; zero and negative
  // counts must not be taken as retries left either.
  for (LONG attempts : {1, 0, -2}) {
    m.adapter()->Refuse(OID_KX_TX_POWER, 1);
    DWORD value = 50, returned = 0;
    EXPECT_FALSE(SetOidWithRetry(OID_KX_TX_POWER, &value, sizeof value, &returned, attempts));
    EXPECT_TRUE(g_SetInfoQueue.IsEmpty()) << attempts;
  }
}

TEST_F(DriverRequests, RefusedSetIsQueuedWithAPrivateCopy) {
  devtest::DeviceMachine m(kAdapter);
  m.adapter()->Refuse(OID_KX_WIRELESS_MODE, 1);
  DWORD value = 9, returned = 0;
  EXPECT_FALSE(SetOidWithRetry(OID_KX_WIRELESS_MODE, &value, sizeof value, &returned, 3));
  ASSERT_EQ(g_SetInfoQueue.GetSize(), 1);
  // This refers into the queue, so the entry is examined before FlushPendingSets empties it. One
  // of the three attempts is already spent, which leaves Retries at 2, and the OID is kept in its
  // set form.
  const _SET_INFORMATION_DATA& e = g_SetInfoQueue[0];
  EXPECT_EQ(e.Oid, 0xFF8C0002u);
  EXPECT_EQ(e.Length, 4u);
  EXPECT_EQ(e.Retries, 2);
  EXPECT_NE(e.TimerId, 0u);
  ASSERT_NE(e.Buffer, nullptr);
  EXPECT_NE(e.Buffer, static_cast<void*>(&value));
  value = 1;  // the caller's buffer may change; the queued copy must not
  EXPECT_EQ(*static_cast<DWORD*>(e.Buffer), 9u);
  FlushPendingSets();
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
}

TEST_F(DriverRequests, ZeroLengthSetIsQueuedWithoutACopy) {
  devtest::DeviceMachine m(kAdapter);
  m.adapter()->Refuse(OID_KX_RESET_COUNTERS, 1);
  DWORD returned = 0;
  // With no bytes to copy the entry keeps a null Buffer, but it still has to be queued for its
  // retry.
  EXPECT_FALSE(SetOidWithRetry(OID_KX_RESET_COUNTERS, nullptr, 0, &returned, 3));
  ASSERT_EQ(g_SetInfoQueue.GetSize(), 1);
  EXPECT_EQ(g_SetInfoQueue[0].Buffer, nullptr);
  EXPECT_EQ(g_SetInfoQueue[0].Length, 0u);
}

TEST_F(DriverRequests, StationModeProbe) {
  devtest::DeviceMachine m(kAdapter);
  struct {
    bool refuse;
    // Only 0 means station mode; 1 and 7 both give 0. The refused row holds 1, which would read as
    // access-point mode, so its answer of 1 shows that a failed query falls back to station mode.
    DWORD driverValue;
    int station;
  } cases[] = {{false, 0, 1}, {false, 1, 0}, {false, 7, 0}, {true, 1, 1}};
  for (auto c : cases) {
    m.adapter()->SetU32(OID_KX_OP_MODE, c.driverValue);
    m.adapter()->Refuse(OID_KX_OP_MODE, c.refuse ? 1 : 0);
    EXPECT_EQ(IsStationMode(), c.station) << c.refuse << " " << c.driverValue;
  }
}

TEST_F(DriverRequests, PresenceProbeSendsNothing) {
  devtest::DeviceMachine m(kAdapter);
  EXPECT_EQ(IsAdapterPresent(), 1);
  m.adapter()->Unplug();
  EXPECT_EQ(IsAdapterPresent(), 0);
  m.adapter()->Plug();
  EXPECT_EQ(IsAdapterPresent(), 1);
  EXPECT_TRUE(m.adapter()->Log().empty());
}

TEST_F(DriverRequests, Xp64SetsGoOutFromACopyWithTheSameBytes) {
  devtest::DeviceMachine m(kAdapter);
  g_OsKind = OS_KIND_XP64;
  // Bytes 0 to 31 all differ, so a shifted or shortened copy would show in the comparison.
  BYTE block[32];
  for (int i = 0; i < 32; ++i) block[i] = static_cast<BYTE>(i);
  DWORD returned = 0;
  EXPECT_TRUE(SetOidWithRetry(OID_KX_CONFIGURATION, block, sizeof block, &returned, 3));
  auto stored = m.adapter()->Value(OID_KX_CONFIGURATION);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(std::memcmp(stored->data(), block, 32), 0);
}

// A plain TEST, because the fixture's TearDown would flush the queue and hide whether the end of
// the process does so by itself.
TEST(DriverRequestsOfAProcess, SetsStillWaitingForARetryGoWhenTheProcessEnds) {
  // The queue's copies are the process's: a program that ends while the
  // driver still refuses a set must not leave them behind (the leak
  // checker at the end of the run fails the test otherwise).
  {
    // Declared before the machine and so destroyed after it: the refused set is still queued when
    // the process goes.
    devtest::TestProcess process;
    std::strcpy(DeviceIoPath, "\\\\.\\{AAAAAAAA-0000-0000-0000-000000000001}");
    g_OsKind = OS_KIND_VISTA;
    devtest::DeviceMachine m(kAdapter);
    m.adapter()->Refuse(OID_KX_WIRELESS_MODE, -1);
    DWORD value = 9, returned = 0;
    EXPECT_FALSE(SetOidWithRetry(OID_KX_WIRELESS_MODE, &value, sizeof value, &returned, 3));
    ASSERT_GE(g_SetInfoQueue.GetSize(), 1);
  }
#if defined(__SANITIZE_ADDRESS__)
  // Runs after the block has closed, when the process and its queue are gone. Zero means no leak
  // was found; builds without the address sanitizer check only that the set was queued.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
