// Threads, waits and synchronisation objects on the virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

namespace {

// Exercises thread, wait and synchronisation calls as a program would make them, with the test
// thread acting as one more simulated thread. Virtual time passes inside the host's run calls and
// inside waits that block, so elapsed times can be compared exactly. Workers receive a pointer to
// a job on the test's stack, or a bare handle, and leave their results there for the test to read.
// A test therefore lets its worker finish, by a wait or a long enough run, before that job goes
// out of scope.
class SyncTest : public ::testing::Test {
 protected:
  kvtest::Host host;
};

// The worker writes wokeAt while the test thread may read it, hence the atomic. Zero means "not
// woken yet", which works because the sleep ends at a later time than 0.
struct SleepJob {
  DWORD ms;
  std::atomic<uint64_t> wokeAt{0};
};

DWORD WINAPI SleepThenRecord(LPVOID p) {
  auto* job = static_cast<SleepJob*>(p);
  Sleep(job->ms);
  job->wokeAt = GetTickCount();
  return 7;
}

TEST_F(SyncTest, AWorkerSleepEndsExactlyOnTheVirtualClock) {
  SleepJob job{300};
  HANDLE t = CreateThread(nullptr, 0, SleepThenRecord, &job, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // Stops one millisecond short of the 300 ms sleep, so the worker must still be asleep; the later
  // run of 1 ms reaches 300 exactly.
  host.RunFor(299);
  EXPECT_EQ(job.wokeAt, 0u);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  host.RunFor(1);
  EXPECT_EQ(job.wokeAt, 300u);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(CloseHandle(t));
  // The handle was closed just above and nothing has been opened since, so the same value must now
  // be refused.
  EXPECT_FALSE(CloseHandle(t));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SyncTest, WaitTimesOutAtItsDeadlineAndSeesAnEventSetBeforeIt) {
  HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  uint64_t start = host.Now();
  EXPECT_EQ(WaitForSingleObject(ev, 500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(host.Now() - start, 500u);

  // A lambda that captures cannot become a plain thread procedure, so the handle travels through
  // the thread parameter.
  struct Job {
    HANDLE ev;
  } job{ev};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        Sleep(120);
        SetEvent(static_cast<Job*>(p)->ev);
        return 0;
      },
      &job, 0, nullptr);
  // The first wait left the clock at 500. The worker's 120 ms sleep also starts there, so the
  // event is set at 620 and the wait ends after 120 ms, well before its 1000 ms limit.
  start = host.Now();
  EXPECT_EQ(WaitForSingleObject(ev, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(host.Now() - start, 120u);
  // Auto-reset: taken by the wait above.
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The worker may still be on its way out after SetEvent, so it is joined before its job and the
  // event go away.
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  CloseHandle(ev);
}

TEST_F(SyncTest, ManualResetEventReleasesEveryWaiterUntilReset) {
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> released{0};
  struct Job {
    HANDLE ev;
    std::atomic<int>* released;
  } job{ev, &released};
  std::vector<HANDLE> threads;
  for (int i = 0; i < 3; ++i)
    threads.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* j = static_cast<Job*>(p);
          if (WaitForSingleObject(j->ev, INFINITE) == WAIT_OBJECT_0) ++*j->released;
          return 0;
        },
        &job, 0, nullptr));
  // Lets all three workers block on the event first. Without this, SetEvent could come before
  // their waits and the release of threads already waiting would go untested.
  host.RunUntilIdle();
  EXPECT_EQ(released, 0);
  SetEvent(ev);
  // Waiting for the threads themselves, not for the counter, ensures that each increment is done
  // before the count is read.
  EXPECT_EQ(WaitForMultipleObjects(3, threads.data(), TRUE, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(released, 3);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  ResetEvent(ev);
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  for (HANDLE t : threads) CloseHandle(t);
  CloseHandle(ev);
}

TEST_F(SyncTest, NamedObjectsShareOneNamespace) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "Shared");
  // Creating over an existing name still returns a valid handle; only the last error tells the two
  // cases apart, so it is read before any other call can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "Shared");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_NE(b, nullptr);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  // The name belongs to an event: a mutex cannot have it.
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Shared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // This is a third handle to the same event, so the name stays taken until a, b and c are all
  // closed.
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "Shared");
  EXPECT_NE(c, nullptr);
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  // With every handle closed the name is free again.
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "Shared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SyncTest, MutexIsRecursiveAndOnlyItsOwnerReleasesIt) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  // Creation with initial ownership counts as one hold and this wait as a second, so two releases
  // succeed below and the third fails.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner again
  struct Job {
    HANDLE m;
    // Both results start as the opposite of what is expected (0 equals WAIT_OBJECT_0), so a worker
    // that never ran cannot pass the checks.
    DWORD waitResult = 0;
    BOOL released = TRUE;
  } job{m};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* j = static_cast<Job*>(p);
        j->released = ReleaseMutex(j->m);
        j->waitResult = WaitForSingleObject(j->m, 100);
        return 0;
      },
      &job, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  EXPECT_FALSE(job.released);
  EXPECT_EQ(job.waitResult, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(t);
  CloseHandle(m);
}

