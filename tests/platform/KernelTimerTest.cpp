// Timers and the virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/Win32.h"
#include "platform/testing/Host.h"

namespace {

// Checks message timers, the virtual clock and the time conversions built on it. Timer callbacks
// append their id and time to this shared log while the host pumps messages, and the tests compare
// it with exact clock values. The log outlives a single test, so the fixture empties it before
// each one and then attaches the test thread to the host under a name.
std::vector<std::pair<UINT_PTR, DWORD>> g_fired;

void CALLBACK Record(HWND, UINT, UINT_PTR id, DWORD time) { g_fired.emplace_back(id, time); }

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fired.clear();
    host.AttachAs("TimerTest");
  }
  kvtest::Host host;
};

TEST_F(TimerTest, ThreadTimerFiresExactlyAtEachPeriod) {
  UINT_PTR id = SetTimer(nullptr, 0, 500, Record);
  ASSERT_NE(id, 0u);
  // Ends one millisecond before the first period is up; the next pump of 1 ms reaches 500.
  host.PumpFor(499);
  EXPECT_TRUE(g_fired.empty());
  host.PumpFor(1);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].second, 500u);
  host.PumpFor(1000);
  ASSERT_EQ(g_fired.size(), 3u);
  EXPECT_EQ(g_fired[1].second, 1000u);
  EXPECT_EQ(g_fired[2].second, 1500u);
  EXPECT_EQ(host.Now(), 1500u);
}

TEST_F(TimerTest, ThreadTimersGetUniqueIdsAndAKilledTimerNeverFires) {
  UINT_PTR a = SetTimer(nullptr, 0, 500, Record);
  UINT_PTR b = SetTimer(nullptr, 0, 500, Record);
  UINT_PTR c = SetTimer(nullptr, 0, 700, Record);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  host.PumpFor(500);
  EXPECT_EQ(g_fired.size(), 2u);
  EXPECT_TRUE(KillTimer(nullptr, b));
  EXPECT_FALSE(KillTimer(nullptr, b));  // gone already
  // Drops the two ticks from time 500, so the counts below cover only 500 to 2500.
  g_fired.clear();
  host.PumpFor(2000);
  for (const auto& f : g_fired) EXPECT_NE(f.first, b);
  // a fires at 1000..2500 (4 times), c at 700..2100 (3 times)
  EXPECT_EQ(std::count_if(g_fired.begin(), g_fired.end(), [&](auto& f) { return f.first == a; }), 4);
  EXPECT_EQ(std::count_if(g_fired.begin(), g_fired.end(), [&](auto& f) { return f.first == c; }), 3);
}

TEST_F(TimerTest, ResettingAThreadTimerByIdRestartsItsPeriod) {
  UINT_PTR a = SetTimer(nullptr, 0, 500, Record);
  host.PumpFor(400);
  // Passing an existing id replaces that timer instead of adding one. The period restarts at 400,
  // so the next tick comes at 900 and none at 500.
  EXPECT_EQ(SetTimer(nullptr, a, 500, Record), a);
  host.PumpFor(499);
  EXPECT_TRUE(g_fired.empty());
  host.PumpFor(1);
  ASSERT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(g_fired[0].second, 900u);
}

TEST_F(TimerTest, KillTimerFromInsideItsOwnCallbackStopsIt) {
  static int count;
  // The static keeps its value if the test is repeated in one process, so it is reset here.
  count = 0;
  SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    ++count;
    KillTimer(nullptr, id);
  });
  host.PumpFor(1000);
  EXPECT_EQ(count, 1);
}

TEST_F(TimerTest, ClockAndTimeFunctionsAgree) {
  // The expected values imply a clock that starts at 09:00:00, so 1500 ms later it reads second 1
  // and millisecond 500, while time() gives whole seconds only.
  host.RunFor(1500);
  EXPECT_EQ(GetTickCount(), 1500u);
  SYSTEMTIME st;
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 2026);
  EXPECT_EQ(st.wMonth, 12);
  EXPECT_EQ(st.wDay, 17);
  EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(st.wHour, 9);
  EXPECT_EQ(st.wSecond, 1);
  EXPECT_EQ(st.wMilliseconds, 500);
  EXPECT_EQ(kvcrt::time(nullptr), 1797498001);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wMilliseconds, 500);
  FILETIME again;
  ASSERT_TRUE(SystemTimeToFileTime(&back, &again));
  EXPECT_EQ(CompareFileTime(&ft, &again), 0);
}

TEST_F(TimerTest, SystemTimeToFileTimeRejectsImpossibleDates) {
  struct Case {
    WORD y, m, d, h;
    // The cases cover leap and common years, month 13, a 30-day month, hour 24 and a year before
    // 1601, where FILETIME begins.
    bool ok;
  } cases[] = {{2024, 2, 29, 0, true}, {2023, 2, 29, 0, false}, {2026, 13, 1, 0, false},
               {2026, 4, 31, 0, false}, {2026, 12, 31, 24, false}, {1600, 1, 1, 0, false}};
  for (const auto& c : cases) {
    // The third member is the day of the week, which the conversion ignores, so 0 does for every
    // date.
    SYSTEMTIME st{c.y, c.m, 0, c.d, c.h, 0, 0, 0};
    FILETIME ft;
    EXPECT_EQ(SystemTimeToFileTime(&st, &ft) != FALSE, c.ok) << c.y << "-" << c.m << "-" << c.d << " " << c.h;
  }
}

TEST_F(TimerTest, SleepOnTheTestThreadAdvancesTheClockExactly) {
  // No host run call is needed: the sleeping test thread itself lets the clock move.
  Sleep(250);
  EXPECT_EQ(host.Now(), 250u);
}

}  // namespace
