// The UI kits' stand-ins: the virtual list asks its owner for each cell with
// its own message, menu buttons call back before their menu opens, shaded
// buttons keep the marks the tab strips set.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Afx.h"
#include "platform/render/MenuView.h"
#include "platform/sim/Paint.h"
#include "platform/testing/Host.h"
#include "tests/platform/PngPicture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

enum : WORD { kKitDlg = 9401, kKitMenu = 9402 };

// The list has no column header, so the texts painted in it are cells and nothing else. The tests
// that collect every text operation depend on this.
const DLGITEMTEMPLATEDATA kKitItems[] = {
    {5001, "SysListView32", "", LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | WS_VISIBLE, 0, 5, 5, 150, 60},
    {5002, "Button", "Options", BS_PUSHBUTTON | WS_VISIBLE, 0, 5, 70, 50, 14},
    {5003, "Button", "Tab", BS_PUSHBUTTON | WS_VISIBLE, 0, 60, 70, 50, 14},
};
const DLGTEMPLATEDATA kKit = {WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 160, 90, "Kits", "MS Shell Dlg", 8,
                              kKitItems, 3};
const MENUITEMDATA kOptions[] = {{MF_STRING, 6001, "Import", nullptr, 0}, {MF_STRING, 6002, "Export", nullptr, 0}};
// The menu bar level holds a single popup. Its caption is empty because just the popup is shown,
// reached as submenu 0.
const MENUITEMDATA kOptionsTop[] = {{MF_POPUP, 0, "", kOptions, 2}};
const MENUTEMPLATEDATA kOptionsMenu = {kOptionsTop, 1};

// The number is the dialog's own choice. It is handed to the button in SetMenuCallback and must
// match the entry in the message map.
constexpr UINT kMenuCallback = WM_USER + 300;

class CKitDlg : public CDialog {
 public:
  CKitDlg() : CDialog(static_cast<UINT>(kKitDlg)) {}
  // These three objects have no window of their own until DoDataExchange attaches them to the
  // template's controls while the dialog is being created. Tests may use them after Create has
  // succeeded.
  CQuickList m_list;
  CButtonST m_options;
  CShadeButtonST m_tab;
  std::vector<std::pair<int, int>> cells;
  std::vector<UINT> commands;
  HMENU calledBackWith = nullptr;
  int optionsClicks = 0;
  // When set, every cell shows this text, bold in row `boldRow` only.
  std::string sameText;
  int boldRow = -1;

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 5001, m_list);
    DDX_Control(pDX, 5002, m_options);
    DDX_Control(pDX, 5003, m_tab);
  }

 protected:
  // The list passes the address of its cell record in wParam and reads the answer from the same
  // record, so the handler fills it in place. By default the text is "item/subitem" and the first
  // column is bold.
  LRESULT OnCell(WPARAM wParam, LPARAM) {
    auto* data = reinterpret_cast<CQuickList::CListItemData*>(wParam);
    cells.emplace_back(data->m_item, data->m_subitem);
    data->m_text.Format("%d/%d", data->m_item, data->m_subitem);
    data->m_textStyle.m_bold = data->m_subitem == 0;
    // sameText replaces both the text and the weight set above. With equal texts in every row, any
    // difference in the picture comes from the bold style.
    if (!sameText.empty()) {
      data->m_text = sameText.c_str();
      data->m_textStyle.m_bold = data->m_item == boldRow;
    }
    return 0;
  }
  // The menu handle arrives in wParam before the menu is shown. Changing item 6001 here proves
  // that order, since the new text has to appear in the opened menu.
  LRESULT OnMenuCallback(WPARAM wParam, LPARAM) {
    calledBackWith = reinterpret_cast<HMENU>(wParam);
    ::ModifyMenuA(calledBackWith, 6001, MF_BYCOMMAND | MF_STRING, 6001, "Import...");
    return 0;
  }
  void OnOptions() { ++optionsClicks; }
  // This sees a command before the message map is searched, so a command is logged even when no
  // handler of the dialog runs for it. The low word is the id of the control or menu item.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKitDlg, CDialog)
  ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CKitDlg::OnCell)
  ON_MESSAGE(kMenuCallback, &CKitDlg::OnMenuCallback)
  ON_BN_CLICKED(5002, &CKitDlg::OnOptions)
