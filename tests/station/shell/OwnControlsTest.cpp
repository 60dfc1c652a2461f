// The utility's own controls as a user types and drags, the tab strip's
// routing, the sort helpers and the information window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/Paint.h"
#include "station/shell/OwnControls.h"
#include "station/shell/TabDialog.h"
#include "station/survey/InfoWnd.h"
#include "station/survey/InvalidIDPW.h"
#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

// A panel with edits to type into: the credential prompt.
struct EditBench {
  MainWindowMachine m;
  CResizeDlg& panel;
  CSmartEdit edit;
  EditBench() : panel((m.OpenMain(), *m.main()->Panel(PANEL_INVALID_IDPW))) {
    ShowMainPanel(PANEL_INVALID_IDPW);
    EXPECT_TRUE(edit.SubclassDlgItem(CInvalidIDPW::IDC_TUNNEL_ID, &panel));
  }
  ~EditBench() { edit.UnsubclassWindow(); }
  std::string TypeInto(const std::string& keys) {
    m.host().TypeOver(edit.m_hWnd, keys);
    m.host().PumpFor(0);
    CString text;
    edit.GetWindowText(text);
    return text.str();
  }
};

}  // namespace

TEST(SmartEdit, CharacterClasses) {
  struct Case {
    UINT ch;
    WORD cls;
  };
  const Case cases[] = {{'\b', 0xFFFF}, {0x1F, 0xFFFF}, {'0', 0x55}, {'9', 0x55}, {'a', 0x42}, {'F', 0x42},
                        {'e', 0x46},    {'E', 0x46},    {'g', 0x02}, {'Z', 0x02}, {'-', 0x14}, {'.', 0x04},
                        {'_', 0x28},    {' ', 0x08},    {'#', 0x08}, {0xE9, 0x02}};
  for (const Case& c : cases) EXPECT_EQ(SmartEditCharClass(c.ch), c.cls) << c.ch;
}

TEST(SmartEdit, MaskFiltersTypedCharacters) {
  EditBench b;
  b.edit.SetCharMask(0x01);
  EXPECT_EQ(b.TypeInto("1-2.3a 4"), "1234");
  b.edit.SetCharMask(0x40);
  EXPECT_EQ(b.TypeInto("0a1Fg-"), "0a1F");
  b.edit.SetCharMask(0xFFFF);
  EXPECT_EQ(b.TypeInto("a-_ ."), "a-_ .");
  // Backspace is a control character: it always gets through.
  b.edit.SetCharMask(0x01);
  EXPECT_EQ(b.TypeInto("12\b3"), "13");
}

TEST(SmartEdit, RangeChoosesTheMaskAndBoundsSetValue) {
  EditBench b;
  b.edit.SetRange(-10, 10);
  EXPECT_EQ(b.edit.GetCharMask(), 0x11);
  EXPECT_EQ(b.TypeInto("-5"), "-5");
  EXPECT_EQ(b.TypeInto("5.0"), "50");
  b.edit.SetRange(0, 10);
  EXPECT_EQ(b.edit.GetCharMask(), 0x01);
  EXPECT_TRUE(b.edit.SetValue(10));
  EXPECT_FALSE(b.edit.SetValue(11));
  EXPECT_FALSE(b.edit.SetValue(-1));
  CString text;
  b.edit.GetWindowText(text);
  EXPECT_EQ(text.str(), "10");
}

