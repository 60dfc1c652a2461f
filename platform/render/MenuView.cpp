/*
 * Reports a popup menu from its list of paint records. MenuTextView matches painted texts to items
 * by position, while DrawMenu replays the records on a canvas, which SaveMenuPng creates and
 * writes out.
 */
#include "platform/render/MenuView.h"

#include <sstream>

#include "platform/win32/gdi.h"

namespace render {

namespace {

// Tests the centre of `box`, with the right and bottom edges excluded, so a text belongs to one of
// two adjoining items. A box from 10 to 30 has its centre at 20 and goes to the item starting
// there.
bool Inside(const RECT& box, const RECT& item) {
  const LONG x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
  return x >= item.left && x < item.right && y >= item.top && y < item.bottom;
}

std::string PaintedText(const sim::PopupMenuView& menu, const RECT& item) {
  std::string text;
  for (const sim::PaintOp& op : menu.painting) {
    if (op.kind != sim::PaintOp::kText || op.text.empty() || !Inside(op.rect, item)) continue;
    if (!text.empty()) text += ' ';
    text += op.text;
  }
  return text;
}

}  // namespace

std::string MenuTextView(const sim::PopupMenuView& menu) {
  std::ostringstream out;
  out << "menu " << menu.size.cx << " x " << menu.size.cy << " at (" << menu.at.x << ", " << menu.at.y << ")\n";
  for (const sim::MenuItemView& item : menu.items) {
    out << "  ";
    if (item.flags & MF_SEPARATOR) {
      out << "separator\n";
      continue;
    }
    if (item.flags & MF_POPUP)
      out << "popup ";
    else
      out << "[" << item.id << "] ";
    out << '"' << PaintedText(menu, item.rect) << '"';
    if (item.flags & (MF_GRAYED | MF_DISABLED)) out << " disabled";
    if (item.flags & MF_CHECKED) out << " checked";
    out << "\n";
  }
  return out.str();
}

void DrawMenu(Canvas& canvas, const sim::PopupMenuView& menu) {
  canvas.Save();
  // Keeps the painting within the menu; Restore lifts the clip for later drawing.
  canvas.Clip(RECT{0, 0, menu.size.cx, menu.size.cy});
  canvas.DrawAll(menu.painting);
  canvas.Restore();
}

bool SaveMenuPng(const sim::PopupMenuView& menu, const std::string& path, std::string* error) {
  // Checked first, because the canvas takes its size from the menu.
  if (menu.size.cx <= 0 || menu.size.cy <= 0) {
    if (error) *error = "the menu has no area";
    return false;
  }
  Canvas canvas(menu.size.cx, menu.size.cy);
  DrawMenu(canvas, menu);
  return canvas.WritePng(path, error);
}

}  // namespace render