END_MESSAGE_MAP()

class ControlKitTest : public ::testing::Test {
 protected:
  // Both templates are registered before Create, and the menu is ready for the tests that load it
  // by its number.
  void SetUp() override {
    RegisterDialogTemplate(nullptr, kKitDlg, &kKit);
    RegisterMenuTemplate(nullptr, kKitMenu, &kOptionsMenu);
    host.AttachAs("KitTest");
    ASSERT_TRUE(dlg.Create(kKitDlg));
  }
  kvtest::Host host;
  CKitDlg dlg;
};

TEST_F(ControlKitTest, VirtualListAsksItsOwnerForEachCellItDraws) {
  dlg.m_list.InsertColumn(0, "Time", LVCFMT_LEFT, 60);
  dlg.m_list.InsertColumn(1, "Event", LVCFMT_LEFT, 80);
  dlg.m_list.SetItemCount(2);
  dlg.m_list.UpdateWindow();
  // The cells are asked for row by row and, within a row, from left to right, once each for a
  // single painting.
  EXPECT_THAT(dlg.cells, ElementsAre(Pair(0, 0), Pair(0, 1), Pair(1, 0), Pair(1, 1)));
  std::vector<std::string> texts;
  for (const auto& op : sim::Painting(dlg.m_list.m_hWnd))
    if (op.kind == sim::PaintOp::kText) texts.push_back(op.text);
  EXPECT_THAT(texts, Contains("1/1"));
  // The cell comes back as the owner filled it, text and style together, without anything being
  // drawn.
  CQuickList::CListItemData cell = dlg.m_list.AskCell(1, 0);
  EXPECT_STREQ(cell.m_text, "1/0");
  EXPECT_EQ(cell.m_textStyle.m_bold, 1);
  // The owner's map never sees the list's own LVN_GETDISPINFO.
  EXPECT_STREQ(dlg.m_list.GetItemText(0, 1), "0/1");
}

TEST_F(ControlKitTest, MenuButtonCallsBackThenPopsItsMenuUpForTheOwner) {
  // The window given here receives the command of the chosen item, and the one given to
  // SetMenuCallback receives the message before the menu opens. The dialog plays both parts.
  dlg.m_options.SetMenu(kKitMenu, dlg.m_hWnd);
  dlg.m_options.SetMenuCallback(dlg.m_hWnd, kMenuCallback);
  // The choice is set up before the click, because the menu opens and closes while the click is
  // being handled.
  sim::ChooseNextMenuItem(6001);
  host.Click(dlg.m_hWnd, 5002);
  host.PumpFor(0);
  ASSERT_NE(dlg.calledBackWith, nullptr);
  auto shown = sim::ShownMenus();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].items[0].text, "Import...");  // changed by the callback before it showed
  // The button's own id is logged since OnCommand runs ahead of the map, although OnOptions isn't
  // called for it. The menu item's command follows.
  EXPECT_THAT(dlg.commands, ElementsAre(5002u, 6001u));
  EXPECT_EQ(dlg.optionsClicks, 0);  // the button kept its own click; the owner got the choice
}

