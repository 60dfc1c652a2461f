// Standard controls drawn as Windows draws them, seen in a dialog's picture:
// combo boxes with their drop-down arrow and a field that tells enabled from
// disabled, a group box whose caption interrupts its frame, a tab control's
// other tabs in normal text, an image list's image from its own pixels, edit
// texts inside their border; and the screen's window order, the update
// region reaching children, and a tray click made with the cursor on the icon.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"
#include "platform/sim/Paint.h"
#include "platform/sim/Tray.h"
#include "platform/testing/Host.h"
#include "tests/platform/DialogProgram.h"
#include "tests/platform/PngPicture.h"

namespace {

using kvtest::Picture;

enum : WORD { kCombo = 6101, kComboOff = 6102, kGroup = 6103, kTab = 6104, kEdit = 6105, kStrip = 6190 };

// Two images of 4 by 4: image 0 red, image 1 blue with a white corner that
// the image list's mask (white) leaves out.
constexpr DWORD kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
const DWORD kStripPixels[4 * 8] = {
    kRed, kRed, kRed, kRed, kWhite, kBlue, kBlue, kBlue,  //
    kRed, kRed, kRed, kRed, kBlue,  kBlue, kBlue, kBlue,  //
    kRed, kRed, kRed, kRed, kBlue,  kBlue, kBlue, kBlue,  //
    kRed, kRed, kRed, kRed, kBlue,  kBlue, kBlue, kBlue,
};
const IMAGERESOURCEDATA kStripData{8, 4, "probe-strip", kStripPixels};
// Where the probe draws image 1, in its client area.
constexpr POINT kImageAt{4, 150};

const DLGITEMTEMPLATEDATA kItems[] = {
    {kCombo, "ComboBox", "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 5, 5, 80, 60},
    {kComboOff, "ComboBox", "", WS_VISIBLE | WS_DISABLED | CBS_DROPDOWNLIST, 0, 5, 22, 80, 60},
    {kGroup, "Button", "Profile Information", WS_VISIBLE | BS_GROUPBOX, 0, 5, 40, 110, 40},
    {kTab, "SysTabControl32", "", WS_VISIBLE, 0, 120, 5, 110, 40},
    {kEdit, "Edit", "-70", WS_VISIBLE | WS_BORDER, 0, 120, 60, 30, 10},
};
const DLGTEMPLATEDATA kProbe = {WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0, 20, 20, 240, 110, "Controls",
                                "MS Shell Dlg", 8, kItems, 5};

HIMAGELIST g_images = nullptr;

INT_PTR CALLBACK ProbeProc(HWND h, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      for (int id : {kCombo, kComboOff}) {
        HWND combo = GetDlgItem(h, id);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Alpha"));
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
      }
      HWND tab = GetDlgItem(h, kTab);
      const char* names[] = {"One", "Two", "Three"};
      for (int i = 0; i < 3; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(names[i]);
        SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      }
      g_images = ImageList_LoadImageA(nullptr, MAKEINTRESOURCEA(kStrip), 4, 1, RGB(255, 255, 255), IMAGE_BITMAP, 0);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      ImageList_Draw(g_images, 1, dc, kImageAt.x, kImageAt.y, ILD_TRANSPARENT);
      EndPaint(h, &ps);
      return TRUE;
    }
    case WM_DESTROY:
      ImageList_Destroy(g_images);
      return FALSE;
    default:
      return kvtest::EndsOnClose(h, msg) ? TRUE : FALSE;
  }
}

int ProbeProgram(const std::string&) {
  RegisterBitmapResource(nullptr, kStrip, &kStripData);
  return kvtest::RunDialogProgram(kProbe, ProbeProc);
}

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100; }

class ControlPictures : public kvtest::ProbeWindowTest {
 protected:
  void SetUp() override {
    StartProbe("ControlPictures", ProbeProgram, "Controls");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host.SaveWindowPng(window, host.folder() + "/controls.png"));
    pic = std::make_unique<Picture>(host.folder() + "/controls.png");
    ASSERT_TRUE(pic->ok());
  }

  std::unique_ptr<Picture> pic;
};

