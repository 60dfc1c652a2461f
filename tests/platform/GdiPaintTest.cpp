// What painting and menus record: the etched edges and texts a page draws,
// fonts from LOGFONT, and popup menus whose choice the test gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/sim/Paint.h"
#include "platform/testing/Host.h"

namespace {

// SetUp registers the templates below under these ids, and Create and LoadMenu find them again by
// the same numbers.
enum : WORD { kPaintDlg = 9301, kMenu = 9302 };

// The password test counts the letters of "secret": six, so six asterisks. A new text here needs a
// new expectation there.
const DLGITEMTEMPLATEDATA kPaintItems[] = {
    {4001, "Static", "Signal", SS_LEFT | WS_VISIBLE, 0, 5, 5, 60, 10},
    {4002, "Edit", "secret", ES_PASSWORD | WS_BORDER | WS_VISIBLE, 0, 5, 20, 60, 12},
};
// The last number is the count of kPaintItems and has to change with that array.
const DLGTEMPLATEDATA kPaint = {WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 150, 80, "Paint", "MS Shell Dlg", 8,
                                kPaintItems, 2};

// "Switch" starts out grayed because the menu test first has it refused, then enables it. The
// separator counts as an item, which makes four.
const MENUITEMDATA kTrayItems[] = {
    {MF_STRING, 32771, "Open", nullptr, 0},
    {MF_STRING | MF_GRAYED, 32772, "Switch", nullptr, 0},
    {MF_SEPARATOR, 0, "", nullptr, 0},
    {MF_STRING, 32773, "Exit", nullptr, 0},
};
const MENUITEMDATA kTrayTop[] = {{MF_POPUP, 0, "Tray", kTrayItems, 4}};
const MENUTEMPLATEDATA kTrayMenu = {kTrayTop, 1};

// A page that draws the etched line along its top edge, as the station's
// pages do, with the framework's Draw3dRect.
class CEtchedDlg : public CDialog {
 public:
  CEtchedDlg() : CDialog(static_cast<UINT>(kPaintDlg)) {}
  std::vector<UINT> commands;
  int paints = 0;

