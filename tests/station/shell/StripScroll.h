// Reaching a button of the main window's tab strip as a user does: the strip
// shows eight places, and a button past them comes into sight only through
// the strip's arrow buttons.
#pragma once

#include <functional>

#include "platform/Win32.h"
#include "platform/testing/Host.h"
#include "station/shell/CorvinaDlg.h"

namespace shelltest {

// Clicks the right arrow, then the left one, a step at a time while it can
// be clicked, until the strip button `id` shows; `settle` runs after each
// click. Nothing when it shows already.
inline void ScrollStripTo(kvtest::Host& host, HWND strip, int id, const std::function<void()>& settle) {
  auto shown = [&] { return ::IsWindowVisible(::GetDlgItem(strip, id)) != FALSE; };
  for (int arrow : {corvina::IDC_TAB_SCROLL_RIGHT, corvina::IDC_TAB_SCROLL_LEFT}) {
    HWND button = ::GetDlgItem(strip, arrow);
    for (int step = 0; step < 16 && !shown() && button && host.WhyUnreachable(button).empty(); ++step) {
      host.Click(button);
      settle();
    }
  }
}

}  // namespace shelltest
