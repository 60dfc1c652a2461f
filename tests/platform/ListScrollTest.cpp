// The scroll bars a list shows when its rows or columns do not fit: named
// in its text view with the rows in view, drawn in its picture, and used by
// a user through the host (the arrows, the track and the thumb).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "platform/testing/Script.h"
#include "tests/platform/DialogProgram.h"
#include "tests/platform/PngPicture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum : WORD { kLong = 6101, kShort = 6102, kWide = 6103, kDisabled = 6104, kBox = 6105 };

constexpr DWORD kReport = WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL;
const DLGITEMTEMPLATEDATA kListItems[] = {
    {kLong, "SysListView32", "", kReport, 0, 5, 5, 150, 60},
    {kShort, "SysListView32", "", kReport, 0, 160, 5, 150, 60},
    {kWide, "SysListView32", "", kReport, 0, 5, 70, 150, 60},
    {kDisabled, "SysListView32", "", kReport | WS_DISABLED, 0, 160, 70, 150, 60},
    {kBox, "ListBox", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 5, 135, 150, 40},
};
const DLGTEMPLATEDATA kLists = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 10, 10, 320, 180, "Lists",
                                "MS Shell Dlg", 8, kListItems, 5};

void Fill(HWND list, int columnWidth, int rows) {
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = columnWidth;
  col.pszText = const_cast<char*>("Name");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < rows; ++i) {
    std::string text = "row " + std::to_string(i + 1);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

INT_PTR CALLBACK ListsProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    Fill(GetDlgItem(h, kLong), 150, 40);
    Fill(GetDlgItem(h, kShort), 150, 3);
    Fill(GetDlgItem(h, kWide), 600, 2);
    Fill(GetDlgItem(h, kDisabled), 150, 40);
    for (int i = 1; i <= 30; ++i)
      SendMessageA(GetDlgItem(h, kBox), LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    SendMessageA(GetDlgItem(h, kBox), LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  return kvtest::EndsOnClose(h, msg) ? TRUE : FALSE;
}

int ListsProgram(const std::string&) { return kvtest::RunDialogProgram(kLists, ListsProc); }

class ListScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::RegisterProgram("ListProbe", ListsProgram);
    process = host.Start("ListProbe");
    host.RunUntilIdle();
    window = host.FindWindow("Lists");
    ASSERT_NE(window, nullptr);
  }
  HWND List(int id) { return GetDlgItem(window, id); }
  std::string Line(int id) {
    const std::string view = host.TextView(List(id));
    return view.substr(0, view.find('\n'));
  }
  // Whole rows the long list shows at once.
  int PerPage() { return static_cast<int>(SendMessageA(List(kLong), LVM_GETCOUNTPERPAGE, 0, 0)); }
  // The list's rectangle in the window's picture.
  RECT InPicture(int id) {
    RECT frame{}, r{};
    GetWindowRect(window, &frame);
    GetWindowRect(List(id), &r);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
  }

  kvtest::Host host;
  kvtest::ProcessRef process;
  HWND window = nullptr;
};

