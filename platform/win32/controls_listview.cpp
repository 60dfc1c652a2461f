// The "SysListView32" control, report view: columns, items and subitems,
// owner data (LVS_OWNERDATA: the owner answers LVN_GETDISPINFO for every
// cell shown or asked for), image lists, selection and focus states.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sim/Paint.h"
#include "platform/win32/controls_internal.h"

namespace kvctl {

namespace {

// Both the header child's height and the offset of the first row. Creation, painting, hit tests
// and page size all take it from here, so they stay in agreement.
constexpr int kHeaderHeight = 20;
// Rows have one fixed height, so index and y convert by plain arithmetic. With a header and top =
// 1, row 3 starts at 20 + (3 - 1) * 17 = 54.
constexpr int kItemHeight = 17;
// Size of the buffer offered to the owner for LVN_GETDISPINFO, terminator included. An owner with
// longer text can point pszText at its own string instead.
constexpr size_t kDispTextMax = 512;
constexpr UINT kHeaderClick = 0x7F10;  // header to list: wParam = column

// A column is known by its index in `columns`, which is also the index of its cells in a row.
// Where it stands on screen is kept apart, in ListViewState::order.
struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 60;
  std::string text;
  int subItem = 0;
  int image = -1;
};

// When `callback` is set, `text` is empty and the owner is asked each time the text is needed,
// until it answers with LVIF_DI_SETITEM. An image of I_IMAGECALLBACK works the same way for the
// picture.
struct Cell {
  std::string text;
  bool callback = false;
  int image = -1;
};

// Used only without LVS_OWNERDATA. `cells` grows as subitems are set, so it may be shorter than
// the column list; readers must check the index, and a missing cell reads as empty text.
struct Row {
  std::vector<Cell> cells;  // [0] is the item itself
  LPARAM lParam = 0;
  UINT state = 0;
  int indent = 0;
};

}  // namespace

// Holds two ways of storing items, and the window's LVS_OWNERDATA style picks one at each access:
// `rows` for a list that keeps its items, or `ownerCount` with `ownerStates` for one whose owner
// keeps them. Count, GetState, PutState and ItemParam hide the difference, so code that needs a
// count, a state or an lParam should go through them.
struct ListViewState : StateBase {
  std::vector<Column> columns;
  // Column indexes from left to right on screen, a permutation of 0 to columns.size() - 1. With
  // {2, 0, 1} column 2 is drawn first. Inserting or deleting a column must renumber the entries.
  std::vector<int> order;
  std::vector<Row> rows;
  int ownerCount = 0;
  std::map<int, UINT> ownerStates;  // owner data: states the control keeps itself
  DWORD exStyle = 0;
  // Indexed by the LVSIL_ values 0 to 2. The handles are borrowed: nothing here destroys them, and
  // LVM_SETIMAGELIST hands the previous one back to the caller.
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  COLORREF bk = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  COLORREF textBk = RGB(255, 255, 255);
  // Index of the first row in view, counted in rows, while `left` is counted in pixels.
  // SyncScrollBars pulls both back into range after the list shrinks or the window grows.
  int top = 0;
  int left = 0;  // pixels scrolled past on the left
  // An item index, or -1 for none. It has to follow its item, so inserting or deleting an earlier
  // row shifts it.
  int selectionMark = -1;
  HWND header = nullptr;
};

namespace {

// Callers fetch the state again after a notification rather than keeping a pointer or reference
// across it, because the owner may send messages back that change the list.
std::shared_ptr<ListViewState> V(HWND h) { return States::Get<ListViewState>(h); }
bool OwnerData(HWND h) { return (Style(h) & LVS_OWNERDATA) != 0; }
int Count(HWND h, const ListViewState& s) { return OwnerData(h) ? s.ownerCount : static_cast<int>(s.rows.size()); }
bool HasHeader(HWND h) {
  return (Style(h) & LVS_TYPEMASK) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER);
}
int HeaderHeight(HWND h) { return HasHeader(h) ? kHeaderHeight : 0; }

// An index that is out of range, or an owner-data item with no entry, reads as state 0, so callers
// need no check of their own before testing a flag.
UINT GetState(HWND h, const ListViewState& s, int i) {
  if (OwnerData(h)) {
    auto it = s.ownerStates.find(i);
    return it == s.ownerStates.end() ? 0 : it->second;
  }
  return i >= 0 && i < static_cast<int>(s.rows.size()) ? s.rows[static_cast<size_t>(i)].state : 0;
}

// A state of 0 removes the map entry instead of storing it, which keeps an owner-data list of many
// items cheap. For stored rows a stale index is ignored; this matters because the owner may have
// deleted rows just before.
void PutState(HWND h, ListViewState& s, int i, UINT st) {
  if (OwnerData(h)) {
    if (st)
      s.ownerStates[i] = st;
    else
      s.ownerStates.erase(i);
  } else if (i >= 0 && i < static_cast<int>(s.rows.size())) {
    s.rows[static_cast<size_t>(i)].state = st;
  }
}

// Owner-data items have no lParam here, so their notifications carry 0.
LPARAM ItemParam(HWND h, const ListViewState& s, int i) {
  if (OwnerData(h) || i < 0 || i >= static_cast<int>(s.rows.size())) return 0;
  return s.rows[static_cast<size_t>(i)].lParam;
}