TEST_F(SyncTest, AMutexWhoseOwnerEndedIsAbandonedToTheNextWaiter) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
        return 0;  // ends while owning it
      },
      m, 0, nullptr);
  // The owner must have ended before the next wait, otherwise the mutex would still be held and a
  // zero wait would time out.
  WaitForSingleObject(t, INFINITE);
  // WAIT_ABANDONED still grants ownership. The wait after it adds a second hold, which is why the
  // mutex is released twice.
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // ours now, plainly
  ReleaseMutex(m);
  ReleaseMutex(m);
  CloseHandle(t);
  CloseHandle(m);
}

TEST_F(SyncTest, SemaphoreCountsAndRefusesToOverflow) {
  HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 10), static_cast<DWORD>(WAIT_TIMEOUT));
  LONG previous = -1;
  // The count goes from 0 to its maximum of 2 in one call and previous receives the old 0. One
  // more release would make 3, so it is refused.
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
  CloseHandle(s);
}

TEST_F(SyncTest, WaitForAnyReportsTheFirstSignalledIndex) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE b = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Waiting for all needs a as well, which is never set, so b being signalled is not enough.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  // One invalid handle fails the whole call, even though the other is valid.
  HANDLE bad[] = {a, reinterpret_cast<HANDLE>(0x12345)};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(SyncTest, ABusyWorkerHoldsTheClockUntilItWaits) {
  // The worker computes for a while (busy, no kernel wait) and then sleeps;
  // time may not move while it computes, so its Sleep runs from 0 to 100.
  struct Job {
    // sleptFrom starts at 99 so that the expected 0 can only come from the worker's own write.
    std::atomic<uint64_t> sleptFrom{99}, wokeAt{0};
  } job;
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* j = static_cast<Job*>(p);
        // volatile keeps the compiler from removing the loop, which would leave the worker with
        // nothing to be busy with.
        volatile unsigned sink = 0;
        for (unsigned i = 0; i < 20000000; ++i) sink = sink + i;
        j->sleptFrom = GetTickCount();
        Sleep(100);
        j->wokeAt = GetTickCount();
        return 0;
      },
      &job, 0, nullptr);
  host.RunFor(150);
  EXPECT_EQ(job.sleptFrom, 0u);
  EXPECT_EQ(job.wokeAt, 100u);
  CloseHandle(t);
}

TEST_F(SyncTest, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        *static_cast<std::atomic<bool>*>(p) = true;
        return 0;
      },
      &ran, CREATE_SUSPENDED, nullptr);
  host.RunFor(100);
  EXPECT_FALSE(ran);
  // ResumeThread returns the suspend count from before the call: 1 for a thread created suspended.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  CloseHandle(t);
}

TEST_F(SyncTest, AThrowingThreadEndsWithCodeOneAndTheMachineGoesOn) {
  HANDLE t = CreateThread(
      nullptr, 0, [](LPVOID) -> DWORD { throw std::runtime_error("boom"); }, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 1u);
  CloseHandle(t);
}

