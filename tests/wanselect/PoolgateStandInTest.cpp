// The sharing library's stand-in as the WAN selector and the soft-AP see it.
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Poolgate.h"
#include "tests/wanselect/WanpickFixture.h"
#include "wanselect/IcsConnectionInfo.h"
#include "wanselect/Poolgate.h"

namespace wanpicktest {
namespace {

// The stand-in's exports are the prototypes the program calls through.
static_assert(std::is_same_v<decltype(&sim::Poolgate::EnumConnectionsExport), wanpick::PoolgateEnumConnectionsProc>);
// Comparing the types turns a change of parameters, return type or calling convention on either
// side into a build error instead of a bad call at run time.
static_assert(std::is_same_v<decltype(&sim::Poolgate::EnableSharingExport), wanpick::PoolgateEnableSharingProc>);
static_assert(std::is_same_v<decltype(&sim::Poolgate::DisableSharingExport), wanpick::PoolgateDisableSharingProc>);
static_assert(
    std::is_same_v<decltype(&sim::Poolgate::GetSharingStatusExport), wanpick::PoolgateGetSharingStatusProc>);

using ::testing::ElementsAre;
using wanpick::_ICS_CONNECTION_INFO;

class PoolgateStandIn : public WanpickTest {
 protected:
  // The library is unbound while the thread is still attached to the simulated host, then the
  // thread is detached. This also runs after the soft-AP test, which never binds the library.
  void TearDown() override {
    wanpick::UnbindPoolgate();
    if (host_) host().Detach();
  }
};

TEST_F(PoolgateStandIn, FillsNoMoreRecordsThanAskedAndCutsLongNames) {
  // Three connections for two requested records: a plain one, one whose name is too long, and one
  // that must stay out of the buffer.
  Boot(Connection("LAN") + Connection(std::string(300, 'X'), "", "flags=0x5\n") +
       Connection("Modem", "", "kind=5\n"));
  host().AttachAs("Wanpick");
  ASSERT_TRUE(wanpick::BindPoolgate());
  const auto& pg = wanpick::Poolgate();
  // With a count of zero and no buffer the call still returns the total, which is how a caller
  // learns the size it needs.
  EXPECT_EQ(pg.EnumConnections(0, nullptr, 1, "lan"), 3u);

  std::vector<_ICS_CONNECTION_INFO> records(3);
  // Fills the buffer with a pattern, so that a record the call did not write can be told from one
  // it set to zero.
  std::memset(records.data(), 0x7F, records.size() * sizeof records[0]);
  // The result is again the total of 3, not the 2 records written.
  EXPECT_EQ(pg.EnumConnections(2, records.data(), 1, "lan"), 3u);
  EXPECT_STREQ(records[0].Name, "LAN");
  EXPECT_EQ(records[0].Kind, 0);  // the private connection, named without case
  EXPECT_EQ(records[0].Flags, 0x1u);
  // 283 of the 300 characters remain, and reading the field as a C string relies on a terminating
  // null after them.
  EXPECT_EQ(std::string(records[1].Name), std::string(283, 'X'));
  EXPECT_EQ(records[1].Kind, 1);
  EXPECT_EQ(records[1].Flags, 0x5u);
  EXPECT_EQ(records[2].Kind, 0x7F7F7F7F);  // beyond the count: untouched
}

TEST_F(PoolgateStandIn, ResultsAndTheCallLog) {
  // The [poolgate] section scripts what the calls return; status takes a list that is used up one
  // value per call.
  Boot(Connection("LAN") + Connection("WAN") + "[poolgate]\nenable=7\ndisable=6\nstatus=0,3\n");
  host().AttachAs("Wanpick");
  ASSERT_TRUE(wanpick::BindPoolgate());
  const auto& pg = wanpick::Poolgate();
  _ICS_CONNECTION_INFO records[2] = {};
  // Fetches the records that the sharing call is then given: index 1 is WAN and index 0 is LAN, in
  // the order they were booted.
  pg.EnumConnections(2, records, 1, "LAN");
  EXPECT_EQ(pg.EnableSharing(&records[1], &records[0], 1), 7);
  EXPECT_EQ(pg.DisableSharing(), 6);
  EXPECT_EQ(pg.GetSharingStatus(), 0);
  EXPECT_EQ(pg.GetSharingStatus(), 3);
  EXPECT_EQ(pg.GetSharingStatus(), 3);  // the last one repeats
  // ElementsAre wants exactly these entries in this order, so binding the library must not add a
  // call to the log. Records are logged by connection name, the buffer only as a word.
  EXPECT_THAT(CallTexts(), ElementsAre("EnumConnections(2, records, 1, \"LAN\") = 2",
                                       "EnableSharing(\"WAN\", \"LAN\", 1) = 7", "DisableSharing() = 6",
                                       "GetSharingStatus() = 0", "GetSharingStatus() = 3",
                                       "GetSharingStatus() = 3"));
  // A refused enable leaves the list as it was.
  EXPECT_EQ(poolgate().Connections()[1].flags, 0x1u);
}

// The soft-AP looks these exports up by name, so a renamed export would only show up here, not in
// the type checks above.
TEST_F(PoolgateStandIn, TheSoftApReachesItsDhcpExportsByName) {
  Boot("");
  host().AttachAs("Belvane");
  HMODULE module = LoadLibraryA("Poolgate.dll");
  ASSERT_NE(module, nullptr);
  // The detour through void* avoids the compiler warning about casting between unrelated function
  // types.
  auto enable = reinterpret_cast<int (*)(void*, int)>(
      reinterpret_cast<void*>(GetProcAddress(module, "Poolgate_EnableDhcpServer")));
  auto disable = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "Poolgate_DisableDhcpServer")));
  ASSERT_NE(enable, nullptr);
  ASSERT_NE(disable, nullptr);
  char buffer[32] = {};
  enable(buffer, 0);
  disable();
  // The results of both calls are checked through the log, which records each with its return
  // value.
  EXPECT_THAT(CallTexts(), ElementsAre("Poolgate_EnableDhcpServer(buffer, 0) = 0", "Poolgate_DisableDhcpServer() = 0"));
  // Gives back the reference taken by LoadLibraryA while the thread is still attached to the host.
  FreeLibrary(module);
}

}  // namespace
}  // namespace wanpicktest
