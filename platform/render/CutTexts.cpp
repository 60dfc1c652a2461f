#include "platform/render/CutTexts.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/ControlLook.h"
#include "platform/render/TextView.h"
#include "platform/win32/controls.h"

namespace render {

namespace {

// A line may reach a pixel past its box: faces round their advances.
constexpr double kSlack = 1.0;

bool ShowsCaption(const WindowShot& w) {
  if (w.kind == ControlKind::kButton || w.kind == ControlKind::kTab) return true;
  if (w.kind != ControlKind::kStatic) return false;
  DWORD type = w.style & SS_TYPEMASK;
  return type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || type == SS_OWNERDRAW;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// `origin` is where the window's client area starts and `clip` what of it
// its ancestors leave visible, both in the outermost window's client
// coordinates.
void Walk(Canvas& canvas, const WindowShot& w, POINT origin, RECT clip, std::vector<CutText>* out) {
  clip = Intersect(clip, Offset(w.ClientRect(), origin.x, origin.y));
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  if (ShowsCaption(w)) {
    bool fresh = !w.painting.empty() && !w.invalid;
    std::vector<sim::PaintOp> ops = fresh ? w.painting : ControlPainting(w);
    if (w.kind == ControlKind::kTab) {
      // Each tab's caption in its own tab. A tab the scroll arrows cover in
      // part, or that the row's end cuts, comes whole into view with the
      // arrows: only tabs wholly in view are judged.
      const ControlState& s = w.control;
      ops.clear();
      LONG viewRight = s.tabArrows.right > s.tabArrows.left ? s.tabArrows.left : w.ClientRect().right;
      for (size_t i = 0; i < s.items.size() && i < s.itemRects.size(); ++i) {
        if (!s.TabInView(i) || s.itemRects[i].right > viewRight) continue;
        sim::PaintOp op;
        op.kind = sim::PaintOp::kText;
        op.text = s.items[i];
        op.layout = op.rect = s.itemRects[i];
        op.flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
        op.face = w.fontFace;
        op.fontHeight = w.fontHeight;
        op.fontWeight = w.fontWeight;
        ops.push_back(op);
      }
    }
    for (const sim::PaintOp& op : ops) {
      if (op.kind != sim::PaintOp::kText || op.text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      TextStyle style{op.face, op.fontHeight > 0 ? op.fontHeight : 11, op.fontWeight ? op.fontWeight : 400};
      bool laidOut = op.layout.right > op.layout.left && op.layout.bottom > op.layout.top;
      RECT box = Offset(laidOut ? op.layout : op.rect, origin.x, origin.y);
      RECT room = laidOut && !(op.flags & DT_NOCLIP) ? Intersect(box, clip) : clip;
      int lineHeight = 0;
      std::vector<Canvas::Line> lines = canvas.MeasureText(box, op.text, op.flags, style, &lineHeight);
      double widest = 0;
      bool cut = false;
      for (const Canvas::Line& line : lines) {
        if (line.text.find_first_not_of(" \t") == std::string::npos) continue;  // a blank line loses nothing
        widest = std::max(widest, line.width);
        if (line.shortened || line.x < room.left - kSlack || line.x + line.width > room.right + kSlack) cut = true;
        // A line of which less than half shows is lost; a line a little
        // taller than a box too low for its font still reads.
        double shown = std::min<double>(line.top + lineHeight, room.bottom) - std::max<double>(line.top, room.top);
        if (shown < lineHeight / 2.0) cut = true;
      }
      if (!cut) continue;
      CutText c;
      c.id = w.id;
      c.kind = KindName(w);
      c.text = op.text;
      c.width = static_cast<int>(std::lround(widest));
      c.room = static_cast<int>(room.right - room.left);
      out->push_back(std::move(c));
    }
  }
  // Children in the order they were made, as the text view lists them.
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    const WindowShot& child = *it;
    POINT at{origin.x + child.rect.left + child.frame, origin.y + child.rect.top + child.frame + child.caption};
    RECT outer = Intersect(clip, Offset(child.rect, origin.x, origin.y));
    Walk(canvas, child, at, outer, out);
  }
}

}  // namespace

std::string CutText::Name() const {
  std::string name = id != 0 && id != -1 ? "[" + std::to_string(id) + "] " : std::string();
  name += kind + " \"";
  for (char ch : text) {
    if (ch == '\n')
      name += "\\n";
    else if (ch != '\r')
      name += ch;
  }
  return name + "\"";
}

std::vector<CutText> CutTexts(const WindowShot& shot) {
  std::vector<CutText> out;
  Canvas canvas(4, 4);
  RECT all{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
  Walk(canvas, shot, POINT{0, 0}, all, &out);
  return out;
}

std::vector<CutText> CutTexts(sim::Kernel& kernel, HWND window) {
  WindowShot shot;
  if (!TakeShot(kernel, window, &shot)) return {};
  return CutTexts(shot);
}

}  // namespace render