// Changes an item's state under `mask`, with LVN_ITEMCHANGING (which the
// owner may refuse) and LVN_ITEMCHANGED. The state lock is not held while
// the owner runs.
bool ChangeState(HWND h, int i, UINT state, UINT mask) {
  UINT old, now;
  LPARAM param;
  {
    // Everything the notification needs is copied out in this block, so that the state is released
    // before the parent is called.
    auto s = V(h);
    if (i < 0 || i >= Count(h, *s)) return false;
    old = GetState(h, *s, i);
    // Only the bits in `mask` change. With old = 3 (focused and selected), state = 0 and mask =
    // LVIS_FOCUSED (1), the result is 2: still selected.
    now = (old & ~mask) | (state & mask);
    param = ItemParam(h, *s, i);
  }
  // Nothing to change counts as success and sends no notification, so setting the same state
  // repeatedly does not disturb the owner.
  if (now == old) return true;
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_ITEMCHANGING;
  nm.iItem = i;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = param;
  // A nonzero answer is the owner's refusal: the state stays as it was, and neither
  // LVN_ITEMCHANGED nor a repaint follows.
  if (NotifyParent(h, &nm.hdr)) return false;
  PutState(h, *V(h), i, now);
  nm.hdr.code = LVN_ITEMCHANGED;
  NotifyParent(h, &nm.hdr);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// The items other than `i` that hold `flag`, in order, from one look at the
// list: an owner-data list keeps only the states that are set.
std::vector<int> ItemsWith(HWND h, int i, UINT flag) {
  // The result is a separate list of indexes because callers change states while walking it, and
  // clearing an owner-data state erases from the very map that is searched here.
  std::vector<int> found;
  const bool owner = OwnerData(h);
  auto s = V(h);
  if (owner) {
    for (const auto& [j, st] : s->ownerStates)
      if (j != i && j >= 0 && j < s->ownerCount && (st & flag)) found.push_back(j);
  } else {
    for (size_t j = 0; j < s->rows.size(); ++j)
      if (static_cast<int>(j) != i && (s->rows[j].state & flag)) found.push_back(static_cast<int>(j));
  }
  return found;
}

// Other items lose the flag before item `i` gains it, so the owner hears the deselections first.
// Each step goes through ChangeState and can be refused, in which case the other item keeps its
// flag. Clearing bits never touches other items.
void SetStateWithRules(HWND h, int i, UINT state, UINT mask) {
  // One focused item; one selected item in a single-selection list. Each
  // item is looked at again as it is changed: the owner, told of a change,
  // may have changed it.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (int j : ItemsWith(h, i, LVIS_FOCUSED))
      if (GetState(h, *V(h), j) & LVIS_FOCUSED) ChangeState(h, j, 0, LVIS_FOCUSED);
  // In a multiple-selection list this leaves the other selected items alone; ClickAt and the key
  // handling clear them themselves first.
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL))
    for (int j : ItemsWith(h, i, LVIS_SELECTED))
      if (GetState(h, *V(h), j) & LVIS_SELECTED) ChangeState(h, j, 0, LVIS_SELECTED);
  ChangeState(h, i, state, mask);
}

// The text (and image) of a cell, asking the owner when the control does not
// keep it.
void CellInfo(HWND h, int item, int sub, UINT mask, std::string* text, int* image) {
  // Gathers what is stored, asks the owner for the parts that are not, and may store the answer.
  // It sends a notification, so a caller must not hold the state while calling it.
  bool ask = false;
  std::string t;
  int img = -1;
  UINT askMask = 0;
  LPARAM param = 0;
  UINT state = 0;
  {
    auto s = V(h);
    // The out parameters are left untouched for a bad index, so callers initialise them first.
    if (item < 0 || item >= Count(h, *s)) return;
    if (OwnerData(h)) {
      ask = true;
      // Nothing but states is kept for an owner-data list, so each requested part has to be asked
      // for, every time.
      askMask = mask & (LVIF_TEXT | LVIF_IMAGE);
    } else {
      const Row& r = s->rows[static_cast<size_t>(item)];
      param = r.lParam;
      state = r.state;
      // A subitem that was never set has no cell: it gives empty text and image -1 without asking
      // the owner.
      if (sub >= 0 && static_cast<size_t>(sub) < r.cells.size()) {
        const Cell& c = r.cells[static_cast<size_t>(sub)];
        t = c.text;
        img = c.image;
        if ((mask & LVIF_TEXT) && c.callback) askMask |= LVIF_TEXT;
        if ((mask & LVIF_IMAGE) && c.image == I_IMAGECALLBACK) askMask |= LVIF_IMAGE;
      }
      ask = askMask != 0;
    }
  }
  if (ask && askMask) {
    // The buffer starts zeroed, so an owner that leaves it alone yields an empty string.
    std::vector<char> buf(kDispTextMax, '\0');
    NMLVDISPINFOA di{};
    di.hdr.code = LVN_GETDISPINFOA;
    di.item.mask = askMask;
    di.item.iItem = item;
    di.item.iSubItem = sub;
    di.item.pszText = buf.data();
    di.item.cchTextMax = static_cast<int>(buf.size());
    di.item.iImage = img;
    di.item.lParam = param;
    di.item.state = state;
    NotifyParent(h, &di.hdr);
    if (askMask & LVIF_TEXT) {
      // The owner may point pszText at its own text instead of filling ours.
      const char* p = di.item.pszText;
      // The callback marker is not a real address and must be ruled out before the pointer is
      // read. The length is bounded in both remaining cases: by the buffer's 512 bytes for our own
      // buffer, and by 65536 for the owner's text, in case a terminator is absent.
      if (!p || p == LPSTR_TEXTCALLBACKA)
        t.clear();
      else if (p == buf.data())
        t.assign(p, strnlen(p, buf.size()));
      else
        t.assign(p, strnlen(p, 65536));
    }
    if (askMask & LVIF_IMAGE) img = di.item.iImage;
    // With LVIF_DI_SETITEM the owner asks the list to remember the answer, so later reads of this
    // cell need no question. This cannot apply to owner data, which has no rows to store it in.
    if (!OwnerData(h) && (di.item.mask & LVIF_DI_SETITEM)) {
      auto s = V(h);
      // The row count is checked again because the owner may have deleted items while answering.
      if (item < static_cast<int>(s->rows.size())) {
        Row& r = s->rows[static_cast<size_t>(item)];
        if (static_cast<size_t>(sub) >= r.cells.size()) r.cells.resize(static_cast<size_t>(sub) + 1);
        Cell& c = r.cells[static_cast<size_t>(sub)];
        if (askMask & LVIF_TEXT) {
          c.text = t;
          c.callback = false;
        }
        if (askMask & LVIF_IMAGE) c.image = img;
      }
    }
  }
  if (text) *text = t;
  if (image) *image = img;
}

// Copies into the cell only the parts named in the mask; state, lParam and indent belong to the
// row and are left to the caller.
void SetCell(Row& r, int sub, const LVITEMA& it) {
  if (sub < 0) return;
  // Skipped subitems are filled with empty cells: setting subitem 3 in a row that holds only the
  // item makes four cells. `r.cells` may move in memory here, so the reference is taken
  // afterwards.
  if (static_cast<size_t>(sub) >= r.cells.size()) r.cells.resize(static_cast<size_t>(sub) + 1);
  Cell& c = r.cells[static_cast<size_t>(sub)];
  if (it.mask & LVIF_TEXT) {
    // LPSTR_TEXTCALLBACKA is a marker value, not a string, so it has to be compared before the
    // pointer is read. A null pointer sets empty text.
    if (it.pszText == LPSTR_TEXTCALLBACKA) {
      c.callback = true;
      c.text.clear();
    } else {
      c.callback = false;
      c.text = it.pszText ? it.pszText : "";
    }
  }
  if (it.mask & LVIF_IMAGE) c.image = it.iImage;
}

// `x` counts from the left end of the first shown column, before scrolling, and the answer is a
// column index, not a screen position. With widths {60, 100} and order {1, 0}, x = 100 lies just
// past column 1 and gives column 0. Past the last column it gives -1.
int ColumnAt(const ListViewState& s, int x) {
  int left = 0;
  for (int idx : s.order) {
    if (idx < 0 || idx >= static_cast<int>(s.columns.size())) continue;
    int w = s.columns[static_cast<size_t>(idx)].cx;
    if (x >= left && x < left + w) return idx;
    left += w;
  }
  return -1;
}