 protected:
  // Runs on WM_PAINT. The fixture's tests read what is drawn here back through sim::Painting, and
  // the counter lets the hidden-window test tell one paint from none.
  void OnPaint() {
    ++paints;
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    // With a height of 2 the four edges come out as separate fills in the order top, left, right,
    // bottom, so the top line lies in row 0 and the bottom line in row 1.
    dc.Draw3dRect(0, 0, r.Width(), 2, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    LOGFONTA lf{};
    // A negative height asks for the character height, not the cell height; the test reads it back
    // as 12.
    lf.lfHeight = -12;
    strcpy(lf.lfFaceName, "Trebuchet MS");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    dc.TextOut(10, 40, "Connected");
    // The font is declared after dc and so is destroyed before it; the old font has to be back in
    // the dc by then.
    dc.SelectObject(old);
  }
  // The low word of wParam is the command id. The base class still gets the message, so normal
  // command routing goes on.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEtchedDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class GdiPaintTest : public ::testing::Test {
 protected:
  // The templates come first because Create looks up kPaintDlg by its id. UpdateWindow then paints
  // at once, so a test can read the page's record without pumping messages.
  void SetUp() override {
    RegisterDialogTemplate(nullptr, kPaintDlg, &kPaint);
    RegisterMenuTemplate(nullptr, kMenu, &kTrayMenu);
    host.AttachAs("PaintTest");
    ASSERT_TRUE(dlg.Create(kPaintDlg));
    dlg.UpdateWindow();
  }
  // Declared before dlg, so the dialog is destroyed while the host still exists.
  kvtest::Host host;
  CEtchedDlg dlg;
};

TEST_F(GdiPaintTest, PageRecordsItsEtchedTopLineAndTextInItsFont) {
  CRect r;
  dlg.GetClientRect(&r);
  auto ops = sim::Painting(dlg.m_hWnd);
  std::vector<sim::PaintOp> fills;
  std::copy_if(ops.begin(), ops.end(), std::back_inserter(fills),
               [](const sim::PaintOp& op) { return op.kind == sim::PaintOp::kFill; });
  // The indexes below rely on there being just these four fills in drawing order; another fill in
  // OnPaint would shift them.
  ASSERT_EQ(fills.size(), 4u);
  // Top and left in the shadow colour, right and bottom in the highlight.
  EXPECT_EQ(fills[0].color, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(fills[0].rect.left, 0);
  // The top edge stops one pixel short, since the right edge covers that corner.
  EXPECT_EQ(fills[0].rect.right, r.Width() - 1);
  EXPECT_EQ(fills[0].rect.bottom, 1);
  EXPECT_EQ(fills[2].color, GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(fills[2].rect.right, r.Width());
  EXPECT_EQ(fills[3].rect.top, 1);
  EXPECT_EQ(fills[3].rect.bottom, 2);
  auto text = std::find_if(ops.begin(), ops.end(), [](const sim::PaintOp& op) { return op.kind == sim::PaintOp::kText; });
  ASSERT_NE(text, ops.end());
  EXPECT_EQ(text->text, "Connected");
  EXPECT_EQ(text->face, "Trebuchet MS");
  EXPECT_EQ(text->fontHeight, 12);
  EXPECT_EQ(text->rect.right - text->rect.left, 9 * 6);  // nine characters of width 12 * 0.5
}

TEST_F(GdiPaintTest, APasswordEditNeverPaintsItsText) {
  HWND edit = GetDlgItem(dlg.m_hWnd, 4002);
  UpdateWindow(edit);
  auto ops = sim::Painting(edit);
  auto text = std::find_if(ops.begin(), ops.end(), [](const sim::PaintOp& op) { return op.kind == sim::PaintOp::kText; });
  ASSERT_NE(text, ops.end());
  EXPECT_EQ(text->text, "******");
  HWND label = GetDlgItem(dlg.m_hWnd, 4001);
  UpdateWindow(label);
  auto labelOps = sim::Painting(label);
  EXPECT_TRUE(std::any_of(labelOps.begin(), labelOps.end(), [](const sim::PaintOp& op) {
    return op.kind == sim::PaintOp::kText && op.text == "Signal";
  }));
}

// As on Windows, a hidden window gets no WM_PAINT: what changed while it was
// hidden is painted when it is shown, its children's changes with it.
TEST_F(GdiPaintTest, AHiddenWindowIsPaintedWhenShownAndNotBefore) {
  HWND label = GetDlgItem(dlg.m_hWnd, 4001);
  // Fetches the label's record anew on each call, so the same check serves before, during and
  // after hiding.
  auto shows = [label](const std::string& text) {
    const auto ops = sim::Painting(label);
    return std::any_of(ops.begin(), ops.end(),
                       [&text](const sim::PaintOp& op) { return op.kind == sim::PaintOp::kText && op.text == text; });
  };
  host.PumpFor(0);
  ASSERT_TRUE(shows("Signal"));
  // Taken after pumping, so that a paint still pending from SetUp is not counted as a later one.
  const int before = dlg.paints;
  dlg.ShowWindow(SW_HIDE);
  ::InvalidateRect(dlg.m_hWnd, nullptr, TRUE);
  ::SetWindowTextA(label, "Hidden");
  host.PumpFor(0);
  EXPECT_EQ(dlg.paints, before);
  // The window text is already "Hidden", but the record keeps what was last painted.
  EXPECT_TRUE(shows("Signal"));
  dlg.ShowWindow(SW_SHOW);
  host.PumpFor(0);
  // The invalidation made while hidden and the showing itself merge into a single paint.
  EXPECT_EQ(dlg.paints, before + 1);
  EXPECT_TRUE(shows("Hidden"));
}

TEST_F(GdiPaintTest, PopupMenuTakesTheTestsChoiceButNeverAGrayedItem) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kMenu));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetMenuItemCount(), 4u);
  CString text;
  // MF_BYCOMMAND takes 32773 as a command id; by position "Exit" would be 3.
  popup->GetMenuString(32773, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Exit");
  // Chosen without TPM_RETURNCMD: the command is posted to the owner.
  sim::ChooseNextMenuItem(32773);
  EXPECT_TRUE(popup->TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, &dlg));
  // The command is only posted, so it reaches OnCommand when the messages are pumped.
  host.PumpFor(0);
  EXPECT_EQ(dlg.commands, std::vector<UINT>{32773});
  // A grayed item cannot be chosen; the menu is dismissed instead.
  sim::ChooseNextMenuItem(32772);
  // With TPM_RETURNCMD the result is the chosen id itself, and 0 means that nothing was chosen.
  EXPECT_EQ(::TrackPopupMenu(*popup, TPM_RETURNCMD, 0, 0, 0, dlg.m_hWnd, nullptr), 0);
  popup->EnableMenuItem(32772, MF_ENABLED);
  sim::ChooseNextMenuItem(32772);
  EXPECT_EQ(::TrackPopupMenu(*popup, TPM_RETURNCMD, 0, 0, 0, dlg.m_hWnd, nullptr), 32772);
  auto shown = sim::ShownMenus();
  // Three openings so far: the posted "Exit", the refused "Switch" and the accepted one.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].items[1].text, "Switch");
  // Still grayed here although the item has been enabled since, so the record holds the menu as it
  // was when shown.
  EXPECT_TRUE(shown[0].items[1].flags & MF_GRAYED);
  // No choice queued: dismissed.
  EXPECT_EQ(::TrackPopupMenu(*popup, TPM_RETURNCMD, 0, 0, 0, dlg.m_hWnd, nullptr), 0);
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(4711)), nullptr);
}

TEST(Gdi, ObjectsAnswerGetObjectAndBadHandlesFailQuietly) {
  LOGFONTA lf{};
  lf.lfHeight = -9;
  lf.lfCharSet = GB2312_CHARSET;
  strcpy(lf.lfFaceName, "Trebuchet MS");
  HFONT f = CreateFontIndirectA(&lf);
  LOGFONTA back{};
  ASSERT_EQ(GetObjectA(f, sizeof back, &back), static_cast<int>(sizeof(LOGFONTA)));
  EXPECT_STREQ(back.lfFaceName, "Trebuchet MS");
  EXPECT_EQ(back.lfCharSet, GB2312_CHARSET);
  // Four bytes cannot hold a LOGFONTA, and the answer is 0 rather than a partial copy.
  EXPECT_EQ(GetObjectA(f, 4, &back), 0);  // buffer too small
  EXPECT_TRUE(DeleteObject(f));
  // The handle is dead once deleted: reading it gives 0, and deleting it again returns FALSE.
  EXPECT_EQ(GetObjectA(f, sizeof back, &back), 0);
  EXPECT_FALSE(DeleteObject(f));
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(WHITE_BRUSH)), nullptr);
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", 1));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
}

}  // namespace
