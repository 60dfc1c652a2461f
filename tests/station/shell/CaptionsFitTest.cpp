// Every caption of the station utility's windows can be read whole: the
// main window's tabs, the lower panels a user opens from them, the profile
// editor's tabs (its 802.1X tab with each of its own), the security editor
// a secured network's Connect opens (802.1X tab as well), the details a
// network's row opens on a double click, with each of their tabs, and the
// details of a stored profile selected in the profile list are walked as a
// user walks them, and each visible static, button and tab caption the
// picture shows cut is listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "platform/sim/UserInput.h"
#include "station/shell/CorvinaApp.h"

namespace {

// One `cut` after each step a user takes.
const char kWalk[] = R"(start Corvina
wait 1000
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1125
wait 6000
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1329
wait 2500
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1126
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1127
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1278
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1279
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1409
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 6248
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 6257
click "Korvel Wireless Utility" 6252
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 6257
click "Korvel Wireless Utility" 6257
click "Korvel Wireless Utility" 6251
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 6256
click "Korvel Wireless Utility" 6256
click "Korvel Wireless Utility" 6256
click "Korvel Wireless Utility" 1124
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1133
wait 500
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 0#4/0/1129
cut "Korvel Wireless Utility"
# WPA authentication opens the 802.1X tab.
menu 32803
click "Korvel Wireless Utility" 0#4/0/0#2/1076
click "Korvel Wireless Utility" 0#4/0/1130
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 0#4/0/0#3/0/1132
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 0#4/0/0#3/0/1133
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 0#4/0/0#3/0/1134
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 0#4/1145
# The radio back on, so that the survey lists the networks again.
click "Korvel Wireless Utility" 6248
click "Korvel Wireless Utility" 1125
wait 6000
row "Korvel Wireless Utility" 1014 HomeNet
click "Korvel Wireless Utility" 1016
wait 500
cut "Korvel Wireless Utility"
menu 32803
click "Korvel Wireless Utility" 1076
click "Korvel Wireless Utility" 1130
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1132
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1133
cut "Korvel Wireless Utility"
click "Korvel Wireless Utility" 1134
cut "Korvel Wireless Utility"
)";

// Then a stored profile, made with Add and OK on the profile editor and
// selected in the profile list, shows its details.
const char kStoredProfile[] = R"walk(click "Korvel Wireless Utility" 1124
click "Korvel Wireless Utility" 1133
wait 500
click "Korvel Wireless Utility" 0#4/1144
wait 500
row "Korvel Wireless Utility" 1024 Profile1
cut "Korvel Wireless Utility"
)walk";

// Two networks in the air, one of them secured.
const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "wps=1\nht=1\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n";

// The index of the first row of a list's text view that shows `cell`.
int RowShowing(const std::string& view, const std::string& cell) {
  std::istringstream lines(view);
  int row = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t bar = line.find_first_not_of(' ');
    if (bar == std::string::npos || line[bar] != '|') continue;
    if (line.find(" \"" + cell + "\"") != std::string::npos) return row;
    ++row;
  }
  return -1;
}

// The captions listed in a script's output, without their figures, once each.
std::set<std::string> CutCaptions(const std::string& output) {
  std::set<std::string> names;
  std::istringstream in(output);
  std::string line;
  bool inCut = false;
  while (std::getline(in, line)) {
    if (line.rfind("--- ", 0) == 0) {
      inCut = line.rfind("--- cut ", 0) == 0;
      continue;
    }
    if (inCut && line.rfind("  ", 0) == 0) names.insert(line.substr(2, line.rfind('"') - 1));
  }
  return names;
}

TEST(CaptionsFit, EveryCaptionOfTheStationWindowsReadsWholeButTheNamedFew) {
  ASSERT_TRUE(render::Canvas::DialogFaceInstalled()) << render::Canvas::DialogFace();
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::Host host(kAir);
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  std::istringstream in(kWalk);
  std::ostringstream out, err;
  ASSERT_EQ(kvtest::RunScript(host, in, out, err), 0) << err.str() << out.str();
  // A double click on a network's row opens its details.
  HWND main = host.FindWindow("Korvel Wireless Utility");
  ASSERT_NE(main, nullptr);
  std::string error;
  HWND list = host.FindControl(main, "1014", &error);
  ASSERT_NE(list, nullptr) << error;
  ASSERT_TRUE(host.ClickRow(list, RowShowing(host.TextView(list), "HomeNet"), 0, true)) << host.TextView(list);
  host.RunUntilIdle();
  std::set<std::string> cut = CutCaptions(out.str());
  auto cutNow = [&] {
    for (const std::string& line : host.CutTexts(main)) cut.insert(line.substr(0, line.rfind('"') + 1));
  };
  cutNow();
  // Its other tabs, each a click.
  for (const char* tab : {"1245", "1246", "1247"}) {
    HWND button = host.FindControl(main, tab, &error);
    ASSERT_NE(button, nullptr) << error;
    host.Click(button);
    host.RunUntilIdle();
    cutNow();
  }
  std::istringstream stored(kStoredProfile);
  std::ostringstream storedOut;
  ASSERT_EQ(kvtest::RunScript(host, stored, storedOut, err), 0) << err.str() << storedOut.str();
  for (const std::string& name : CutCaptions(storedOut.str())) cut.insert(name);
  EXPECT_THAT(host.TextView(main), ::testing::HasSubstr("[1138] static \"CAM (Constantly Awake Mode)\""))
      << "the stored profile's details are shown";
  // What the windows' own layout cannot hold: labels of 60 to 78 dialog
  // units in the pages' font of height 16 and the tab buttons' of height
  // 20, which the layout measured for a dialog font of 8 points.
  const std::set<std::string> layoutCannotHold = {
      "[1129] button \"Authentication \\ Encryption\"",
      "[1239] static \"Power Save Status\"",
      "[1325] static \"CAM (Constantly Awake Mode)\"",
      "[1326] static \"PSM (Power Saving Mode)\"",
      "[1352] static \"Select a profile\"",
      "[3180] static \"Firmware Version\"",
      "[3261] button \"WPS Information\"",
  };
  EXPECT_EQ(cut, layoutCannotHold) << out.str();
}

}  // namespace

namespace {

TEST(CaptionsFit, AListsHeaderIsOneLineOfItsColumns) {
  kvtest::RegisterCorvina(&corvina::CorvinaMain);
  kvtest::Host host;
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  std::istringstream in("start Corvina\nwait 1000\nview \"Korvel Wireless Utility\"\n");
  std::ostringstream out, err;
  ASSERT_EQ(kvtest::RunScript(host, in, out, err), 0) << err.str();
  const std::string view = out.str();
  // The profile list: its columns once, and no line for the header control.
  EXPECT_THAT(view, ::testing::HasSubstr("[1024] listview \"\"\n        header \"\" \"NAME\" \"SSID\" \"\" \"\"\n      [1133]"));
  EXPECT_THAT(view, ::testing::Not(::testing::HasSubstr("header \"\"\n")));
}

}  // namespace