TEST_F(ControlKitTest, IconMenuDrawsItsOwnItemsWhenItsOwnerOpensIt) {
  CIconMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kKitMenu));
  ASSERT_TRUE(menu.SetItemText(6001, "Import profiles"));
  menu.EnableMenuItem(6002, MF_BYCOMMAND | MF_GRAYED);
  // An owner-drawn item no longer has its text painted by the system, so the menu class has to
  // supply both the size and the drawing.
  EXPECT_TRUE(menu.GetMenuState(6001, MF_BYCOMMAND) & MF_OWNERDRAW);
  sim::ChooseNextMenuItem(6001);
  // With TPM_RETURNCMD the chosen id is the return value, so the test needs no command handler to
  // learn it.
  EXPECT_EQ(::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RETURNCMD, 40, 50, 0, dlg.m_hWnd, nullptr), 6001);
  const sim::PopupMenuView shown = sim::ShownMenus().back();
  const std::string view = render::MenuTextView(shown);
  EXPECT_THAT(view, HasSubstr(" at (40, 50)\n  [6001] \"Import profiles\"\n  [6002] \"Export\" disabled\n"));
  // Each caption is painted right of the image column, the disabled one grey.
  for (const auto& op : shown.painting) {
    if (op.kind != sim::PaintOp::kText) continue;
    // Painting operations carry a text but no item number, so the caption decides which of the two
    // items' rectangles to compare with.
    const auto& item = shown.items[op.text == "Export" ? 1 : 0];
    EXPECT_EQ(op.rect.left, item.rect.left + CIconMenu::kImageColumn) << op.text;
    EXPECT_EQ(op.color, GetSysColor(op.text == "Export" ? COLOR_GRAYTEXT : COLOR_MENUTEXT)) << op.text;
  }
  // Wider than the longer caption and its image column.
  EXPECT_GT(shown.items[0].rect.right - shown.items[0].rect.left, CIconMenu::kImageColumn + 15 * 5);

  // Without the kit the system draws the strings itself.
  CMenu plain;
  // The template is loaded afresh and shows "Import" again: the text set above changed the first
  // loaded menu and not the registered template.
  ASSERT_TRUE(plain.LoadMenu(kKitMenu));
  ::TrackPopupMenu(::GetSubMenu(plain, 0), TPM_RETURNCMD, 0, 0, 0, dlg.m_hWnd, nullptr);
  EXPECT_THAT(render::MenuTextView(sim::ShownMenus().back()), HasSubstr("  [6001] \"Import\"\n  [6002] \"Export\"\n"));
}

TEST_F(ControlKitTest, ShadedButtonKeepsItsSelectedMarkAndIndexAndDrawsIt) {
  dlg.m_tab.SetShade(CShadeButtonST::SHS_SOFTBUMP, 8, 10);
  dlg.m_tab.SetIndex(3);
  // The mark is set by the program. The click further down has to reach the owner as an ordinary
  // command of id 5003 even while the button is marked.
  dlg.m_tab.SetSelected(1);
  dlg.m_tab.UpdateWindow();
  EXPECT_EQ(dlg.m_tab.GetIndex(), 3);
  EXPECT_EQ(dlg.m_tab.GetSelected(), 1);
  auto ops = sim::Painting(dlg.m_tab.m_hWnd);
  EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const sim::PaintOp& op) {
    return op.kind == sim::PaintOp::kText && op.text == "Tab";
  }));
  // Clicks still reach the owner as BN_CLICKED with the button's id.
  host.Click(dlg.m_hWnd, 5003);
  host.PumpFor(0);
  EXPECT_THAT(dlg.commands, ElementsAre(5003u));
}

}  // namespace

namespace {

// Pixels of a window's picture, read back through the picture renderer's
// own PNG.
struct Shot {
  // The window is saved as a PNG and read back at once, so a Shot is a fixed picture of that
  // moment. Every Shot of a test writes to the same path, but its pixels are already in memory.
  // Tests check ok before they read a pixel.
  explicit Shot(kvtest::Host& host, HWND window) : path(host.folder() + "/kit.png") {
    ok = host.SaveWindowPng(window, path);
    surface = cairo_image_surface_create_from_png(path.c_str());
  }
  // The surface belongs to this object alone; a copied Shot would destroy the same surface twice.
  ~Shot() { cairo_surface_destroy(surface); }
  // A row starts at a multiple of the stride, which can exceed four times the width. The pixel
  // holds red in bits 16 to 23 and blue in the lowest byte, whereas a COLORREF has red lowest:
  // 0x112233 becomes RGB(0x11, 0x22, 0x33), stored as 0x332211. The caller keeps x and y inside
  // the picture.
  COLORREF At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + 4 * x);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  std::string path;
  bool ok = false;
  cairo_surface_t* surface = nullptr;
};

// Both rectangles are in screen coordinates, and subtracting the window's corner gives pixel
// positions in its picture. With the window at (100, 50), a control at (110, 70) ends up at (10,
// 20).
RECT InWindow(HWND window, HWND control) {
  RECT w{}, c{};
  GetWindowRect(window, &w);
  GetWindowRect(control, &c);
  OffsetRect(&c, -w.left, -w.top);
  return c;
}