TEST(LinkSlider, TheDraggedThumbWritesEachPositionAndTheReleaseKeepsIt) {
  EditBench b;
  CLinkSlider slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &b.panel, 7001));
  b.edit.LinkSlider(&b.panel, 7001);
  // A range the 100-pixel slider gives each position a pixel of, so that a
  // mouse can put the thumb on every one.
  b.edit.SetRange(0, 20, 1, 5);
  EXPECT_EQ(slider.GetRangeMax(), 20);
  CString text;
  // Each position the held thumb passes is written at once; the release
  // (TB_THUMBPOSITION, then TB_ENDTRACK with no position) leaves it there.
  for (int pos : {3, 17, 12, 0}) {
    ASSERT_TRUE(b.m.host().DragSlider(slider.m_hWnd, pos)) << b.m.host().WhyUnreachable(slider.m_hWnd);
    b.m.host().PumpFor(0);
    b.edit.GetWindowText(text);
    EXPECT_EQ(text.str(), std::to_string(pos));
  }
  // A line step (the user's arrow key on the slider) reads the control's
  // own position; the program placed the thumb first.
  slider.SetPos(15);
  b.m.host().Key(slider.m_hWnd, VK_RIGHT);
  b.m.host().PumpFor(0);
  b.edit.GetWindowText(text);
  EXPECT_EQ(text.str(), "16");
  slider.DestroyWindow();
}

TEST(SortHelpers, IntsSortAndReverse) {
  CSortIntArray a;
  for (int v : {5, -2, 9, 0, 5}) a.Add(v);
  a.Sort();
  std::vector<int> got(a.GetData(), a.GetData() + a.GetSize());
  EXPECT_EQ(got, (std::vector<int>{-2, 0, 5, 5, 9}));
  a.Reverse();
  got.assign(a.GetData(), a.GetData() + a.GetSize());
  EXPECT_EQ(got, (std::vector<int>{9, 5, 5, 0, -2}));
  CSortIntArray one;
  one.Add(7);
  one.Reverse();
  EXPECT_EQ(one[0], 7);
  CSortIntArray none;
  none.Reverse();
  none.Sort();
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(SortHelpers, StringsSortWithoutCaseAndKeepEqualOnesInOrder) {
  CSortStringArray a;
  for (const char* s : {"beta", "Alpha", "ALPHA", "gamma", "alpha", "Beta2"}) a.Add(s);
  a.Sort();
  std::vector<std::string> got;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) got.push_back(a[i].str());
  EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "ALPHA", "alpha", "beta", "Beta2", "gamma"}));
}

TEST(TabDialog, RoutesTabsAndCommandsAndIgnoresOtherNotifications) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  CTabDialog* tabs = main->m_pTabDlg;
  CShadeButtonST* survey = main->TabButton(IDC_TAB_SITESURVEY);
  // A notification other than a click is no tab switch. No user sends the
  // button's focus notification alone: the test sends it.
  tabs->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_SITESURVEY, BN_SETFOCUS), reinterpret_cast<LPARAM>(survey->m_hWnd));
  EXPECT_EQ(survey->m_nSelected, 0);
  EXPECT_TRUE(reinterpret_cast<CWnd*>(main->m_pProfilePage)->IsWindowVisible());
  // A command button's click reaches the owner once: one radio toggle.
  const int radio = g_bRadioOn;
  m.ClickTab(IDC_TAB_RADIO);
  EXPECT_EQ(g_bRadioOn, radio ? 0 : 1);
  EXPECT_EQ(main->TabButton(IDC_TAB_RADIO)->GetParent(), tabs);
}

TEST(TabDialog, EmptyStripDoesNothing) {
  MainWindowMachine m;
  CTabDialog tabs(IDD_TAB_DIALOG, nullptr);
  tabs.MovePages(RECT{0, 0, 10, 10}, 0, 0, 0);
  // A strip never created has no window a user could click: the test calls
  // its command handler itself.
  EXPECT_FALSE(tabs.OnCommand(MAKEWPARAM(1124, BN_CLICKED), 1234));
  CShadeButtonST a, b, c;
  tabs.AddPage(nullptr, &a);
  tabs.AddButton(&b);
  tabs.AddPage(nullptr, &c);
  EXPECT_EQ(a.m_nIndex, 0);
  EXPECT_EQ(b.m_nIndex, 1);
  EXPECT_EQ(c.m_nIndex, 2);
}

