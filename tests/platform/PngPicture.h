// A PNG picture of a window read back pixel by pixel through cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/Win32.h"
#include "platform/sim/Kernel.h"
#include "platform/testing/Host.h"

namespace kvtest {

class Picture {
 public:
  explicit Picture(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  COLORREF At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_) + 4 * x);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // Pixels of the rectangle darker than mid-grey.
  int DarkPixels(RECT r) const {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        COLORREF c = At(x, y);
        if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 100) ++n;
      }
    return n;
  }
  // Pixels of the rectangle in exactly this colour.
  int PixelsOf(RECT r, COLORREF colour) const {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += At(x, y) == colour;
    return n;
  }

 private:
  cairo_surface_t* surface_;
};

// A fixture that starts a probe program showing one window, and places its
// controls in the window's picture.
class ProbeWindowTest : public ::testing::Test {
 protected:
  // Starts `program` (registered as `program`) and finds its window by title.
  void StartProbe(const std::string& program, int (*main)(const std::string&), const std::string& title) {
    sim::RegisterProgram(program, main);
    probe = host.Start(program);
    host.RunUntilIdle();
    window = host.FindWindow(title);
    ASSERT_NE(window, nullptr);
    GetWindowRect(window, &frame);
  }
  // A control's rectangle in the window's picture.
  RECT InPicture(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(window, id), &r);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
  }
  // The client area's corner in the window's picture.
  POINT ClientOrigin() {
    POINT p{0, 0};
    ClientToScreen(window, &p);
    return POINT{p.x - frame.left, p.y - frame.top};
  }

  Host host;
  ProcessRef probe;
  HWND window = nullptr;
  RECT frame{};
};

}  // namespace kvtest
