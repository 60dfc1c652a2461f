// The station's own drawings of its bitmaps, written as rows of characters:
// one character a pixel, each an ink, '.' the bitmap's see-through colour.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Win32.h"

namespace corvina::art {

// Pixels are 0x00RRGGBB.
inline DWORD Ink(char c, DWORD seeThrough) {
  switch (c) {
    case 'k': return 0x202020;  // outline
    case 'w': return 0xFFFFFF;
    case 'W': return 0xF4F4F4;  // white on a bitmap whose see-through colour is white
    case 'g': return 0x808080;
    case 'b': return 0x2060C0;  // blue
    case 'B': return 0x103878;  // dark blue
    case 'r': return 0xC02828;
    case 'G': return 0x20A040;  // green
    case 'y': return 0xE8C020;  // yellow
    case 'o': return 0xE07818;  // orange
    case 'p': return 0x7040A0;  // purple
    default: return seeThrough;
  }
}

template <size_t H>
constexpr bool RowsOfWidth(const char* const (&rows)[H], size_t width) {
  for (const char* row : rows) {
    size_t n = 0;
    while (row[n]) ++n;
    if (n != width) return false;
  }
  return true;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;
  DWORD& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
};

template <size_t H>
Picture FromArt(const char* const (&rows)[H], DWORD seeThrough) {
  Picture p;
  p.height = static_cast<int>(H);
  for (const char* row : rows)
    for (p.width = 0; row[p.width]; ++p.width) p.pixels.push_back(Ink(row[p.width], seeThrough));
  return p;
}

// Pictures of one height side by side, as an image list's strip holds them.
inline Picture SideBySide(const std::vector<Picture>& parts) {
  Picture strip;
  for (const Picture& p : parts) {
    strip.width += p.width;
    strip.height = p.height;
  }
  strip.pixels.resize(static_cast<size_t>(strip.width * strip.height));
  int left = 0;
  for (const Picture& p : parts) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        strip.pixels[static_cast<size_t>(y * strip.width + left + x)] = p.pixels[static_cast<size_t>(y * p.width + x)];
    left += p.width;
  }
  return strip;
}

}  // namespace corvina::art
