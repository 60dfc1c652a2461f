/*
 * Builds the look of a control as a list of paint records, working only from a window snapshot and
 * the system's colours and metrics. ControlPainting picks one painter by the snapshot's kind and
 * gives it the client rectangle and an Ops collector; the painter appends records, and Take hands
 * the list over at the end. Records are laid down back to front, so the order of calls in a
 * painter decides what covers what. ScrollBarPainting works the same way for the window's own
 * bars, which no control painter draws.
 */
#include "platform/render/ControlLook.h"

#include <algorithm>

#include "platform/win32/controls.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/gdi.h"

namespace render {

namespace {

// Collects drawing calls in the shape the graphics layer records them.
class Ops {
 public:
  explicit Ops(const WindowShot& shot) : shot_(shot) {}

  void Fill(RECT r, COLORREF c) { Add(sim::PaintOp::kFill, r, c); }
  void Edge(RECT r, UINT edge, UINT sides) { Add(sim::PaintOp::kEdge, r, 0, edge, sides); }
  // The record keeps the type in `flags` and the state in `extra`, the reverse of the parameter
  // order here. Edge likewise stores its edge in `flags` and its sides in `extra`.
  void FrameControl(RECT r, UINT state, UINT type = DFC_BUTTON) { Add(sim::PaintOp::kFrameControl, r, 0, type, state); }
  void Frame(RECT r, COLORREF c) { Add(sim::PaintOp::kFrame, r, c); }
  void Focus(RECT r) { Add(sim::PaintOp::kFocus, r, 0); }
  void Dot(RECT r, COLORREF c) { Add(sim::PaintOp::kEllipse, r, c).back = c; }
  void Triangle(POINT a, POINT b, POINT c, COLORREF color) {
    // Add returns a reference into the vector, which the next Add may move, so the record has to
    // be completed before anything else is recorded.
    sim::PaintOp& op = Add(sim::PaintOp::kPolygon, RECT{}, color);
    op.points = {a, b, c};
    op.back = color;
  }
  void Image(RECT r, bool icon) {
    // The record carries the window's class name, not an image handle.
    Add(icon ? sim::PaintOp::kIcon : sim::PaintOp::kBitmap, r, 0).imageName = shot_.className;
  }
  // Text in the control's font; a disabled control's text is grey, as the
  // controls paint it.
  void Text(const std::string& text, RECT r, UINT format, COLORREF color, bool opaque = false) {
    // Text fills its record by hand, since it needs the font, layout box and opacity that Add does
    // not take.
    sim::PaintOp op;
    op.kind = sim::PaintOp::kText;
    op.rect = r;
    op.layout = r;
    // With DT_NOPREFIX an ampersand is ordinary text and stays; otherwise the mnemonic marks are
    // taken out before the text is stored.
    op.text = (format & DT_NOPREFIX) ? text : StripPrefix(text);
    op.flags = format;
    // WS_DISABLED overrides whatever colour the painter passed, so painters need no grey case of
    // their own for text.
    op.color = (shot_.style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : color;
    op.back = GetSysColor(COLOR_BTNFACE);
    op.opaque = opaque;
    op.face = shot_.fontFace;
    op.fontHeight = shot_.fontHeight;
    op.fontWeight = shot_.fontWeight;
    ops_.push_back(op);
  }
  // Moves the records out, so it belongs after the last drawing call.
  std::vector<sim::PaintOp> Take() { return std::move(ops_); }

 private:
  sim::PaintOp& Add(sim::PaintOp::Kind kind, RECT r, COLORREF color, UINT flags = 0, UINT extra = 0) {
    sim::PaintOp op;
    op.kind = kind;
    op.rect = r;
    op.color = color;
    op.flags = flags;
    op.extra = extra;
    ops_.push_back(op);
    return ops_.back();
  }

  // Drops each ampersand that has a character after it and keeps that character: "&Save" gives
  // "Save" and "A && B" gives "A & B". An ampersand at the very end has nothing to mark and is
  // kept.
  static std::string StripPrefix(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == '&' && i + 1 < in.size()) ++i;
      out += in[i];
    }
    return out;
  }
  // Held by reference: the snapshot must outlive the collector.
  const WindowShot& shot_;
  std::vector<sim::PaintOp> ops_;
};

COLORREF Sys(int index) { return GetSysColor(index); }

// The type bits choose one of several exclusive looks, and each non-text look returns early. What
// is left at the end is text, whose format flags are built up from the alignment and the modifier
// styles.
void PaintStatic(const WindowShot& w, RECT c, Ops& ops) {
  DWORD type = w.style & SS_TYPEMASK;
  if (type == SS_OWNERDRAW) return;
  if (type == SS_ICON || type == SS_BITMAP) {
    // An image static without an image records nothing, not even its text. An icon is drawn from
    // the top left corner at no more than 32 by 32, while a bitmap takes the whole client area.
    if (w.control.hasImage)
      ops.Image(type == SS_ICON ? RECT{0, 0, std::min<LONG>(c.right, 32), std::min<LONG>(c.bottom, 32)} : c,
                type == SS_ICON);
    return;
  }
  if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
    ops.Edge(c, EDGE_ETCHED, type == SS_ETCHEDHORZ ? BF_TOP : type == SS_ETCHEDVERT ? BF_LEFT : BF_RECT);
    return;
  }
  // Relies on the six style values being consecutive: three filled rectangles, then three frames
  // in the same colour order. SS_GRAYFRAME is 8 and SS_BLACKRECT is 4, so (8 - 4) % 3 = 1 picks
  // COLOR_BTNSHADOW, and being above SS_WHITERECT it is drawn as a frame.
  if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
    static const int colours[] = {COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_3DHIGHLIGHT};
    COLORREF col = Sys(colours[(type - SS_BLACKRECT) % 3]);
    if (type <= SS_WHITERECT)
      ops.Fill(c, col);
    else
      ops.Frame(c, col);
    return;
  }
  UINT fmt = DT_WORDBREAK | DT_EXPANDTABS;
  if (type == SS_CENTER) fmt |= DT_CENTER;
  if (type == SS_RIGHT) fmt |= DT_RIGHT;
  // Assigns instead of adding, which drops word breaking and tab expansion. It must come before
  // the next two tests, whose flags would otherwise be lost.
  if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt = DT_SINGLELINE;
  if (w.style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so word breaking has to go when the text is
  // centred vertically.
  if (w.style & SS_CENTERIMAGE) fmt = (fmt & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  ops.Text(w.text, c, fmt, Sys(COLOR_WINDOWTEXT));
}

// Tries the group box first, then the check box and radio button with their small mark, and treats
// every other type as a push button face.
void PaintButton(const WindowShot& w, RECT c, Ops& ops) {
  DWORD type = w.style & BS_TYPEMASK;
  bool disabled = (w.style & WS_DISABLED) != 0;
  bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
  bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  if (type == BS_GROUPBOX) {
    // The caption interrupts the frame's top line, which runs through the
    // middle of the caption's line, as the group box paints itself.
    const LONG height = std::max(w.fontHeight + 2, 8);
    RECT frame = c;
    frame.top += height / 2 - 1;
    ops.Edge(frame, EDGE_ETCHED, BF_RECT);
    if (!w.text.empty()) {
      // Clears two pixels of the frame's line just before the caption. The caption itself is drawn
      // opaque, so it hides the line behind its own letters, and both must follow the frame.
      ops.Fill(RECT{c.left + 6, frame.top, c.left + 8, frame.top + 2}, Sys(COLOR_BTNFACE));
      ops.Text(w.text, RECT{c.left + 8, c.top, c.right - 8, c.top + height}, DT_SINGLELINE, Sys(COLOR_BTNTEXT), true);
    }
    return;
  }
  // A BS_PUSHLIKE check box or radio button skips this branch and gets the push button face below.
  if ((check || radio) && !(w.style & BS_PUSHLIKE)) {
    // Centres the 13 pixel mark vertically: in a control 20 high it starts at (20 - 13) / 2 = 3
    // and ends at 16. The text begins at 17, four pixels after the mark.
    LONG top = c.top + (c.bottom - c.top - 13) / 2;
    UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (w.control.check == BST_CHECKED) state |= DFCS_CHECKED;
    if (disabled) state |= DFCS_INACTIVE;
    ops.FrameControl(RECT{c.left, top, c.left + 13, top + 13}, state);
    ops.Text(w.text, RECT{c.left + 17, c.top, c.right, c.bottom}, DT_SINGLELINE | DT_VCENTER, Sys(COLOR_BTNTEXT));
    return;
  }
  // Push buttons, push-like check boxes, and owner-drawn buttons that have
  // not painted themselves yet: the face with the text.
  UINT state = DFCS_BUTTONPUSH;
  // A push-like check box that is checked looks held down, just as a button does while it is
  // pressed.
  if (w.control.pushed || ((check || radio) && w.control.check == BST_CHECKED)) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  RECT face = c;
  if (type == BS_DEFPUSHBUTTON) {
    ops.Frame(c, Sys(COLOR_WINDOWFRAME));
    // The face shrinks by one pixel on each side so that it does not cover the default button's
    // frame, which was recorded first.
    InflateRect(&face, -1, -1);
  }
  ops.FrameControl(face, state);
  ops.Text(w.text, c, DT_SINGLELINE | DT_VCENTER | DT_CENTER, Sys(COLOR_BTNTEXT));
  if (w.control.focused) {
    RECT f = c;
    InflateRect(&f, -3, -3);
    ops.Focus(f);
  }
}

// Fills the background, draws the border, then lays the content into the rectangle EditTextRect
// gives: dots for a password field, otherwise text. A disabled edit gets the same grey background
// as a read-only one, but only the disabled one has its text greyed.
void PaintEdit(const WindowShot& w, RECT c, Ops& ops) {
  bool readOnly = (w.style & (ES_READONLY | WS_DISABLED)) != 0;
  ops.Fill(c, Sys(readOnly ? COLOR_BTNFACE : COLOR_WINDOW));
  if (w.style & WS_BORDER) ops.Edge(c, EDGE_SUNKEN, BF_RECT);
  RECT tr = kvctl::EditTextRect(c);
  if (w.control.passwordChar) {
    // A password is shown as dots, never as its characters.
    const LONG size = 5, step = 7;
    LONG y = tr.top + (tr.bottom - tr.top - size) / 2;
    LONG x = tr.left + 1;
    // Draws one dot per byte of text, and stops at the first that would not fit whole. For a text
    // rectangle from 0 to 50 the dots start at 1, 8, 15 and so on up to 43, so seven at most are
    // drawn.
    for (size_t i = 0; i < w.text.size() && x + size <= tr.right; ++i, x += step)
      ops.Dot(RECT{x, y, x + size, y + size}, Sys(readOnly ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    return;
  }
  // Ampersands in an edit are content, so they are never treated as mnemonics.
  UINT fmt = DT_NOPREFIX | ((w.style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
  if (w.style & ES_CENTER) fmt |= DT_CENTER;
  if (w.style & ES_RIGHT) fmt |= DT_RIGHT;
  ops.Text(w.text, tr, fmt, Sys(COLOR_WINDOWTEXT));
}

void PaintCombo(const WindowShot& w, RECT c, Ops& ops) {
  bool disabled = (w.style & WS_DISABLED) != 0;
  ops.Fill(c, Sys(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  ops.Edge(c, EDGE_SUNKEN, BF_RECT);
  // The drop-down button takes a scroll bar's width from the right, edge
  // included.
  const LONG bar = GetSystemMetrics(SM_CXVSCROLL);
  // The text stops one pixel short of the button: with a right edge of 120 and a 17 pixel bar it
  // ends at 102, and the button runs from 103 to 118, inside the sunken edge.
  ops.Text(w.text, RECT{c.left + 3, c.top, c.right - 1 - bar, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
           Sys(COLOR_WINDOWTEXT));
  ops.FrameControl(RECT{c.right - bar, c.top + 2, c.right - 2, c.bottom - 2},
                   DFCS_SCROLLCOMBOBOX | (disabled ? DFCS_INACTIVE : 0u), DFC_SCROLL);
}

// A disabled list shows no selection (and Ops greys its text).
bool ShownSelected(const WindowShot& w, size_t i) {
  // The selection list may be shorter than the rows; a row beyond its end counts as unselected.
  return !(w.style & WS_DISABLED) && i < w.control.selected.size() && w.control.selected[i];
}

// Places row i at i times the item height, counted from the client area's top. Each highlight is
// recorded before its row's text, which would otherwise be covered.
void PaintListBox(const WindowShot& w, RECT c, Ops& ops) {
  ops.Fill(c, Sys(COLOR_WINDOW));
  const ControlState& s = w.control;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    LONG y = static_cast<LONG>(i) * s.itemHeight;
    RECT row{0, y, c.right, y + s.itemHeight};
    bool sel = ShownSelected(w, i);
    if (sel) ops.Fill(row, Sys(COLOR_HIGHLIGHT));
    // A list box shows only the first cell of a row, and a row without cells is drawn as empty
    // text.
    ops.Text(s.rows[i].empty() ? std::string() : s.rows[i][0], RECT{2, y, c.right, y + s.itemHeight},
             DT_SINGLELINE | DT_NOPREFIX, Sys(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
}

UINT ColumnFormat(int fmt) {
  UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  // The format can carry bits beside the alignment, so it is masked before comparing. Left
  // alignment needs no flag, as DT_LEFT is zero.
  if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) f |= DT_RIGHT;
  if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) f |= DT_CENTER;
  return f;
}

// Draws the background, the header, the rows cell by cell, and the border last. Header and rows
// both add up the column widths from the left edge, so a cell lines up with its heading.
void PaintListView(const WindowShot& w, RECT c, Ops& ops) {
  const ControlState& s = w.control;
  COLORREF back = s.back == CLR_INVALID || s.back == CLR_NONE ? Sys(COLOR_WINDOW) : s.back;
  // Comes after the choice of `back` so that it also replaces a colour the program set.
  if (w.style & WS_DISABLED) back = Sys(COLOR_BTNFACE);  // as Windows greys a disabled list view
  COLORREF fore = s.fore == CLR_INVALID || s.fore == CLR_DEFAULT ? Sys(COLOR_WINDOWTEXT) : s.fore;
  ops.Fill(c, back);
  // The first row's offset doubles as the header's height. At zero no header is drawn and the rows
  // start at the top.
  if (s.firstRowY > 0) {
    LONG left = 0;
    for (const ListColumn& col : s.columns) {
      RECT r{left, 0, left + col.width, s.firstRowY};
      ops.FrameControl(r, DFCS_BUTTONPUSH);
      ops.Text(col.text, RECT{r.left + 4, r.top, r.right - 4, r.bottom}, ColumnFormat(col.fmt), Sys(COLOR_BTNTEXT));
      left += col.width;
    }
  }
  for (size_t i = 0; i < s.rows.size(); ++i) {
    LONG y = s.firstRowY + static_cast<LONG>(i) * s.itemHeight;
    bool sel = ShownSelected(w, i);
    LONG left = 0;
    // Stops at the shorter of the two lists: missing cells stay blank, and cells beyond the last
    // column are not drawn.
    for (size_t k = 0; k < s.columns.size() && k < s.rows[i].size(); ++k) {
      const ListColumn& col = s.columns[k];
      RECT cell{left, y, left + col.width, y + s.itemHeight};
      // Without full row selection only the first column is highlighted, and the other cells keep
      // the normal text colour.
      bool paintSel = sel && (s.fullRowSelect || k == 0);
      if (paintSel) ops.Fill(cell, Sys(COLOR_HIGHLIGHT));
      ops.Text(s.rows[i][k], RECT{cell.left + LV_CELL_TEXT_MARGIN, cell.top, cell.right - LV_CELL_TEXT_MARGIN, cell.bottom},
               ColumnFormat(col.fmt),
               paintSel ? Sys(COLOR_HIGHLIGHTTEXT) : fore);
      left += col.width;
    }
  }
  // The border over the rows' ends, as the list view paints it.
  if (w.style & WS_BORDER) ops.Edge(c, EDGE_SUNKEN, BF_RECT);
}

void PaintTrackbar(const WindowShot& w, RECT c, Ops& ops) {
  const ControlState& s = w.control;
  RECT channel = s.channel, thumb = s.thumb;
  // The control's own rectangles are used when they were read and the channel has a width;
  // otherwise both are worked out from the client size and the position.
  if (!s.read || channel.right <= channel.left) {
    // Defaults of a horizontal trackbar at its position.
    LONG mid = c.bottom / 2;
    channel = RECT{8, mid - 2, std::max<LONG>(9, c.right - 8), mid + 2};
    // At least 1, so that an empty range does not divide by zero.
    int span = std::max(1, s.high - s.low);
    // A client width of 116 gives a channel from 8 to 108; position 5 in a range of 0 to 10 then
    // puts the thumb's centre at 8 + 100 * 5 / 10 = 58, and the thumb covers 53 to 64.
    LONG x = channel.left + (channel.right - channel.left) * (s.pos - s.low) / span;
    thumb = RECT{x - 5, mid - 10, x + 6, mid + 10};
  }
  ops.Edge(channel, EDGE_SUNKEN, BF_RECT);
  ops.FrameControl(thumb, DFCS_BUTTONPUSH);
}

void PaintProgress(const WindowShot& w, RECT c, Ops& ops) {
  const ControlState& s = w.control;
  ops.Fill(c, Sys(COLOR_BTNFACE));
  int span = std::max(1, s.high - s.low);
  // Clamped so that a position outside the range shows as an empty or a full bar and never runs
  // past the control.
  int done = std::clamp(s.pos - s.low, 0, span);
  if (w.style & PBS_VERTICAL) {
    // A vertical bar grows from the bottom up. The product is taken in 64 bits, since a large
    // range times the size could overflow a LONG.
    LONG filled = static_cast<LONG>(static_cast<long long>(c.bottom) * done / span);
    ops.Fill(RECT{0, c.bottom - filled, c.right, c.bottom}, Sys(COLOR_HIGHLIGHT));
  } else {
    // For example, a width of 200 at position 25 of 0 to 100 fills 200 * 25 / 100 = 50 pixels.
    LONG filled = static_cast<LONG>(static_cast<long long>(c.right) * done / span);
    ops.Fill(RECT{0, 0, filled, c.bottom}, Sys(COLOR_HIGHLIGHT));
  }
  ops.Edge(c, BDR_SUNKENOUTER, BF_RECT);
}

void PaintTab(const WindowShot& w, RECT c, Ops& ops) {
  const ControlState& s = w.control;
  // The body starts below the lowest tab rectangle, so several rows of tabs push it down. With no
  // rectangles it starts at 22.
  LONG tabsBottom = 22;
  for (const RECT& r : s.itemRects) tabsBottom = std::max(tabsBottom, r.bottom);
  RECT body{c.left, tabsBottom, c.right, c.bottom};
  ops.Fill(body, Sys(COLOR_BTNFACE));
  ops.Edge(body, EDGE_RAISED, BF_RECT);
  // Unselected tabs first; the selected one stands 2 pixels higher and
  // wider, over the body's top line, as if in front.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < s.items.size() && i < s.itemRects.size(); ++i) {
      bool selected = static_cast<int>(i) == s.current;
      // Pass 0 takes the unselected tabs and pass 1 the selected one; tabs scrolled out of view
      // are skipped in both.
      if (selected != (pass == 1) || !s.TabInView(i)) continue;
      RECT r = s.itemRects[i];
      // The extra pixel at the bottom covers the body's top line, which joins the selected tab to
      // the body. For the same reason no bottom edge is drawn.
      if (selected) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
      ops.Fill(r, Sys(COLOR_BTNFACE));
      ops.Edge(r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
      ops.Text(s.items[i], r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, Sys(COLOR_BTNTEXT));
    }
  }
  const RECT& a = s.tabArrows;
  if (a.right > a.left) {
    // The scroll arrows stand over the tabs they cover.
    LONG half = (a.right - a.left) / 2;
    for (int right = 0; right < 2; ++right) {
      // Splits the arrows' rectangle into two buttons: 100 to 136 becomes 100 to 118 for left and
      // 118 to 136 for right. An odd width leaves its last pixel uncovered.
      RECT b{a.left + right * half, a.top, a.left + (right + 1) * half, a.bottom};
      ops.Fill(b, Sys(COLOR_BTNFACE));
      ops.FrameControl(b, DFCS_BUTTONPUSH);
      LONG cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
      if (right)
        ops.Triangle(POINT{cx - 1, cy - 3}, POINT{cx - 1, cy + 3}, POINT{cx + 2, cy}, Sys(COLOR_BTNTEXT));
      else
        ops.Triangle(POINT{cx + 1, cy - 3}, POINT{cx + 1, cy + 3}, POINT{cx - 2, cy}, Sys(COLOR_BTNTEXT));
    }
  }
}

void PaintIpAddress(const WindowShot& w, RECT c, Ops& ops) {
  bool disabled = (w.style & WS_DISABLED) != 0;
  ops.Fill(c, Sys(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  ops.Edge(c, EDGE_SUNKEN, BF_RECT);
  std::string shown;
  if (!w.control.blank) {
    for (char ch : w.text) {
      if (ch == '.')
        shown += " . ";
      else
        shown += ch;
    }
  } else {
    shown = " .  .  . ";
  }
  ops.Text(shown, RECT{c.left + 3, c.top, c.right, c.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
           Sys(COLOR_WINDOWTEXT));
}

// A scroll bar's arrow button: the raised face with its arrow, grey when the
// bar cannot be used.
void ScrollArrow(RECT b, UINT way, bool disabled, Ops& ops) {
  ops.FrameControl(b, way | (disabled ? DFCS_INACTIVE : 0u), DFC_SCROLL);
}

// One bar along `r`: its two arrows, the track between them and the thumb
// where the position puts it, as long as its page is of the range.
void ScrollBarLook(RECT r, bool vertical, const sim::ScrollBar& bar, bool disabled, Ops& ops) {
  const LONG length = vertical ? r.bottom - r.top : r.right - r.left;
  // Capped at half the bar's length, so that on a very short bar the two arrows meet but do not
  // overlap.
  const LONG arrow = std::min<LONG>(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
  RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT last = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom}
                       : RECT{r.right - arrow, r.top, r.right, r.bottom};
  // The track: the classic scheme's light dither of face and highlight.
  const COLORREF a = Sys(COLOR_SCROLLBAR), b = Sys(COLOR_BTNHIGHLIGHT);
  // Mixes the two colours evenly, channel by channel: 192 and 255 give 223. The fill covers the
  // whole bar, so it must come before the arrows and the thumb.
  ops.Fill(r, RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
                  (GetBValue(a) + GetBValue(b)) / 2));
  ScrollArrow(first, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, disabled, ops);
  ScrollArrow(last, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, disabled, ops);
  const LONG track = length - 2 * arrow;
  // Both ends count, so 0 to 99 is a range of 100. The 64-bit type keeps extreme limits from
  // overflowing.
  const long long range = static_cast<long long>(bar.max) - bar.min + 1;
  const long long page = std::max<long long>(1, bar.page);
  // No thumb is drawn when the bar is disabled, when the track is too short for the smallest
  // thumb, or when one page already holds the whole range.
  if (disabled || track < 8 || range <= page) return;
  // With a length of 234, arrows of 17, a range of 0 to 99 and a page of 20, the track is 200 and
  // the thumb 200 * 20 / 100 = 40. At position 80, the last one, it starts at 17 + 160 * 80 / 80 =
  // 177 and ends at 217, where the second arrow begins.
  const LONG thumb = std::max<LONG>(8, static_cast<LONG>(track * page / range));
  const LONG at = arrow + static_cast<LONG>((track - thumb) * (bar.pos - bar.min) / std::max<long long>(1, range - page));
  ops.FrameControl(vertical ? RECT{r.left, r.top + at, r.right, r.top + at + thumb}
                            : RECT{r.left + at, r.top, r.left + at + thumb, r.bottom},
                   DFCS_BUTTONPUSH);
}

}  // namespace

std::vector<sim::PaintOp> ScrollBarPainting(const WindowShot& shot) {
  Ops ops(shot);
  const RECT c = shot.ClientRect();
  const LONG w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  const bool disabled = (shot.style & WS_DISABLED) != 0;
  if (shot.scroll[SB_VERT].shown)
    ScrollBarLook(RECT{c.right, 0, c.right + w, c.bottom}, true, shot.scroll[SB_VERT], disabled, ops);
  if (shot.scroll[SB_HORZ].shown)
    ScrollBarLook(RECT{0, c.bottom, c.right, c.bottom + h}, false, shot.scroll[SB_HORZ], disabled, ops);
  // With both bars shown, neither covers the square where they would meet, so it is filled
  // separately.
  if (shot.scroll[SB_VERT].shown && shot.scroll[SB_HORZ].shown)
    ops.Fill(RECT{c.right, c.bottom, c.right + w, c.bottom + h}, Sys(COLOR_BTNFACE));
  return ops.Take();
}

std::vector<sim::PaintOp> ControlPainting(const WindowShot& shot) {
  Ops ops(shot);
  RECT c = shot.ClientRect();
  // A header, or a window that is no known control, yields an empty list. The snapshot's recorded
  // painting is not looked at: choosing between that and this list is left to the caller.
  switch (shot.kind) {
    case ControlKind::kStatic: PaintStatic(shot, c, ops); break;
    case ControlKind::kButton: PaintButton(shot, c, ops); break;
    case ControlKind::kEdit: PaintEdit(shot, c, ops); break;
    case ControlKind::kComboBox: PaintCombo(shot, c, ops); break;
    case ControlKind::kListBox: PaintListBox(shot, c, ops); break;
    case ControlKind::kListView: PaintListView(shot, c, ops); break;
    case ControlKind::kTrackbar: PaintTrackbar(shot, c, ops); break;
    case ControlKind::kProgress: PaintProgress(shot, c, ops); break;
    case ControlKind::kTab: PaintTab(shot, c, ops); break;
    case ControlKind::kIpAddress: PaintIpAddress(shot, c, ops); break;
    case ControlKind::kHeader:  // the list view draws its header
    case ControlKind::kNone: break;
  }
  return ops.Take();
}

}  // namespace render
