/*
 * Paints windows from their shots onto a Canvas and writes the result as a PNG, for one window or
 * the whole screen. DrawWindow serves both: it paints frame and caption, scroll bars, background
 * and the window's look, then calls itself for the children, each level moving the origin and
 * narrowing the clip between a Save and a Restore. The screen version copies the sizes and the
 * window order under the kernel's lock, lets it go, and then shoots and paints the windows one at
 * a time, bottom first.
 */
#include "platform/render/WindowPicture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/render/ControlLook.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Tray.h"
#include "platform/win32/gdi.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/user.h"

namespace render {

namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

// A caption button: the raised face with its glyph in lines.
void CaptionButton(Canvas& canvas, RECT r, char glyph) {
  canvas.FrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH);
  COLORREF ink = Sys(COLOR_BTNTEXT);
  LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (glyph) {
    case 'x':
      for (int i = -3; i <= 3; ++i) {
        canvas.Fill(RECT{cx + i - 1, cy + i, cx + i + 1, cy + i + 1}, ink);
        canvas.Fill(RECT{cx + i - 1, cy - i, cx + i + 1, cy - i + 1}, ink);
      }
      break;
    case '_':
      canvas.Fill(RECT{cx - 4, cy + 2, cx + 3, cy + 4}, ink);
      break;
    default:  // maximise
      canvas.Frame(RECT{cx - 4, cy - 4, cx + 5, cy + 4}, ink);
      canvas.Fill(RECT{cx - 4, cy - 4, cx + 5, cy - 2}, ink);
      break;
  }
}

