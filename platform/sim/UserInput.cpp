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
  std::vector<int> pixels;
  for (int pos : positions) {
    int pixel = 0;
    if (!kvctl::TrackbarPixel(slider, pos, &pixel)) return false;
    pixels.push_back(pixel);
  }
  if (pixels.empty()) return true;
  // The mouse takes the thumb by its middle, moves along the channel and
  // lets go; the slider itself reports the drag to its owner.
  RECT thumb{};
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const bool vertical = (GetWindowLongA(slider, GWL_STYLE) & TBS_VERT) != 0;
  const int across = vertical ? (thumb.left + thumb.right) / 2 : (thumb.top + thumb.bottom) / 2;
  auto at = [&](int along) { return vertical ? MAKELPARAM(across, along) : MAKELPARAM(along, across); };
  const int held = vertical ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
  if (!PostMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, at(held))) return false;
  for (int pixel : pixels)
    if (!PostMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, at(pixel))) return false;
  return PostMessageA(slider, WM_LBUTTONUP, 0, at(pixels.back())) != FALSE;
}

namespace {

// Where a click lands on one of a tab control's scroll arrows; false while
// no arrows show.
bool TabArrowPoint(HWND tab, bool right, LPARAM* at) {
  RECT arrows{};
  if (!SendMessageA(tab, kvctl::kvctl_TabArrows, 0, reinterpret_cast<LPARAM>(&arrows))) return false;
  LONG half = (arrows.right - arrows.left) / 2;
  *at = MAKELPARAM(arrows.left + half / 2 + (right ? half : 0), (arrows.top + arrows.bottom) / 2);
  return true;
}

// The part of tab `index` a user sees (left of the arrows, inside the
// control); empty while the tab is out of view.
RECT SeenPartOfTab(HWND tab, int index) {
  RECT r{}, client{}, arrows{};
  SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  GetClientRect(tab, &client);
  if (SendMessageA(tab, kvctl::kvctl_TabArrows, 0, reinterpret_cast<LPARAM>(&arrows))) client.right = arrows.left;
  // Windows shows a tab cut by the arrows, but one whose start lies past
  // them or before the control's start is out of view.
  if (r.left < client.left || r.left >= client.right) return RECT{};
  r.right = std::min(r.right, client.right);
  return r;
}

}  // namespace

bool PickTab(HWND tab, int index) {
  const int count = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  if (index < 0 || index >= count) return false;
  // A tab out of view is first brought in with the arrows, a tab a click;
  // the arrows only scroll the row, so each click is taken in turn.
  RECT seen = SeenPartOfTab(tab, index);
  for (int clicks = 0; IsRectEmpty(&seen) && clicks < count; ++clicks) {
    RECT r{};
    SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    LPARAM at = 0;
    if (!TabArrowPoint(tab, r.left >= 0, &at)) return false;
    SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(tab, WM_LBUTTONUP, 0, at);
    seen = SeenPartOfTab(tab, index);
  }
  if (IsRectEmpty(&seen)) return false;
  const LPARAM at = MAKELPARAM((seen.left + seen.right) / 2, (seen.top + seen.bottom) / 2);
  return PostMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageA(tab, WM_LBUTTONUP, 0, at);
}

bool ClickTabArrow(HWND tab, bool right) {
  LPARAM at = 0;
  if (!TabArrowPoint(tab, right, &at)) return false;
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