// Sums the widths of the columns shown before `col`, also without scrolling; callers subtract the
// state's `left` to get a client coordinate.
int ColumnLeft(const ListViewState& s, int col) {
  int left = 0;
  for (int idx : s.order) {
    if (idx == col) return left;
    if (idx >= 0 && idx < static_cast<int>(s.columns.size())) left += s.columns[static_cast<size_t>(idx)].cx;
  }
  return left;
}

// The rectangle is not clipped to the view. With a header, top = 5 and i = 3, y is 20 - 2 * 17 =
// -14, above the first visible row. The right edge reaches at least the client's edge, even when
// the columns are narrower.
RECT RowRect(HWND h, const ListViewState& s, int i) {
  RECT c{};
  GetClientRect(h, &c);
  int y = HeaderHeight(h) + (i - s.top) * kItemHeight;
  int width = 0;
  for (auto& col : s.columns) width += col.cx;
  return RECT{-s.left, y, std::max<LONG>(width - s.left, c.right), y + kItemHeight};
}

// Counts whole rows only: 200 pixels with a header leave 180, which is 10 rows of 17. The minimum
// of 1 keeps the arithmetic of LVM_ENSUREVISIBLE valid in a very small window.
int PerPage(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  return std::max<int>(1, static_cast<int>((c.bottom - HeaderHeight(h)) / kItemHeight));
}

// Turns a client point into an item and a column index. `flags` and `sub` may be null, and `sub`
// is not written for a point in the header, so callers set it beforehand.
int HitItem(HWND h, const ListViewState& s, POINT pt, UINT* flags, int* sub) {
  int n = Count(h, s);
  if (pt.y < HeaderHeight(h)) {
    if (flags) *flags = LVHT_ABOVE;
    return -1;
  }
  // The header case has already returned, so the difference is not negative and the division
  // rounds down. With a header and top = 0, y = 60 gives (60 - 20) / 17 = 2.
  int i = s.top + (pt.y - HeaderHeight(h)) / kItemHeight;
  int col = ColumnAt(s, pt.x + s.left);
  if (sub) *sub = col < 0 ? 0 : col;
  // Empty room to the right of the last column is not part of the item. A list without columns has
  // no such edge, so there the full width of a row counts.
  if (i < 0 || i >= n || (col < 0 && !s.columns.empty())) {
    if (flags) *flags = i >= n ? LVHT_NOWHERE | LVHT_BELOW : LVHT_NOWHERE;
    return -1;
  }
  if (flags) *flags = LVHT_ONITEMLABEL;
  return i;
}

void Activate(HWND h, UINT code, POINT pt, int item, int sub) {
  NMITEMACTIVATE nm{};
  nm.hdr.code = code;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  NotifyParent(h, &nm.hdr);
}