TEST_F(ControlPictures, AnEnabledComboIsWhiteWithADarkArrowAndADisabledOneGreyWithAGreyArrow) {
  const LONG bar = GetSystemMetrics(SM_CXVSCROLL);
  for (int id : {kCombo, kComboOff}) {
    const bool enabled = id == kCombo;
    const RECT r = InPicture(id);
    const LONG height = std::min<LONG>(r.bottom - r.top, 22);
    // The field, clear of the text: white when enabled, the face when not.
    EXPECT_EQ(pic->At(r.right - bar - 4, r.top + 3), GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE)) << id;
    // The drop-down button's arrow: dark ink when enabled, grey when not.
    const RECT button{r.right - bar + 2, r.top + 4, r.right - 4, r.top + height - 4};
    EXPECT_EQ(pic->DarkPixels(button) > 5, enabled) << id;
    EXPECT_EQ(pic->PixelsOf(button, GetSysColor(COLOR_GRAYTEXT)) > 5, !enabled) << id;
  }
}

TEST_F(ControlPictures, AGroupBoxCaptionInterruptsItsFrameLine) {
  const RECT r = InPicture(kGroup);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // The frame's top line: the first row from the top whose left edge is drawn.
  LONG line = -1;
  for (LONG y = r.top; y < r.top + 16 && line < 0; ++y)
    if (pic->At(r.left + 3, y) == shadow) line = y;
  ASSERT_GE(line, 0);
  // It runs left of the caption and near the right end, not under the caption.
  EXPECT_EQ(pic->At(r.left + 4, line), shadow);
  EXPECT_EQ(pic->At(r.right - 5, line), shadow);
  const RECT underCaption{r.left + 8, line, r.left + 60, line + 1};
  EXPECT_LT(pic->PixelsOf(underCaption, shadow), 5) << "the frame line strikes the caption through";
  // The caption itself is drawn whole: ink above and below the line.
  EXPECT_GT(pic->DarkPixels(RECT{r.left + 8, r.top, r.left + 60, line}), 5);
  EXPECT_GT(pic->DarkPixels(RECT{r.left + 8, line + 2, r.left + 60, line + 8}), 5);
}

TEST_F(ControlPictures, EveryTabShowsItsTextInTheNormalColour) {
  HWND tab = GetDlgItem(window, kTab);
  const RECT control = InPicture(kTab);
  for (int i = 0; i < 3; ++i) {
    RECT item{};
    ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)));
    OffsetRect(&item, control.left, control.top);
    InflateRect(&item, -3, -3);
    EXPECT_GT(pic->DarkPixels(item), 5) << "tab " << i << " is drawn as if disabled";
  }
}

TEST_F(ControlPictures, AnImageListImageIsDrawnFromItsOwnPixelsWithoutItsMaskColour) {
  const POINT o = ClientOrigin();
  const LONG x = o.x + kImageAt.x, y = o.y + kImageAt.y;
  EXPECT_EQ(pic->At(x + 2, y + 2), RGB(0, 0, 255));
  EXPECT_EQ(pic->At(x + 1, y), RGB(0, 0, 255));
  // The white corner is see-through: the dialog's face shows.
  EXPECT_EQ(pic->At(x, y), GetSysColor(COLOR_BTNFACE));
  // Nothing of image 0's red.
  EXPECT_EQ(pic->PixelsOf(RECT{x, y, x + 4, y + 4}, RGB(255, 0, 0)), 0);
}

TEST_F(ControlPictures, AnEditsTextStandsClearOfItsBorderAndWhole) {
  // Its frame (1 pixel) and sunken edge (2) stand around the client area;
  // the ink inside them is the text's.
  const RECT r = InPicture(kEdit);
  const RECT inside{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
  LONG firstInk = -1, top = -1, bottom = -1;
  for (LONG y = inside.top; y < inside.bottom; ++y)
    for (LONG x = inside.left; x < inside.right; ++x)
      if (Dark(pic->At(x, y))) {
        if (firstInk < 0 || x < firstInk) firstInk = x;
        if (top < 0) top = y;
        bottom = y;
      }
  ASSERT_GE(firstInk, 0) << "no text drawn";
  // A margin of 2 more pixels inside the border before the first character.
  EXPECT_GE(firstInk, inside.left + 2);
  // The digits stand whole inside the border, their tops not on it.
  EXPECT_GT(top, inside.top);
  EXPECT_LT(bottom, inside.bottom - 1);
}

// A plain window class for windows the test makes on its own thread.
const char* PlainClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "PicturePlain";
  RegisterClassA(&wc);
  return wc.lpszClassName;
}

