// The set-retry queue on the machine's virtual clock: the test's thread is
// the simulated program's UI thread and PumpFor runs its message loop while
// time moves, so each 500 ms thread timer fires exactly when due.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/testing/Host.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

using namespace corvina;

namespace {

// Every test gets its own host and adapter, but g_SetInfoQueue, DeviceIoPath and g_OsKind are
// globals that outlive the fixture. SetUp therefore sets the path and OS kind again, and TearDown
// empties the queue.
class RetryQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<kvtest::Host>();
    host_->AttachAs("Corvina");
    adapter_ = host_->machine().Get<sim::Adapters>().First();
    ASSERT_NE(adapter_, nullptr);
    std::snprintf(DeviceIoPath, sizeof DeviceIoPath, "\\\\.\\%s", adapter_->config().instanceId.c_str());
    g_OsKind = OS_KIND_VISTA;
    // The baseline is read after the attach, so timers that the host already runs do not count in
    // TimersLeft.
    timersBefore_ = host_->kernel().TimerCount();
  }
  void TearDown() override {
    // The queue is emptied while the host is still attached, because an entry left in the global
    // would be carried into the next test.
    FlushPendingSets();
    DeviceIoPath[0] = 0;
    adapter_.reset();
    host_->Detach();
    host_.reset();
  }
  // The requests the driver saw for one on-wire OID, with their times.
  std::vector<sim::OidRequest> Sent(DWORD wireOid) {
    // Matching is on the code that arrived at the driver, which is why tests ask for 0xFF8C0002
    // after setting OID_KX_WIRELESS_MODE.
    std::vector<sim::OidRequest> r;
    for (auto& q : adapter_->Log())
      if (q.oid == wireOid) r.push_back(q);
    return r;
  }
  // The subtraction is unsigned: a count below the baseline would wrap to a huge number and fail
  // the equality checks.
  size_t TimersLeft() { return host_->kernel().TimerCount() - timersBefore_; }

  std::unique_ptr<kvtest::Host> host_;
  std::shared_ptr<sim::Adapter> adapter_;
  size_t timersBefore_ = 0;
};

}  // namespace

// The 3 counts all attempts, not just the repeats: one is made inside the call at t0, and the
// timer makes the others at t0 + 500 and t0 + 1000. Pumping 5000 ms leaves ample time for a fourth
// send to show up.
TEST_F(RetryQueue, SetRefusedEveryTimeReachesTheDriverThreeTimes500msApart) {
  // With -1 the adapter goes on refusing; a positive count refuses that many requests and then
  // accepts.
  adapter_->Refuse(OID_KX_WIRELESS_MODE, -1);
  const uint64_t t0 = host_->Now();
  DWORD mode = 9, returned = 0;
  EXPECT_FALSE(SetOidWithRetry(OID_KX_WIRELESS_MODE, &mode, sizeof mode, &returned, 3));
  EXPECT_EQ(g_SetInfoQueue.GetSize(), 1);
  EXPECT_EQ(TimersLeft(), 1u);
  host_->PumpFor(5000);
  auto sent = Sent(0xFF8C0002);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].timeMs, t0);
  EXPECT_EQ(sent[1].timeMs, t0 + 500);
  EXPECT_EQ(sent[2].timeMs, t0 + 1000);
  for (auto& s : sent) EXPECT_EQ(s.data, (std::vector<uint8_t>{9, 0, 0, 0}));
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_EQ(TimersLeft(), 0u) << "the last attempt kills its timer";
}

// The return value tells only how the immediate attempt went. The later success shows in the
// driver's log and in the adapter's stored value.
TEST_F(RetryQueue, SetRefusedOnceThenAcceptedReportsFalseButReachesTheDriver) {
  adapter_->Refuse(OID_KX_WIRELESS_MODE, 1);
  DWORD mode = 8, returned = 0;
  EXPECT_FALSE(SetOidWithRetry(OID_KX_WIRELESS_MODE, &mode, sizeof mode, &returned, 3));
  mode = 1;  // the caller's buffer is free to change
  // 499 ms and then 1 ms bracket the due time: still one send just before 500, the second exactly
  // on it.
  host_->PumpFor(499);
  EXPECT_EQ(Sent(0xFF8C0002).size(), 1u);
  host_->PumpFor(1);
  EXPECT_EQ(Sent(0xFF8C0002).size(), 2u);
  // 8 and not 1 shows that the queued entry holds its own copy of the data.
  EXPECT_EQ(adapter_->U32(OID_KX_WIRELESS_MODE), 8u);
  host_->PumpFor(3000);
  EXPECT_EQ(Sent(0xFF8C0002).size(), 2u) << "a set that went through is not sent again";
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_EQ(TimersLeft(), 0u);
}

