// The property sheet's eight tabs are wider than the sheet: the row gets
// the two scroll arrows, and the tabs past its end are reached with them,
// as a user reaches them; the current page's tab is always in view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "softap/KvPropSheet.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;
using aptest::IniWith11n;
using aptest::kStation;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {


struct Sheet {
  ApMachine m{kStation, IniWith11n()};
  kvtest::ProcessRef p;
  HWND window = nullptr;
  HWND tabs = nullptr;
  Sheet() {
    p = m.Start("");
    m.host().RunFor(2000);  // the sheet's refresh adds the 802.11n page
    window = m.host().FindWindow("Korvel Soft AP Configuration");
    if (window) tabs = FindWindowExA(window, nullptr, "SysTabControl32", nullptr);
  }
  std::string View() { return m.host().TextView(window); }
};

// Dark pixels of a rectangle of a PNG.
int DarkPixels(const std::string& png, RECT r) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  int n = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
        if (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 100) ++n;
      }
  }
  cairo_surface_destroy(s);
  return n;
}

TEST(SheetTabScroll, TheEighthTabIsReachedWithTheRightArrow) {
  Sheet s;
  ASSERT_NE(s.tabs, nullptr);
  ASSERT_EQ(SendMessageA(s.tabs, TCM_GETITEMCOUNT, 0, 0), 8);
  EXPECT_THAT(s.View(), HasSubstr("[12320] tabs \"\" scroll arrows\n"));
  EXPECT_THAT(s.View(), HasSubstr("| \"11n Setting\" out of view\n"));
  EXPECT_THAT(s.View(), HasSubstr("| \"Config\" current\n"));
  // The left arrow at the row's start changes nothing; the right one
  // scrolls a tab a click until the last is whole in view.
  ASSERT_TRUE(s.m.host().Scroll(s.tabs, "left"));
  s.m.host().RunUntilIdle();
  EXPECT_THAT(s.View(), HasSubstr("| \"Config\" current\n"));
  int clicks = 0;
  while (s.View().find("\"11n Setting\" out of view") != std::string::npos && clicks < 8) {
    ASSERT_TRUE(s.m.host().Scroll(s.tabs, "right"));
    s.m.host().RunUntilIdle();
    ++clicks;
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_THAT(s.View(), HasSubstr("| \"Config\" current out of view\n"));
  EXPECT_EQ(SendMessageA(s.tabs, TCM_GETCURSEL, 0, 0), 0) << "the arrows change no page";
  ASSERT_TRUE(s.m.host().PickTab(s.tabs, 7));
  s.m.host().RunUntilIdle();
  EXPECT_EQ(SendMessageA(s.tabs, TCM_GETCURSEL, 0, 0), 7);
  EXPECT_THAT(s.View(), HasSubstr("| \"11n Setting\" current\n"));
  EXPECT_THAT(s.View(), HasSubstr("dialog \"11n Setting\""));
  // The first tab comes back with the left arrow, a tab a click.
  clicks = 0;
  while (s.View().find("\"Config\" out of view") != std::string::npos && clicks < 8) {
    ASSERT_TRUE(s.m.host().Scroll(s.tabs, "left"));
    s.m.host().RunUntilIdle();
    ++clicks;
  }
  EXPECT_GE(clicks, 1);
  EXPECT_THAT(s.View(), HasSubstr("| \"Config\"\n"));
  EXPECT_THAT(s.View(), HasSubstr("| \"11n Setting\" current out of view\n"));
}

TEST(SheetTabScroll, ATabOutOfViewIsScrolledToBeforeItIsClicked) {
  Sheet s;
  ASSERT_NE(s.tabs, nullptr);
  ASSERT_THAT(s.View(), HasSubstr("| \"11n Setting\" out of view\n"));
  // The user picks the last tab straight away: the row scrolls to it first,
  // and the current page's tab stands in view.
  ASSERT_TRUE(s.m.host().PickTab(s.window, 7));
  s.m.host().RunUntilIdle();
  EXPECT_THAT(s.View(), HasSubstr("| \"11n Setting\" current\n"));
  EXPECT_THAT(s.View(), HasSubstr("| \"Config\" out of view\n"));
  EXPECT_THAT(s.View(), Not(HasSubstr("current out of view")));
  EXPECT_THAT(s.View(), HasSubstr("dialog \"11n Setting\""));
}

TEST(SheetTabScroll, ThePictureDrawsBothArrows) {
  Sheet s;
  ASSERT_NE(s.tabs, nullptr);
  RECT arrows{}, tabs{}, frame{};
  // Where the arrows stand, in the sheet's picture.
  ASSERT_TRUE(s.m.host().Scroll(s.tabs, "left"));  // a click that changes nothing
  s.m.host().RunUntilIdle();
  GetWindowRect(s.tabs, &tabs);
  GetWindowRect(s.window, &frame);
  std::string view = s.View();
  ASSERT_THAT(view, HasSubstr("scroll arrows"));
  // The arrows are the last 36 pixels of the row's first 20.
  arrows = RECT{tabs.right - frame.left - 36, tabs.top - frame.top + 2, tabs.right - frame.left - 2,
                tabs.top - frame.top + 20};
  const std::string png = s.m.host().folder() + "/sheet.png";
  ASSERT_TRUE(s.m.host().SaveWindowPng(s.window, png));
  LONG half = (arrows.right - arrows.left) / 2;
  // Each arrow's glyph: dark pixels inside its face, away from its edges.
  for (RECT a : {RECT{arrows.left + 4, arrows.top + 4, arrows.left + half - 4, arrows.bottom - 4},
                 RECT{arrows.left + half + 4, arrows.top + 4, arrows.right - 4, arrows.bottom - 4}})
    EXPECT_GE(DarkPixels(png, a), 4) << a.left;
}

}  // namespace
