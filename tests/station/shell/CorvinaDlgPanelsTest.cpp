// The main window's lower area: panels, the More/Less heights, the
// small-screen font rule and what Enter and Escape do inside pages.
#include <gtest/gtest.h>

#include "station/survey/InvalidIDPW.h"
#include "station/survey/LinkStatusDlg.h"
#include "station/settings/PageAboutDlg.h"
#include "platform/sim/Paint.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

// Counts the panels whose window is visible and stores the last visible index in which. When none
// is visible, which keeps its old value, so it means something only after a count of 1.
int VisiblePanels(CCorvinaDlg* main, int* which) {
  int count = 0;
  for (int i = 0; i < kPanelCount; ++i) {
    if (main->Panel(i)->IsWindowVisible()) {
      ++count;
      *which = i;
    }
  }
  return count;
}

// GetWindowRect answers in screen coordinates, so the rectangles of the main window and its
// children can be compared without converting.
RECT ScreenRect(CWnd* w) {
  RECT r = {};
  w->GetWindowRect(&r);
  return r;
}

}  // namespace

TEST(CorvinaDlgPanels, ShowMainPanelShowsOneOrNone) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  int which = -1;
  EXPECT_EQ(VisiblePanels(main, &which), 1);
  EXPECT_EQ(which, PANEL_LINK_STATUS);

  ShowMainPanel(PANEL_AUTHEN_STATUS);
  EXPECT_EQ(VisiblePanels(main, &which), 1);
  EXPECT_EQ(which, PANEL_AUTHEN_STATUS);
  EXPECT_EQ(m.hide().m_CurrentPanel, PANEL_AUTHEN_STATUS);

  // 13 selects no panel: the shown one is hidden and none replaces it, yet the number is still
  // stored as the current panel.
  ShowMainPanel(13);
  EXPECT_EQ(VisiblePanels(main, &which), 0);
  EXPECT_EQ(m.hide().m_CurrentPanel, 13);
  ShowMainPanel(-1);
  EXPECT_EQ(VisiblePanels(main, &which), 0);
}

TEST(CorvinaDlgPanels, ShowMainPanelWithoutMainWindowDoesNothing) {
  MainWindowMachine m;
  // 3 is a marker. With no main window open, the call has to return before it stores the new
  // number.
  m.hide().m_CurrentPanel = 3;
  ShowMainPanel(5);
  EXPECT_EQ(m.hide().m_CurrentPanel, 3);
}

TEST(CorvinaDlgPanels, MoreOpensTheLowerAreaAndLessClosesIt) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  CWnd* lower = main->GetDlgItem(IDC_LOWER_FRAME);
  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  EXPECT_EQ(g_bExpanded, 1);
  // The expanded height comes from the lower frame and the collapsed one from the More button, so
  // both follow the font. With a button ending at 400, the collapsed window ends at 402.
  EXPECT_EQ(ScreenRect(main).bottom, ScreenRect(lower).bottom);
  CString text;
  main->m_BtnMore.GetWindowText(text);
  EXPECT_EQ(text.str(), g_LangStrings.IDS_BTN_LESS.str());
  EXPECT_EQ(main->m_BtnMore.m_nBitmapIn, IDB_LESS);

  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  EXPECT_EQ(g_bExpanded, 0);
  EXPECT_EQ(ScreenRect(main).bottom, ScreenRect(&main->m_BtnMore).bottom + 2);
  EXPECT_EQ(main->m_BtnMore.m_nBitmapIn, IDB_MORE);
  // The width never changes.
  RECT r = ScreenRect(main);
  // r was taken while collapsed, so this third click compares the two states: only the bottom edge
  // may move.
  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  RECT r2 = ScreenRect(main);
  EXPECT_EQ(r2.right - r2.left, r.right - r.left);
  EXPECT_EQ(r2.left, r.left);
  EXPECT_EQ(r2.top, r.top);
}

// The template font at a desktop bottom of 660, 7 points below it: the
// whole dialog shrinks with the font (529 units: 794 or 661 pixels).
struct ScreenCase {
  int height;
  // Expected client width of the About page in pixels. 529 units * 6 / 4 = 793.5 gives 794 with
  // the template font, and 529 * 5 / 4 = 661.25 gives 661 with the smaller one.
  int pageWidth;
  int smallScreen;
};

class CorvinaDlgSmallScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CorvinaDlgSmallScreen, FontFollowsTheDesktopBottom) {
  const ScreenCase c = GetParam();
  MainWindowMachine m("[display]\nheight=" + std::to_string(c.height) + "\n");
  // The flag is settled before OpenMain, so the main window and its pages can already choose their
  // font by it.
  EXPECT_EQ(g_bSmallScreen, c.smallScreen);
  CCorvinaDlg* main = m.OpenMain();
  CPageAboutDlg page;
  // An assertion that stops the test, because the measurement below needs a real window.
  ASSERT_TRUE(page.Create(CPageAboutDlg::IDD, main));
  RECT client = {};
  page.GetClientRect(&client);
  EXPECT_EQ(client.right, c.pageWidth);
  page.DestroyWindow();

  const DWORD style = main->GetStyle();
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the test against 0 demands that both bits
  // are gone. Without a caption there is no system minimise box, and the dialog's own button has
  // to appear instead.
  EXPECT_EQ((style & WS_CAPTION) == 0, c.smallScreen == 1);
  EXPECT_EQ(main->m_BtnMinimize.IsWindowVisible() != FALSE, c.smallScreen == 1);
}

// The two heights on either side of the limit: 659 is small, 660 no longer is.
INSTANTIATE_TEST_SUITE_P(Bottom, CorvinaDlgSmallScreen,
                         ::testing::Values(ScreenCase{659, 661, 1}, ScreenCase{660, 794, 0}));

TEST(CorvinaDlgSmallScreenCreate, MissingTemplateCreatesNothingOnEitherPath) {
  // 600 takes the small-screen path and 768 the normal one. Template 4999 has to fail on both and
  // leave no window handle behind.
  for (int height : {600, 768}) {
    MainWindowMachine m("[display]\nheight=" + std::to_string(height) + "\n");
    CResizeDlg dlg(4999, nullptr);
    EXPECT_FALSE(dlg.Create(4999, nullptr)) << height;
    EXPECT_EQ(dlg.m_hWnd, nullptr) << height;
  }
}

TEST(CorvinaDlgPages, EnterAndEscapeNeverClosePages) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  // The panel is shown first, because the edit that gets the focus below sits inside it.
  ShowMainPanel(PANEL_INVALID_IDPW);
  CResizeDlg* panel = main->Panel(PANEL_INVALID_IDPW);
  HWND edit = panel->GetDlgItem(CInvalidIDPW::IDC_TUNNEL_ID)->m_hWnd;
  ::SetFocus(edit);
  m.host().Key(edit, VK_RETURN);
  m.host().Key(edit, VK_ESCAPE);
  // As the program's loop does: the dialogs around the edit see the keys
  // first and turn them into IDOK and IDCANCEL.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A message taken here must not be dispatched as well, or the edit would receive the same key
    // again.
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  EXPECT_FALSE(::IsDialogEnded(panel->m_hWnd, nullptr));
  EXPECT_FALSE(::IsDialogEnded(main->m_hWnd, nullptr));
  EXPECT_TRUE(panel->IsWindowVisible());
  EXPECT_TRUE(main->IsWindowVisible());
  EXPECT_EQ(m.hide().m_CurrentPanel, PANEL_INVALID_IDPW);
  // Commands 1 and 2, whatever their code, are answered and dropped. The
  // keys above are the user's way to them; codes and answers no user sees
  // need the test to send the commands itself.
  for (WPARAM w : {WPARAM(IDOK), WPARAM(IDCANCEL), MAKEWPARAM(IDOK, BN_CLICKED), MAKEWPARAM(IDCANCEL, 5)})
    EXPECT_EQ(panel->SendMessage(WM_COMMAND, w, 0), 1);
  // The answer 1 alone would not prove this: a handler could destroy the panel and still return 1.
  EXPECT_TRUE(::IsWindow(panel->m_hWnd));
  EXPECT_TRUE(panel->IsWindowVisible());
}