// The screen: a window shown later stands above one made before, even while
// the earlier one is the active window.
TEST(ScreenOrder, ALaterWindowIsDrawnAboveTheActiveOne) {
  kvtest::Host host;
  host.AttachAs("ScreenOrder");
  ASSERT_NE(PlainClass(), nullptr);
  HWND first = CreateWindowExA(0, PlainClass(), "First", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  HWND info = CreateWindowExA(0, PlainClass(), "Info", WS_POPUP | WS_BORDER, 150, 150, 200, 100, first, nullptr,
                              nullptr, nullptr);
  ShowWindow(info, SW_SHOWNA);
  SetForegroundWindow(first);
  ASSERT_EQ(GetForegroundWindow(), first);
  const std::string path = host.folder() + "/screen.png";
  ASSERT_TRUE(host.SaveScreenPng(path));
  Picture pic(path);
  ASSERT_TRUE(pic.ok());
  // The info window's border (the window frame colour) is drawn over the
  // first window's client area.
  EXPECT_EQ(pic.At(150, 200), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(pic.At(250, 150), GetSysColor(COLOR_WINDOWFRAME));
  DestroyWindow(info);
  DestroyWindow(first);
}

// What makes a parent invalid makes the children it paints over invalid,
// unless it clips its children.
TEST(UpdateRegion, InvalidatingAParentReachesTheChildrenItCovers) {
  kvtest::Host host;
  host.AttachAs("UpdateRegion");
  for (DWORD clip : {DWORD{0}, DWORD{WS_CLIPCHILDREN}}) {
    HWND parent = CreateWindowExA(0, PlainClass(), "", WS_POPUP | WS_VISIBLE | clip, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND left = CreateWindowExA(0, PlainClass(), "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    HWND right =
        CreateWindowExA(0, PlainClass(), "b", WS_CHILD | WS_VISIBLE, 150, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    HWND inner = CreateWindowExA(0, PlainClass(), "c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, left, nullptr, nullptr, nullptr);
    for (HWND h : {parent, left, right, inner}) ValidateRect(h, nullptr);
    const RECT leftHalf{0, 0, 100, 100};
    InvalidateRect(parent, &leftHalf, TRUE);
    RECT update{};
    const bool spreads = clip == 0;
    EXPECT_EQ(GetUpdateRect(left, &update, FALSE) != FALSE, spreads) << clip;
    EXPECT_EQ(GetUpdateRect(inner, &update, FALSE) != FALSE, spreads) << clip;
    EXPECT_FALSE(GetUpdateRect(right, &update, FALSE)) << "a child outside the area stays valid";
    DestroyWindow(parent);
  }
}

// A tray click is made with the cursor on the icon, so a menu its owner
// opens at the cursor opens by the icon, not at the screen's corner.
TEST(TrayClick, TheCursorStandsOnTheIconWhileItsOwnerHandlesTheClick) {
  kvtest::Host host;
  host.AttachAs("TrayClick");
  static POINT s_cursor{-1, -1};
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 7 && l == WM_RBUTTONUP) GetCursorPos(&s_cursor);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "TrayClickOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "TrayClickOwner", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATAA d{};
  d.cbSize = sizeof d;
  d.hWnd = owner;
  d.uID = 1;
  d.uFlags = NIF_MESSAGE | NIF_ICON;
  d.uCallbackMessage = WM_USER + 7;
  d.hIcon = reinterpret_cast<HICON>(0x77);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  ASSERT_TRUE(host.ClickTray("rclick"));
  host.PumpFor(0);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const RECT icon = sim::Tray::IconRect(host.TrayIcons(), 0, GetSystemMetrics(SM_CXSCREEN), work.bottom,
                                        GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(PtInRect(&icon, s_cursor)) << s_cursor.x << "," << s_cursor.y;
  // In the taskbar, at the right end of the screen.
  EXPECT_GE(s_cursor.y, work.bottom);
  EXPECT_GT(s_cursor.x, GetSystemMetrics(SM_CXSCREEN) / 2);
  Shell_NotifyIconA(NIM_DELETE, &d);
  DestroyWindow(owner);
}

}  // namespace
