/*
 * Writes a window and its descendants as indented text. TextView deals with hidden and top-level
 * windows itself and leaves the rest to WriteControl, which writes a control's line, then its
 * items or rows, then calls itself for the children. All of them append to one stream, so the
 * order of the calls is the order of the text. Depth and the parent's disabled state are passed
 * down as arguments.
 */
#include "platform/render/TextView.h"

#include <algorithm>
#include <sstream>

#include "platform/win32/controls.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/user.h"

namespace render {

namespace {

// Line breaks and quotes written so that one control stays one line.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Dropped so that a CR LF pair comes out as a single \n.
    if (c == '\r') continue;
    if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return out + "\"";
}

// Looks only at the type bits. BS_PUSHLIKE lies outside them, so a check box that looks like a
// push button is still called a checkbox; default and owner-drawn buttons fall to "button".
std::string ButtonKind(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return "checkbox";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return "radio";
    case BS_GROUPBOX:
      return "group";
    default:
      return "button";
  }
}

}  // namespace

std::string KindName(const WindowShot& w) {
  switch (w.kind) {
    case ControlKind::kStatic: {
      DWORD type = w.style & SS_TYPEMASK;
      return type == SS_ICON || type == SS_BITMAP ? "image" : "static";
    }
    case ControlKind::kButton:
      // A non-zero `kitRole` takes the place of the type bits while the other style bits stay. An
      // owner-drawn button whose role is BS_AUTOCHECKBOX is therefore named "checkbox".
      return ButtonKind(w.control.kitRole ? (w.style & ~static_cast<DWORD>(BS_TYPEMASK)) | w.control.kitRole : w.style);
    case ControlKind::kEdit: return "edit";
    case ControlKind::kComboBox: return "combo";
    case ControlKind::kListBox: return "list";
    case ControlKind::kListView: return "listview";
    case ControlKind::kHeader: return "header";
    case ControlKind::kTrackbar: return "slider";
    case ControlKind::kProgress: return "progress";
    case ControlKind::kTab: return "tabs";
    case ControlKind::kIpAddress: return "ipaddress";
    case ControlKind::kNone: break;
  }
  // Reached only for windows that are no known control.
  return w.isDialog ? "dialog" : w.className;
}

