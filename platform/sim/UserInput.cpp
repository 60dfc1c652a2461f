#include "platform/sim/UserInput.h"

#include <algorithm>

#include "platform/sim/Kernel.h"
#include "platform/win32/controls.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/strings.h"
#include "platform/win32/user.h"

namespace sim {

bool PickComboItem(HWND combo, int index) {
  return index >= 0 && PostMessageA(combo, kvctl::kvctl_ComboPick, static_cast<WPARAM>(index), 0);
}

bool DragSlider(HWND slider, const std::vector<int>& positions) {
  for (size_t i = 0; i < positions.size(); ++i)
    if (!PostMessageA(slider, kvctl::kvctl_TrackTo, static_cast<WPARAM>(positions[i]), 0)) return false;
  if (positions.empty()) return true;
  return PostMessageA(slider, kvctl::kvctl_TrackTo, static_cast<WPARAM>(positions.back()), 1);
}

bool PickTab(HWND tab, int index) { return PostMessageA(tab, kvctl::kvctl_TabPick, static_cast<WPARAM>(index), 0); }

bool ClickTabArrow(HWND tab, bool right) {
  RECT arrows{};
  if (!SendMessageA(tab, kvctl::kvctl_TabArrows, 0, reinterpret_cast<LPARAM>(&arrows))) return false;
  LONG half = (arrows.right - arrows.left) / 2;
  LPARAM at = MAKELPARAM(arrows.left + half / 2 + (right ? half : 0), (arrows.top + arrows.bottom) / 2);
  return PostMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageA(tab, WM_LBUTTONUP, 0, at);
}

namespace {

bool ShowsBar(HWND window, int bar) {
  if (bar != SB_VERT && bar != SB_HORZ) return false;
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(window);
  return w && w->scroll[bar].shown;
}

UINT ScrollMessage(int bar) { return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL; }

// Puts the dragged thumb at `pos`, no further than the last page, and
// returns where it is; `dragging` false lets it go.
int Track(HWND window, int bar, int pos, bool dragging) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(window);
  if (!w) return pos;
  ScrollBar& b = w->scroll[bar];
  b.trackPos = std::clamp(pos, b.min, b.LastPos());
  b.tracking = dragging;
  return b.trackPos;
}

}  // namespace

bool ClickScrollBar(HWND window, int bar, UINT code) {
  if (!ShowsBar(window, bar)) return false;
  return PostMessageA(window, ScrollMessage(bar), MAKEWPARAM(code, 0), 0) &&
         PostMessageA(window, ScrollMessage(bar), SB_ENDSCROLL, 0);
}

bool DragScrollThumb(HWND window, int bar, const std::vector<int>& positions) {
  if (!ShowsBar(window, bar)) return false;
  if (positions.empty()) return true;
  // The bar tracks the mouse in the window's own thread, so the window
  // hears each move while the thumb is where the move put it.
  const UINT message = ScrollMessage(bar);
  int at = 0;
  for (int pos : positions) {
    at = Track(window, bar, pos, true);
    SendMessageA(window, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(at)), 0);
  }
  SendMessageA(window, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(at)), 0);
  Track(window, bar, at, false);
  SendMessageA(window, message, SB_ENDSCROLL, 0);
  return IsWindow(window) != FALSE;
}

bool ClickListItem(HWND list, int item, int subItem, bool doubleClick) {
  RECT r{};
  char cls[32] = {};
  GetClassNameA(list, cls, sizeof cls);
  if (lstrcmpiA(cls, "ListBox") == 0) {
    if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
      return false;
  } else {
    r.top = subItem;
    r.left = LVIR_BOUNDS;
    if (!SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r))) return false;
  }
  LPARAM at = MAKELPARAM(r.left + 2, r.top + 2);
  bool ok = PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageA(list, WM_LBUTTONUP, 0, at);
  if (ok && doubleClick)
    ok = PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at) && PostMessageA(list, WM_LBUTTONUP, 0, at);
  return ok;
}

}  // namespace sim
