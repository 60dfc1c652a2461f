// The pictures the main window's buttons carry: each tab's bitmap beside its
// text, the scroll buttons' arrows, and the More/Less button's chevrons,
// seen in the window's picture and named in its text view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/station/shell/MainWindowMachine.h"

using namespace corvina;
using uitest::MainWindowMachine;

namespace {

// The main window's picture, read back pixel by pixel.
class MainPicture {
 public:
  MainPicture(MainWindowMachine& m, const std::string& name) : window_(m.main()->m_hWnd) {
    const std::string png = m.host().folder() + "/" + name;
    EXPECT_TRUE(m.host().SaveWindowPng(window_, png));
    surface_ = cairo_image_surface_create_from_png(png.c_str());
  }
  ~MainPicture() { cairo_surface_destroy(surface_); }
  MainPicture(const MainPicture&) = delete;
  MainPicture& operator=(const MainPicture&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  COLORREF At(LONG x, LONG y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const uint32_t v = reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  bool Dark(LONG x, LONG y) const {
    const COLORREF c = At(x, y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
  }
  int DarkPixels(const RECT& r) const {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += Dark(x, y) ? 1 : 0;
    return n;
  }
  // A control's rectangle in the picture.
  RECT Of(HWND control) const {
    RECT frame{}, r{};
    GetWindowRect(window_, &frame);
    GetWindowRect(control, &r);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
  }

 private:
  HWND window_;
  cairo_surface_t* surface_ = nullptr;
};

// Inside a button's raised edge.
RECT Inside(RECT r) {
  InflateRect(&r, -3, -3);
  return r;
}
RECT LeftHalf(RECT r) { return RECT{r.left, r.top, (r.left + r.right) / 2, r.bottom}; }
RECT RightHalf(RECT r) { return RECT{(r.left + r.right) / 2, r.top, r.right, r.bottom}; }

// Where a button shows a bitmap of `height` pixels beside its text: 2 pixels
// in from its left edge, centred top to bottom.
POINT BitmapOrigin(const RECT& button, int height) {
  return POINT{button.left + 2, button.top + (button.bottom - button.top - height) / 2};
}

TEST(StripPictures, EachTabShowsItsBitmapAndTheTextViewNamesIt) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  struct Tab {
    int id;
    const char* text;
    WORD bitmap;
  };
  const Tab tabs[] = {
      {IDC_TAB_PROFILE, "Profile", IDB_TAB_PROFILE},  {IDC_TAB_SITESURVEY, "Network", IDB_TAB_SITESURVEY},
      {IDC_TAB_ADVANCE, "Advanced", IDB_TAB_ADVANCE}, {IDC_TAB_STATISTICS, "Statistics", IDB_TAB_STATISTICS},
      {IDC_TAB_WMM, "WMM", IDB_TAB_WMM},              {IDC_TAB_WPS, "WPS", IDB_TAB_WPS},
      {IDC_TAB_CCX_CONFIG, "CCX", IDB_TAB_CCX_CONFIG}, {IDC_TAB_RADIO, "Radio On", IDB_RADIO_ON},
  };
  const std::string view = m.host().TextView(main->m_hWnd);
  for (const Tab& t : tabs)
    EXPECT_THAT(view, ::testing::HasSubstr("[" + std::to_string(t.id) + "] button \"" + t.text + "\" #" +
                                           std::to_string(t.bitmap) + "\n"));
  MainPicture pic(m, "tabs.png");
  ASSERT_TRUE(pic.ok());
  // The profile tab's sheet: its outline at the bitmap's (2,1), the blue
  // mark at (4,3), white paper at (4,5).
  const POINT at = BitmapOrigin(pic.Of(main->TabButton(IDC_TAB_PROFILE)->m_hWnd), 16);
  EXPECT_EQ(pic.At(at.x + 2, at.y + 1), RGB(0x20, 0x20, 0x20));
  EXPECT_EQ(pic.At(at.x + 4, at.y + 3), RGB(0x20, 0x60, 0xC0));
  EXPECT_EQ(pic.At(at.x + 4, at.y + 5), RGB(0xFF, 0xFF, 0xFF));
  // Magenta is the bitmaps' see-through colour: none of it shows.
  const RECT strip = pic.Of(main->m_pTabDlg->m_hWnd);
  int magenta = 0;
  for (LONG y = strip.top; y < strip.bottom; ++y)
    for (LONG x = strip.left; x < strip.right; ++x) magenta += pic.At(x, y) == RGB(255, 0, 255) ? 1 : 0;
  EXPECT_EQ(magenta, 0);
}

TEST(StripPictures, ADisabledTabShowsItsBitmapInGrey) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  HWND wps = main->TabButton(IDC_TAB_WPS)->m_hWnd;
  // The main window disables the WPS tab as it does for a chip without WPS.
  for (bool enabled : {true, false}) {
    main->TabButton(IDC_TAB_WPS)->EnableWindow(enabled ? TRUE : FALSE);
    m.host().PumpFor(0);
    MainPicture pic(m, enabled ? "wps-tab.png" : "wps-tab-disabled.png");
    ASSERT_TRUE(pic.ok());
    const POINT at = BitmapOrigin(pic.Of(wps), 16);
    int coloured = 0;
    for (LONG y = at.y; y < at.y + 16; ++y)
      for (LONG x = at.x; x < at.x + 16; ++x) {
        const COLORREF c = pic.At(x, y);
        coloured += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c) ? 1 : 0;
      }
    if (enabled)
      EXPECT_GT(coloured, 10) << "the enabled tab's bitmap has its colours";
    else
      EXPECT_EQ(coloured, 0) << "a colour is left in the disabled tab's bitmap";
  }
}

TEST(StripPictures, TheRadioTabShowsAGreenDiscWhileOnAndARedOneWhileOff) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  HWND radio = main->TabButton(IDC_TAB_RADIO)->m_hWnd;
  // (2,10) of the disc is its fill, clear of the white power sign.
  {
    MainPicture pic(m, "radio-on.png");
    const POINT at = BitmapOrigin(pic.Of(radio), 16);
    EXPECT_EQ(pic.At(at.x + 2, at.y + 10), RGB(0x20, 0xA0, 0x40));
  }
  m.ClickTab(IDC_TAB_RADIO);
  EXPECT_THAT(m.host().TextView(main->m_hWnd),
              ::testing::HasSubstr("[6248] button \"Radio Off\" #" + std::to_string(IDB_RADIO_OFF) + "\n"));
  MainPicture pic(m, "radio-off.png");
  const POINT at = BitmapOrigin(pic.Of(radio), 16);
  EXPECT_EQ(pic.At(at.x + 2, at.y + 10), RGB(0xC0, 0x28, 0x28));
}

