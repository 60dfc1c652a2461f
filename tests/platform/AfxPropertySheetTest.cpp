// Property sheets: tabs from page captions, pages made when first shown,
// validation on leaving a page, Apply, OK and Cancel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/sim/UserInput.h"
#include "platform/testing/Host.h"

using ::testing::ElementsAre;

namespace {

// These ids tie the page classes below to the templates that SetUp registers. A page built with an
// id that has no registered template would have nothing to make its window from.
enum : WORD { kConfigPage = 9201, kAboutPage = 9202 };

// The control id 3001 is also the one that DoDataExchange and the tests use, so it must change in
// all of those places together.
const DLGITEMTEMPLATEDATA kConfigItems[] = {
    {3001, "Edit", "", WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 5, 5, 40, 12},
};
// The caption text becomes the tab's label. WS_CAPTION is set on purpose: the first test checks
// that the style is gone once the page sits in the sheet. The last number is the count of entries
// in kConfigItems.
const DLGTEMPLATEDATA kConfig = {WS_CHILD | WS_CAPTION | WS_DISABLED | DS_SETFONT, 0, 0, 0, 180, 100, "Config",
                                 "MS Shell Dlg", 8, kConfigItems, 1};
const DLGITEMTEMPLATEDATA kAboutItems[] = {
    {3101, "Static", "Version 1.0", WS_VISIBLE, 0, 5, 5, 80, 10},
};
const DLGTEMPLATEDATA kAbout = {WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 0, 150, 120, "About", "MS Shell Dlg", 8,
                                kAboutItems, 1};

// Both page classes append here, so a test can check the order of calls across pages. It is global
// and outlives a fixture, which is why SetUp clears it first.
std::vector<std::string> g_log;

class CChannelPage : public CPropertyPage {
 public:
  CChannelPage() : CPropertyPage(kConfigPage) {}
  int m_channel = 6;
  // DDX_Text must come before DDV_MinMaxInt: the check reads m_channel after the transfer and
  // complains about the control exchanged last. With "99" in the edit, 99 lies outside 1 to 14, so
  // saving fails with a message box and the sheet stays on this page.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 3001, m_channel);
    DDV_MinMaxInt(pDX, m_channel, 1, 14);
  }
  BOOL OnSetActive() override {
    g_log.emplace_back("config active");
    return CPropertyPage::OnSetActive();
  }
  // The logged number is the member, not the edit's text, so the log shows which value the page
  // held when it was applied.
  BOOL OnApply() override {
    g_log.push_back("config apply " + std::to_string(m_channel));
    return CPropertyPage::OnApply();
  }
  void OnReset() override { g_log.emplace_back("config reset"); }
};

// This page doesn't override OnReset, so a cancelled sheet leaves no reset line for it in the log.
class CAboutPage : public CPropertyPage {
 public:
  CAboutPage() : CPropertyPage(kAboutPage) {}
  BOOL OnSetActive() override {
    g_log.emplace_back("about active");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    g_log.emplace_back("about apply");
    return CPropertyPage::OnApply();
  }
};

class AfxPropertySheetTest : public ::testing::Test {
 protected:
  // The order matters: the templates must be registered before Create, which makes the first
  // page's window, and the pages are added first so that Create finds them. The second page gets
  // its window later, on first activation.
  void SetUp() override {
    g_log.clear();
    RegisterDialogTemplate(nullptr, kConfigPage, &kConfig);
    RegisterDialogTemplate(nullptr, kAboutPage, &kAbout);
    host.AttachAs("SheetTest");
    sheet.AddPage(&config);
    sheet.AddPage(&about);
    // The flag is set before Create, while the sheet has no window yet. It hides the Apply button
    // without removing it, so GetDlgItem(ID_APPLY_NOW) still finds the control.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    ASSERT_TRUE(sheet.Create());
  }
  // Members are destroyed in reverse order, so the sheet goes before the pages whose addresses it
  // was given, and the host goes last.
  kvtest::Host host;
  CChannelPage config;
  CAboutPage about;
  CPropertySheet sheet{"Wireless"};
};

TEST_F(AfxPropertySheetTest, TabsComeFromPageCaptionsAndPagesAreMadeWhenFirstShown) {
  CTabCtrl* tab = sheet.GetTabControl();
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->GetItemCount(), 2);
  char text[16] = {};
  TCITEMA it{};
  it.mask = TCIF_TEXT;
  it.pszText = text;
  it.cchTextMax = sizeof text;
  tab->GetItem(1, &it);
  EXPECT_STREQ(text, "About");
  EXPECT_NE(config.m_hWnd, nullptr);
  EXPECT_EQ(about.m_hWnd, nullptr);
  EXPECT_EQ(sheet.GetActivePage(), &config);
  EXPECT_FALSE(IsWindowVisible(sheet.GetDlgItem(ID_APPLY_NOW)->m_hWnd));
  CString value;
  config.GetDlgItemText(3001, value);
  EXPECT_STREQ(value, "6");
  // The page sits inside the tab control, below the tabs, as a child.
  EXPECT_TRUE(config.GetStyle() & WS_CHILD);
  EXPECT_FALSE(config.GetStyle() & WS_CAPTION);
  EXPECT_THAT(g_log, ElementsAre("config active"));
}

