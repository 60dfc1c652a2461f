// The WAN selector run as a program on the simulated machine, driven as the
// user and the sharing library would.
#include <ostream>
#include <string>
#include <vector>

#include "tests/wanselect/WanpickFixture.h"
#include "wanselect/WanSelectApp.h"
#include "wanselect/WanSelectDlg.h"
#include "wanselect/resources/WanpickResources.h"

namespace wanpicktest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The private side of the sharing in most tests, passed to the program as its command line.
const char kLan[] = "Wireless Network Connection";

// The log text of the counting call, which passes no record buffer and gets back the number of
// connections. These helpers must match the library's call texts character for character.
std::string Enum(const std::string& lan, int n) {
  return "EnumConnections(0, null, 1, \"" + lan + "\") = " + std::to_string(n);
}
// The log text of the call that follows the count: it offers room for `n` records and receives as
// many.
std::string EnumFill(const std::string& lan, int n) {
  return "EnumConnections(" + std::to_string(n) + ", records, 1, \"" + lan + "\") = " + std::to_string(n);
}
// The public connection comes first, the private one second. The text ends in the result 0, so it
// matches a successful call only; tests of a refusal use EnableCalls instead.
std::string Enable(const std::string& pub, const std::string& priv) {
  return "EnableSharing(\"" + pub + "\", \"" + priv + "\", 1) = 0";
}

// Counts calls whatever their arguments or result, which suits tests that expect none at all.
int EnableCalls(sim::Poolgate& pg) {
  int n = 0;
  for (const auto& c : pg.Calls()) n += c.function == "EnableSharing";
  return n;
}

// ---------------------------------------------------------------------------
// Turning sharing off.

