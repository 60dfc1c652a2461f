// Per-process globals (AfxProcessLocal): each process starts from the
// record's initial values, its threads share its copy, and a thread of no
// process reaches the running process's copy or, with none, the machine's.
#include <gtest/gtest.h>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "platform/testing/Host.h"

namespace {

struct TallyGlobals {
  static constexpr char kProgram[] = "Tally";
  int count = 10;
  int seenByWorker = 0;
};

TallyGlobals& Tally() { return AfxProcessLocal<TallyGlobals>(); }

DWORD WINAPI Worker(LPVOID) {
  Tally().seenByWorker = Tally().count;
  return 0;
}

// Counts once, lets a worker thread read the count, then runs until ended.
int TallyProgram(const std::string&) {
  ++Tally().count;
  HANDLE worker = CreateThread(nullptr, 0, &Worker, nullptr, 0, nullptr);
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

}  // namespace

class ProcessLocalTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::RegisterProgram("Tally", TallyProgram); }

  kvtest::ProcessRef Start() {
    auto p = host_.Start("Tally");
    host_.RunUntilIdle();
    return p;
  }
  TallyGlobals Of(const kvtest::ProcessRef& p) {
    TallyGlobals copy;
    host_.RunOn(p, [&] { copy = Tally(); });
    return copy;
  }
  void End(const kvtest::ProcessRef& p) {
    host_.Terminate(p, 0);
    ASSERT_TRUE(host_.WaitForExit(p, 1000));
  }

  kvtest::Host host_;
};

TEST_F(ProcessLocalTest, EachProcessStartsFromTheInitialValuesAndItsThreadsShareThem) {
  auto first = Start();
  EXPECT_EQ(Of(first).count, 11);
  EXPECT_EQ(Of(first).seenByWorker, 11);
  auto second = Start();
  EXPECT_EQ(Of(second).count, 11);
  EXPECT_EQ(Of(second).seenByWorker, 11);
  host_.RunOn(second, [] { Tally().count = 40; });
  EXPECT_EQ(Of(first).count, 11);
  End(first);
  End(second);
  auto third = Start();
  EXPECT_EQ(Of(third).count, 11);
}

TEST_F(ProcessLocalTest, AThreadOfNoProcessUsesTheEarliestRunningProcessElseTheMachine) {
  // Nothing of the program runs: the machine's copy, which no process sees.
  EXPECT_EQ(Tally().count, 10);
  Tally().count = 5;
  auto first = Start();
  EXPECT_EQ(Of(first).count, 11);
  auto second = Start();
  host_.RunOn(second, [] { Tally().count = 30; });
  EXPECT_EQ(Tally().count, 11);
  Tally().count = 12;
  EXPECT_EQ(Of(first).count, 12);
  End(first);
  EXPECT_EQ(Tally().count, 30);
  End(second);
  EXPECT_EQ(Tally().count, 5);
}

TEST_F(ProcessLocalTest, AnAttachedThreadUsesItsOwnProcess) {
  auto running = Start();
  host_.AttachAs("Tally");
  EXPECT_EQ(Tally().count, 10);
  Tally().count = 70;
  host_.Detach();
  EXPECT_EQ(Of(running).count, 11);
}
