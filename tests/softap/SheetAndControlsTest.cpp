// The property sheet's pages as the adapter and settings file allow, its
// help, and the soft-AP's own controls as a user types.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "softap/ApControls.h"
#include "softap/KvPropSheet.h"
#include "tests/softap/ApFixture.h"

using aptest::ApMachine;

namespace {

// Counts the pages inside the running program p, whose globals hold the sheet. The answer is -1
// when there is no sheet, so a test can tell a missing sheet from one without pages.
int PageCount(ApMachine& m, const kvtest::ProcessRef& p) {
  return m.Read(p, [] {
    return belvane::g_pHideDlg && belvane::g_pHideDlg->m_pSheet ? belvane::g_pHideDlg->m_pSheet->GetPageCount() : -1;
  });
}

// Looks for the page object itself, so the tab's title does not matter. Unlike PageCount it does
// not check for a missing sheet; call it only once the sheet is known to be open.
bool HasBlockAck(ApMachine& m, const kvtest::ProcessRef& p) {
  return m.Read(p, [] {
    auto* sheet = belvane::g_pHideDlg->m_pSheet;
    return sheet->GetPageIndex(&sheet->m_BlockAck) >= 0;
  });
}

// Gives a whole settings file, because writing it replaces everything that was there; the driver
// wait is therefore set along with the page switch.
std::string WithPage11n(const char* value) {
  return std::string("[Advance]\r\nWaitforDriverInitialized=5\r\n[Page]\r\n11n Setting=") + value + "\r\n";
}

}  // namespace

TEST(ApSheet, ThePagesOfTheSheetInTheirOrder) {
  ApMachine m;
  auto p = m.Start("");
  auto titles = m.Read(p, [] {
    std::vector<std::string> out;
    auto* sheet = belvane::g_pHideDlg->m_pSheet;
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      TCITEMA item = {};
      char text[64] = {};
      item.mask = TCIF_TEXT;
      // The tab control copies the title into the caller's buffer, so the pointer and the size
      // must be set before GetItem is called.
      item.pszText = text;
      item.cchTextMax = sizeof text;
      sheet->GetTabControl()->GetItem(i, &item);
      out.push_back(text);
    }
    return out;
  });
  EXPECT_THAT(titles, ::testing::ElementsAre("Config", "Access Control", "WDS", "Mac Table", "Event Log",
                                             "Statistics", "About"));
}

// The file is rewritten twice while the program runs, and each change must show after one 2 s
// status check, without a restart: seven pages, then eight with the value 1, then the page is gone
// again with 0.
TEST(ApSheet, The11nPageFollowsTheSettingsFileWithinTwoSeconds) {
  ApMachine m;
  auto p = m.Start("");
  ASSERT_EQ(PageCount(m, p), 7);
  EXPECT_FALSE(HasBlockAck(m, p));
  m.disk().WriteFile(kvtest::kBelvaneIni, WithPage11n("1"));
  m.host().RunFor(2000);
  EXPECT_TRUE(HasBlockAck(m, p));
  EXPECT_EQ(PageCount(m, p), 8);
  m.disk().WriteFile(kvtest::kBelvaneIni, WithPage11n("0"));
  m.host().RunFor(2000);
  EXPECT_FALSE(HasBlockAck(m, p));
}

TEST(ApSheet, WithoutEightOhTwoElevenNTheTabNeverShows) {
  // Chip kind 0 takes no 802.11n settings.
  ApMachine m("[adapter]\nfamily=Aldane\nhardware_id=PCI\\VEN_1A2B&DEV_0201&SUBSYS_00011A2B\n", WithPage11n("1"));
  auto p = m.Start("");
  // Time for two status checks, so a page added late would still be caught.
  m.host().RunFor(4000);
  // Fails here if no sheet is open, before HasBlockAck would follow a null pointer.
  ASSERT_GE(PageCount(m, p), 0);
  EXPECT_FALSE(HasBlockAck(m, p));
}

TEST(ApSheet, OkClosesTheSheetWithoutApplyingAnything) {
  ApMachine m;
  m.Start("");
  HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
  ASSERT_NE(sheet, nullptr);
  // The start-up has already sent its own sets; with the log cleared, whatever is found below was
  // caused by OK.
  m.adapter()->ClearLog();
  ASSERT_TRUE(m.host().Click(sheet, IDOK));
  m.host().RunFor(100);
  EXPECT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  EXPECT_TRUE(m.SetOids().empty());
}