TEST(CorvinaDlgPages, CancelOfTheCredentialPanelReturnsToLinkStatus) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  ShowMainPanel(PANEL_INVALID_IDPW);
  // The panel's Cancel button has its own ID and is not IDCANCEL, so it keeps working although
  // commands 1 and 2 are dropped.
  m.host().Click(main->Panel(PANEL_INVALID_IDPW)->m_hWnd, CInvalidIDPW::IDC_CANCEL);
  m.host().PumpFor(0);
  EXPECT_EQ(m.hide().m_CurrentPanel, PANEL_LINK_STATUS);
  EXPECT_TRUE(main->Panel(PANEL_LINK_STATUS)->IsWindowVisible());
}

TEST(CorvinaDlgPages, CredentialPanelBeforeAnyConnectShowsOnlyTheTunnelIdRow) {
  MainWindowMachine m;
  // Cleared before OpenMain, so there is no record to fill the values from, neither when the panel
  // is created nor when it is shown.
  g_pCurrentProfile = nullptr;
  CCorvinaDlg* main = m.OpenMain();
  CResizeDlg* panel = main->Panel(PANEL_INVALID_IDPW);
  ShowMainPanel(PANEL_INVALID_IDPW);
  // What the user sees: the labels in the language file's words, empty
  // values, the tunnel ID row alone, OK and Cancel.
  EXPECT_EQ(m.host().TextView(panel->m_hWnd),
            "dialog\n"
            "  [4283] static \"Card Name :\"\n"
            "  [5261] static \"\"\n"
            "  [1128] static \"Profile Name :\"\n"
            "  [1129] static \"\"\n"
            "  [4257] static \"Message :\"\n"
            "  [3216] static \"\"\n"
            "  [1100] static \"" + g_LangStrings.IDS_TUNNELID.str() + "\"\n"
            "  [1103] edit \"\"\n"
            "  [1144] button \"OK\"\n"
            "  [1145] button \"Cancel\"\n");
}

TEST(CorvinaDlgPages, PageDragsTheMainWindowOnlyOnASmallScreen) {
  for (int height : {600, 768}) {
    MainWindowMachine m("[display]\nheight=" + std::to_string(height) + "\n");
    CCorvinaDlg* main = m.OpenMain();
    CResizeDlg* panel = main->Panel(PANEL_LINK_STATUS);
    RECT r = ScreenRect(panel);
    // WM_NCHITTEST takes screen coordinates, hence the offset from the panel's screen corner; the
    // point lies 5 pixels inside it.
    LRESULT hit = panel->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 5));
    if (height < 660)
      EXPECT_NE(hit, HTCLIENT) << "small screen: the press goes to the main window's caption";
    else
      EXPECT_EQ(hit, HTCLIENT);
  }
}

TEST(CorvinaDlgPages, PagesDrawAnEtchedTopLine) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  CResizeDlg* panel = main->Panel(PANEL_LINK_STATUS);
  // Drops what was painted while the window opened, so the operations read below come from this
  // repaint alone. UpdateWindow then paints at once instead of waiting for the message loop.
  sim::ClearPainting(panel->m_hWnd);
  panel->Invalidate(TRUE);
  panel->UpdateWindow();
  bool shadowAtTop = false;
  bool bottomEdge = false;
  RECT r = ScreenRect(panel);
  const int h = r.bottom - r.top;
  for (const sim::PaintOp& op : sim::Painting(panel->m_hWnd)) {
    if (op.color == ::GetSysColor(COLOR_BTNSHADOW) && op.rect.top == 0) shadowAtTop = true;
    // Counts only what lies wholly in the last two pixel rows. For h = 200 that is top >= 198 and
    // bottom <= 200, so a background fill from 0 to 200 is not taken for an edge.
    if (op.rect.top >= h - 2 && op.rect.bottom <= h && op.kind != sim::PaintOp::kText) bottomEdge = true;
  }
  EXPECT_TRUE(shadowAtTop);
  EXPECT_FALSE(bottomEdge) << "the top-line variant draws no frame";
}
