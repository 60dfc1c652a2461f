// Every caption of the soft-AP utility's property sheet can be read whole:
// each of its pages is brought up by a click on its tab, and each visible
// static, button and tab caption the picture shows cut is listed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/render/Canvas.h"
#include "platform/sim/UserInput.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;

namespace {

const char kStation[] = "[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\n";

std::string IniWith11n() {
  std::string ini = kvtest::DefaultBelvaneIni();
  ini.replace(ini.find("11n Setting=0"), 13, "11n Setting=1");
  return ini;
}

// Line `index` of the tab control's items in a text view.
std::string TabLine(const std::string& view, int index) {
  size_t at = view.find("[12320] tabs");
  for (int i = 0; at != std::string::npos && i <= index; ++i) at = view.find("| ", at + 1);
  if (at == std::string::npos) return std::string();
  return view.substr(at, view.find('\n', at) - at);
}

TEST(SheetCaptionsFit, EveryPageOfTheSheetReadsWhole) {
  ASSERT_TRUE(render::Canvas::DialogFaceInstalled()) << render::Canvas::DialogFace();
  ApMachine m(kStation, IniWith11n());
  auto p = m.Start("");
  m.host().RunFor(2000);  // the sheet's refresh adds the 802.11n page
  HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
  ASSERT_NE(sheet, nullptr);
  HWND tabs = FindWindowExA(sheet, nullptr, "SysTabControl32", nullptr);
  ASSERT_NE(tabs, nullptr);
  const int pages = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(pages, 8);
  std::set<std::string> cut;
  for (int i = 0; i < pages; ++i) {
    // A tab out of view comes in with the right scroll arrow, a tab a click.
    for (int clicks = 0; TabLine(m.host().TextView(sheet), i).find("out of view") != std::string::npos; ++clicks) {
      ASSERT_LT(clicks, pages) << m.host().TextView(sheet);
      ASSERT_TRUE(sim::ClickTabArrow(tabs, true));
      m.host().RunUntilIdle();
    }
    sim::PickTab(tabs, i);
    m.host().RunFor(500);
    ASSERT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), i) << m.host().TextView(sheet);
    for (const std::string& line : m.host().CutTexts(sheet)) cut.insert(line.substr(0, line.rfind('"') + 1));
  }
  EXPECT_THAT(cut, ::testing::IsEmpty());
}

}  // namespace
