// Trackbar, progress bar, tab control and IP address control.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/controls_internal.h"

namespace kvctl {

// ---------------------------------------------------------------------------
// Trackbar

struct TrackState : StateBase {
  // The setters keep min <= max and pos inside them, which std::clamp also relies on when pos is
  // next moved.
  int min = 0, max = 100, pos = 0;
  // The default page of 20 is a fifth of the default range. TBM_SETRANGE and its two siblings work
  // page out again the same way, so a page size set by TBM_SETPAGESIZE lasts until the next range
  // change.
  int line = 1, page = 20;
  int freq = 1;
  // Positions added by TBM_SETTIC, in order of arrival and with duplicates kept. The ticks at the
  // two ends are not stored here; TBM_GETNUMTICS adds them to its count.
  std::vector<int> tics;
  int selStart = 0, selEnd = 0;
  HWND buddy[2] = {nullptr, nullptr};
  bool dragging = false;  // the thumb is held with the mouse
};

namespace {
std::shared_ptr<TrackState> T(HWND h) { return States::Get<TrackState>(h); }

// The channel runs along the slider (down a TBS_VERT one) with 8 pixels at
// each end, so the thumb's middle stands on it at either end of the range.
constexpr int kChannelInset = 8;

bool Vertical(HWND h) { return (Style(h) & TBS_VERT) != 0; }

// The channel's length in pixels (at least 1).
int ChannelLength(HWND h) {
  // A client rectangle starts at 0,0, so right and bottom are the width and height. A control 216
  // pixels wide has a channel of 200.
  RECT c{};
  GetClientRect(h, &c);
  return std::max<int>(1, (Vertical(h) ? c.bottom : c.right) - 2 * kChannelInset);
}

// Maps a position to a client pixel, rounded to the nearest by adding half the span. With range
// 0..100 and length 200, position 25 gives 8 + (5000 + 50) / 100 = 58. The product is taken in 64
// bits so that a wide range cannot overflow, and a span of at least 1 avoids a division by zero
// when min equals max.
int PixelOf(const TrackState& s, int length, int pos) {
  const int span = std::max(1, s.max - s.min);
  return kChannelInset + static_cast<int>((static_cast<long long>(pos - s.min) * length + span / 2) / span);
}

// The inverse of PixelOf, also rounded. Pixel 58 on the same channel gives (50 * 100 + 100) / 200
// = 25. A pixel beyond either end of the channel counts as that end, so a drag may run outside the
// control.
int PosAt(const TrackState& s, int length, int pixel) {
  const int span = std::max(1, s.max - s.min);
  const long long along = std::clamp(pixel - kChannelInset, 0, length);
  return s.min + static_cast<int>((along * span + length / 2) / length);
}

// Where the mouse stands along the channel in a mouse message's lParam.
int Along(HWND h, LPARAM lParam) {
  // The words are read as signed because, while the mouse is captured, it can be left of or above
  // the control. Read unsigned, -3 would become 65533 and throw the thumb to the far end.
  return Vertical(h) ? static_cast<SHORT>(HIWORD(lParam)) : static_cast<SHORT>(LOWORD(lParam));
}

// Tells the parent by a synchronous message, so its handler runs before this returns and may send
// messages back to the slider. Callers therefore store the new position and let go of the state
// first.
void Scroll(HWND h, WORD code, int pos) {
  HWND parent = GetParent(h);
  if (!parent) return;
  UINT msg = (Style(h) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  // The position travels in 16 bits and just with the two thumb codes. For the other codes, or for
  // a range that does not fit a word, the parent has to ask with TBM_GETPOS.
  WORD hi = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos) : 0;
  SendMessageA(parent, msg, MAKEWPARAM(code, hi), reinterpret_cast<LPARAM>(h));
}

// The common path for keys and channel clicks: clamp, store, repaint, then send the code and
// TB_ENDTRACK. The parent is told even when the position was already at the end and did not
// change.
void MoveBy(HWND h, int delta, WORD code) {
  int pos;
  {
    // This scope releases the state before the parent is called.
    auto s = T(h);
    s->pos = std::clamp(s->pos + delta, s->min, s->max);
    pos = s->pos;
  }
  InvalidateRect(h, nullptr, TRUE);
  Scroll(h, code, pos);
  Scroll(h, TB_ENDTRACK, pos);
}
}  // namespace

// Finds the pixel for pos and reports whether a click there would give the same pos back. Where
// the range is finer than the channel it may not: with 0..1000 on 200 pixels, position 3 lands on
// pixel 9, which reads back as 5, so the result is false although *pixel is set. A pos outside the
// range leaves *pixel untouched.
bool TrackbarPixel(HWND h, int pos, int* pixel) {
  auto s = T(h);
  const int length = ChannelLength(h);
  if (pos < s->min || pos > s->max) return false;
  *pixel = PixelOf(*s, length, pos);
  return PosAt(*s, length, *pixel) == pos;
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The state has to exist before the cases below call T(h), since they use its result untested.
    // Breaking out, not returning, lets DefWindowProcA give the answer that allows creation to go
    // on.
    case WM_NCCREATE:
      States::Make<TrackState>(h);
      break;
    // WM_NCDESTROY is the last message a window gets, so the state stays available to whatever
    // arrives during destruction.
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case TBM_GETPOS:
      return T(h)->pos;
    case TBM_GETRANGEMIN:
      return T(h)->min;
    case TBM_GETRANGEMAX:
      return T(h)->max;
    case TBM_SETPOS: {
      auto s = T(h);
      // Going through LONG keeps the low 32 bits with their sign, so a negative position survives
      // a 64-bit lParam whose upper half is zero.
      s->pos = std::clamp(static_cast<int>(static_cast<LONG>(lParam)), s->min, s->max);
      if (wParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX: {
      auto s = T(h);
      if (msg == TBM_SETRANGE) {
        // TBM_SETRANGE packs both ends as signed 16-bit words; the two single-end messages carry a
        // full 32-bit value.
        s->min = static_cast<SHORT>(LOWORD(lParam));
        s->max = static_cast<SHORT>(HIWORD(lParam));
      } else if (msg == TBM_SETRANGEMIN) {
        s->min = static_cast<int>(static_cast<LONG>(lParam));
      } else {
        s->max = static_cast<int>(static_cast<LONG>(lParam));
      }
      // When the ends cross, min wins: setting min to 50 while max is 10 gives 50..50. This must
      // come before the clamp below, because std::clamp needs its bounds in order.
      if (s->max < s->min) s->max = s->min;
      s->pos = std::clamp(s->pos, s->min, s->max);
      // A fifth of the range, but at least 1: 0..3 would otherwise give a page of 0 and leave the
      // page keys without effect.
      s->page = std::max(1, (s->max - s->min) / 5);
      if (wParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TBM_SETLINESIZE: {
      auto s = T(h);
      int old = s->line;
      s->line = static_cast<int>(static_cast<LONG>(lParam));
      return old;
    }
    case TBM_GETLINESIZE:
      return T(h)->line;
    case TBM_SETPAGESIZE: {
      auto s = T(h);
      int old = s->page;
      s->page = static_cast<int>(static_cast<LONG>(lParam));
      return old;
    }
    case TBM_GETPAGESIZE:
      return T(h)->page;
    case TBM_SETTICFREQ:
      T(h)->freq = std::max(1, static_cast<int>(wParam));
      return 0;
    case TBM_SETTIC: {
      auto s = T(h);
      int p = static_cast<int>(static_cast<LONG>(lParam));
      if (p < s->min || p > s->max) return FALSE;
      s->tics.push_back(p);
      return TRUE;
    }
    case TBM_GETTIC: {
      auto s = T(h);
      return wParam < s->tics.size() ? s->tics[wParam] : -1;
    }
    case TBM_CLEARTICS:
      T(h)->tics.clear();
      return 0;
    case TBM_GETNUMTICS: {
      auto s = T(h);
      if (Style(h) & TBS_NOTICKS) return 0;
      // The two extra ticks are those at the ends of the range.
      return static_cast<LRESULT>(s->tics.size()) + 2;
    }
    case TBM_SETSEL:
      T(h)->selStart = static_cast<SHORT>(LOWORD(lParam));
      T(h)->selEnd = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case TBM_SETSELSTART:
      T(h)->selStart = static_cast<int>(lParam);
      return 0;
    case TBM_SETSELEND:
      T(h)->selEnd = static_cast<int>(lParam);
      return 0;
    case TBM_SETBUDDY: {
      auto s = T(h);
      // A nonzero wParam names the first slot. TBM_GETBUDDY uses the same rule, so the two must
      // change together.
      HWND& slot = s->buddy[wParam ? 0 : 1];
      HWND old = slot;
      slot = reinterpret_cast<HWND>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
      return reinterpret_cast<LRESULT>(T(h)->buddy[wParam ? 0 : 1]);
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      RECT c{};
      GetClientRect(h, &c);
      const bool vert = Vertical(h);
      const LONG across = (vert ? c.right : c.bottom) / 2;
      if (msg == TBM_GETCHANNELRECT) {
        const LONG end = (vert ? c.bottom : c.right) - kChannelInset;
        *r = vert ? RECT{across - 2, kChannelInset, across + 2, end} : RECT{kChannelInset, across - 2, end, across + 2};
      } else {
        // The thumb is 10 pixels long with its middle on PixelOf. At the lowest position it spans
        // pixels 3 to 13, so the inset of 8 keeps it inside the control.
        const LONG at = PixelOf(*T(h), ChannelLength(h), T(h)->pos);
        *r = vert ? RECT{2, at - 5, c.right - 2, at + 5} : RECT{at - 5, 2, at + 5, c.bottom - 2};
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (!IsWindowEnabled(h)) return 0;
      auto s = T(h);
      // The values are copied and the state let go before MoveBy, which fetches the state itself
      // and then calls the parent.
      int line = s->line, page = s->page, min = s->min, max = s->max, pos = s->pos;
      s.reset();
      switch (wParam) {
        case VK_RIGHT: case VK_DOWN: MoveBy(h, line, TB_LINEDOWN); break;
        case VK_LEFT: case VK_UP: MoveBy(h, -line, TB_LINEUP); break;
        case VK_NEXT: MoveBy(h, page, TB_PAGEDOWN); break;
        case VK_PRIOR: MoveBy(h, -page, TB_PAGEUP); break;
        // A delta of min - pos lands exactly on min, so Home and End can share MoveBy with the
        // other keys.
        case VK_HOME: MoveBy(h, min - pos, TB_TOP); break;
        case VK_END: MoveBy(h, max - pos, TB_BOTTOM); break;
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(h)) return 0;
      if (GetFocus() != h) SetFocus(h);
      RECT thumb{};
      // The control asks itself for the thumb, so the area that can be grabbed is the one WM_PAINT
      // draws.
      SendMessageA(h, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
      POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      // A press on the thumb takes hold of it: the slider follows the mouse
      // until the button goes up.
      if (PtInRect(&thumb, pt)) {
        T(h)->dragging = true;
        // Capture keeps the moves and the button release coming here even when the mouse leaves
        // the control.
        SetCapture(h);
        return 0;
      }
      auto s = T(h);
      // The step is the smaller of a page and the distance to the click. From position 20 with a
      // page of 20, a click at 30 moves to 30 and a click at 90 moves to 40.
      const int at = PosAt(*s, ChannelLength(h), Along(h, lParam));
      const int page = s->page, pos = s->pos;
      s.reset();
      // A press on the channel pages toward the point, never past it.
      if (at > pos)
        MoveBy(h, std::min(page, at - pos), TB_PAGEDOWN);
      else if (at < pos)
        MoveBy(h, -std::min(page, pos - at), TB_PAGEUP);
      return 0;
    }
    case WM_MOUSEMOVE: {
      int pos;
      {
        auto s = T(h);
        if (!s->dragging) return 0;
        pos = PosAt(*s, ChannelLength(h), Along(h, lParam));
        // Several pixels can stand for one position; leaving here spares the parent repeated
        // TB_THUMBTRACK messages for the same value.
        if (pos == s->pos) return 0;
        s->pos = pos;
      }
      InvalidateRect(h, nullptr, TRUE);
      Scroll(h, TB_THUMBTRACK, pos);
      return 0;
    }
    case WM_LBUTTONUP: {
      int pos;
      {
        auto s = T(h);
        if (!s->dragging) return 0;
        // The drag is ended before the capture is released and the parent told, so a mouse move
        // handled during those calls no longer shifts the thumb.
        s->dragging = false;
        pos = s->pos;
      }
      // Another window may have taken the capture meanwhile, and releasing it then would disturb
      // that window.
      if (GetCapture() == h) ReleaseCapture();
      // The release tells where the thumb was let go, then that the
      // tracking ended, as Windows' trackbar does.
      Scroll(h, TB_THUMBPOSITION, pos);
      Scroll(h, TB_ENDTRACK, pos);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus between its controls.
      return DLGC_WANTARROWS;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT channel{}, thumb{};
      SendMessageA(h, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
      SendMessageA(h, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
      // The channel goes first so that the thumb covers it.
      DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
      DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Progress bar

struct ProgressState : StateBase {
  int low = 0, high = 100, pos = 0, step = 10;
  // CLR_DEFAULT stands for the system colour, looked up at each paint, so a change of system
  // colours is followed.
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
};

namespace {
std::shared_ptr<ProgressState> P(HWND h) { return States::Get<ProgressState>(h); }
LRESULT SetPos(HWND h, int pos) {
  auto s = P(h);
  int old = s->pos;
  // An upper bound of at least low keeps std::clamp valid when the range is reversed: with low 50
  // and high 10, pos becomes 50.
  s->pos = std::clamp(pos, s->low, std::max(s->low, s->high));
  InvalidateRect(h, nullptr, TRUE);
  return old;
}
}  // namespace

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<ProgressState>(h);
      break;
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      auto s = P(h);
      // The old range is packed into two unsigned words before the fields change. Values that do
      // not fit are cut to the nearest end, so a high of 100000 is returned as 65535 and does not
      // wrap.
      LRESULT old = MAKELONG(std::clamp(s->low, 0, 0xFFFF), std::clamp(s->high, 0, 0xFFFF));
      if (msg == PBM_SETRANGE) {
        // These words are unsigned, unlike the trackbar's; a negative bound needs PBM_SETRANGE32.
        s->low = LOWORD(lParam);
        s->high = HIWORD(lParam);
      } else {
        s->low = static_cast<int>(static_cast<LONG>(wParam));
        s->high = static_cast<int>(static_cast<LONG>(lParam));
      }
      s->pos = std::clamp(s->pos, s->low, std::max(s->low, s->high));
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE: {
      auto s = P(h);
      // The structure is optional. The return value carries one end in either case: low for a
      // nonzero wParam, otherwise high.
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{s->low, s->high};
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS:
      return SetPos(h, static_cast<int>(static_cast<LONG>(wParam)));
    case PBM_DELTAPOS:
      // A delta stops at the ends of the range, whereas PBM_STEPIT wraps around.
      return SetPos(h, P(h)->pos + static_cast<int>(static_cast<LONG>(wParam)));
    case PBM_GETPOS:
      return P(h)->pos;
    case PBM_SETSTEP: {
      auto s = P(h);
      int old = s->step;
      s->step = static_cast<int>(static_cast<LONG>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      auto s = P(h);
      int old = s->pos;
      // In a range of 0..100, a step of 10 from 95 gives 105, which wraps to 5; a step of -10 from
      // 5 gives -5, which wraps to 95.
      int next = s->pos + s->step;
      // Past the end the bar starts again from the bottom, as Windows does.
      if (next > s->high) next = s->low + (next - s->high);
      if (next < s->low) next = s->high - (s->low - next);
      // A step longer than the range is still outside after one wrap: 250 from 0 wraps to 150, and
      // the clamp brings it to 100.
      s->pos = std::clamp(next, s->low, std::max(s->low, s->high));
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_SETBARCOLOR: {
      auto s = P(h);
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lParam);
      return old;
    }
    case PBM_SETBKCOLOR: {
      auto s = P(h);
      COLORREF old = s->bk;
      s->bk = static_cast<COLORREF>(lParam);
      return old;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c{};
      GetClientRect(h, &c);
      auto s = P(h);
      COLORREF bk = s->bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s->bk;
      COLORREF bar = s->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s->bar;
      int span = std::max(1, s->high - s->low);
      // On a bar 300 pixels wide with range 0..100, position 25 fills 75 pixels. The 64-bit
      // product guards against overflow with large ranges, and the span of at least 1 against
      // division by zero.
      int filled = static_cast<int>(static_cast<long long>(c.right) * (s->pos - s->low) / span);
      s.reset();
      HBRUSH b = CreateSolidBrush(bk);
      FillRect(dc, &c, b);
      DeleteObject(b);
      RECT f{0, 0, filled, c.bottom};
      b = CreateSolidBrush(bar);
      FillRect(dc, &f, b);
      DeleteObject(b);
      DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Tab control

struct TabItem {
  std::string text;
  int image = -1;
  LPARAM lParam = 0;
  DWORD state = 0;
};

struct TabState : StateBase {
  std::vector<TabItem> items;
  // An index into items, or -1 for no selection. Inserting or deleting before it shifts it, so
  // that it stays on the same tab.
  int cursel = -1;
  int focus = -1;
  // The handle is kept for its owner; the tab control does not destroy it.
  HIMAGELIST images = nullptr;
  // Zero means not set: widths then come from the text and the height from kTabHeight.
  int fixedWidth = 0, fixedHeight = 0;
  int first = 0;  // the first tab in view while the row scrolls
};

namespace {
constexpr int kTabHeight = 20;
constexpr int kArrowWidth = 17;  // each of the two scroll arrows
std::shared_ptr<TabState> Tb(HWND h) { return States::Get<TabState>(h); }

// Width is estimated from the text's length in bytes, not measured with the font: "General" gives
// 7 * 6 + 12 = 54. Layout, hit testing and painting all rely on this one value, so they agree.
int TabWidth(const TabState& s, int i) {
  return s.fixedWidth ? s.fixedWidth : static_cast<int>(s.items[static_cast<size_t>(i)].text.size()) * 6 + 12;
}

LONG ClientWidth(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  return c.right;
}

// A row of tabs wider than the control gets the two scroll arrows at its
// right end, as Windows gives a single-line tab control an up-down control.
bool Scrolls(const TabState& s, LONG width) {
  // A margin of 2 pixels stays free on each side. Three tabs of 54 end at 164, so the arrows
  // appear once the control is narrower than 166. The sum ignores the scroll position, so
  // scrolling cannot make the arrows come and go.
  int right = 2;
  for (int k = 0; k < static_cast<int>(s.items.size()); ++k) right += TabWidth(s, k);
  return right > width - 2;
}

// Covers both arrows side by side, 2 pixels from the right edge: in a control 200 wide it runs
// from 164 to 198, split at 181. It is computed whether or not the arrows show, so callers test
// Scrolls as well.
RECT ArrowsRect(const TabState& s, LONG width) {
  int height = s.fixedHeight ? s.fixedHeight : kTabHeight;
  return RECT{width - 2 * kArrowWidth - 2, 2, width - 2, 2 + std::min(height, kArrowWidth + 1)};
}

// The tabs start at the first one in view; those before it lie left of the
// control and those past the arrows under them, out of a user's sight.
RECT TabRect(const TabState& s, int i) {
  int x = 2;
  for (int k = 0; k < i; ++k) x += TabWidth(s, k);
  // Shifts the row left by the tabs scrolled away. With tabs of 54 and first at 1, tab 0 starts at
  // -52 and tab 1 at 2. The second bound stops the loop at the tab count, which can be smaller
  // than first after deletions.
  for (int k = 0; k < s.first && k < static_cast<int>(s.items.size()); ++k) x -= TabWidth(s, k);
  return RECT{x, 2, x + TabWidth(s, i), 2 + (s.fixedHeight ? s.fixedHeight : kTabHeight)};
}

// The part of the row a user sees: left of the arrows when they show.
LONG ViewRight(const TabState& s, LONG width) { return Scrolls(s, width) ? ArrowsRect(s, width).left : width; }

// The left edge decides, so a tab partly covered by the arrows still counts as in view and can be
// picked.
bool InView(const TabState& s, int i, LONG width) {
  RECT r = TabRect(s, i);
  return r.left >= 0 && r.left < ViewRight(s, width);
}

// Scrolls the row so that tab i shows whole, or as much of it as the view holds.
void BringIntoView(TabState& s, int i, LONG width) {
  if (i < 0 || i >= static_cast<int>(s.items.size())) return;
  if (!Scrolls(s, width)) {
    s.first = 0;
    return;
  }
  // A tab to the left becomes the first one. For a tab to the right the row moves on until its
  // right edge clears the arrows, but stops at the tab itself, so one wider than the view shows
  // its beginning. The caller does the repaint.
  if (i < s.first) s.first = i;
  while (s.first < i && TabRect(s, i).right > ViewRight(s, width)) ++s.first;
}

// A click on one of the arrows: one tab to the left, or one to the right
// while the last tab is not yet whole in view.
bool ScrollByArrow(HWND h, POINT pt) {
  auto s = Tb(h);
  LONG width = ClientWidth(h);
  if (!Scrolls(*s, width)) return false;
  RECT arrows = ArrowsRect(*s, width);
  if (!PtInRect(&arrows, pt)) return false;
  bool right = pt.x >= arrows.left + kArrowWidth;
  int last = static_cast<int>(s->items.size()) - 1;
  if (!right && s->first > 0) --s->first;
  // The right arrow works until the last tab's right edge is clear of the arrows, or until that
  // tab is the first in view.
  if (right && s->first < last && TabRect(*s, last).right > arrows.left) ++s->first;
  // True means that the click belonged to the arrows, even if the row could not move, so it is not
  // passed on to a tab lying beneath them.
  return true;
}

// Changes the tab as a user does: ask the owner, store the choice, then announce it. An index out
// of range, the current tab or a tab out of view ends it before any notification.
void UserPick(HWND h, int i) {
  {
    auto s = Tb(h);
    if (i < 0 || i >= static_cast<int>(s->items.size()) || i == s->cursel) return;
    // A user picks only a tab in sight; the arrows bring the others.
    if (!InView(*s, i, ClientWidth(h))) return;
  }
  NMHDR nm{};
  nm.code = TCN_SELCHANGING;
  if (NotifyParent(h, &nm)) return;  // the owner refused the change
  {
    // The state is fetched again because it was released while the owner handled TCN_SELCHANGING.
    // During that call TCM_GETCURSEL still gives the old tab; during TCN_SELCHANGE it gives the
    // new one.
    auto s = Tb(h);
    s->cursel = s->focus = i;
    BringIntoView(*s, i, ClientWidth(h));
  }
  InvalidateRect(h, nullptr, TRUE);
  nm.code = TCN_SELCHANGE;
  NotifyParent(h, &nm);
}
}  // namespace

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<TabState>(h);
      break;
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(Tb(h)->items.size());
    case TCM_INSERTITEMA: {
      auto* it = reinterpret_cast<const TCITEMA*>(lParam);
      if (!it) return -1;
      auto s = Tb(h);
      TabItem item;
      // The text is copied, so the caller's buffer is not needed after the call.
      if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
      if (it->mask & TCIF_IMAGE) item.image = it->iImage;
      if (it->mask & TCIF_PARAM) item.lParam = it->lParam;
      if (it->mask & TCIF_STATE) item.state = it->dwState & it->dwStateMask;
      // An index past the end appends, and the return value is the place really used.
      int at = std::clamp(static_cast<int>(static_cast<LONG>(wParam)), 0, static_cast<int>(s->items.size()));
      s->items.insert(s->items.begin() + at, item);
      // With no tab selected, the insert selects tab 0 without a notification. Otherwise the
      // selection keeps to its tab: with tab 2 current, an insert at 1 makes it 3.
      if (s->cursel < 0)
        s->cursel = 0;
      else if (s->cursel >= at && s->items.size() > 1)
        ++s->cursel;
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case TCM_DELETEITEM: {
      auto s = Tb(h);
      // wParam is unsigned, so a negative index turns into a huge one and is refused here too.
      if (wParam >= s->items.size()) return FALSE;
      s->items.erase(s->items.begin() + static_cast<long>(wParam));
      int i = static_cast<int>(wParam);
      // Deleting the current tab leaves none selected, and the owner is not notified. With tab 3
      // current, deleting tab 1 makes it 2.
      if (s->cursel == i)
        s->cursel = -1;
      else if (s->cursel > i)
        --s->cursel;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS: {
      auto s = Tb(h);
      s->items.clear();
      s->cursel = s->focus = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETITEMA:
    case TCM_SETITEMA: {
      auto* it = reinterpret_cast<TCITEMA*>(lParam);
      auto s = Tb(h);
      if (!it || wParam >= s->items.size()) return FALSE;
      TabItem& item = s->items[wParam];
      if (msg == TCM_GETITEMA) {
        if (it->mask & TCIF_TEXT) CopyOut(item.text, it->pszText, it->cchTextMax);
        if (it->mask & TCIF_IMAGE) it->iImage = item.image;
        if (it->mask & TCIF_PARAM) it->lParam = item.lParam;
        if (it->mask & TCIF_STATE) it->dwState = item.state & it->dwStateMask;
      } else {
        if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
        if (it->mask & TCIF_IMAGE) item.image = it->iImage;
        if (it->mask & TCIF_PARAM) item.lParam = it->lParam;
        // Bits outside the mask keep their value: a state of 5 with mask 1 and new state 0 becomes
        // 4.
        if (it->mask & TCIF_STATE) item.state = (item.state & ~it->dwStateMask) | (it->dwState & it->dwStateMask);
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    }
    case TCM_GETCURSEL:
      return Tb(h)->cursel;
    case TCM_SETCURSEL: {
      auto s = Tb(h);
      int old = s->cursel;
      // A bad index leaves the selection as it was.
      if (wParam >= s->items.size()) return -1;
      s->cursel = s->focus = static_cast<int>(wParam);
      // The program may select a tab that is out of sight, so the row scrolls to it. Unlike
      // UserPick, this path sends the owner no notifications.
      BringIntoView(*s, s->cursel, ClientWidth(h));
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return Tb(h)->focus;
    case TCM_SETCURFOCUS:
      // This takes the user's path, so the owner can refuse and a tab out of view is not picked.
      UserPick(h, static_cast<int>(static_cast<LONG>(wParam)));
      return 0;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      auto s = Tb(h);
      if (!r || wParam >= s->items.size()) return FALSE;
      *r = TabRect(*s, static_cast<int>(wParam));
      return TRUE;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      int top = Tb(h)->fixedHeight ? Tb(h)->fixedHeight + 4 : kTabHeight + 4;
      // A nonzero wParam turns a display area into the window around it; zero does the opposite.
      // With the default height, a window of 0,0,300,200 gives a page area of 4,24,296,196, and
      // the other direction restores it exactly.
      if (wParam) {
        r->left -= 4;
        r->right += 4;
        r->top -= top;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->right -= 4;
        r->top += top;
        r->bottom -= 4;
      }
      return 0;
    }
    case TCM_HITTEST: {
      // The layout has to match the structure callers pass for TCM_HITTEST: the point first, then
      // the flags.
      struct HitInfo {
        POINT pt;
        UINT flags;
      };
      auto* info = reinterpret_cast<HitInfo*>(lParam);
      if (!info) return -1;
      auto s = Tb(h);
      // Tabs continue beneath the arrows, so a point at or beyond this edge hits none of them.
      LONG right = ViewRight(*s, ClientWidth(h));
      for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
        RECT r = TabRect(*s, i);
        if (PtInRect(&r, info->pt) && info->pt.x < right) {
          info->flags = 6;  // TCHT_ONITEM
          return i;
        }
      }
      info->flags = 1;  // TCHT_NOWHERE
      return -1;
    }
    case TCM_SETIMAGELIST: {
      auto s = Tb(h);
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(Tb(h)->images);
    case TCM_SETITEMSIZE: {
      auto s = Tb(h);
      // Width in the low word and height in the high one, as in lParam. Passing zero for either
      // brings back its default.
      LRESULT old = MAKELONG(s->fixedWidth, s->fixedHeight);
      s->fixedWidth = LOWORD(lParam);
      s->fixedHeight = HIWORD(lParam);
      return old;
    }
    case TCM_GETROWCOUNT:
      return 1;
    case kvctl_TabArrows: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      auto s = Tb(h);
      LONG width = ClientWidth(h);
      // With the arrows hidden the caller's rectangle is left as it was.
      if (!r || !Scrolls(*s, width)) return FALSE;
      *r = ArrowsRect(*s, width);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(h)) return 0;
      POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      // The arrows are tested before the tabs because they lie on top of them.
      if (ScrollByArrow(h, pt)) {
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      int hit = -1;
      {
        auto s = Tb(h);
        LONG right = ViewRight(*s, ClientWidth(h));
        for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
          RECT r = TabRect(*s, i);
          if (PtInRect(&r, pt) && pt.x < right) hit = i;
        }
      }
      if (hit >= 0) UserPick(h, hit);
      return 0;
    }
    case WM_KEYDOWN: {
      // The selection does not wrap: UserPick refuses an index before the first tab or past the
      // last one.
      int cur = Tb(h)->cursel;
      if (wParam == VK_RIGHT) UserPick(h, cur + 1);
      if (wParam == VK_LEFT) UserPick(h, cur - 1);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c{};
      GetClientRect(h, &c);
      // Painting works on copies taken in one short scope, so the state is not held during the
      // drawing calls.
      std::vector<TabItem> items;
      int cur;
      std::vector<RECT> rects;
      bool scrolls;
      RECT arrows{};
      {
        auto s = Tb(h);
        items = s->items;
        cur = s->cursel;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) rects.push_back(TabRect(*s, i));
        scrolls = Scrolls(*s, c.right);
        arrows = ArrowsRect(*s, c.right);
      }
      RECT body{c.left, c.top + kTabHeight + 2, c.right, c.bottom};
      DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
      // The current tab last: it stands 2 pixels higher and wider, over the
      // body's top line, in front of its neighbours.
      std::vector<size_t> order;
      for (size_t i = 0; i < items.size(); ++i)
        if (static_cast<int>(i) != cur) order.push_back(i);
      if (cur >= 0 && static_cast<size_t>(cur) < items.size()) order.push_back(static_cast<size_t>(cur));
      for (size_t i : order) {
        RECT r = rects[i];
        // The same rule as InView. A tab that starts before the arrows but runs under them is
        // drawn whole, and the arrows are painted over it afterwards.
        if (r.left < 0 || (scrolls && r.left >= arrows.left)) continue;
        if (static_cast<int>(i) == cur) {
          // The extra pixel at the bottom covers the body's top line, so the current tab appears
          // joined to its page.
          r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
          FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        }
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        // Every tab's text is in the button text colour; only a disabled
        // control greys them (PaintText).
        PaintText(dc, h, items[i].text, r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, GetSysColor(COLOR_BTNTEXT));
      }
      if (scrolls) {
        HBRUSH ink = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
        for (int right = 0; right < 2; ++right) {
          RECT a{arrows.left + right * kArrowWidth, arrows.top, arrows.left + (right + 1) * kArrowWidth, arrows.bottom};
          DrawFrameControl(dc, &a, DFC_BUTTON, DFCS_BUTTONPUSH);
          // The arrow: columns of 1, 3, 5 and 7 pixels, its point outwards.
          LONG cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
          for (int k = 0; k < 4; ++k) {
            // In a control 200 wide the left arrow's columns run from x = 170 to 173 and the right
            // one's from 190 back to 187, each column taller than the one before.
            LONG x = right ? cx + 1 - k : cx - 2 + k;
            RECT col{x, cy - k, x + 1, cy + k + 1};
            FillRect(dc, &col, ink);
          }
        }
        DeleteObject(ink);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// IP address control

struct IpState : StateBase {
  // -1 marks a blank field, which is not the same as a field holding 0.
  int fields[4] = {-1, -1, -1, -1};
  // Digits are counted apart from the value because leading zeros leave no trace in it: "007" is
  // 7, yet it fills the field.
  int digits[4] = {0, 0, 0, 0};
  BYTE low[4] = {0, 0, 0, 0};
  BYTE high[4] = {255, 255, 255, 255};
  int current = 0;
};

namespace {
std::shared_ptr<IpState> I(HWND h) { return States::Get<IpState>(h); }

void ShowAddress(HWND h, const IpState& s) {
  char buf[48];  // room for four full ints, so no address is ever cut short
  snprintf(buf, sizeof buf, "%d.%d.%d.%d", std::max(s.fields[0], 0), std::max(s.fields[1], 0),
           std::max(s.fields[2], 0), std::max(s.fields[3], 0));
  SetText(h, buf);
  InvalidateRect(h, nullptr, TRUE);
}

// The parent hears of a change twice: first IPN_FIELDCHANGED with the field and its value, then
// the general EN_CHANGE.
void FieldChanged(HWND h, int field, int value) {
  NMIPADDRESS nm{};
  nm.hdr.code = IPN_FIELDCHANGED;
  nm.iField = field;
  nm.iValue = value;
  NotifyParent(h, &nm.hdr);
  NotifyCommand(h, EN_CHANGE);
}
}  // namespace

LRESULT CALLBACK IpAddressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<IpState>(h);
      break;
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case IPM_SETADDRESS: {
      auto s = I(h);
      DWORD a = static_cast<DWORD>(lParam);
      s->fields[0] = static_cast<int>(FIRST_IPADDRESS(a));
      s->fields[1] = static_cast<int>(SECOND_IPADDRESS(a));
      s->fields[2] = static_cast<int>(THIRD_IPADDRESS(a));
      s->fields[3] = static_cast<int>(FOURTH_IPADDRESS(a));
      // A set address counts as fully typed, so one more digit in a field moves typing on to the
      // next.
      for (int& n : s->digits) n = 3;
      s->current = 0;
      ShowAddress(h, *s);
      return TRUE;
    }
    case IPM_GETADDRESS: {
      auto s = I(h);
      DWORD a = 0;
      int filled = 0;
      for (int i = 0; i < 4; ++i) {
        a = (a << 8) | static_cast<DWORD>(std::max(s->fields[i], 0));
        if (s->fields[i] >= 0) ++filled;
      }
      if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = a;
      return filled;
    }
    case IPM_CLEARADDRESS: {
      auto s = I(h);
      for (int& f : s->fields) f = -1;
      for (int& n : s->digits) n = 0;
      s->current = 0;
      SetText(h, "");
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case IPM_ISBLANK: {
      auto s = I(h);
      return std::all_of(std::begin(s->fields), std::end(s->fields), [](int f) { return f < 0; });
    }
    case IPM_SETRANGE: {
      auto s = I(h);
      if (wParam > 3) return FALSE;
      // The low byte is the lower limit and the high byte the upper one, which WM_CHAR applies to
      // typed digits.
      s->low[wParam] = LOBYTE(lParam);
      s->high[wParam] = HIBYTE(lParam);
      return TRUE;
    }
    case IPM_SETFOCUS:
      I(h)->current = std::clamp(static_cast<int>(wParam), 0, 3);
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lParam);
      unsigned a = 0, b = 0, c = 0, d = 0;
      char tail = 0;
      auto s = I(h);
      if (t && sscanf(t, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a < 256 && b < 256 && c < 256 && d < 256) {
        s->fields[0] = static_cast<int>(a);
        s->fields[1] = static_cast<int>(b);
        s->fields[2] = static_cast<int>(c);
        s->fields[3] = static_cast<int>(d);
        ShowAddress(h, *s);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CHAR: {
      if (!IsWindowEnabled(h)) return 0;
      char ch = static_cast<char>(wParam);
      int field, value;
      {
        auto s = I(h);
        // These references stay on the field being typed in even when current moves on below; they
        // are valid while s is held.
        int& f = s->fields[s->current];
        int& n = s->digits[s->current];
        if (ch == '.' || ch == ' ') {
          // A blank field is not left this way. After "192" typing has already moved to the second
          // field, so the dot that follows does nothing there and "192.168" comes out right.
          if (f >= 0 && s->current < 3) ++s->current;
          return 0;
        }
        if (ch == '\b') {
          // Backspace drops the last digit: 192 becomes 19, then 1, then blank. It does not go
          // back to the previous field.
          f = f >= 10 ? f / 10 : -1;
          n = n > 0 ? n - 1 : 0;
        } else if (ch >= '0' && ch <= '9') {
          // With the default limit, 25 followed by 9 gives 259, which becomes 255.
          int next = (f < 0 ? 0 : f) * 10 + (ch - '0');
          // A value over the field's range is cut back to the range's top.
          f = std::min(next, static_cast<int>(s->high[s->current]));
          ++n;
        } else {
          MessageBeep(0xFFFFFFFF);
          return 0;
        }
        // The field's number is saved before current can advance, so the notification names the
        // field that changed.
        field = s->current;
        value = f;
        // Three digits fill a field; typing goes on in the next one.
        if (n >= 3 && s->current < 3) ++s->current;
        ShowAddress(h, *s);
      }
      // Sent after the text is updated and the state released, so the parent can read the new
      // address from its handler.
      FieldChanged(h, field, value);
      return 0;
    }
    case WM_GETDLGCODE:
      // In a dialog, WM_CHAR reaches the control because it asks for characters here.
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT c{};
      GetClientRect(h, &c);
      FillRect(dc, &c, GetSysColorBrush(IsWindowEnabled(h) ? COLOR_WINDOW : COLOR_BTNFACE));
      DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
      auto s = I(h);
      std::string t;
      for (int i = 0; i < 4; ++i) {
        // The dots are drawn even between blank fields, so an empty control still shows its three
        // separators.
        if (i) t += " . ";
        if (s->fields[i] >= 0) t += std::to_string(s->fields[i]);
      }
      s.reset();
      PaintText(dc, h, t, RECT{c.left + 3, c.top, c.right, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                GetSysColor(COLOR_WINDOWTEXT));
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace kvctl
