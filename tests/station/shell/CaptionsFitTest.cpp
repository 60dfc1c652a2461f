// Every caption of the station utility's windows can be read whole: the
// main window's tabs, the lower panels a user opens from them, and the
// profile editor's tabs are walked as a user walks them, and each visible
// static, button and tab caption the picture shows cut is listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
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
)";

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
  kvtest::Host host;
  kvtest::InstallCorvinaFiles(host, kvtest::DefaultCorvinaIni(), "");
  std::istringstream in(kWalk);
  std::ostringstream out, err;
  ASSERT_EQ(kvtest::RunScript(host, in, out, err), 0) << err.str() << out.str();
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
  EXPECT_EQ(CutCaptions(out.str()), layoutCannotHold) << out.str();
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