// A null buffer with length 0 is a valid request and must be queued too. Two refusals use up the
// sends at 0 and 500 ms, so the third, at 1000 ms, succeeds.
TEST_F(RetryQueue, ZeroLengthSetIsRetriedLikeAnyOther) {
  adapter_->Refuse(OID_KX_RESET_COUNTERS, 2);
  DWORD returned = 0;
  EXPECT_FALSE(SetOidWithRetry(OID_KX_RESET_COUNTERS, nullptr, 0, &returned, 3));
  host_->PumpFor(2000);
  auto sent = Sent(OID_KX_RESET_COUNTERS);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].error, 0u);
  EXPECT_EQ(sent[2].length, 0u);
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
}

TEST_F(RetryQueue, TwoRefusedSetsRetryOnTheirOwnTimers) {
  adapter_->Refuse(OID_KX_WIRELESS_MODE, -1);
  adapter_->Refuse(OID_KX_TX_POWER, 1);
  DWORD value = 5, returned = 0;
  const uint64_t t0 = host_->Now();
  SetOidWithRetry(OID_KX_WIRELESS_MODE, &value, sizeof value, &returned, 3);
  // The 200 ms offset separates the two timers: mode is due at t0 + 500 and t0 + 1000, power at t0
  // + 700, where it is accepted.
  host_->PumpFor(200);
  SetOidWithRetry(OID_KX_TX_POWER, &value, sizeof value, &returned, 3);
  EXPECT_EQ(g_SetInfoQueue.GetSize(), 2);
  host_->PumpFor(3000);
  auto mode = Sent(0xFF8C0002);
  auto power = Sent(0xFF8C0007);
  ASSERT_EQ(mode.size(), 3u);
  ASSERT_EQ(power.size(), 2u);
  EXPECT_EQ(power[1].timeMs, t0 + 700);
  EXPECT_EQ(mode[2].timeMs, t0 + 1000);
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_EQ(TimersLeft(), 0u);
}

TEST_F(RetryQueue, UnplugDuringPendingRetriesDropsThemAll) {
  adapter_->Refuse(OID_KX_WIRELESS_MODE, -1);
  adapter_->Refuse(OID_KX_TX_POWER, -1);
  DWORD value = 5, returned = 0;
  SetOidWithRetry(OID_KX_WIRELESS_MODE, &value, sizeof value, &returned, 3);
  host_->PumpFor(100);
  SetOidWithRetry(OID_KX_TX_POWER, &value, sizeof value, &returned, 3);
  ASSERT_EQ(g_SetInfoQueue.GetSize(), 2);
  adapter_->Unplug();
  // The clock moves from 100 to 600 ms after the first set, so the first entry's tick at 500 falls
  // inside the window.
  host_->PumpFor(500);  // the first entry's tick finds the card gone
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_EQ(TimersLeft(), 0u) << "every dropped entry's timer is killed";
  adapter_->Plug();
  host_->PumpFor(3000);
  // One send each is the immediate attempt, so plugging the card back in revives nothing.
  EXPECT_EQ(Sent(0xFF8C0002).size(), 1u);
  EXPECT_EQ(Sent(0xFF8C0007).size(), 1u);
}

TEST_F(RetryQueue, TimerOfAFlushedEntryKillsItselfAndSendsNothing) {
  adapter_->Refuse(OID_KX_WIRELESS_MODE, -1);
  DWORD value = 5, returned = 0;
  SetOidWithRetry(OID_KX_WIRELESS_MODE, &value, sizeof value, &returned, 3);
  FlushPendingSets();
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_EQ(TimersLeft(), 1u) << "the flush leaves the timers armed";
  host_->PumpFor(500);
  EXPECT_EQ(TimersLeft(), 0u);

  // An old timer that fires while other entries wait finds no entry of its
  // own and kills itself, leaving the others alone.
  SetOidWithRetry(OID_KX_WIRELESS_MODE, &value, sizeof value, &returned, 3);
  FlushPendingSets();
  host_->PumpFor(100);
  adapter_->Refuse(OID_KX_TX_POWER, 1);
  SetOidWithRetry(OID_KX_TX_POWER, &value, sizeof value, &returned, 3);
  // Counted from the flushed set, the clock now reaches 500 ms. The power set was made at 100, so
  // its own retry is due at 600, in the next pump.
  host_->PumpFor(400);  // the flushed entry's timer fires here
  EXPECT_EQ(g_SetInfoQueue.GetSize(), 1);
  host_->PumpFor(100);
  EXPECT_TRUE(g_SetInfoQueue.IsEmpty());
  EXPECT_EQ(Sent(0xFF8C0007).size(), 2u);
  // The two sends are the immediate attempts of the two calls.
  EXPECT_EQ(Sent(0xFF8C0002).size(), 2u) << "the flushed sets were never sent again";
  EXPECT_EQ(TimersLeft(), 0u);
}