TEST_F(SyncTest, CriticalSectionExcludesAndCountsAsIdleWhileBlocked) {
  // Static, so that the captureless lambda below can name it directly.
  static CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // recursive
  struct Job {
    std::atomic<uint64_t> enteredAt{0};
  } job;
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        EXPECT_FALSE(TryEnterCriticalSection(&cs));
        EnterCriticalSection(&cs);
        // The added 1 keeps an entry at time 0 distinct from "never entered". Entry at 200 is
        // recorded as 201.
        static_cast<Job*>(p)->enteredAt = GetTickCount() + 1;
        LeaveCriticalSection(&cs);
        return 0;
      },
      &job, 0, nullptr);
  host.RunFor(200);  // the worker is blocked, so the clock moves
  EXPECT_EQ(job.enteredAt, 0u);
  // Undoes only one of the two entries, so the worker must stay blocked until the second leave.
  LeaveCriticalSection(&cs);
  host.RunUntilIdle();
  EXPECT_EQ(job.enteredAt, 0u);  // still held once
  LeaveCriticalSection(&cs);
  WaitForSingleObject(t, INFINITE);
  EXPECT_EQ(job.enteredAt, 201u);
  CloseHandle(t);
  DeleteCriticalSection(&cs);
}

TEST_F(SyncTest, InterlockedOperationsReturnWhatWindowsReturns) {
  LONG v = 5;
  // Increment and decrement return the new value, whereas the exchange calls below return the old
  // one: adding 2 to 9 returns 9 and leaves 11.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 2), 9);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 3), 11);  // no match: unchanged
  EXPECT_EQ(v, 11);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 11), 11);
  EXPECT_EQ(v, 1);
}

// ---- multimedia timers -----------------------------------------------------

struct MmLog {
  // The timer callback appends while the test reads, so both take this mutex. Each tick holds the
  // timer's id and the time it fired.
  std::mutex m;
  std::vector<std::pair<UINT, DWORD>> ticks;
};

void CALLBACK MmTick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* log = reinterpret_cast<MmLog*>(user);
  std::lock_guard<std::mutex> g(log->m);
  log->ticks.emplace_back(id, GetTickCount());
}

TEST_F(SyncTest, PeriodicMultimediaTimerTicksEveryPeriodUntilKilled) {
  MmLog log;
  UINT id = timeSetEvent(100, 10, MmTick, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  host.RunFor(350);
  {
    // The inner scope drops the lock before the clock runs again; a tick arriving while the test
    // held it would block in MmTick.
    std::lock_guard<std::mutex> g(log.m);
    ASSERT_EQ(log.ticks.size(), 3u);
    EXPECT_EQ(log.ticks[0].second, 100u);
    EXPECT_EQ(log.ticks[2].second, 300u);
  }
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
  host.RunFor(500);
  std::lock_guard<std::mutex> g(log.m);
  EXPECT_EQ(log.ticks.size(), 3u);
}

TEST_F(SyncTest, OneShotMultimediaTimerFiresOnceAndCanSetAnEvent) {
  MmLog log;
  UINT id = timeSetEvent(250, 10, MmTick, reinterpret_cast<DWORD_PTR>(&log), TIME_ONESHOT);
  HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // With TIME_CALLBACK_EVENT_SET the callback argument is taken as an event handle to set, not as
  // a function to call.
  timeSetEvent(40, 1, reinterpret_cast<LPTIMECALLBACK>(ev), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  EXPECT_EQ(WaitForSingleObject(ev, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(host.Now(), 40u);
  // Runs from 40 to 1040, past the other timer's 250, leaving room for a wrong second tick to
  // show.
  host.RunFor(1000);
  std::lock_guard<std::mutex> g(log.m);
  ASSERT_EQ(log.ticks.size(), 1u);
  EXPECT_EQ(log.ticks[0], std::make_pair(id, DWORD{250}));
  // A delay of 0 is refused, and 0 is the failure value, never a timer id.
  EXPECT_EQ(timeSetEvent(0, 1, MmTick, 0, TIME_ONESHOT), 0u);
  CloseHandle(ev);
}

}  // namespace