namespace {

// What a window of the program's own (or a dialog) drew as text: the
// user reads it as well as any control's.
void WritePainted(const WindowShot& w, const std::string& indent, std::ostringstream& out) {
  // Known controls are left out, because WriteControl already writes their text and items.
  if (w.kind != ControlKind::kNone) return;
  for (const sim::PaintOp& op : w.painting)
    if (op.kind == sim::PaintOp::kText && !op.text.empty()) out << indent << "painted " << Quoted(op.text) << "\n";
}

bool Overlaps(const RECT& a, const RECT& b) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A window's own scroll bars: a list's say which of its rows are in view.
void WriteScrollBars(const WindowShot& w, std::ostringstream& out) {
  const sim::ScrollBar& v = w.scroll[SB_VERT];
  if (v.shown) {
    out << " scrolls";
    if (w.kind == ControlKind::kListBox || w.kind == ControlKind::kListView) {
      // Rows are counted from 1. With a range of 0 to 99, a page of 20 and position 40 this gives
      // "rows 41..60 of 100"; the end is held to the count, and a page of zero counts as one row.
      const long long first = static_cast<long long>(v.pos) - v.min + 1;
      const long long count = static_cast<long long>(v.max) - v.min + 1;
      const long long last = std::min(count, first + std::max<long long>(1, v.page) - 1);
      out << ", rows " << first << ".." << last << " of " << count << " in view";
    }
  }
  if (w.scroll[SB_HORZ].shown) out << (v.shown ? " and" : "") << " scrolls sideways";
}

void WriteControl(const WindowShot& w, bool parentDisabled, int depth, std::ostringstream& out) {
  // A control inside a disabled parent is reported as disabled even if its own style is not, and
  // it passes this on to its children.
  const bool disabled = parentDisabled || (w.style & WS_DISABLED) != 0;
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  const ControlState& s = w.control;
  out << indent;
  if (w.id != 0 && w.id != -1) out << "[" << w.id << "] ";
  const std::string kind = KindName(w);
  out << kind;
  std::string text = w.text;
  if (w.kind == ControlKind::kEdit) text = kvctl::EditShownText(text, s.passwordChar);
  // Only a dialog without a title goes without quotes; any other control with no text shows "".
  if (!(w.kind == ControlKind::kNone && w.isDialog && text.empty())) out << " " << Quoted(text);
  // A kit's push button names the image it shows, as a list cell does.
  if (w.kind == ControlKind::kButton && s.kitImage) out << " #" << s.kitImage;
  if (disabled) out << " disabled";
  if (w.kind == ControlKind::kButton) {
    if (s.check == BST_CHECKED) out << " checked";
    if (s.check == BST_INDETERMINATE) out << " indeterminate";
    if ((w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) out << " default";
  }
  if (w.kind == ControlKind::kEdit && (w.style & ES_READONLY)) out << " read-only";
  if (w.kind == ControlKind::kComboBox) {
    out << " (" << s.items.size() << (s.items.size() == 1 ? " item)" : " items)");
    if (s.dropped) out << " open";
  }
  if (w.kind == ControlKind::kTrackbar || w.kind == ControlKind::kProgress)
    out << " " << s.pos << " of " << s.low << ".." << s.high;
  if (w.kind == ControlKind::kTab && s.tabArrows.right > s.tabArrows.left) out << " scroll arrows";
  WriteScrollBars(w, out);
  out << "\n";
  if (w.kind == ControlKind::kTab)
    for (size_t i = 0; i < s.items.size(); ++i)
      out << indent << "  | " << Quoted(s.items[i]) << (static_cast<int>(i) == s.current ? " current" : "")
          << (i < s.itemRects.size() && !s.TabInView(i) ? " out of view" : "") << "\n";
  // A closed combo box gives just its item count; the items are listed while it is open.
  if (w.kind == ControlKind::kComboBox && s.dropped)
    for (size_t i = 0; i < s.items.size(); ++i)
      out << indent << "  | " << Quoted(s.items[i]) << (static_cast<int>(i) == s.current ? " selected" : "") << "\n";
  if (w.kind == ControlKind::kListView && !s.columns.empty()) {
    out << indent << "  header";
    for (const ListColumn& c : s.columns) out << " " << Quoted(c.text);
    out << "\n";
  }
  if (w.kind == ControlKind::kListBox || w.kind == ControlKind::kListView)
    for (size_t i = 0; i < s.rows.size(); ++i) {
      out << indent << "  |";
      for (size_t k = 0; k < s.rows[i].size(); ++k) {
        // A cell that shows only an image is written as that image, "#n".
        const int image = i < s.images.size() && k < s.images[i].size() ? s.images[i][k] : -1;
        // The text wins when a cell has both. An index of -1 stands for no image, and is also used
        // where the image lists are shorter than the rows.
        if (s.rows[i][k].empty() && image >= 0)
          out << " #" << image;
        else
          out << " " << Quoted(s.rows[i][k]);
      }
      if (i < s.selected.size() && s.selected[i]) out << " selected";
      out << "\n";
    }
  WritePainted(w, indent + "  ", out);
  // Children in the order they were made: the shot holds the bottom of the
  // z-order first, which is the last one made.
  const RECT client = w.ClientRect();
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    // A list view's header is its own: its columns are on the header line.
    if (w.kind == ControlKind::kListView && it->kind == ControlKind::kHeader) continue;
    // A child wholly outside the client area is skipped together with everything inside it.
    if (Overlaps(it->rect, client)) WriteControl(*it, disabled, depth + 1, out);
  }
}

}  // namespace

std::string TextView(const WindowShot& shot) {
  std::ostringstream out;
  if (shot.topLevel) {
    out << Quoted(shot.text);
    // A hidden top-level window is one line: its children and painted text are not written.
    if (!shot.visible) return out.str() + " hidden\n";
    if (shot.style & WS_DISABLED) out << " disabled";
    out << "\n";
    WritePainted(shot, "  ", out);
    const RECT client = shot.ClientRect();
    for (auto it = shot.children.rbegin(); it != shot.children.rend(); ++it)
      if (Overlaps(it->rect, client)) WriteControl(*it, (shot.style & WS_DISABLED) != 0, 1, out);
    return out.str();
  }
  if (!shot.visible) {
    out << (shot.id != 0 && shot.id != -1 ? "[" + std::to_string(shot.id) + "] " : "") << KindName(shot) << " hidden\n";
    return out.str();
  }
  // The walk starts here with no parent, so a disabled window above this one does not show in the
  // text.
  WriteControl(shot, false, 0, out);
  return out.str();
}

std::string TextView(sim::Kernel& kernel, HWND window) {
  WindowShot shot;
  // A failed shot gives an empty string, which no successful view returns.
  if (!TakeShot(kernel, window, &shot)) return std::string();
  return TextView(shot);
}

}  // namespace render
