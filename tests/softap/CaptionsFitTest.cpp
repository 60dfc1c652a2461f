// Every caption of the soft-AP utility's windows can be read whole: each
// page of its property sheet is brought up by a click on its tab, the
// security dialog by its button on the Config page, and each visible
// static, button and tab caption the picture shows cut is listed; so are
// those of the two connection-sharing dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/render/Canvas.h"
#include "softap/IcsDialogs.h"
#include "softap/resources/BelvaneResources.h"
#include "tests/softap/ApFixture.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;
using aptest::IniWith11n;
using aptest::kStation;

namespace {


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
    // A tab out of view comes in with the scroll arrows before its click.
    ASSERT_TRUE(m.host().PickTab(tabs, i));
    m.host().RunFor(500);
    ASSERT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), i) << m.host().TextView(sheet);
    for (const std::string& line : m.host().CutTexts(sheet)) cut.insert(line.substr(0, line.rfind('"') + 1));
  }
  EXPECT_THAT(cut, ::testing::IsEmpty());
}

// The captions a window's picture shows cut, without their figures.
std::set<std::string> CutNames(kvtest::Host& host, HWND window) {
  std::set<std::string> names;
  for (const std::string& line : host.CutTexts(window)) names.insert(line.substr(0, line.rfind('"') + 1));
  return names;
}

TEST(SheetCaptionsFit, TheSecurityDialogReadsWhole) {
  ASSERT_TRUE(render::Canvas::DialogFaceInstalled()) << render::Canvas::DialogFace();
  ApMachine m(kStation);
  auto p = m.Start("");
  m.host().RunFor(2000);
  HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
  ASSERT_NE(sheet, nullptr);
  // The Config page, the sheet's first, opens the dialog with its button.
  std::string error;
  HWND button = m.host().FindControl(sheet, "1143", &error);
  ASSERT_NE(button, nullptr) << error;
  m.host().Click(button);
  m.host().RunFor(500);
  HWND dialog = m.host().FindWindow("SECURITY...");
  ASSERT_NE(dialog, nullptr) << m.host().Describe("windows");
  EXPECT_THAT(m.host().TextView(dialog), ::testing::HasSubstr("[1204] static \"Authentication Type\""));
  EXPECT_THAT(CutNames(m.host(), dialog), ::testing::IsEmpty());
  m.host().Click(dialog, IDCANCEL);
  m.host().RunFor(500);
}

TEST(SheetCaptionsFit, TheConnectionSharingDialogsReadWhole) {
  ASSERT_TRUE(render::Canvas::DialogFaceInstalled()) << render::Canvas::DialogFace();
  // No window of the utility opens them, so no user can: the test opens
  // each on the utility's thread as a caller would.
  aptest::AttachedAp a;
  belvane::RegisterBelvaneResources();
  AfxSetResourceHandle(belvane::BelvaneInstance());
  belvane::_ICS_CONNECTION_INFO records[1] = {};
  std::strcpy(records[0].Name, "Office Uplink");
  records[0].Kind = 1;
  records[0].Flags = ICS_CONN_AVAILABLE;
  belvane::CIcsSelDlg select;
  select.m_pConnections = records;
  select.m_ConnectionCount = 1;
  select.m_LanName = "Wireless Network Connection";
  ASSERT_TRUE(select.Create(belvane::IDD_ICS_SELECT, nullptr));
  select.ShowWindow(SW_SHOW);
  EXPECT_THAT(CutNames(a.m.host(), select.m_hWnd), ::testing::IsEmpty());
  select.DestroyWindow();
  belvane::CProceedingICSDlg proceeding;
  ASSERT_TRUE(proceeding.Create(belvane::IDD_ICS_PROCEEDING, nullptr));
  proceeding.ShowWindow(SW_SHOW);
  EXPECT_THAT(a.m.host().TextView(proceeding.m_hWnd), ::testing::HasSubstr("is proceeding..."));
  EXPECT_THAT(CutNames(a.m.host(), proceeding.m_hWnd), ::testing::IsEmpty());
  proceeding.DestroyWindow();
}

}  // namespace
