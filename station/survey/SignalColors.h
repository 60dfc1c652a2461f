// The colours the status bars take from a percent.
#pragma once

#include "platform/Afx.h"

namespace corvina {

// Link quality, signal strength and the detail panel's signal: red below
// 35, yellow below 70, green up to 100.
inline COLORREF StrengthBarColor(int percent) {
  return percent < 35 ? 0x0000FF : percent < 70 ? 0x32E6FA : 0x00FF00;
}

// Every gradient bar of the station runs from its colour through this pale
// blue half way and back to its colour at the end, so a full bar ends in
// its own colour.
constexpr COLORREF kBarMiddleColor = 0xF0CAA6;
inline void SetBarColor(CProgressCtrlX& bar, COLORREF color) { bar.SetGradientColors(color, kBarMiddleColor, color); }

// The noise bar: a low noise is green, a high one red.
inline COLORREF NoiseBarColor(int percent) { return percent < 35 ? 0x00FF00 : percent < 70 ? 0x32E6FA : 0x0000FF; }

}  // namespace corvina