TEST(InfoWnd, ShowsAboveTheControlAndHidesAfterFourSeconds) {
  EditBench b;
  CInfoWnd* tip = b.edit.m_pTip;
  ASSERT_NE(tip->m_hWnd, nullptr);
  b.edit.SetFocus();
  tip->ShowInfo(&b.edit, "Bad key");
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->m_Text.str(), " Bad key ");
  RECT control = {};
  b.edit.GetWindowRect(&control);
  EXPECT_EQ(tip->m_TextRect.bottom, control.top - 2);
  RECT w = {};
  tip->GetWindowRect(&w);
  EXPECT_EQ(w.left, tip->m_TextRect.left - 3);
  EXPECT_EQ(w.top, tip->m_TextRect.top - 1);
  // While it shows, a second message does not replace the first.
  tip->ShowInfo(&b.edit, "Other");
  EXPECT_EQ(tip->m_Text.str(), " Bad key ");
  b.m.host().PumpFor(0);
  EXPECT_EQ(b.m.host().TextView(tip->m_hWnd), "\"\"\n  painted \" Bad key \"\n");
  b.m.host().PumpFor(3990);
  EXPECT_TRUE(tip->IsWindowVisible());
  b.m.host().PumpFor(20);
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(b.m.host().TextView(tip->m_hWnd), "\"\" hidden\n");
}

TEST(InfoWnd, EveryWindowUsesTheFirstColour) {
  MainWindowMachine m;
  CInfoWnd first(kInfoWndColor);
  const COLORREF shared = CInfoWnd::SharedColor();
  CInfoWnd second(0x00FF00);
  EXPECT_EQ(CInfoWnd::SharedColor(), shared);
  EXPECT_NE(CInfoWnd::SharedColor(), COLORREF(0x00FF00));
}

namespace {

struct SeparatorPaint {
  std::vector<sim::PaintOp> lines;  // the etched line's strokes
  std::vector<sim::PaintOp> texts;
  int w = 0, h = 0;                 // the client area
};

// A separator as a page has it: a static of the page's template subclassed
// by the page, painted when the page shows.
SeparatorPaint PaintSeparator(MainWindowMachine& m, DWORD style, const char* text, RECT r) {
  CResizeDlg& panel = *m.main()->Panel(PANEL_INVALID_IDPW);
  ShowMainPanel(PANEL_INVALID_IDPW);
  HWND h = ::CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, panel.m_hWnd, reinterpret_cast<HMENU>(7002), nullptr, nullptr);
  CSeparator separator;
  EXPECT_TRUE(separator.SubclassWindow(h));
  sim::ClearPainting(h);
  separator.Invalidate(TRUE);
  separator.UpdateWindow();
  SeparatorPaint out;
  RECT client = {};
  separator.GetClientRect(&client);
  out.w = client.right;
  out.h = client.bottom;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  for (const sim::PaintOp& op : sim::Painting(h)) {
    if (op.kind == sim::PaintOp::kText) out.texts.push_back(op);
    if (op.kind == sim::PaintOp::kFill && (op.color == shadow || op.color == light)) out.lines.push_back(op);
  }
  separator.UnsubclassWindow();
  ::DestroyWindow(h);
  return out;
}

bool HasStroke(const std::vector<sim::PaintOp>& ops, COLORREF color, RECT r) {
  for (const sim::PaintOp& op : ops)
    if (op.color == color && op.rect.left == r.left && op.rect.top == r.top && op.rect.right == r.right &&
        op.rect.bottom == r.bottom)
      return true;
  return false;
}

}  // namespace