TEST_F(AfxPropertySheetTest, LeavingAPageWithABadValueKeepsIt) {
  config.SetDlgItemText(3001, "99");
  // The answer is queued before the tab is picked, because the box comes up while the page change
  // is being handled.
  host.AnswerNextMessageBoxes({IDOK});
  sim::PickTab(sheet.GetTabControl()->m_hWnd, 1);
  host.PumpFor(0);
  EXPECT_EQ(sheet.GetActivePage(), &config);
  EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
  EXPECT_EQ(host.MessageBoxes().back().text, "Please enter an integer between 1 and 14.");
  config.SetDlgItemText(3001, "11");
  sim::PickTab(sheet.GetTabControl()->m_hWnd, 1);
  host.PumpFor(0);
  EXPECT_EQ(sheet.GetActivePage(), &about);
  EXPECT_NE(about.m_hWnd, nullptr);
  EXPECT_FALSE(config.IsWindowVisible());
  // Leaving the page was enough to move 11 from the edit into the member; no Apply or OK was
  // needed.
  EXPECT_EQ(config.m_channel, 11);
}

TEST_F(AfxPropertySheetTest, OkAppliesEveryMadePageAndClosesAModelessSheet) {
  // The handle is copied because m_hWnd is null once the sheet has closed, and IsWindow needs the
  // old value.
  HWND h = sheet.m_hWnd;
  host.Click(h, IDOK);
  host.PumpFor(0);
  EXPECT_THAT(g_log, ElementsAre("config active", "config apply 6"));  // the about page was never made
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST_F(AfxPropertySheetTest, CancelResetsThePagesAndClosesTheSheet) {
  sheet.SetActivePage(1);
  HWND h = sheet.m_hWnd;
  host.Click(h, IDCANCEL);
  host.PumpFor(0);
  EXPECT_THAT(g_log, ElementsAre("config active", "about active", "config reset"));
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(AfxPropertySheetTest, RemovingTheActivePageShowsItsNeighbour) {
  sheet.SetActivePage(&about);
  sheet.RemovePage(&about);
  EXPECT_EQ(sheet.GetPageCount(), 1);
  EXPECT_EQ(sheet.GetActivePage(), &config);
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 1);
  EXPECT_EQ(about.m_hWnd, nullptr);
  // Removing a page destroys its window but not the CAboutPage object, so the same object can be
  // added again.
  sheet.AddPage(&about);
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
  EXPECT_EQ(sheet.GetPageIndex(&about), 1);
}

// The framework's sheet has no call that puts a page between others: a
// program that keeps its pages in an order of its own takes the pages
// behind the place out and adds them again.
template <class Sheet>
concept InsertsPages = requires(Sheet& sheet, CPropertyPage* page) { sheet.InsertPage(0, page); };
// Compilation stops here as soon as a call InsertPage(0, page) becomes valid on CPropertySheet.
// The 0 merely stands for an index and nothing is run.
static_assert(!InsertsPages<CPropertySheet>, "only the framework's own page calls");

TEST_F(AfxPropertySheetTest, APageAddedAgainComesLastWithANewWindow) {
  // Showing the page once gives it a window, and going back to the first page makes it inactive,
  // so the removal below hits a page that has a window but isn't the active one.
  sheet.SetActivePage(&about);
  sheet.SetActivePage(&config);
  const HWND aboutWindow = about.m_hWnd;
  ASSERT_NE(aboutWindow, nullptr);
  CAboutPage middle;
  sheet.RemovePage(&about);
  sheet.AddPage(&middle);
  sheet.AddPage(&about);
  EXPECT_EQ(sheet.GetPageIndex(&middle), 1);
  EXPECT_EQ(sheet.GetPageIndex(&about), 2);
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
  EXPECT_FALSE(IsWindow(aboutWindow)) << "a removed page's window goes";
  EXPECT_EQ(about.m_hWnd, nullptr) << "made again when next shown";
  EXPECT_EQ(sheet.GetActivePage(), &config);
  ASSERT_TRUE(sheet.SetActivePage(&about));
  EXPECT_NE(about.m_hWnd, nullptr);
  EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 2);
  // This page is a local and dies before the fixture's sheet does, so it is taken out before the
  // sheet could be left with its address.
  sheet.RemovePage(&middle);
}

}  // namespace