TEST_F(ControlKitTest, AShadedButtonHasAFaceAndAnEdgeAndTheSelectedOneIsSunk) {
  dlg.m_tab.SetShade(CShadeButtonST::SHS_HBUMP, 8, 40, 5, 0);
  dlg.m_tab.UpdateWindow();
  RECT r = InWindow(dlg.m_hWnd, dlg.m_tab.m_hWnd);
  {
    Shot shot(host, dlg.m_hWnd);
    ASSERT_TRUE(shot.ok);
    // Raised: light top-left edge, dark bottom-right edge; the shade is
    // lighter at the top than at the bottom.
    EXPECT_EQ(shot.At(r.left + 4, r.top), GetSysColor(COLOR_3DLIGHT));
    // The bottom of a rectangle is exclusive, so the last row of the button is one above it.
    EXPECT_EQ(shot.At(r.left + 4, r.bottom - 1), GetSysColor(COLOR_3DDKSHADOW));
    // The green part stands for brightness here. Both points lie a few pixels inside, clear of the
    // edge lines.
    EXPECT_GT(GetGValue(shot.At(r.left + 8, r.top + 3)), GetGValue(shot.At(r.left + 8, r.bottom - 3)));
  }
  dlg.m_tab.SetSelected(1);
  dlg.m_tab.UpdateWindow();
  Shot sunk(host, dlg.m_hWnd);
  ASSERT_TRUE(sunk.ok);
  // Sinking the button turns the light round: the top edge is now the dark one and the bottom edge
  // the bright one.
  EXPECT_EQ(sunk.At(r.left + 4, r.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(sunk.At(r.left + 4, r.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(ControlKitTest, AVirtualListDrawsTheCellsItsOwnerMakesBoldInBold) {
  dlg.sameText = "Capabilities element";
  // Row 0 is bold and row 1 isn't, which gives the exact order of weights expected below.
  dlg.boldRow = 0;
  dlg.m_list.InsertColumn(0, "Property", LVCFMT_LEFT, 200);
  dlg.m_list.SetItemCount(2);
  dlg.m_list.UpdateWindow();
  std::vector<int> weights;
  for (const auto& op : sim::Painting(dlg.m_list.m_hWnd))
    if (op.kind == sim::PaintOp::kText) weights.push_back(op.fontWeight);
  EXPECT_THAT(weights, ElementsAre(FW_BOLD, FW_NORMAL));
  // In the picture the bold row, the same text, carries more ink.
  const std::string path = host.folder() + "/bold.png";
  ASSERT_TRUE(host.SaveWindowPng(dlg.m_hWnd, path));
  kvtest::Picture pic(path);
  ASSERT_TRUE(pic.ok());
  const RECT list = InWindow(dlg.m_hWnd, dlg.m_list.m_hWnd);
  RECT row0{}, row1{};
  ASSERT_TRUE(dlg.m_list.GetItemRect(0, &row0, LVIR_BOUNDS));
  ASSERT_TRUE(dlg.m_list.GetItemRect(1, &row1, LVIR_BOUNDS));
  // GetItemRect answers in the list's own coordinates, while the picture starts at the dialog's
  // corner, so both rows are shifted by the list's place.
  for (RECT* r : {&row0, &row1}) OffsetRect(r, list.left, list.top);
  const int bold = pic.DarkPixels(row0), normal = pic.DarkPixels(row1);
  // A minimum of ink in the normal row keeps the ratio below from passing on an empty picture.
  EXPECT_GT(normal, 20);
  // Bold has to have more than a fifth extra: with 100 dark pixels in the normal row, at least 121
  // are needed in the bold one.
  EXPECT_GT(bold, normal * 6 / 5) << "bold " << bold << ", normal " << normal;
}

TEST_F(ControlKitTest, ADisabledVirtualListIsGreyAndShowsNoSelection) {
  dlg.m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  dlg.m_list.InsertColumn(0, "Time", LVCFMT_LEFT, 200);
  dlg.m_list.SetItemCount(2);
  dlg.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  dlg.m_list.UpdateWindow();
  const RECT list = InWindow(dlg.m_hWnd, dlg.m_list.m_hWnd);
  const std::string path = host.folder() + "/list.png";
  // The results go out through pointers because the ASSERT macros need a function that returns
  // nothing. Each call saves a new picture and counts dark, face and highlight pixels over the
  // same list rectangle.
  auto look = [&](int* dark, int* face, int* highlight) {
    ASSERT_TRUE(host.SaveWindowPng(dlg.m_hWnd, path));
    kvtest::Picture pic(path);
    ASSERT_TRUE(pic.ok());
    *dark = pic.DarkPixels(list);
    *face = pic.PixelsOf(list, GetSysColor(COLOR_BTNFACE));
    *highlight = pic.PixelsOf(list, GetSysColor(COLOR_HIGHLIGHT));
  };
  int dark = 0, face = 0, highlight = 0;
  look(&dark, &face, &highlight);
  EXPECT_GT(dark, 0);
  EXPECT_GT(highlight, 0);
  // The count is kept because the second call overwrites face, and the comparison at the end needs
  // the value from before the list was disabled.
  const int enabledFace = face;
  dlg.m_list.EnableWindow(FALSE);
  dlg.m_list.UpdateWindow();
  look(&dark, &face, &highlight);
  // Grey text on grey: nothing dark, no highlight, the face colour behind.
  EXPECT_EQ(dark, 0);
  EXPECT_EQ(highlight, 0);
  // The grey has to gain more than half the list's area, so a few grey pixels in borders or text
  // don't satisfy the check.
  EXPECT_GT(face, enabledFace + (list.right - list.left) * (list.bottom - list.top) / 2);
}

TEST_F(ControlKitTest, AMenuButtonShowsTheArrowOfItsMenu) {
  RECT r = InWindow(dlg.m_hWnd, dlg.m_options.m_hWnd);
  // The strip searched is eight columns wide, from 12 to 5 pixels left of the button's right edge,
  // without the two outermost rows at the top and bottom. The caption mustn't reach into it, which
  // the first count of 0 confirms.
  auto arrowInk = [&] {
    Shot shot(host, dlg.m_hWnd);
    int ink = 0;
    for (LONG y = r.top + 2; y < r.bottom - 2; ++y)
      for (LONG x = r.right - 12; x < r.right - 4; ++x) ink += shot.At(x, y) == GetSysColor(COLOR_BTNTEXT);
    return ink;
  };
  EXPECT_EQ(arrowInk(), 0);
  dlg.m_options.SetMenu(kKitMenu, dlg.m_hWnd);
  dlg.m_options.UpdateWindow();
  // The arrow is a triangle whose rows are 7, 5, 3 and 1 pixels wide, 16 in all.
  EXPECT_EQ(arrowInk(), 7 + 5 + 3 + 1);
}

// The kit's dialog with its list hidden: the list stands where a drawn
// control under test goes.
class KitCanvas : public ::testing::Test {
 protected:
  // A plain CDialog is used here, so the kit's classes aren't attached to the template's controls.
  // The list is hidden so that it doesn't paint over the control that a test puts in its place.
  void SetUp() override {
    host.AttachAs("KitTest");
    RegisterDialogTemplate(nullptr, kKitDlg, &kKit);
    ASSERT_TRUE(dlg.Create(kKitDlg));
    ::ShowWindow(::GetDlgItem(dlg.m_hWnd, 5001), SW_HIDE);
  }
  kvtest::Host host;
  CDialog dlg{static_cast<UINT>(kKitDlg)};
};
// These two add nothing to the canvas; they give the tests of each control a suite name of their
// own.
class ProgressGradient : public KitCanvas {};
class HistogramCaption : public KitCanvas {};

TEST_F(ProgressGradient, AFullBarEndsInTheClosingColourAndAHalfBarHalfWay) {
  CProgressCtrlX bar;
  // The bar is 100 pixels wide and its range is 0 to 100, so one step of the position is one
  // column.
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 20), &dlg, 5009));
  bar.SetRange(0, 100);
  bar.SetGradientColors(RGB(0, 0, 255), RGB(0, 255, 0));
  RECT r = InWindow(dlg.m_hWnd, bar.m_hWnd);
  // The colours are spread over the whole bar and not over its filled part. At position 50 the
  // last filled column is 49, about half way from blue to green, hence RGB(0, 127, 127); only a
  // full bar gets to the closing colour.
  struct Case {
    int pos;
    LONG lastFilled;  // the last coloured column, from the bar's left
    COLORREF there;
  };
  for (const Case& c : {Case{100, 99, RGB(0, 255, 0)}, Case{50, 49, RGB(0, 127, 127)}}) {
    bar.SetPos(c.pos);
    bar.UpdateWindow();
    Shot shot(host, dlg.m_hWnd);
    ASSERT_TRUE(shot.ok);
    // Both start in the opening colour.
    EXPECT_GT(GetBValue(shot.At(r.left, r.top + 5)), 240) << c.pos;
    COLORREF last = shot.At(r.left + c.lastFilled, r.top + 5);
    // Neighbouring columns differ by about 2.5 in each changing part (255 over 100 columns), so a
    // tolerance of 8 allows for roughly three columns.
    EXPECT_NEAR(GetGValue(last), GetGValue(c.there), 8) << c.pos;
    EXPECT_NEAR(GetBValue(last), GetBValue(c.there), 8) << c.pos;
    if (c.pos < 100) {
      // Two columns past the last filled one the bar is empty and shows the plain face colour.
      EXPECT_EQ(shot.At(r.left + c.lastFilled + 2, r.top + 5), GetSysColor(COLOR_BTNFACE)) << c.pos;
    }
  }
}

TEST_F(ProgressGradient, AMiddleColourIsReachedHalfWayAndTheBarEndsInItsOwnColour) {
  CProgressCtrlX bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 20), &dlg, 5009));
  bar.SetRange(0, 100);
  // The station's bars: green, the pale blue 0xF0CAA6, green.
  bar.SetGradientColors(0x00FF00, 0xF0CAA6, 0x00FF00);
  bar.SetPos(100);
  bar.UpdateWindow();
  const RECT r = InWindow(dlg.m_hWnd, bar.m_hWnd);
  Shot shot(host, dlg.m_hWnd);
  ASSERT_TRUE(shot.ok);
  // The three samples are the first, the middle and the last column of the 100-pixel bar, read
  // half way down its height.
  const COLORREF start = shot.At(r.left, r.top + 5), middle = shot.At(r.left + 50, r.top + 5),
                 end = shot.At(r.left + 99, r.top + 5);
  EXPECT_LT(GetRValue(start), 16);
  EXPECT_GT(GetGValue(start), 240);
  // A colour written as a number has blue in its highest byte, so 0xF0CAA6 means red A6, green CA
  // and blue F0.
  EXPECT_NEAR(GetRValue(middle), 0xA6, 12);
  EXPECT_NEAR(GetGValue(middle), 0xCA, 12);
  EXPECT_NEAR(GetBValue(middle), 0xF0, 12);
  EXPECT_EQ(end, RGB(0, 255, 0)) << "a full bar fades out instead of ending in its colour";
}

}  // namespace