TEST(StripPictures, TheScrollButtonsShowTheirArrowsOnlyWhileTheyCanScroll) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  HWND left = main->TabButton(IDC_TAB_SCROLL_LEFT)->m_hWnd;
  HWND right = main->TabButton(IDC_TAB_SCROLL_RIGHT)->m_hWnd;
  {
    // The first tab stands first: the left button has nothing to show; the
    // right one points right, its base (the heavier half) on the left.
    MainPicture pic(m, "strip-start.png");
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.DarkPixels(Inside(pic.Of(left))), 0);
    const RECT r = Inside(pic.Of(right));
    EXPECT_GT(pic.DarkPixels(r), 40);
    EXPECT_GT(pic.DarkPixels(LeftHalf(r)), 2 * pic.DarkPixels(RightHalf(r)));
  }
  m.ClickTab(IDC_TAB_SCROLL_RIGHT);
  const std::string view = m.host().TextView(main->m_hWnd);
  EXPECT_THAT(view, ::testing::HasSubstr("[6256] button \"\" #" + std::to_string(IDB_SCROLL_LEFT) + "\n"));
  EXPECT_THAT(view, ::testing::HasSubstr("[6257] button \"\" #" + std::to_string(IDB_SCROLL_RIGHT) + "\n"));
  MainPicture pic(m, "strip-scrolled.png");
  const RECT r = Inside(pic.Of(left));
  EXPECT_GT(pic.DarkPixels(r), 40);
  EXPECT_GT(pic.DarkPixels(RightHalf(r)), 2 * pic.DarkPixels(LeftHalf(r)));
}