struct DisableCase {
  const char* name;
  // What the simulated DisableSharing returns; 6 is the value that makes the program ask for the
  // status.
  int disable;
  // The answers of GetSharingStatus in call order, separated by commas: "1,3" gives 1 and then 3.
  const char* status;
  // The complete expected call log, so an extra status query fails the case too.
  std::vector<std::string> calls;
  bool fails;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DisableCase.
void PrintTo(const DisableCase& c, std::ostream* os) { *os << c.name; }

class DisableSharing : public WanpickTest, public ::testing::WithParamInterface<DisableCase> {};

// After a result of 6, a first status of 0 fails at once. With another first status the second one
// decides: "3,1" succeeds although it began with 3, while "1,3" fails.
TEST_P(DisableSharing, AsksTheStatusOnlyOnSixAndReportsFailure) {
  const DisableCase& c = GetParam();
  Boot(Connection(kLan) + Connection("Local Area Connection") + "[poolgate]\ndisable=" +
       std::to_string(c.disable) + "\nstatus=" + c.status + "\n");
  // Has to stand between Boot, which replaces the machine and clears the views, and Start, which
  // already runs the program through the call.
  WatchWaitWindowAt("DisableSharing");
  auto p = Start("ICS_DOWN");

  EXPECT_EQ(CallTexts(), c.calls);
  // An ASSERT, because the lines below index the first view.
  ASSERT_EQ(waitViews_.size(), 1u);
  EXPECT_TRUE(waitViews_[0].visible);
  EXPECT_EQ(waitViews_[0].text, WANPICK_TEXT_DISABLING);
  if (c.fails) {
    // The program is held by its message box and can end only once that is answered.
    ASSERT_FALSE(host().HasExited(p));
    EXPECT_THAT(Boxes(), ElementsAre(std::string("ICS|") + WANPICK_TEXT_DISABLE_FAILED));
    // The wait window steps aside while the user reads the message.
    EXPECT_THAT(host().DescribeWindows(), Not(HasSubstr("\"" WANPICK_TEXT_DISABLING "\" visible")));
    EXPECT_TRUE(host().AnswerMessageBox(IDOK));
  } else {
    EXPECT_THAT(Boxes(), IsEmpty());
  }
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_THAT(host().DescribeWindows(), Not(HasSubstr("process=Wanpick")));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Results, DisableSharing,
    ::testing::Values(
        DisableCase{"Done", 0, "1", {"DisableSharing() = 0"}, false},
        DisableCase{"OtherResult", 2, "0", {"DisableSharing() = 2"}, false},
        DisableCase{"StatusZero", 6, "0", {"DisableSharing() = 6", "GetSharingStatus() = 0"}, true},
        DisableCase{"SecondStatusThree",
                    6,
                    "1,3",
                    {"DisableSharing() = 6", "GetSharingStatus() = 1", "GetSharingStatus() = 3"},
                    true},
        DisableCase{"ThreeTwice",
                    6,
                    "3,3",
                    {"DisableSharing() = 6", "GetSharingStatus() = 3", "GetSharingStatus() = 3"},
                    true},
        DisableCase{"StatusOk",
                    6,
                    "1,1",
                    {"DisableSharing() = 6", "GetSharingStatus() = 1", "GetSharingStatus() = 1"},
                    false},
        DisableCase{"ThreeThenOk",
                    6,
                    "3,1",
                    {"DisableSharing() = 6", "GetSharingStatus() = 3", "GetSharingStatus() = 1"},
                    false}),
    [](const ::testing::TestParamInfo<DisableCase>& info) { return std::string(info.param.name); });

// In lower case the word is taken for the name of the LAN connection. A connection of that name
// exists here, so the run ends in an EnableSharing call with it as the private side, and
// DisableSharing is never called.
TEST_F(WanpickTest, TheKeywordIsCaseSensitive) {
  Boot(Connection("ics_down") + Connection("Local Area Connection"));
  auto p = Start("ics_down");
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_THAT(CallTexts(), ElementsAre(Enum("ics_down", 2), EnumFill("ics_down", 2), Enum("ics_down", 2),
                                       EnumFill("ics_down", 2), Enable("Local Area Connection", "ics_down")));
}

// ---------------------------------------------------------------------------
// Turning sharing on.

TEST_F(WanpickTest, TwoUsableConnectionsShareAtOnceWithoutTheSelector) {
  // The order matters at the end of the test, where entry 0 is the public side and entry 1 the
  // private one.
  Boot(Connection("Local Area Connection", "Fast Ethernet Adapter") + Connection(kLan));
  WatchWaitWindowAt("EnableSharing");
  auto p = Start(kLan);
  ASSERT_TRUE(host().WaitForExit(p, 1000));

  // With two usable connections the list is read twice, a count and a fill each time, before the
  // pair is shared.
  EXPECT_THAT(CallTexts(), ElementsAre(Enum(kLan, 2), EnumFill(kLan, 2), Enum(kLan, 2), EnumFill(kLan, 2),
                                       Enable("Local Area Connection", kLan)));
  EXPECT_THAT(Boxes(), IsEmpty());
  ASSERT_EQ(waitViews_.size(), 1u);
  const WaitWindowView& v = waitViews_[0];
  EXPECT_TRUE(v.visible);
  EXPECT_FALSE(v.selectorVisible);
  EXPECT_TRUE(v.topmost);
  EXPECT_EQ(v.text, WANPICK_TEXT_ENABLING);
  int width = v.rect.right - v.rect.left, height = v.rect.bottom - v.rect.top;
  // Centred on a screen of 1024 by 768: a window 300 wide would start at (1024 - 300) / 2 = 362.
  EXPECT_EQ(v.rect.left, (1024 - width) / 2);
  EXPECT_EQ(v.rect.top, (768 - height) / 2);
  // The library now reports the pair as sharing.
  auto list = poolgate().Connections();
  // 0x5 is what the public side of a sharing pair carries and 0x9 the private side; tests below
  // boot with these values to start from existing sharing.
  EXPECT_EQ(list[0].flags, 0x5u);
  EXPECT_EQ(list[1].flags, 0x9u);
}

TEST_F(WanpickTest, ThreeOrMoreOfferTheSelectorAndShareTheChosenOne) {
  // Of the six connections the LAN itself, the Bluetooth one and the one of kind 5 drop out, which
  // leaves three to offer.
  Boot(Connection(kLan, "Korvel Wireless LAN Card") + Connection("Local Area Connection", "Fast Ethernet Adapter") +
       Connection("Bluetooth PAN", "Bluetooth Device (Personal Area Network)") +
       Connection("Mobile Broadband", "Broadband Modem") + Connection("Satellite", "Sat Modem", "kind=5\n") +
       Connection("Dial-up Connection"));
  WatchWaitWindowAt("EnableSharing");
  auto p = Start(kLan);
  HWND selector = SelectorWindow();
  ASSERT_NE(selector, nullptr);
  EXPECT_TRUE(IsWindowVisible(selector));
  // Offered by adapter description, in list order; a connection without a
  // known adapter under its own name; Bluetooth and kind 5 never.
  EXPECT_THAT(ComboItems(p), ElementsAre("Fast Ethernet Adapter", "Broadband Modem", "Dial-up Connection"));
  EXPECT_EQ(LanText(), "Korvel Wireless LAN Card");
  // Filling the selector only reads the list; sharing waits for OK.
  EXPECT_EQ(EnableCalls(poolgate()), 0);

  SelectCombo(2);
  // Drops the enumerations made while the selector was filled, so that the log below shows just
  // what OK sets off.
  poolgate().ClearCalls();
  host().Click(selector, IDOK);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  // OK reads the list afresh. The count is 6 because the library also lists the connections that
  // the program leaves out. The chosen entry and the LAN reach EnableSharing by connection name,
  // even where a description was displayed.
  EXPECT_THAT(CallTexts(), ElementsAre(Enum(kLan, 6), EnumFill(kLan, 6), Enable("Dial-up Connection", kLan)));
  ASSERT_EQ(waitViews_.size(), 1u);
  EXPECT_TRUE(waitViews_[0].visible);
  // The selector stays open behind the wait window while the library works.
  EXPECT_TRUE(waitViews_[0].selectorVisible);
  EXPECT_EQ(waitViews_[0].text, WANPICK_TEXT_ENABLING);
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(WanpickTest, TheFirstEntryIsChosenUnlessTheUserPicksAnother) {
  Boot(Connection(kLan) + Connection("Local Area Connection") + Connection("Mobile Broadband"));
  auto p = Start(kLan);
  ASSERT_NE(SelectorWindow(), nullptr);
  // No entry is picked before OK, so this depends on the combo box starting with its first item
  // selected.
  host().Click(SelectorWindow(), IDOK);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(CallTexts().back(), Enable("Local Area Connection", kLan));
}

TEST_F(WanpickTest, CancelAsksNothing) {
  Boot(Connection(kLan) + Connection("Local Area Connection") + Connection("Mobile Broadband"));
  auto p = Start(kLan);
  ASSERT_NE(SelectorWindow(), nullptr);
  host().Click(SelectorWindow(), IDCANCEL);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(EnableCalls(poolgate()), 0);
  EXPECT_THAT(Boxes(), IsEmpty());
}

// Connections that can never share are neither counted nor offered: with
// one of them in the list, the two others are shared at once.
struct LeftOutCase {
  const char* name;
  std::string connection;
};
void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

class LeftOut : public WanpickTest, public ::testing::WithParamInterface<LeftOutCase> {};

TEST_P(LeftOut, IsNotCounted) {
  // If the extra connection counted, there would be three usable ones: the selector would open and
  // wait, and the program would not exit by itself.
  Boot(Connection(kLan) + GetParam().connection + Connection("Local Area Connection"));
  auto p = Start(kLan);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(CallTexts().back(), Enable("Local Area Connection", kLan));
  EXPECT_THAT(Boxes(), IsEmpty());
}

// The word Bluetooth is matched in any letter case within the description, or within the
// connection's name when it has no description. Kind 5 and flags of 0x4 exclude a connection
// regardless of its texts.
INSTANTIATE_TEST_SUITE_P(
    Connections, LeftOut,
    ::testing::Values(LeftOutCase{"BluetoothUpper", Connection("PAN", "BLUETOOTH Adapter")},
                      LeftOutCase{"BluetoothMixed", Connection("PAN", "Generic bluetooth Radio")},
                      LeftOutCase{"BluetoothByName", Connection("My Bluetooth Link")},
                      LeftOutCase{"KindFive", Connection("Satellite", "Sat Modem", "kind=5\n")},
                      LeftOutCase{"NotAvailable", Connection("Unplugged", "Gigabit Adapter", "flags=0x4\n")}),
    [](const ::testing::TestParamInfo<LeftOutCase>& info) { return std::string(info.param.name); });

TEST_F(WanpickTest, FewerThanTwoUsableConnections) {
  // No connection at all, the LAN alone, and the LAN beside one that is not counted.
  for (const std::string& list : {std::string(), Connection(kLan),
                                  Connection(kLan) + Connection("PAN", "Bluetooth Device")}) {
    SCOPED_TRACE(list);
    // The section header keeps the description from being empty when the list is.
    Boot(list + "[poolgate]\n");
    auto p = Start(kLan);
    ASSERT_FALSE(host().HasExited(p));
    // The caption is "Wanpick" for conditions that stop the program before a choice, and "ICS"
    // where turning sharing on or off failed.
    EXPECT_THAT(Boxes(), ElementsAre(std::string("Wanpick|") + WANPICK_TEXT_TOO_FEW));
    EXPECT_TRUE(host().AnswerMessageBox(IDOK));
    ASSERT_TRUE(host().WaitForExit(p, 1000));
    EXPECT_EQ(EnableCalls(poolgate()), 0);
    EXPECT_EQ(SelectorWindow(), nullptr);  // ended before it was shown
  }
}

TEST_F(WanpickTest, AnotherConnectionAlreadyShares) {
  // The second connection is already a public side while the LAN is not its private side, so the
  // program stops, although three usable connections would otherwise open the selector.
  Boot(Connection(kLan) + Connection("Local Area Connection", "", "flags=0x5\n") + Connection("Mobile Broadband"));
  auto p = Start(kLan);
  EXPECT_THAT(Boxes(), ElementsAre(std::string("Wanpick|") + WANPICK_TEXT_ALREADY_BOUND));
  EXPECT_TRUE(host().AnswerMessageBox(IDOK));
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(EnableCalls(poolgate()), 0);
}

TEST_F(WanpickTest, SharingThatAlreadyServesThisLanMayBeChosenAgain) {
  // Flags of 0x9 on the LAN show that the existing sharing is its own, which is what separates
  // this case from the one above.
  Boot(Connection(kLan, "", "flags=0x9\n") + Connection("Local Area Connection", "", "flags=0x5\n") +
       Connection("Mobile Broadband"));
  auto p = Start(kLan);
  EXPECT_THAT(Boxes(), IsEmpty());
  ASSERT_NE(SelectorWindow(), nullptr);
  // The LAN is not offered, so index 1 is Mobile Broadband, the third connection in the list.
  SelectCombo(1);
  host().Click(SelectorWindow(), IDOK);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(CallTexts().back(), Enable("Mobile Broadband", kLan));
}

TEST_F(WanpickTest, TheLibraryRefusesToEnable) {
  Boot(Connection(kLan) + Connection("Local Area Connection") + "[poolgate]\nenable=1\n");
  auto p = Start(kLan);
  EXPECT_THAT(Boxes(), ElementsAre(std::string("ICS|") + WANPICK_TEXT_ENABLE_FAILED));
  EXPECT_TRUE(host().AnswerMessageBox(IDOK));
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  // The refusal is reported after a single attempt; the program does not try again.
  EXPECT_EQ(EnableCalls(poolgate()), 1);
}

// The LAN connection named on the command line is not among the usable
// ones: nothing can be shared with it, and the user is told so.
TEST_F(WanpickTest, ALanConnectionThatIsNotUsableFailsAloud) {
  // The LAN is absent, has flags of 0x0, or is a Bluetooth adapter. Two usable connections remain
  // each time, so the program goes straight to sharing and fails there.
  for (const std::string& lan : {std::string(), Connection(kLan, "", "flags=0x0\n"),
                                 Connection(kLan, "Bluetooth LAN")}) {
    SCOPED_TRACE(lan);
    Boot(lan + Connection("Local Area Connection") + Connection("Mobile Broadband") + "[poolgate]\n");
    auto p = Start(kLan);
    // Accepts a selector that was never created as well as one that exists but is hidden.
    EXPECT_FALSE(SelectorWindow() && IsWindowVisible(SelectorWindow()));
    EXPECT_THAT(Boxes(), ElementsAre(std::string("ICS|") + WANPICK_TEXT_ENABLE_FAILED));
    EXPECT_TRUE(host().AnswerMessageBox(IDOK));
    ASSERT_TRUE(host().WaitForExit(p, 1000));
    EXPECT_EQ(EnableCalls(poolgate()), 0);
  }
}

TEST_F(WanpickTest, AMissingLanConnectionWithTheSelectorFailsAloud) {
  // Three usable connections open the selector even without the LAN, so the failure surfaces only
  // after OK.
  Boot(Connection("Local Area Connection") + Connection("Mobile Broadband") + Connection("Dial-up"));
  auto p = Start(kLan);
  ASSERT_NE(SelectorWindow(), nullptr);
  // With no record to take a description from, the field shows the name from the command line.
  EXPECT_EQ(LanText(), kLan);
  EXPECT_THAT(ComboItems(p), ElementsAre("Local Area Connection", "Mobile Broadband", "Dial-up"));
  host().Click(SelectorWindow(), IDOK);
  // The click leads to a message box and not to an exit, so the program has to run until it waits
  // there before the boxes are read.
  host().RunUntilIdle();
  EXPECT_THAT(Boxes(), ElementsAre(std::string("ICS|") + WANPICK_TEXT_ENABLE_FAILED));
  EXPECT_TRUE(host().AnswerMessageBox(IDOK));
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(EnableCalls(poolgate()), 0);
}

TEST_F(WanpickTest, TheFirstRecordThatNamesTheLanWithoutCaseIsThePrivateOne) {
  Boot(Connection("lan", "", "kind=1\n") + Connection("LAN", "", "kind=0\n") + Connection("WAN"));
  auto p = Start("LAN");
  // The combo box leaves out the exact match "LAN" but keeps "lan". The private side is looked up
  // without case, where "lan" comes first, and so it is the one passed to EnableSharing below.
  EXPECT_THAT(ComboItems(p), ElementsAre("lan", "WAN"));
  SelectCombo(1);
  host().Click(SelectorWindow(), IDOK);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(CallTexts().back(), Enable("WAN", "lan"));
}

// ---------------------------------------------------------------------------
// Names and lists larger than the program's buffers.

TEST_F(WanpickTest, AtMostTenCandidatesAreOffered) {
  std::string list = Connection(kLan);
  for (int i = 1; i <= 12; ++i) list += Connection("Line " + std::to_string(i));
  Boot(list);
  auto p = Start(kLan);
  auto items = ComboItems(p);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "Line 1");
  EXPECT_EQ(items.back(), "Line 10");
  // Index 9 is the last entry kept, which shows that the tenth slot is usable and not merely
  // displayed.
  SelectCombo(9);
  host().Click(SelectorWindow(), IDOK);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(CallTexts().back(), Enable("Line 10", kLan));
}

TEST_F(WanpickTest, LongNamesAreCutToTheirSlotsWithoutHarm) {
  const std::string longName(283, 'W');
  const std::string longLan = std::string(200, 'L');
  Boot(Connection(longLan) + Connection(longName) + Connection("Local Area Connection") +
       Connection("Mobile Broadband"));
  // The command line keeps 127 characters of the LAN name: the library
  // sees that as the private connection, which is then not in its list.
  auto p = Start(longLan);
  ASSERT_NE(SelectorWindow(), nullptr);
  EXPECT_EQ(LanText(), longLan.substr(0, 127));
  auto items = ComboItems(p);
  // The 127 characters kept of the LAN's name no longer equal its 200, so the LAN is not
  // recognised and appears among the candidates, making four.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], longLan.substr(0, 127));
  EXPECT_EQ(items[1], longName.substr(0, 127));
  host().Click(SelectorWindow(), IDCANCEL);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(EnableCalls(poolgate()), 0);
}

TEST_F(WanpickTest, ACutCandidateNameFailsAloudInsteadOfSharingAnother) {
  const std::string longName(283, 'W');
  const std::string cutName = longName.substr(0, 127);
  // The third connection's real name equals the first 127 characters of the second's, so the two
  // look identical in the combo box.
  Boot(Connection(kLan) + Connection(longName) + Connection(cutName) + Connection("Modem"));
  auto p = Start(kLan);
  ASSERT_NE(SelectorWindow(), nullptr);
  ASSERT_THAT(ComboItems(p), ElementsAre(cutName, cutName, "Modem"));
  // The first entry is the long name, which the program kept only in part:
  // the connection that answers to that part is another one.
  SelectCombo(0);
  host().Click(SelectorWindow(), IDOK);
  host().RunUntilIdle();
  EXPECT_THAT(Boxes(), ElementsAre(std::string("ICS|") + WANPICK_TEXT_ENABLE_FAILED));
  EXPECT_TRUE(host().AnswerMessageBox(IDOK));
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  // Sharing by the cut text would have reached the wrong connection, so no call may be made.
  EXPECT_EQ(EnableCalls(poolgate()), 0);
}

TEST_F(WanpickTest, ANameThatFitsItsSlotExactlyIsShared) {
  // 127 characters and the zero fill a slot of 128, the longest name that still survives whole.
  const std::string name(127, 'W');
  Boot(Connection(kLan) + Connection(name) + Connection("Modem"));
  auto p = Start(kLan);
  SelectCombo(0);
  host().Click(SelectorWindow(), IDOK);
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  EXPECT_EQ(CallTexts().back(), Enable(name, kLan));
}

TEST_F(WanpickTest, WithoutTheLibraryTheProgramDoesNotRun) {
  Boot("[module]\nmissing=Poolgate.dll\n" + Connection(kLan) + Connection("Local Area Connection"));
  auto p = Start(kLan);
  EXPECT_THAT(Boxes(), ElementsAre(std::string("Wanpick|") + WANPICK_TEXT_NO_LIBRARY));
  EXPECT_TRUE(host().AnswerMessageBox(IDOK));
  ASSERT_TRUE(host().WaitForExit(p, 1000));
  // The missing library is noticed before any of its functions is called.
  EXPECT_THAT(CallTexts(), IsEmpty());
}

TEST_F(WanpickTest, EveryCaptionOfTheSelectorReadsWhole) {
  Boot(Connection(kLan, "Korvel Wireless LAN Card") + Connection("Local Area Connection", "Fast Ethernet Adapter") +
       Connection("Mobile Broadband", "Broadband Modem"));
  auto p = Start(kLan);
  HWND selector = SelectorWindow();
  ASSERT_NE(selector, nullptr);
  EXPECT_THAT(host().TextView(selector), HasSubstr("Korvel Wireless LAN Card"));
  // An empty list means that no text in the window is clipped, including the long adapter
  // description in the LAN field.
  EXPECT_THAT(host().CutTexts(selector), IsEmpty());
}

}  // namespace
}  // namespace wanpicktest