TEST_F(ListScroll, AListThatDoesNotFitSaysItScrollsAndWhichRowsAreInView) {
  const int page = PerPage();
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 40);
  EXPECT_THAT(Line(kLong), HasSubstr(" scrolls, rows 1.." + std::to_string(page) + " of 40 in view"));
  EXPECT_THAT(host.TextView(List(kLong)), Not(HasSubstr("\"row " + std::to_string(page + 2) + "\"")));
  EXPECT_THAT(Line(kShort), Not(HasSubstr("scrolls")));
  // Columns wider than the list: a horizontal bar, and no vertical one.
  EXPECT_THAT(Line(kWide), HasSubstr(" scrolls sideways"));
  EXPECT_THAT(Line(kWide), Not(HasSubstr("rows")));
  // The vertical bar takes its width off the rows' room.
  RECT outer{}, client{};
  GetWindowRect(List(kLong), &outer);
  GetClientRect(List(kLong), &client);
  EXPECT_EQ(client.right, outer.right - outer.left - 2 - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(ListScroll, AUserReachesTheLastRowWithTheArrowTheTrackAndTheThumb) {
  const int page = PerPage();
  ASSERT_TRUE(host.Scroll(List(kLong), "down", 3));
  host.RunUntilIdle();
  EXPECT_THAT(Line(kLong), HasSubstr("rows 4.." + std::to_string(page + 3) + " of 40"));
  EXPECT_THAT(host.TextView(List(kLong)), HasSubstr("| \"row 4\""));
  EXPECT_THAT(host.TextView(List(kLong)), Not(HasSubstr("| \"row 3\"")));
  ASSERT_TRUE(host.Scroll(List(kLong), "pageup"));
  host.RunUntilIdle();
  EXPECT_THAT(Line(kLong), HasSubstr("rows 1.."));
  // The thumb dragged to the end shows the last whole page, no further.
  ASSERT_TRUE(host.DragScrollThumb(List(kLong), 39));
  host.RunUntilIdle();
  EXPECT_THAT(Line(kLong), HasSubstr("rows " + std::to_string(41 - page) + "..40 of 40"));
  EXPECT_THAT(host.TextView(List(kLong)), HasSubstr("| \"row 40\""));
  ASSERT_TRUE(host.Scroll(List(kLong), "down"));
  host.RunUntilIdle();
  EXPECT_THAT(Line(kLong), HasSubstr("..40 of 40"));
  // The script's line does the same.
  std::istringstream script("scroll Lists 6101 up 2\nexpect view Lists \"rows " + std::to_string(39 - page) + "..38\"\n");
  std::ostringstream out;
  EXPECT_EQ(kvtest::RunScript(host, script, out), 0) << out.str();
}

TEST_F(ListScroll, NoBarTakesNoScrollAndADisabledListIsOutOfReach) {
  EXPECT_FALSE(host.Scroll(List(kShort), "down"));
  EXPECT_FALSE(host.Scroll(List(kLong), "right"));
  EXPECT_FALSE(host.Scroll(List(kLong), "sideways"));
  EXPECT_THAT(Line(kDisabled), HasSubstr("disabled scrolls, rows 1.."));
  EXPECT_THROW(host.Scroll(List(kDisabled), "down"), kvtest::UserCannotReach);
  EXPECT_THROW(host.DragScrollThumb(List(kDisabled), 20), kvtest::UserCannotReach);
  ASSERT_TRUE(host.Scroll(List(kWide), "right", 2));
  host.RunUntilIdle();
  EXPECT_EQ(GetScrollPos(List(kWide), SB_HORZ), 32);
}

TEST_F(ListScroll, ThePictureDrawsTheBarWithItsArrowsAndTheThumbWhereThePositionIs) {
  const std::string path = host.folder() + "/lists.png";
  ASSERT_TRUE(host.SaveWindowPng(window, path));
  kvtest::Picture before(path);
  ASSERT_TRUE(before.ok());
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The bar's strip inside the list's right border, and the same strip of
  // the short list, which shows no bar.
  const auto strip = [&](int id) {
    RECT r = InPicture(id);
    return RECT{r.right - 1 - bar, r.top + 1, r.right - 1, r.bottom - 1};
  };
  const RECT longBar = strip(kLong), shortStrip = strip(kShort);
  const RECT upArrow{longBar.left, longBar.top, longBar.right, longBar.top + bar};
  const RECT downArrow{longBar.left, longBar.bottom - bar, longBar.right, longBar.bottom};
  EXPECT_GT(before.DarkPixels(upArrow), 5);
  EXPECT_GT(before.DarkPixels(downArrow), 5);
  // (Within the list's own sunken edge.)
  EXPECT_EQ(before.DarkPixels(RECT{shortStrip.left, shortStrip.top + 3, shortStrip.right - 3, shortStrip.bottom - 3}), 0);
  // The thumb, the face colour in the track, goes from the top to the bottom.
  const RECT track{longBar.left + 3, upArrow.bottom, longBar.right - 3, downArrow.top};
  const RECT upper{track.left, track.top, track.right, (track.top + track.bottom) / 2};
  const RECT lower{track.left, upper.bottom, track.right, track.bottom};
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_GT(before.PixelsOf(upper, face), 0);
  EXPECT_EQ(before.PixelsOf(lower, face), 0);
  ASSERT_TRUE(host.DragScrollThumb(List(kLong), 39));
  host.RunUntilIdle();
  ASSERT_TRUE(host.SaveWindowPng(window, path));
  kvtest::Picture after(path);
  EXPECT_EQ(after.PixelsOf(upper, face), 0);
  EXPECT_GT(after.PixelsOf(lower, face), 0);
}

TEST_F(ListScroll, ADisabledListIsGreyBehindGreyTextAndShowsNoSelection) {
  const std::string path = host.folder() + "/lists.png";
  ASSERT_TRUE(host.SaveWindowPng(window, path));
  kvtest::Picture pic(path);
  ASSERT_TRUE(pic.ok());
  // Inside the sunken edges, left of the bar: the rows' room.
  const auto rows = [&](int id) {
    RECT r = InPicture(id);
    return RECT{r.left + 3, r.top + 23, r.right - 3 - GetSystemMetrics(SM_CXVSCROLL), r.bottom - 3};
  };
  const RECT off = rows(kDisabled), on = rows(kLong);
  EXPECT_EQ(pic.DarkPixels(off), 0);
  EXPECT_GT(pic.DarkPixels(on), 0);
  EXPECT_GT(pic.PixelsOf(off, GetSysColor(COLOR_BTNFACE)), (off.right - off.left) * (off.bottom - off.top) / 2);
  EXPECT_EQ(pic.PixelsOf(on, GetSysColor(COLOR_BTNFACE)), 0);
  // A list box disabled after it was drawn is drawn again: grey text, and
  // its selected item no longer highlighted.
  const RECT box = InPicture(kBox);
  EXPECT_GT(pic.PixelsOf(box, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EnableWindow(List(kBox), FALSE);
  host.RunUntilIdle();
  ASSERT_TRUE(host.SaveWindowPng(window, path));
  kvtest::Picture after(path);
  EXPECT_EQ(after.PixelsOf(box, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_EQ(after.DarkPixels(RECT{box.left + 3, box.top + 3, box.right - 20, box.bottom - 3}), 0);
}

TEST_F(ListScroll, AListBoxMadeWithAScrollBarShowsItWhileItsItemsDoNotFit) {
  EXPECT_THAT(Line(kBox), HasSubstr("list \"\" scrolls, rows 1.."));
  EXPECT_THAT(Line(kBox), HasSubstr(" of 30 in view"));
  ASSERT_TRUE(host.Scroll(List(kBox), "down", 2));
  host.RunUntilIdle();
  EXPECT_THAT(Line(kBox), HasSubstr("rows 3.."));
  EXPECT_THAT(host.TextView(List(kBox)), HasSubstr("| \"item 3\""));
  ASSERT_TRUE(host.DragScrollThumb(List(kBox), 29));
  host.RunUntilIdle();
  EXPECT_THAT(host.TextView(List(kBox)), HasSubstr("| \"item 30\""));
  EXPECT_THAT(Line(kBox), HasSubstr("..30 of 30 in view"));
  // Emptied, it needs no bar.
  SendMessageA(List(kBox), LB_RESETCONTENT, 0, 0);
  EXPECT_THAT(Line(kBox), Not(HasSubstr("scrolls")));
}

}  // namespace

namespace {

// A list that never shows a horizontal bar, as a program keeps it from
// showing: its WM_NCCALCSIZE takes WS_HSCROLL away before the list's own
// handling. It counts the requests it hears.
WNDPROC g_listProc = nullptr;
int g_frameRequests = 0;

LRESULT CALLBACK NoSidewaysBar(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCALCSIZE) {
    ++g_frameRequests;
    SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) & ~static_cast<LONG>(WS_HSCROLL));
  }
  return CallWindowProcA(g_listProc, h, msg, wParam, lParam);
}

int g_createRequests = 0;
LRESULT CALLBACK CountingProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCALCSIZE) ++g_createRequests;
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

TEST_F(ListScroll, AWindowThatTakesTheBarsStyleAwayAsItsFrameIsWorkedOutShowsNoSuchBar) {
  // Windows asks a window for its client area (WM_NCCALCSIZE) whenever the
  // frame is worked out again: at creation, on SWP_FRAMECHANGED and when a
  // bar is shown.
  g_frameRequests = 0;
  g_createRequests = 0;
  HWND wide = List(kWide);
  ASSERT_THAT(Line(kWide), HasSubstr(" scrolls sideways"));
  host.RunOn(process, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "FrameProbe";
    RegisterClassA(&wc);
    HWND probe =
        CreateWindowExA(0, "FrameProbe", "probe", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(g_createRequests, 1) << "at creation";
    SetWindowPos(probe, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_EQ(g_createRequests, 2) << "on SWP_FRAMECHANGED";
    SetWindowPos(probe, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(g_createRequests, 2) << "a move alone leaves the frame";
    DestroyWindow(probe);
  });
  RECT withBar{};
  GetClientRect(wide, &withBar);

  // The wide list, made to keep its horizontal bar from showing, shows
  // none once its frame is worked out, and then none as columns grow.
  host.RunOn(process, [wide] {
    g_listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(wide, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoSidewaysBar)));
    SetWindowPos(wide, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  });
  EXPECT_GE(g_frameRequests, 1);
  EXPECT_THAT(Line(kWide), Not(HasSubstr("scrolls sideways")));
  EXPECT_EQ(GetWindowLongA(wide, GWL_STYLE) & WS_HSCROLL, 0);
  SendMessageA(wide, LVM_SETCOLUMNWIDTH, 0, 900);
  EXPECT_THAT(Line(kWide), Not(HasSubstr("scrolls sideways")));
  RECT client{};
  GetClientRect(wide, &client);
  EXPECT_EQ(client.bottom - withBar.bottom, GetSystemMetrics(SM_CYHSCROLL)) << "the bar's room is the list's";
}