// The hit is worked out once, before any state changes, so the selection and the notifications
// refer to the same item and column even if the owner alters the list meanwhile.
void ClickAt(HWND h, POINT pt, UINT code) {
  int sub = 0;
  int item;
  {
    auto s = V(h);
    item = HitItem(h, *s, pt, nullptr, &sub);
  }
  // A double click leaves the selection alone, since Windows sends the button-down message of its
  // first click beforehand and that one has already selected the item.
  if (code == NM_CLICK || code == NM_RCLICK) {
    if (item >= 0) {
      // A plain click selects the item alone and gives it the focus.
      for (int j : ItemsWith(h, item, LVIS_SELECTED))
        if (GetState(h, *V(h), j) & LVIS_SELECTED) ChangeState(h, j, 0, LVIS_SELECTED);
      SetStateWithRules(h, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      V(h)->selectionMark = item;
    } else if (!(Style(h) & LVS_SHOWSELALWAYS) || code == NM_CLICK) {
      // No item has index -1, so this clears the selection completely. Under LVS_SHOWSELALWAYS a
      // right click on empty room keeps the selection; a left click clears it.
      for (int j : ItemsWith(h, -1, LVIS_SELECTED))
        if (GetState(h, *V(h), j) & LVIS_SELECTED) ChangeState(h, j, 0, LVIS_SELECTED);
    }
  }
  // The click is reported even when it hit nothing; `item` is then -1. It comes after the state
  // changes, so the owner sees the new selection when it handles the click.
  Activate(h, code, pt, item, sub);
  if (code == NM_DBLCLK && item >= 0) Activate(h, LVN_ITEMACTIVATE, pt, item, sub);
}

void Paint(HWND h, HDC dc) {
  RECT c{};
  GetClientRect(h, &c);
  std::vector<Column> columns;
  std::vector<int> order;
  int top, n, scrolledLeft;
  HIMAGELIST small;
  COLORREF bk, fg;
  {
    // Columns, order and scroll position are copied because the loops below call the owner for
    // text and custom draw. Whatever it changes then cannot disturb this pass over the columns.
    auto s = V(h);
    columns = s->columns;
    order = s->order;
    top = s->top;
    scrolledLeft = s->left;
    n = Count(h, *s);
    small = s->images[LVSIL_SMALL];
    bk = s->bk;
    fg = s->text;
  }
  // Disabled: grey behind grey text, and no selection shown, as Windows
  // draws a disabled list view.
  const bool enabled = IsWindowEnabled(h) != FALSE;
  if (!enabled) bk = GetSysColor(COLOR_BTNFACE);
  HBRUSH b = CreateSolidBrush(bk);
  FillRect(dc, &c, b);
  DeleteObject(b);
  int y0 = HeaderHeight(h);
  // The list draws the headings itself, in its own client area; the header child's WM_PAINT draws
  // nothing.
  if (HasHeader(h)) {
    // Starting at minus the scrolled pixels moves the headings together with the cells, which
    // start at the same place.
    int left = -scrolledLeft;
    for (int idx : order) {
      if (idx < 0 || idx >= static_cast<int>(columns.size())) continue;
      const Column& col = columns[static_cast<size_t>(idx)];
      RECT r{left, 0, left + col.cx, kHeaderHeight};
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
      RECT tr{r.left + 4, r.top, r.right - 4, r.bottom};
      UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) fmt |= DT_RIGHT;
      if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) fmt |= DT_CENTER;
      PaintText(dc, h, col.text, tr, fmt, GetSysColor(COLOR_BTNTEXT));
      left += col.cx;
    }
  }
  bool ownerDraw = (Style(h) & LVS_OWNERDRAWFIXED) != 0;
  bool fullRow = (V(h)->exStyle & LVS_EX_FULLROWSELECT) != 0;
  // Custom draw: the parent is asked before the painting, then per row and
  // per cell as far as its answers ask for.
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = c;
  cd.iSubItem = 0;
  // One structure serves the whole pass, so each caller fills in the rectangle and item fields
  // before asking. An owner-drawn list asks nothing and gets 0, which leaves the default drawing
  // path.
  const auto ask = [&](DWORD stage) {
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.dwDrawStage = stage;
    return ownerDraw ? 0 : static_cast<DWORD>(NotifyParent(h, &cd.nmcd.hdr));
  };
  const DWORD paintAnswer = ask(CDDS_PREPAINT);
  for (int i = top; i < n; ++i) {
    int y = y0 + (i - top) * kItemHeight;
    // Stops at the first row that starts below the client area; a row cut by the bottom edge is
    // still drawn. Only drawn rows are asked for, which keeps a huge owner-data list fast.
    if (y >= c.bottom) break;
    UINT st = GetState(h, *V(h), i);
    bool sel = (st & LVIS_SELECTED) != 0;
    RECT row{0, y, c.right, y + kItemHeight};
    DWORD rowAnswer = CDRF_DODEFAULT;
    if (paintAnswer & CDRF_NOTIFYITEMDRAW) {
      cd.nmcd.rc = row;
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      cd.nmcd.uItemState = (sel ? CDIS_SELECTED : 0u) | ((st & LVIS_FOCUSED) ? CDIS_FOCUS : 0u) |
                           (enabled ? 0u : static_cast<UINT>(CDIS_DISABLED));
      cd.nmcd.lItemlParam = ItemParam(h, *V(h), i);
      cd.iSubItem = 0;
      rowAnswer = ask(CDDS_ITEMPREPAINT);
      // The owner has drawn the row itself, so cells and focus rectangle are both left out.
      if (rowAnswer & CDRF_SKIPDEFAULT) continue;
    }
    // The parent draws the complete row through WM_DRAWITEM, so neither the cell text nor the
    // focus rectangle is added here.
    if (ownerDraw && GetParent(h)) {
      DRAWITEMSTRUCT dis{ODT_LISTVIEW, static_cast<UINT>(CtrlId(h)), static_cast<UINT>(i), ODA_DRAWENTIRE,
                         sel ? static_cast<UINT>(ODS_SELECTED) : 0u, h, dc, row,
                         static_cast<ULONG_PTR>(ItemParam(h, *V(h), i))};
      SendMessageA(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    int left = -scrolledLeft;
    for (int idx : order) {
      if (idx < 0 || idx >= static_cast<int>(columns.size())) continue;
      const Column& col = columns[static_cast<size_t>(idx)];
      RECT cell{left, y, left + col.cx, y + kItemHeight};
      if (rowAnswer & CDRF_NOTIFYSUBITEMDRAW) {
        cd.nmcd.rc = cell;
        cd.iSubItem = idx;
        if (ask(CDDS_ITEMPREPAINT | CDDS_SUBITEM) & CDRF_SKIPDEFAULT) {
          // The position has to advance even for a cell the owner drew, or the cells after it
          // would shift left.
          left += col.cx;
          continue;
        }
      }
      // Without full-row select only column 0 is highlighted, wherever the display order has put
      // it.
      bool paintSel = enabled && sel && (fullRow || idx == 0);
      if (paintSel) FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
      std::string text;
      int image = -1;
      CellInfo(h, i, idx, LVIF_TEXT | LVIF_IMAGE, &text, &image);
      RECT tr{cell.left + LV_CELL_TEXT_MARGIN, cell.top, cell.right - LV_CELL_TEXT_MARGIN, cell.bottom};
      // Subitems show pictures only under LVS_EX_SUBITEMIMAGES. A negative index draws no picture,
      // and the text then keeps the full width of the cell.
      if (small && image >= 0 && (idx == 0 || (V(h)->exStyle & LVS_EX_SUBITEMIMAGES))) {
        ImageList_Draw(small, image, dc, tr.left, tr.top, ILD_NORMAL);
        tr.left += 18;
      }
      UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) fmt |= DT_RIGHT;
      if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) fmt |= DT_CENTER;
      PaintText(dc, h, text, tr, fmt, paintSel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
      left += col.cx;
    }
    if ((st & LVIS_FOCUSED) && GetFocus() == h) DrawFocusRect(dc, &row);
  }
  // The border last, over the rows' ends: one frame all round, the same
  // beside the rows as below the last one.
  if (Style(h) & WS_BORDER) DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
}

}  // namespace

namespace {

// The bars Windows shows for what does not fit: a vertical one while rows
// lie past the last whole row in view, a horizontal one while the columns
// are wider than the client area (each bar narrows the room of the other).
// The top row and the left edge stay where a full page still shows.
void SyncScrollBars(HWND h) {
  if ((Style(h) & LVS_TYPEMASK) != LVS_REPORT) return;
  const SIZE full = ClientSizeWithoutBars(h);
  const int fullWidth = static_cast<int>(full.cx), fullHeight = static_cast<int>(full.cy);
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  int n, width = 0;
  {
    auto s = V(h);
    n = Count(h, *s);
    for (auto& col : s->columns) width += col.cx;
  }
  const int header = HeaderHeight(h);
  bool vertical = false, horizontal = false;
  // Two passes are needed because one bar can force the other. Take a 200 by 220 area, 17-pixel
  // bars, a header, 190 pixels of columns and 12 rows. The first pass finds 190 fits in 200, but
  // 204 exceeds the 200 left for rows, so a vertical bar appears. The second finds 190 exceeds
  // 183, so a horizontal one does too.
  for (int pass = 0; pass < 2; ++pass) {
    horizontal = width > fullWidth - (vertical ? bar : 0);
    vertical = n * kItemHeight > fullHeight - (horizontal ? bar : 0) - header;
  }
  const int clientWidth = std::max(1, fullWidth - (vertical ? bar : 0));
  int left;
  {
    auto s = V(h);
    // The furthest scroll still shows the last column's right edge at the client's edge. With 190
    // pixels of columns and 183 of room, `left` may be at most 7; when everything fits it goes
    // back to 0.
    s->left = std::clamp(s->left, 0, std::max(0, width - clientWidth));
    left = s->left;
  }
  SetBar(h, SB_HORZ, width, clientWidth, left);
  // The window may keep the horizontal bar from showing (its WM_NCCALCSIZE
  // takes WS_HSCROLL away): the rows then have that room.
  if (!(Style(h) & WS_HSCROLL)) horizontal = false;
  // Worked out after the horizontal bar has been set, because whether that bar really shows
  // decides the height. 220 less a 17-pixel bar and the header leaves 183, or 10 whole rows.
  const int perPage = std::max(1, (fullHeight - (horizontal ? bar : 0) - header) / kItemHeight);
  int top;
  {
    auto s = V(h);
    // With 12 rows and 10 to a page the top row can be at most 2, so deleting rows or enlarging
    // the window scrolls the list back instead of leaving a gap below.
    s->top = std::clamp(s->top, 0, std::max(0, n - perPage));
    top = s->top;
  }
  SetBar(h, SB_VERT, n, perPage, top);
}

// Lists the messages that can alter the row count, column widths, window size or scroll position.
// A new handler that does so must be added here, or the bars and the scroll limits go stale.
bool ChangesWhatFits(UINT msg) {
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
    case LVM_SETITEMCOUNT:
    case LVM_INSERTITEMA:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_INSERTCOLUMNA:
    case LVM_DELETECOLUMN:
    case LVM_SETCOLUMNA:
    case LVM_SETCOLUMNWIDTH:
    case LVM_ENSUREVISIBLE:
    case LVM_SCROLL:
      return true;
    default:
      return false;
  }
}