TEST(Separator, HorizontalLineWithTheCaptionPlacedByItsStyle) {
  struct Case {
    DWORD style;
    const char* caption;
    UINT format;
  };
  const Case cases[] = {
      {SS_LEFT, "Networks  ", 0},
      {SS_CENTER, "  Networks  ", DT_CENTER},
      {SS_RIGHT, "  Networks", DT_RIGHT},
      {SS_LEFT | SS_NOPREFIX, "Networks  ", DT_NOPREFIX},
      {SS_CENTER | SS_NOPREFIX, "  Networks  ", DT_CENTER | DT_NOPREFIX},
  };
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  for (const Case& c : cases) {
    MainWindowMachine m;
    m.OpenMain();
    const SeparatorPaint p = PaintSeparator(m, c.style, "Networks", RECT{10, 10, 210, 26});
    // The etched line runs across the middle: shadow on top, highlight below.
    const int mid = p.h / 2;
    EXPECT_TRUE(HasStroke(p.lines, shadow, RECT{0, mid, p.w - 1, mid + 1})) << c.caption;
    EXPECT_TRUE(HasStroke(p.lines, light, RECT{0, mid + 1, p.w, mid + 2})) << c.caption;
    ASSERT_EQ(p.texts.size(), 1u) << c.caption;
    const sim::PaintOp& t = p.texts[0];
    EXPECT_EQ(t.text, c.caption);
    EXPECT_EQ(t.flags & (DT_CENTER | DT_RIGHT | DT_NOPREFIX | DT_VCENTER), c.format) << c.caption;
    // The caption's cell is painted in the face colour and breaks the line.
    EXPECT_TRUE(t.opaque) << c.caption;
    EXPECT_EQ(t.back, ::GetSysColor(COLOR_BTNFACE)) << c.caption;
    EXPECT_EQ(t.rect.top, 0) << "drawn from the top of the control, not centred";
    const int expectedLeft = (c.format & DT_CENTER)  ? (p.w - (t.rect.right - t.rect.left)) / 2
                             : (c.format & DT_RIGHT) ? p.w - (t.rect.right - t.rect.left)
                                                     : 0;
    EXPECT_EQ(t.rect.left, expectedLeft) << c.caption;
  }
}

TEST(Separator, TallAndNarrowDrawsAVerticalLineAndNoCaption) {
  MainWindowMachine m;
  m.OpenMain();
  const SeparatorPaint p = PaintSeparator(m, SS_CENTER, "Hidden", RECT{10, 10, 12, 50});
  EXPECT_TRUE(p.texts.empty());
  EXPECT_TRUE(HasStroke(p.lines, ::GetSysColor(COLOR_BTNSHADOW), RECT{1, 0, 2, 39}));
  EXPECT_TRUE(HasStroke(p.lines, ::GetSysColor(COLOR_BTNHIGHLIGHT), RECT{2, 0, 3, 40}));
}

TEST(InfoWnd, PaintsItsTextAtTheTextRectangleAndAClickHidesIt) {
  EditBench b;
  CInfoWnd* tip = b.edit.m_pTip;
  b.edit.SetFocus();
  tip->ShowInfo(&b.edit, "Key must be 10 or 26 hex digits");
  ASSERT_TRUE(tip->IsWindowVisible());
  sim::ClearPainting(tip->m_hWnd);
  tip->Invalidate(TRUE);
  tip->UpdateWindow();
  std::vector<sim::PaintOp> texts;
  for (const sim::PaintOp& op : sim::Painting(tip->m_hWnd))
    if (op.kind == sim::PaintOp::kText) texts.push_back(op);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, " Key must be 10 or 26 hex digits ");
  EXPECT_EQ(texts[0].flags, UINT(DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL));
  EXPECT_FALSE(texts[0].opaque) << "the text stands on the window's own background";
  // Drawn at the text rectangle, which stands 3 pixels right of and 1 below
  // the window's own corner.
  RECT window = {};
  tip->GetWindowRect(&window);
  POINT origin = {0, 0};
  tip->ClientToScreen(&origin);
  EXPECT_EQ(origin.x + texts[0].rect.left, window.left + 3);
  EXPECT_EQ(origin.y + texts[0].rect.top, window.top + 1);

  b.m.host().ClickAt(tip->m_hWnd, 5, 5);
  b.m.host().PumpFor(0);
  EXPECT_FALSE(tip->IsWindowVisible());
}
