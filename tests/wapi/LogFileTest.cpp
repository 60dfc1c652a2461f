/*
 * Opens, closes and appends to the log file and reports to the event log from a simulated Corvina
 * process, then checks the outcome on the simulated machine. Put and Read go straight to that
 * machine's disk, so the expected bytes do not depend on the functions under test. A close returns
 * 1 if it had a log to close and 0 if nothing was open.
 */
#include <gtest/gtest.h>

#include "platform/Win32.h"
#include "platform/sim/EventLog.h"
#include "platform/sim/Disk.h"
#include "platform/testing/Host.h"
#include "wapi/LogFile.h"

using namespace pellam;

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::StartOptions options;
    options.exePath = "C:\\Program Files\\Korvel\\Corvina.exe";
    host.AttachAs("Corvina", options);
  }
  void TearDown() override {
    CloseLogFile();
    host.Detach();
  }
  void Put(const std::string& path, const std::string& text) { host.machine().Get<sim::Disk>().WriteFile(path, text); }
  std::optional<std::string> Read(const std::string& path) { return host.machine().Get<sim::Disk>().ReadFile(path); }

  kvtest::Host host;
};

TEST_F(LogFileTest, CreatedEmptyBesideTheExecutableAndEmptiedOnEachStart) {
  // The path has two backslashes before the file name, yet the checks below find the same file
  // under a path with one.
  EXPECT_EQ(LogFilePath(), "C:\\Program Files\\Korvel\\\\log.txt");
  Put("C:\\Program Files\\Korvel\\log.txt", std::string("from an earlier run"));
  ASSERT_EQ(OpenLogFile(LogFilePath().c_str()), 1);
  EXPECT_EQ(Read("C:\\Program Files\\Korvel\\log.txt"), std::string());
  // The mutex names the log while it is open.
  HANDLE again = CreateMutexA(nullptr, FALSE, "PellamProtocolMutex");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  // CreateMutexA returns a handle even when the name already exists. Left open, it would keep the
  // mutex alive after the log is closed.
  CloseHandle(again);
  ASSERT_EQ(CloseLogFile(), 1);
  EXPECT_EQ(Read("C:\\Program Files\\Korvel\\log.txt"), std::string());
  EXPECT_EQ(CloseLogFile(), 0);  // nothing left to close
}

TEST_F(LogFileTest, FolderThatCannotHoldTheFileFails) {
  EXPECT_EQ(OpenLogFile("C:\\No Such Folder\\\\log.txt"), 0);
  EXPECT_EQ(CloseLogFileOnly(), 0);
}

TEST_F(LogFileTest, AppendOpensOnlyAnExistingFile) {
  EXPECT_EQ(OpenLogFileAppend("C:\\Program Files\\Korvel\\missing.txt"), 0);
  Put("C:\\Program Files\\Korvel\\log.txt", std::string("kept"));
  ASSERT_EQ(OpenLogFileAppend(LogFilePath().c_str()), 1);
  EXPECT_EQ(CloseLogFileOnly(), 1);
  EXPECT_EQ(Read("C:\\Program Files\\Korvel\\log.txt"), std::string("kept"));
}

TEST_F(LogFileTest, EventLogReportCarriesTheText) {
  ASSERT_EQ(ReportToEventLog(1234, "adapter lost", EVENTLOG_WARNING_TYPE), 1);
  auto records = host.machine().Get<sim::EventLog>().Records();
  // Each test has a host of its own, so this report is the single record in the event log.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].source, "PellamProtocol");
  EXPECT_EQ(records[0].id, 1234u);
  EXPECT_EQ(records[0].type, EVENTLOG_WARNING_TYPE);
  EXPECT_EQ(records[0].category, 0);
  EXPECT_EQ(records[0].strings, std::vector<std::string>{"adapter lost"});
}

}  // namespace