void DrawCaption(Canvas& canvas, const WindowShot& w, int inset) {
  RECT bar{inset, inset, w.Width() - inset, inset + w.caption - 1};
  if (bar.right <= bar.left) return;
  COLORREF from = Sys(w.foreground ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  COLORREF to = Sys(w.foreground ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // The gradient of the classic scheme, in whole pixel columns.
  LONG width = bar.right - bar.left;
  for (LONG x = 0; x < width; ++x) {
    // Percentage of the way from the left colour to the right one. Dividing by width - 1 lets the
    // last column reach exactly 100, and a bar one pixel wide takes 0 instead of dividing by zero.
    int t = width > 1 ? static_cast<int>(x * 100 / (width - 1)) : 0;
    // Blends one 8-bit channel and puts it back at its own shift, so the three results can be
    // joined with |. From 0 to 200 at t = 25 gives (0 * 75 + 200 * 25) / 100 = 50.
    auto mix = [&](int shift) {
      int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
      return static_cast<COLORREF>((a * (100 - t) + b * t) / 100) << shift;
    };
    canvas.Fill(RECT{bar.left + x, bar.top, bar.left + x + 1, bar.bottom}, mix(0) | mix(8) | mix(16));
  }
  canvas.Fill(RECT{bar.left, bar.bottom, bar.right, bar.bottom + 1}, Sys(COLOR_BTNFACE));
  LONG textLeft = bar.left + 4;
  if ((w.style & WS_SYSMENU) && w.hasIcon) {
    canvas.Image(RECT{bar.left + 2, bar.top + 1, bar.left + 18, bar.top + 17}, 0, w.className, true);
    textLeft = bar.left + 21;
  }
  LONG buttonsLeft = bar.right;
  if (w.style & WS_SYSMENU) {
    RECT close{bar.right - 18, bar.top + 2, bar.right - 2, bar.top + 16};
    CaptionButton(canvas, close, 'x');
    buttonsLeft = close.left;
    if (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
      // Either style bit brings both buttons. With bar.right at 200, close spans 182 to 198,
      // maximise 164 to 180 and minimise 148 to 164, and the title is clipped at 146.
      RECT max{close.left - 18, close.top, close.left - 2, close.bottom};
      RECT min{max.left - 16, close.top, max.left, close.bottom};
      CaptionButton(canvas, max, 'o');
      CaptionButton(canvas, min, '_');
      buttonsLeft = min.left;
    }
  }
  TextStyle style{"MS Shell Dlg", 11, FW_BOLD};
  canvas.Save();
  canvas.Clip(RECT{textLeft, bar.top, buttonsLeft - 2, bar.bottom});
  canvas.Text(RECT{textLeft, bar.top, buttonsLeft - 2, bar.bottom}, w.text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
              Sys(w.foreground ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), style);
  canvas.Restore();
}

void DrawNonClient(Canvas& canvas, const WindowShot& w) {
  if (w.frame <= 0 && w.caption <= 0) return;
  RECT r{0, 0, w.Width(), w.Height()};
  // w.frame counts the 2 pixels of the client edge too, so they come off for the outer part: frame
  // 5 with a client edge leaves 3.
  int edge = (w.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
  int outer = w.frame - edge;  // the frame outside the client edge
  // DS_MODALFRAME shares its bit with control styles (SS_NOPREFIX,
  // BS_BITMAP): only a top-level window or a dialog has that frame drawn.
  bool thick = (w.style & (WS_THICKFRAME | WS_DLGFRAME)) ||
               ((w.style & DS_MODALFRAME) && (w.topLevel || w.isDialog));
  if (outer >= 3 && thick) {
    canvas.Edge(r, EDGE_RAISED, BF_RECT);
    canvas.Frame(RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, Sys(COLOR_BTNFACE));
  } else if (outer >= 1 && (w.style & WS_BORDER)) {
    canvas.Frame(r, Sys(COLOR_WINDOWFRAME));
  } else if (outer > 0) {
    // A frame the geometry has but no visible style draws: the face colour.
    for (int i = 0; i < outer; ++i) canvas.Frame(RECT{r.left + i, r.top + i, r.right - i, r.bottom - i}, Sys(COLOR_BTNFACE));
  }
  if (w.caption > 0) DrawCaption(canvas, w, std::max(0, outer));
  if (edge) {
    RECT e{outer, outer + w.caption, r.right - outer, r.bottom - outer};
    canvas.Edge(e, EDGE_SUNKEN, BF_RECT);
  }
}

// The visible top-level windows, bottom of the window order first, as
// Windows stacks them: a window made later stands above one made before,
// an owned window above its owner, and topmost windows above all others.
// Which window is active does not change the order.
std::vector<HWND> ScreenOrderLocked(sim::Kernel& kernel) {
  std::vector<HWND> order;
  for (HWND h : kernel.topLevel) {
    auto w = kernel.FindWindowLocked(h);
    if (!w || h == kernel.desktop || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
    order.push_back(h);
  }
  auto ownerOf = [&](HWND h) -> HWND {
    auto w = kernel.FindWindowLocked(h);
    return w ? w->owner : nullptr;
  };
  // An owned window below its owner moves up to just above it, until none
  // is left below its owner (owners form no cycle, so this ends).
  for (size_t pass = 0; pass <= order.size() * order.size(); ++pass) {
    bool moved = false;
    for (size_t i = 0; i < order.size() && !moved; ++i) {
      // Only the part of the list above window i is searched, so a hit means its owner stands
      // higher. If the owner is hidden or minimised, it is not in the list and the window stays
      // put.
      const auto owner = std::find(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end(), ownerOf(order[i]));
      if (owner == order.end()) continue;
      const HWND owned = order[i];
      const size_t at = static_cast<size_t>(owner - order.begin());
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
      // With i erased the owner has moved down to at - 1, so inserting at `at` lands just above
      // it: A, B, O with A owned by O has i = 0 and at = 2, and becomes B, O, A.
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), owned);
      moved = true;
    }
    if (!moved) break;
  }
  // Topmost windows go to the end, which is painted last. The partition is stable, so within each
  // of the two groups the order found above is kept.
  std::stable_partition(order.begin(), order.end(), [&](HWND h) {
    auto w = kernel.FindWindowLocked(h);
    return !(w && (w->exStyle & WS_EX_TOPMOST));
  });
  return order;
}

}  // namespace

void DrawWindow(Canvas& canvas, const WindowShot& w) {
  if (w.Width() <= 0 || w.Height() <= 0) return;
  canvas.Save();
  canvas.Translate(w.rect.left, w.rect.top);
  canvas.Clip(RECT{0, 0, w.Width(), w.Height()});
  DrawNonClient(canvas, w);
  // From here the origin is the client area's corner, which the children's rectangles are relative
  // to. The scroll bars are painted before the clip to the client area because they stand outside
  // it.
  canvas.Translate(w.frame, w.frame + w.caption);
  canvas.DrawAll(ScrollBarPainting(w));
  RECT client = w.ClientRect();
  canvas.Clip(client);
  // The background the window's class or the dialog manager erases with.
  if (w.isDialog)
    canvas.Fill(client, Sys(COLOR_BTNFACE));
  else if (w.background != CLR_INVALID)
    canvas.Fill(client, w.background);
  else if (w.topLevel)
    canvas.Fill(client, Sys(COLOR_BTNFACE));
  // An empty or stale recording makes a standard control fall back to its reported state. A window
  // of kind kNone has no such state, so its recording is used even when it is stale.
  bool fresh = !w.painting.empty() && !w.invalid;
  if (w.kind != ControlKind::kNone && !fresh)
    canvas.DrawAll(ControlPainting(w));
  else
    canvas.DrawAll(w.painting);
  for (const WindowShot& child : w.children) DrawWindow(canvas, child);
  canvas.Restore();
}

bool SaveWindowPng(sim::Kernel& kernel, HWND window, const std::string& path, std::string* error) {
  WindowShot shot;
  if (!TakeShot(kernel, window, &shot)) {
    if (error) *error = "no such window";
    return false;
  }
  if (shot.Width() <= 0 || shot.Height() <= 0) {
    if (error) *error = "the window has no area";
    return false;
  }
  Canvas canvas(shot.Width(), shot.Height());
  // DrawWindow moves to the shot's own rectangle, so this cancels that: a window at (100, 50) is
  // shifted by -100 and -50 first and ends with its corner at (0, 0).
  canvas.Translate(-shot.rect.left, -shot.rect.top);
  DrawWindow(canvas, shot);
  return canvas.WritePng(path, error);
}

bool SaveScreenPng(sim::Kernel& kernel, const std::string& path, std::string* error) {
  int width, height, workBottom;
  std::vector<HWND> order;
  {
    // The lock covers only these copies. TakeShot locks the same std::mutex, which one thread
    // cannot lock twice, so the block must end before the windows are shot.
    std::lock_guard<std::mutex> lk(kernel.mu);
    width = kernel.screenWidth;
    height = kernel.screenHeight;
    workBottom = std::clamp(kernel.workBottom, 0, height);
    order = ScreenOrderLocked(kernel);
  }
  if (width <= 0 || height <= 0) {
    if (error) *error = "the screen has no area";
    return false;
  }
  Canvas canvas(width, height);
  canvas.Fill(RECT{0, 0, width, height}, Sys(COLOR_BACKGROUND));
  if (workBottom < height) {
    RECT bar{0, workBottom, width, height};
    canvas.Fill(bar, Sys(COLOR_BTNFACE));
    canvas.Edge(bar, EDGE_RAISED, BF_TOP);
    // The notification area's icons, where a click on them is made.
    std::vector<sim::TrayIcon> icons;
    if (sim::Machine* m = sim::Machine::Current())
      if (sim::Tray* tray = m->Find<sim::Tray>()) icons = tray->Icons();
    for (size_t i = 0; i < icons.size(); ++i) {
      // Hidden icons are skipped here and not removed from the list, since IconRect takes the
      // whole list and i must stay an index into it.
      if (icons[i].state & NIS_HIDDEN) continue;
      canvas.Image(sim::Tray::IconRect(icons, i, width, workBottom, height), GetImageResourceId(icons[i].icon),
                   icons[i].tip, true);
    }
  }
  for (HWND h : order) {
    WindowShot shot;
    // A window destroyed since the order was copied makes TakeShot return false and is left out.
    if (TakeShot(kernel, h, &shot)) DrawWindow(canvas, shot);
  }
  return canvas.WritePng(path, error);
}

}  // namespace render