// A click on a scroll bar or a drag of its thumb: rows go by one a line,
// the columns by a few pixels.
void Scroll(HWND h, bool vertical, WPARAM wParam) {
  int pos = 0;
  // False means there is no new position, so nothing is repainted. One line is one row vertically
  // and 16 pixels horizontally.
  if (!NextScrollPos(h, vertical ? SB_VERT : SB_HORZ, wParam, vertical ? 1 : 16, &pos)) return;
  {
    auto s = V(h);
    (vertical ? s->top : s->left) = pos;
  }
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT ListViewMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace

// Handles the message first and then fits the bars to the result, so the handlers may leave `top`
// or `left` past the last full page and rely on the correction here.
LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ListViewMessage(h, msg, wParam, lParam);
  // The owner may have destroyed the list while handling a notification, so the window is checked
  // before its state is used again.
  if (ChangesWhatFits(msg) && IsWindow(h)) SyncScrollBars(h);
  return result;
}

namespace {

// Cases that return answer the message fully; those that break go on to DefWindowProcA. Handlers
// that notify the parent copy what they need, let the state go, notify, and then fetch it again
// and recheck their index. New cases should keep that order.
LRESULT ListViewMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The state is made this early because WM_CREATE and the list messages after it read it
    // without a check. It is dropped at WM_NCDESTROY, the last message a window gets.
    case WM_NCCREATE:
      States::Make<ListViewState>(h);
      break;
    case WM_CREATE: {
      RECT c{};
      GetClientRect(h, &c);
      // The child is created before the state is fetched, since creating a window runs other
      // window procedures. It exists even without column headings, only hidden, so LVM_GETHEADER
      // has a window to return.
      HWND header = CreateWindowExA(0, "SysHeader32", "", WS_CHILD | ((Style(h) & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE),
                                    0, 0, c.right, kHeaderHeight, h, nullptr, nullptr, nullptr);
      V(h)->header = header;
      return 0;
    }
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return static_cast<LRESULT>(V(h)->exStyle);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      auto s = V(h);
      DWORD old = s->exStyle;
      // A mask of 0 means that all extended styles are replaced. Otherwise only the masked bits
      // change: old 0x21 with mask 0x20 and value 0 becomes 0x01.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETBKCOLOR:
      return V(h)->bk;
    case LVM_SETBKCOLOR:
      V(h)->bk = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return V(h)->text;
    case LVM_SETTEXTCOLOR:
      V(h)->text = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return V(h)->textBk;
    case LVM_SETTEXTBKCOLOR:
      V(h)->textBk = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_GETIMAGELIST:
      return wParam < 3 ? reinterpret_cast<LRESULT>(V(h)->images[wParam]) : 0;
    case LVM_SETIMAGELIST: {
      if (wParam >= 3) return 0;
      auto s = V(h);
      HIMAGELIST old = s->images[wParam];
      s->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(V(h)->header);
    case LVM_INSERTCOLUMNA: {
      auto* c = reinterpret_cast<const LVCOLUMNA*>(lParam);
      if (!c) return -1;
      auto s = V(h);
      Column col;
      if (c->mask & LVCF_FMT) col.fmt = c->fmt;
      if (c->mask & LVCF_WIDTH) col.cx = c->cx;
      if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
      if (c->mask & LVCF_IMAGE) col.image = c->iImage;
      // An index past the end appends the column, and a negative one puts it first. The caller
      // learns the real position from the return value.
      int at = std::clamp(static_cast<int>(static_cast<LONG>(wParam)), 0, static_cast<int>(s->columns.size()));
      col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : at;
      s->columns.insert(s->columns.begin() + at, col);
      // Columns from `at` onward have moved up by one, so their entries in the display order must
      // follow before the new one is added. Inserting at 1 into {1, 0} first gives {2, 0}, then
      // {2, 1, 0}.
      for (int& o : s->order)
        if (o >= at) ++o;
      s->order.insert(s->order.begin() + std::min<size_t>(static_cast<size_t>(at), s->order.size()), at);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case LVM_DELETECOLUMN: {
      auto s = V(h);
      int col = static_cast<int>(static_cast<LONG>(wParam));
      if (col < 0 || col >= static_cast<int>(s->columns.size())) return FALSE;
      s->columns.erase(s->columns.begin() + col);
      // Removes the column from the display order and closes the gap in the numbering: deleting
      // column 0 from {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
      s->order.erase(std::remove(s->order.begin(), s->order.end(), col), s->order.end());
      for (int& o : s->order)
        if (o > col) --o;
      // Cell 0 is the item itself and stays. Rows too short to have a cell for this column need no
      // change.
      for (Row& r : s->rows)
        if (static_cast<size_t>(col) < r.cells.size() && col > 0) r.cells.erase(r.cells.begin() + col);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA: {
      auto* c = reinterpret_cast<LVCOLUMNA*>(lParam);
      auto s = V(h);
      if (!c || wParam >= s->columns.size()) return FALSE;
      Column& col = s->columns[wParam];
      if (msg == LVM_GETCOLUMNA) {
        if (c->mask & LVCF_FMT) c->fmt = col.fmt;
        if (c->mask & LVCF_WIDTH) c->cx = col.cx;
        if (c->mask & LVCF_TEXT) CopyOut(col.text, c->pszText, c->cchTextMax);
        if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
        if (c->mask & LVCF_IMAGE) c->iImage = col.image;
      } else {
        if (c->mask & LVCF_FMT) col.fmt = c->fmt;
        if (c->mask & LVCF_WIDTH) col.cx = c->cx;
        if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
        if (c->mask & LVCF_SUBITEM) col.subItem = c->iSubItem;
        if (c->mask & LVCF_IMAGE) col.image = c->iImage;
        InvalidateRect(h, nullptr, TRUE);
      }
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      auto s = V(h);
      return wParam < s->columns.size() ? s->columns[wParam].cx : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      // Read as a signed 16-bit value, because the two automatic widths are negative constants.
      int cx = static_cast<SHORT>(LOWORD(lParam));
      int n;
      {
        auto s = V(h);
        if (wParam >= s->columns.size()) return FALSE;
        n = Count(h, *s);
      }
      if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // Widest text of the column (and of its heading), in the list's font.
        HDC dc = GetDC(h);
        HFONT old = SelectControlFont(dc, h);
        auto width = [&](const std::string& t) {
          SIZE sz{0, 0};
          GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &sz);
          return static_cast<int>(sz.cx);
        };
        // The heading counts only for LVSCW_AUTOSIZE_USEHEADER. The 12 pixels are added to each
        // measured text so that it does not touch the cell's edges.
        int w = cx == LVSCW_AUTOSIZE_USEHEADER ? width(V(h)->columns[wParam].text) + 12 : 0;
        for (int i = 0; i < n; ++i) {
          std::string t;
          // Each item is measured, so an owner-data list sends one LVN_GETDISPINFO per item here,
          // which can be slow for a long list.
          CellInfo(h, i, static_cast<int>(wParam), LVIF_TEXT, &t, nullptr);
          w = std::max(w, width(t) + 12);
        }
        // The control's font has to be taken out of the DC before the DC is released.
        if (old) SelectObject(dc, old);
        ReleaseDC(h, dc);
        cx = w;
      }
      V(h)->columns[wParam].cx = std::max(0, cx);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY: {
      auto s = V(h);
      auto* order = reinterpret_cast<const int*>(lParam);
      if (!order || wParam != s->columns.size()) return FALSE;
      std::vector<int> o(order, order + wParam);
      std::vector<int> sorted = o;
      std::sort(sorted.begin(), sorted.end());
      // Once sorted, a valid order reads 0, 1, 2 and so on. {0, 2, 2} fails at position 1, so a
      // duplicate, a gap or a bad index is refused and the old order stays.
      for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != static_cast<int>(i)) return FALSE;
      s->order = o;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto s = V(h);
      auto* out = reinterpret_cast<int*>(lParam);
      if (!out || wParam < s->order.size()) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case LVM_GETITEMCOUNT:
      return Count(h, *V(h));
    case LVM_SETITEMCOUNT: {
      auto s = V(h);
      if (OwnerData(h)) {
        s->ownerCount = std::max(0, static_cast<int>(static_cast<LONG>(wParam)));
        // States past the new end are dropped; otherwise a list that shrinks and grows again would
        // show old selections on new items.
        for (auto it = s->ownerStates.begin(); it != s->ownerStates.end();)
          it = it->first >= s->ownerCount ? s->ownerStates.erase(it) : std::next(it);
        if (s->top >= s->ownerCount) s->top = std::max(0, s->ownerCount - 1);
      } else {
        // For a list that keeps its own items the number is only a hint to reserve memory; the
        // item count does not change.
        s->rows.reserve(wParam);
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_INSERTITEMA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      // An owner-data list has no rows to insert into, and subitems are set on an existing item,
      // so both requests fail with -1.
      if (!it || OwnerData(h) || it->iSubItem != 0) return -1;
      int at;
      LPARAM param;
      {
        auto s = V(h);
        Row r;
        SetCell(r, 0, *it);
        if (r.cells.empty()) r.cells.resize(1);
        if (it->mask & LVIF_PARAM) r.lParam = it->lParam;
        if (it->mask & LVIF_STATE) r.state = it->state & it->stateMask;
        if (it->mask & LVIF_INDENT) r.indent = it->iIndent;
        // An index past the end appends, so callers may pass a very large iItem. The index
        // actually used goes into the notification and the return value.
        at = std::clamp(it->iItem, 0, static_cast<int>(s->rows.size()));
        s->rows.insert(s->rows.begin() + at, r);
        // The marked item has moved down by one if the new row went in at or before it.
        if (s->selectionMark >= at) ++s->selectionMark;
        param = r.lParam;
      }
      NMLISTVIEW nm{};
      nm.hdr.code = LVN_INSERTITEM;
      nm.iItem = at;
      nm.lParam = param;
      NotifyParent(h, &nm.hdr);
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case LVM_DELETEITEM: {
      int i = static_cast<int>(static_cast<LONG>(wParam));
      {
        auto s = V(h);
        if (i < 0 || i >= Count(h, *s)) return FALSE;
      }
      // The owner is told while the item still exists, so it can look it up or release what lParam
      // refers to. The row is erased only afterwards.
      NMLISTVIEW nm{};
      nm.hdr.code = LVN_DELETEITEM;
      nm.iItem = i;
      nm.lParam = ItemParam(h, *V(h), i);
      NotifyParent(h, &nm.hdr);
      auto s = V(h);
      if (OwnerData(h)) {
        if (s->ownerCount > 0) --s->ownerCount;
      } else if (i < static_cast<int>(s->rows.size())) {
        s->rows.erase(s->rows.begin() + i);
      }
      // The mark is cleared with its own item and moves up for a later one: with the mark at 5,
      // deleting item 3 makes it 4.
      if (s->selectionMark == i)
        s->selectionMark = -1;
      else if (s->selectionMark > i)
        --s->selectionMark;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      NMLISTVIEW nm{};
      nm.hdr.code = LVN_DELETEALLITEMS;
      nm.iItem = -1;
      // A nonzero answer tells the list to skip the LVN_DELETEITEM for each item, which saves a
      // long run of notifications.
      bool quiet = NotifyParent(h, &nm.hdr) != 0;
      if (!quiet && !OwnerData(h)) {
        int n = Count(h, *V(h));
        // The rows stay in place until all have been announced, so index and lParam match
        // throughout the loop.
        for (int i = 0; i < n; ++i) {
          NMLISTVIEW d{};
          d.hdr.code = LVN_DELETEITEM;
          d.iItem = i;
          d.lParam = ItemParam(h, *V(h), i);
          NotifyParent(h, &d.hdr);
        }
      }
      auto s = V(h);
      s->rows.clear();
      s->ownerCount = 0;
      s->ownerStates.clear();
      s->top = 0;
      s->selectionMark = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it) return FALSE;
      {
        auto s = V(h);
        if (it->iItem < 0 || it->iItem >= Count(h, *s)) return FALSE;
        if (it->mask & LVIF_STATE) it->state = GetState(h, *s, it->iItem) & it->stateMask;
        if (it->mask & LVIF_PARAM) it->lParam = ItemParam(h, *s, it->iItem);
        if ((it->mask & LVIF_INDENT) && !OwnerData(h)) it->iIndent = s->rows[static_cast<size_t>(it->iItem)].indent;
      }
      if (it->mask & (LVIF_TEXT | LVIF_IMAGE)) {
        std::string t;
        int image = -1;
        // Called after the block above has released the state, because it fetches the state itself
        // and may notify the owner.
        CellInfo(h, it->iItem, it->iSubItem, it->mask & (LVIF_TEXT | LVIF_IMAGE), &t, &image);
        if (it->mask & LVIF_TEXT) CopyOut(t, it->pszText, it->cchTextMax);
        if (it->mask & LVIF_IMAGE) it->iImage = image;
      }
      return TRUE;
    }
    case LVM_SETITEMA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      if (!it) return FALSE;
      // The state is handled first because it runs the owner; the row is looked up and checked
      // again afterwards, in case the owner removed it.
      if (it->mask & LVIF_STATE) {
        if (it->iItem < 0 || it->iItem >= Count(h, *V(h))) return FALSE;
        SetStateWithRules(h, it->iItem, it->state, it->stateMask);
      }
      // Only states can be set on an owner-data list. A mask that also names text or an image
      // returns FALSE, although the state part has been applied by then.
      if (OwnerData(h)) return (it->mask & ~LVIF_STATE) == 0;
      auto s = V(h);
      if (it->iItem < 0 || it->iItem >= static_cast<int>(s->rows.size()) || it->iSubItem < 0) return FALSE;
      Row& r = s->rows[static_cast<size_t>(it->iItem)];
      SetCell(r, it->iSubItem, *it);
      if ((it->mask & LVIF_PARAM) && it->iSubItem == 0) r.lParam = it->lParam;
      if (it->mask & LVIF_INDENT) r.indent = it->iIndent;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      auto* it = reinterpret_cast<LVITEMA*>(lParam);
      if (!it) return 0;
      std::string t;
      CellInfo(h, static_cast<int>(static_cast<LONG>(wParam)), it->iSubItem, LVIF_TEXT, &t, nullptr);
      return CopyOut(t, it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      if (!it || OwnerData(h)) return FALSE;
      auto s = V(h);
      int i = static_cast<int>(static_cast<LONG>(wParam));
      if (i < 0 || i >= static_cast<int>(s->rows.size()) || it->iSubItem < 0) return FALSE;
      // The message uses only the text and subitem fields, so the caller may have left the mask
      // unset. A copy with the mask forced to text keeps SetCell from reading anything else.
      LVITEMA copy = *it;
      copy.mask = LVIF_TEXT;
      SetCell(s->rows[static_cast<size_t>(i)], it->iSubItem, copy);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      auto s = V(h);
      int i = static_cast<int>(static_cast<LONG>(wParam));
      if (i < 0 || i >= Count(h, *s)) return 0;
      return GetState(h, *s, i) & static_cast<UINT>(lParam);
    }
    case LVM_SETITEMSTATE: {
      auto* it = reinterpret_cast<const LVITEMA*>(lParam);
      if (!it) return FALSE;
      int i = static_cast<int>(static_cast<LONG>(wParam));
      // Index -1 addresses all items. They go straight to ChangeState, because the one-item rules
      // would undo the previous item at each step when selecting or focusing.
      if (i == -1) {
        int n = Count(h, *V(h));
        for (int j = 0; j < n; ++j) ChangeState(h, j, it->state, it->stateMask);
        return TRUE;
      }
      if (i < 0 || i >= Count(h, *V(h))) return FALSE;
      SetStateWithRules(h, i, it->state, it->stateMask);
      return TRUE;
    }
    case LVM_GETNEXTITEM: {
      auto s = V(h);
      int n = Count(h, *s);
      int start = static_cast<int>(static_cast<LONG>(wParam));
      UINT flags = LOWORD(lParam);
      // LVNI_ABOVE and LVNI_BELOW give the direct neighbour whatever its state; the state flags
      // count only in the search below.
      if (flags & LVNI_ABOVE) return start > 0 && start < n ? start - 1 : -1;
      if (flags & LVNI_BELOW) return start + 1 < n && start >= -1 ? start + 1 : -1;
      UINT need = flags & (LVNI_SELECTED | LVNI_FOCUSED);
      // The start item itself is not examined, so callers can pass the last result back in. With
      // items 2 and 5 selected, -1 gives 2, then 2 gives 5, then 5 gives -1. With no state flag
      // the next item matches.
      for (int i = std::max(start + 1, 0); i < n; ++i) {
        UINT st = GetState(h, *s, i);
        if (((need & LVNI_SELECTED) && !(st & LVIS_SELECTED)) || ((need & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)))
          continue;
        return i;
      }
      return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
      auto s = V(h);
      int n = Count(h, *s), c = 0;
      for (int i = 0; i < n; ++i)
        if (GetState(h, *s, i) & LVIS_SELECTED) ++c;
      return c;
    }
    case LVM_GETSELECTIONMARK:
      return V(h)->selectionMark;
    case LVM_SETSELECTIONMARK: {
      auto s = V(h);
      int old = s->selectionMark;
      s->selectionMark = static_cast<int>(lParam);
      return old;
    }
    case LVM_FINDITEMA: {
      auto* fi = reinterpret_cast<const LVFINDINFOA*>(lParam);
      if (!fi) return -1;
      int start = static_cast<int>(static_cast<LONG>(wParam));
      // The list has no text or lParam to search here, so the owner does it, starting at the item
      // after `start`, and its answer is returned as it stands.
      if (OwnerData(h)) {
        NMLVFINDITEMA nm{};
        nm.hdr.code = LVN_ODFINDITEMA;
        nm.iStart = start + 1;
        nm.lvfi = *fi;
        return NotifyParent(h, &nm.hdr);
      }
      int n = Count(h, *V(h));
      for (int i = std::max(start + 1, 0); i < n; ++i) {
        // A search by lParam ignores the string fields; the first match after the start item wins.
        if (fi->flags & LVFI_PARAM) {
          if (ItemParam(h, *V(h), i) == fi->lParam) return i;
          continue;
        }
        if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
          std::string t;
          CellInfo(h, i, 0, LVIF_TEXT, &t, nullptr);
          bool match = (fi->flags & LVFI_PARTIAL) ? StartsWithNoCase(t, fi->psz) : CompareNoCase(t, fi->psz) == 0;
          if (match) return i;
        }
      }
      return -1;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      auto s = V(h);
      int sub = 0;
      info->iItem = HitItem(h, *s, info->pt, &info->flags, &sub);
      // iSubItem receives a column index on a hit and -1 on a miss, since HitItem may have set a
      // column even when no row was there.
      if (msg == LVM_SUBITEMHITTEST) info->iSubItem = info->iItem >= 0 ? sub : -1;
      return info->iItem;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      auto s = V(h);
      int i = static_cast<int>(static_cast<LONG>(wParam));
      if (!r || i < 0 || i >= Count(h, *s)) return FALSE;
      // On entry the rectangle's left field carries the LVIR_ code, so it is read before the
      // result overwrites it.
      UINT code = static_cast<UINT>(r->left);
      RECT row = RowRect(h, *s, i);
      if (code == LVIR_ICON) row.right = row.left + 18;
      if (code == LVIR_LABEL && !s->columns.empty()) row.right = row.left + s->columns[0].cx;
      *r = row;
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      auto s = V(h);
      int i = static_cast<int>(static_cast<LONG>(wParam));
      if (!r || i < 0 || i >= Count(h, *s)) return FALSE;
      // On entry the rectangle's top field carries the subitem index, and it must be read before
      // the result is stored.
      int sub = r->top;
      RECT row = RowRect(h, *s, i);
      // A list without columns still answers for subitem 0, with the whole row.
      if (sub < 0 || sub >= static_cast<int>(s->columns.size())) return sub == 0 ? (*r = row, TRUE) : FALSE;
      int left = ColumnLeft(*s, sub) - s->left;
      *r = RECT{left, row.top, left + s->columns[static_cast<size_t>(sub)].cx, row.bottom};
      return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
      auto s = V(h);
      int i = static_cast<int>(static_cast<LONG>(wParam));
      if (i < 0 || i >= Count(h, *s)) return FALSE;
      int per = PerPage(h);
      if (i < s->top) s->top = i;
      // Scrolls just far enough to make the item the last whole row: with 10 rows to a page and
      // top 0, item 12 gives top 3, showing 3 to 12.
      if (i >= s->top + per) s->top = i - per + 1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SCROLL: {
      auto s = V(h);
      // The vertical distance is in pixels and is cut down to whole rows: 40 scrolls two rows, 10
      // scrolls none. The horizontal one is used in pixels as given.
      int dy = static_cast<int>(static_cast<LONG>(lParam));
      int n = Count(h, *s);
      // The scroll bars' sync keeps both within what a full page shows.
      s->top = std::clamp(s->top + dy / kItemHeight, 0, std::max(0, n - 1));
      s->left = std::max(0, s->left + static_cast<int>(static_cast<LONG>(wParam)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return V(h)->top;
    case LVM_GETCOUNTPERPAGE:
      return PerPage(h);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!compare || OwnerData(h)) return FALSE;
      std::vector<Row> rows = V(h)->rows;  // the comparison runs without the lock
      // The comparison sees only the two lParams and the caller's value. Rows move whole, with
      // cells and state, and equal rows keep their order.
      std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return compare(a.lParam, b.lParam, static_cast<LPARAM>(wParam)) < 0;
      });
      // The sorted copy replaces the rows, so a change the comparison function made to the list
      // meanwhile would be lost.
      V(h)->rows = std::move(rows);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETSTRINGWIDTHA: {
      const char* t = reinterpret_cast<const char*>(lParam);
      if (!t) return 0;
      HDC dc = GetDC(h);
      HFONT old = SelectControlFont(dc, h);
      SIZE sz{0, 0};
      GetTextExtentPoint32A(dc, t, static_cast<int>(strlen(t)), &sz);
      if (old) SelectObject(dc, old);
      ReleaseDC(h, dc);
      return sz.cx;
    }
    // Sent by HeaderProc. The list passes the click on itself, so the parent gets LVN_COLUMNCLICK
    // from the list and not from the header.
    case kHeaderClick: {
      NMLISTVIEW nm{};
      nm.hdr.code = LVN_COLUMNCLICK;
      nm.iItem = -1;
      nm.iSubItem = static_cast<int>(wParam);
      NotifyParent(h, &nm.hdr);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!IsWindowEnabled(h)) return 0;
      // Focus is taken before the click is handled, so the owner hears NM_SETFOCUS before the
      // selection changes and NM_CLICK.
      if (GetFocus() != h) SetFocus(h);
      ClickAt(h, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}, NM_CLICK);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (!IsWindowEnabled(h)) return 0;
      ClickAt(h, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}, NM_DBLCLK);
      return 0;
    case WM_RBUTTONDOWN:
      if (!IsWindowEnabled(h)) return 0;
      ClickAt(h, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}, NM_RCLICK);
      return 0;
    case WM_KEYDOWN: {
      NMLVKEYDOWN kd{};
      kd.hdr.code = LVN_KEYDOWN;
      kd.wVKey = static_cast<WORD>(wParam);
      // The owner hears of the key before the list acts, even when the list is empty. The count is
      // read afterwards because the owner may delete or add items in response.
      NotifyParent(h, &kd.hdr);
      int n = Count(h, *V(h));
      if (n == 0) return 0;
      const std::vector<int> focused = ItemsWith(h, -1, LVIS_FOCUSED);
      // With nothing focused the position is -1, so Down goes to -1 + 1 = 0, and Up is held at 0
      // as well.
      const int cur = focused.empty() ? -1 : focused.back();
      int next = cur;
      switch (wParam) {
        case VK_DOWN: next = std::min(cur + 1, n - 1); break;
        case VK_UP: next = std::max(cur - 1, 0); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        default: return 0;
      }
      // At either end of the list the position stays the same, and then no state changes and no
      // notification beyond LVN_KEYDOWN is sent.
      if (next != cur) {
        for (int j : ItemsWith(h, next, LVIS_SELECTED))
          if (GetState(h, *V(h), j) & LVIS_SELECTED) ChangeState(h, j, 0, LVIS_SELECTED);
        SetStateWithRules(h, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        V(h)->selectionMark = next;
        SendMessageA(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(next), FALSE);
      }
      return 0;
    }
    case WM_SETFOCUS: {
      NMHDR nm{};
      nm.code = NM_SETFOCUS;
      NotifyParent(h, &nm);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_KILLFOCUS: {
      NMHDR nm{};
      nm.code = NM_KILLFOCUS;
      NotifyParent(h, &nm);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETDLGCODE:
      // Inside a dialog the arrow keys would otherwise move the focus to another control instead
      // of reaching WM_KEYDOWN here.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(h, msg == WM_VSCROLL, wParam);
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// The header of a report view: its columns are the list's.
LRESULT CALLBACK HeaderProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case 0x1200:  // HDM_GETITEMCOUNT
    {
      HWND list = GetParent(h);
      return list ? static_cast<LRESULT>(V(list)->columns.size()) : 0;
    }
    case WM_LBUTTONDOWN: {
      HWND list = GetParent(h);
      if (!list) return 0;
      int col = ColumnAt(*V(list), static_cast<SHORT>(LOWORD(lParam)));
      // The click goes to the list as a private message with the column index, not the screen
      // position. LVS_NOSORTHEADER makes the headings ignore clicks.
      if (col >= 0 && !(Style(list) & LVS_NOSORTHEADER)) SendMessageA(list, kHeaderClick, static_cast<WPARAM>(col), 0);
      return 0;
    }
    // The list's own Paint draws the headings. This pair of calls only marks the area as painted,
    // since Windows would otherwise keep sending WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace kvctl