TEST(ApSheet, TheHelpFileOfTheSystemLanguageOpensOnF1) {
  for (const char* lang : {"0x0409", "0x0404"}) {
    ApMachine m(std::string("[os]\nlangid=") + lang + "\n");
    const std::string file = std::string("C:\\Program Files\\Korvel\\BELVANE") +
                             (std::string(lang) == "0x0404" ? "CHN.chm" : "ENG.chm");
    // The file must be there before the program starts, since the help button is hidden when it
    // finds none.
    m.disk().WriteFile(file, "help");
    m.Start("");
    HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, IDHELP)));
    ASSERT_TRUE(m.host().Key(sheet, VK_F1));
    m.host().RunFor(10);
    auto launches = m.host().Launches();
    ASSERT_EQ(launches.size(), 1u) << lang;
    EXPECT_EQ(launches[0].how, "ShellExecute");
    EXPECT_EQ(launches[0].path, file);
  }
}

namespace {

const DLGITEMTEMPLATEDATA kEditItems[] = {
    {100, "Edit", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 5, 5, 80, 12},
};
// The template only points to its items, and the last number is how many there are; it must grow
// with kEditItems.
const DLGTEMPLATEDATA kEditDialog = {WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 100, 30, "Edit bench",
                                     "MS Sans Serif", 8, kEditItems, 1};

}  // namespace

TEST(ApControls, AHexEditTakesOnlyHexadecimalDigits) {
  aptest::AttachedAp a;
  RegisterDialogTemplate(nullptr, 4242, &kEditDialog);
  CDialog bench;
  ASSERT_TRUE(bench.Create(4242, nullptr));
  belvane::CSmartEdit edit;
  // Subclassing needs a control that already exists, so the dialog is created first.
  ASSERT_TRUE(edit.SubclassDlgItem(100, &bench));
  edit.SetCharMask(0x40);
  // 0 and a are taken, the next four characters are refused, 1 and F are taken, Backspace removes
  // the F and 9 follows: "0a19". The letter keeps its case.
  a.m.host().Type(bench.m_hWnd, 100, "0aG-. 1F\b9");
  a.m.host().PumpFor(0);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(std::string(text.GetString()), "0a19") << "G, '-', '.' and the blank beep; Backspace works";
  // The edit object lets go of the control before the window is destroyed, as the combo does in
  // the next test.
  edit.UnsubclassWindow();
  bench.DestroyWindow();
}

TEST(ApControls, AComboDropsDownAsWideAsItsWidestItem) {
  aptest::AttachedAp a;
  static const DLGITEMTEMPLATEDATA items[] = {
      {101, "ComboBox", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 5, 5, 30, 60}};
  static const DLGTEMPLATEDATA dialog = {WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 100, 80, "Combo bench",
                                         "MS Sans Serif", 8, items, 1};
  RegisterDialogTemplate(nullptr, 4243, &dialog);
  CDialog bench;
  ASSERT_TRUE(bench.Create(4243, nullptr));
  belvane::CResizeWidthComboBox combo;
  ASSERT_TRUE(combo.SubclassDlgItem(101, &bench));
  // With no items there is nothing to measure, yet the width is not zero; it serves as the base
  // for the comparison below.
  const int empty = combo.DroppedWidthWanted();
  EXPECT_GT(empty, 0) << "the width of \"0\"";
  combo.AddString("short");
  combo.AddString("a much longer item of the list");
  const int wide = combo.DroppedWidthWanted();
  EXPECT_GT(wide, empty + GetSystemMetrics(SM_CXVSCROLL));
  // The user opens the list (and chooses from it): the drop-down is as
  // wide as its widest item.
  ASSERT_TRUE(a.m.host().Pick(combo.m_hWnd, 1));
  a.m.host().PumpFor(0);
  // The width was worked out before the list was opened; opening it must set that same width on
  // the control.
  EXPECT_EQ(combo.GetDroppedWidth(), wide);
  combo.UnsubclassWindow();
  bench.DestroyWindow();
}
