// The station's debug log ("C:\Corvina_test.txt") on a disk that fails the
// write: the append is reported and the log keeps every line it had, with no
// torn line after them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sim/Disk.h"
#include "station/shell/ActionQueue.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

const char kLog[] = "C:\\Corvina_test.txt";

std::string IniWithDebugFile() {
  std::string ini = kvtest::DefaultCorvinaIni();
  return ini.replace(ini.find("OpenFile=0"), 10, "OpenFile=1");
}

TEST(DebugLog, AnAppendThatFailsIsReportedAndKeepsTheLog) {
  ShellMachine m("", IniWithDebugFile());
  auto p = m.Start("-s");
  const std::string before = m.disk().ReadFile(kLog).value_or("") + "Start to set window handle\r\n";
  m.disk().WriteFile(kLog, before);
  auto append = [&] { return m.Read(p, [] { return corvina::AppendDebugText("Event subscription done\n"); }); };

  struct Fault {
    const char* name;
    std::optional<uint64_t> free;
    bool readOnly;
  };
  for (const Fault& f : {Fault{"full", 0, false}, Fault{"fills after 6 bytes", 6, false},
                         Fault{"read-only", std::nullopt, true}}) {
    SCOPED_TRACE(f.name);
    m.disk().SetFreeSpace(f.free);
    m.disk().SetReadOnly(kLog, f.readOnly);
    EXPECT_FALSE(append());
    EXPECT_EQ(m.disk().ReadFile(kLog), before);
    m.disk().SetFreeSpace(std::nullopt);
    m.disk().SetReadOnly(kLog, false);
  }
  EXPECT_TRUE(append());
  EXPECT_EQ(m.disk().ReadFile(kLog), before + "Event subscription done\r\n");
}

}  // namespace