namespace {

TEST_F(HistogramCaption, TheCaptionIsDrawnOverTheBars) {
  CHistogramStatic histogram;
  // The caption starts empty, which gives a picture of the bars alone to compare with later.
  ASSERT_TRUE(histogram.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 60), &dlg, 5010));
  histogram.SetFont(dlg.GetFont());
  histogram.UpdateWindow();
  RECT r = InWindow(dlg.m_hWnd, histogram.m_hWnd);
  // The strip is 14 rows high and 98 columns wide, just inside the control's top left corner. A
  // pixel counts as light when its green part is above 100; the first count of 0 shows that the
  // background stays below that.
  auto lightPixels = [&] {
    Shot shot(host, dlg.m_hWnd);
    int n = 0;
    // The caption's line, left of the bars.
    for (LONG y = r.top + 1; y < r.top + 15; ++y)
      for (LONG x = r.left + 2; x < r.left + 100; ++x) n += GetGValue(shot.At(x, y)) > 100;
    return n;
  };
  EXPECT_EQ(lightPixels(), 0);
  histogram.SetWindowText("Max 2.000 Mbps");
  histogram.UpdateWindow();
  EXPECT_GT(lightPixels(), 40);
  // The caption is the control's window text, so the text view shows it as well as the picture
  // does.
  EXPECT_THAT(host.TextView(dlg.m_hWnd), HasSubstr("[5010] static \"Max 2.000 Mbps\""));
}

}  // namespace