TEST(StripPictures, MorePointsDownAndLessUp) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  HWND more = main->m_BtnMore.m_hWnd;
  {
    MainPicture pic(m, "more.png");
    ASSERT_TRUE(pic.ok());
    // Two chevrons 5 pixels wide: the top row has its two ends dark and its
    // middle light.
    const POINT at = BitmapOrigin(pic.Of(more), 6);
    EXPECT_TRUE(pic.Dark(at.x, at.y));
    EXPECT_TRUE(pic.Dark(at.x + 4, at.y));
    EXPECT_FALSE(pic.Dark(at.x + 2, at.y));
    EXPECT_TRUE(pic.Dark(at.x + 2, at.y + 2));
    EXPECT_THAT(m.host().TextView(main->m_hWnd),
                ::testing::HasSubstr("[1329] button \"More >>\" #" + std::to_string(IDB_MORE) + "\n"));
  }
  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  MainPicture pic(m, "less.png");
  const POINT at = BitmapOrigin(pic.Of(more), 6);
  EXPECT_TRUE(pic.Dark(at.x + 2, at.y));
  EXPECT_FALSE(pic.Dark(at.x, at.y));
  EXPECT_TRUE(pic.Dark(at.x, at.y + 2));
  EXPECT_TRUE(pic.Dark(at.x + 4, at.y + 2));
  EXPECT_THAT(m.host().TextView(main->m_hWnd),
              ::testing::HasSubstr("[1329] button \"<< Less\" #" + std::to_string(IDB_LESS) + "\n"));
}

TEST(StripPictures, TheMoreAndLessTextsLieInsideTheirButton) {
  // Mended: the button took the dialog's font, whose line is taller than
  // the template's 10-pixel button, so the text ran over the button's edge
  // and lost its top.
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  HWND more = main->m_BtnMore.m_hWnd;
  for (const std::string state : {"More >>", "<< Less"}) {
    if (state == "<< Less") {
      m.host().Click(main->m_hWnd, IDC_BTN_MORE);
      m.host().PumpFor(0);
    }
    ASSERT_THAT(m.host().TextView(main->m_hWnd), ::testing::HasSubstr("[1329] button \"" + state + "\""));
    MainPicture pic(m, state == "More >>" ? "more-text.png" : "less-text.png");
    ASSERT_TRUE(pic.ok());
    const RECT button = pic.Of(more);
    // The raised edge's two light lines along the top and the grey inner
    // line along the bottom show whole: no ink of the text lies on them.
    int onEdge = 0;
    for (LONG x = button.left + 2; x < button.right - 2; ++x)
      for (LONG y : {button.top, button.top + 1, button.bottom - 2}) onEdge += pic.Dark(x, y) ? 1 : 0;
    EXPECT_EQ(onEdge, 0) << state << ": ink on the button's edge";
    // The text is there, right of the chevrons and inside the edge.
    EXPECT_GT(pic.DarkPixels(RECT{button.left + 10, button.top + 2, button.right - 2, button.bottom - 2}), 12) << state;
  }
}

// The strip shows one current tab, sunk into the face, however the user
// got there: a switch, More/Less, or the strip's scroll.
TEST(StripPictures, OneTabIsCurrentAfterEverySwitch) {
  MainWindowMachine m;
  CCorvinaDlg* main = m.OpenMain();
  const int tabs[] = {IDC_TAB_PROFILE, IDC_TAB_SITESURVEY, IDC_TAB_ADVANCE, IDC_TAB_STATISTICS,
                      IDC_TAB_WMM,     IDC_TAB_WPS,        IDC_TAB_CCX_CONFIG};
  auto sunk = [&](const std::string& name) {
    MainPicture pic(m, name);
    EXPECT_TRUE(pic.ok());
    std::vector<int> shown;
    for (int id : tabs) {
      HWND button = main->TabButton(id)->m_hWnd;
      if (!IsWindowVisible(button)) continue;
      const RECT r = pic.Of(button);
      if (pic.At(r.left + 4, r.top) == GetSysColor(COLOR_BTNSHADOW)) shown.push_back(id);
    }
    return shown;
  };
  // The window opens on its Profile page on this machine.
  EXPECT_EQ(sunk("first.png"), std::vector<int>{IDC_TAB_PROFILE});
  for (int id : {IDC_TAB_ADVANCE, IDC_TAB_STATISTICS, IDC_TAB_WMM, IDC_TAB_SITESURVEY, IDC_TAB_CCX_CONFIG}) {
    m.ClickTab(id);
    EXPECT_EQ(sunk("tab-" + std::to_string(id) + ".png"), std::vector<int>{id});
  }
  m.host().Click(main->m_hWnd, IDC_BTN_MORE);
  m.host().PumpFor(0);
  m.host().PumpFor(3000);
  EXPECT_EQ(sunk("after-more.png"), std::vector<int>{IDC_TAB_CCX_CONFIG});
  m.ClickTab(IDC_TAB_PROFILE);
  EXPECT_EQ(sunk("back-to-profile.png"), std::vector<int>{IDC_TAB_PROFILE});
}

}  // namespace
