// The "ComboBox" and "ListBox" controls.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/controls_internal.h"

namespace kvctl {

namespace {

// Runs the combo box and the list box as window procedures over a vector of items kept per window.
// A message fetches its window's state through States::Get, changes items, selection or scroll
// position, and then repaints or tells the parent where that is due. Both controls share Item and
// the helpers that search, insert and copy text. The combo box also mirrors its selection into the
// window's own text, while list box messages pass through ListBoxProc, which lets ListBoxMessage
// act first and then refits the scroll bar. The state is made at WM_NCCREATE and dropped at
// WM_NCDESTROY.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

// Decides how the lParam of an add or insert message is read. It is text unless the control is
// owner-drawn without the has-strings style; then it is a plain value that goes into Item::data
// and the item's text stays empty.
bool HasStrings(DWORD style, DWORD ownerDrawMask, DWORD hasStrings) {
  return !(style & ownerDrawMask) || (style & hasStrings);
}

// Searches in a circle from the item after `start`, so the start item itself is tried last. With 5
// items and a start of 3 the order is 4, 0, 1, 2, 3.
int Find(const std::vector<Item>& items, WPARAM start, const char* text, bool exact) {
  if (!text) return -1;
  int n = static_cast<int>(items.size());
  if (n == 0) return -1;
  int first = static_cast<int>(static_cast<LONG>(start));
  // A start outside the list counts as -1, which makes index 0 the first one tried and keeps the
  // remainder below from going negative.
  if (first < -1 || first >= n) first = -1;
  for (int k = 1; k <= n; ++k) {
    int i = (first + k) % n;
    const std::string& t = items[static_cast<size_t>(i)].text;
    if (exact ? CompareNoCase(t, text) == 0 : StartsWithNoCase(t, text)) return i;
  }
  return -1;
}

// Where a new item goes: at the end, or in order for a sorted control.
int InsertAt(std::vector<Item>& items, int index, Item item, bool sorted) {
  // The binary search relies on the items being in order already. It lands after equal texts, so
  // duplicates keep the order they were added in: a second "b" put into a, b, c gets index 2.
  if (sorted) {
    auto it = std::upper_bound(items.begin(), items.end(), item,
                               [](const Item& a, const Item& b) { return CompareNoCase(a.text, b.text) < 0; });
    index = static_cast<int>(it - items.begin());
  } else if (index < 0 || index > static_cast<int>(items.size())) {
    index = static_cast<int>(items.size());
  }
  items.insert(items.begin() + index, std::move(item));
  return index;
}

// The message carries no buffer size, so the caller must provide room for the text and its ending
// zero, as learned from CB_GETLBTEXTLEN or LB_GETTEXTLEN. The index is unsigned, so a -1 arrives
// as a huge number and fails the range check.
LRESULT CopyText(const std::vector<Item>& items, WPARAM index, LPARAM buffer, LRESULT err) {
  if (index >= items.size() || !buffer) return err;
  const std::string& t = items[index].text;
  memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
  return static_cast<LRESULT>(t.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// Combo box

struct ComboState : StateBase {
  std::vector<Item> items;
  // Index into items, or -1 for no selection. Code that inserts or removes items has to move it
  // along, or it would point at another item.
  int cursel = -1;
  bool dropped = false;
  // Stays 0 until CB_SETDROPPEDWIDTH; readers take the larger of this and the window's width.
  int droppedWidth = 0;
  int itemHeight = 16;
  bool extendedUI = false;
  size_t limit = 0x7FFFFFFE;
  int top = 0;
  // The selection in a drop-down combo's field (CB_SETEDITSEL); without one
  // the caret stands after the text, where typing adds.
  bool editSel = false;
  // Offsets into the window's text with start not after end; they count only while editSel is set.
  // Equal offsets are a bare caret inside the text.
  size_t editStart = 0, editEnd = 0;
};

namespace {
std::shared_ptr<ComboState> C(HWND h) { return States::Get<ComboState>(h); }
// The two low style bits hold one value, not two flags: CBS_DROPDOWNLIST is 3 and shares its bits
// with CBS_SIMPLE (1) and CBS_DROPDOWN (2), so the whole value has to be compared.
bool IsDropList(HWND h) { return (Style(h) & 0x3) == CBS_DROPDOWNLIST; }

// Brings the field's text in line with cursel, emptying it when nothing is selected. It sends no
// notification itself, so messages from the program can use it without the parent hearing of a
// user's choice.
void ShowSelection(HWND h, ComboState& s) {
  s.editSel = false;
  SetText(h, s.cursel >= 0 ? s.items[static_cast<size_t>(s.cursel)].text : std::string());
  InvalidateRect(h, nullptr, TRUE);
}

// A choice made with the keyboard. The index and the text are set before CBN_SELCHANGE goes out,
// so a parent that asks for the selection in its handler gets the new one.
void UserSelect(HWND h, int index) {
  auto s = C(h);
  if (index < 0 || index >= static_cast<int>(s->items.size())) return;
  s->cursel = index;
  ShowSelection(h, *s);
  NotifyCommand(h, CBN_SELCHANGE);
}
}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<ComboState>(h);
      break;
    case WM_CREATE:
    case WM_SIZE: {
      // A drop-down combo is its one-line selection field; the height its
      // creator gives is how far the list drops (CB_GETDROPPEDCONTROLRECT).
      if ((Style(h) & 0x3) == CBS_SIMPLE) break;
      RECT r{};
      GetWindowRect(h, &r);
      const int field = C(h)->itemHeight + 6;
      // With the default item height of 16 the field is 22 pixels high. Resizing brings another
      // WM_SIZE back to this case, and the comparison is what ends that round.
      if (r.bottom - r.top != field)
        SetWindowPos(h, nullptr, 0, 0, r.right - r.left, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      auto s = C(h);
      Item item;
      if (HasStrings(Style(h), CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE, CBS_HASSTRINGS))
        item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      else
        item.data = static_cast<ULONG_PTR>(lParam);
      // Adding passes -1, which InsertAt takes as the end or, with CBS_SORT, replaces by the
      // sorted place. An insert at -1 also appends and is not sorted, while an index beyond the
      // count is refused below.
      int index = msg == CB_ADDSTRING ? -1 : static_cast<int>(static_cast<LONG>(wParam));
      if (msg == CB_INSERTSTRING && index > static_cast<int>(s->items.size())) return CB_ERR;
      bool sorted = msg == CB_ADDSTRING && (Style(h) & CBS_SORT);
      int at = InsertAt(s->items, index, std::move(item), sorted);
      // An item put at or before the selected one pushes it down: with 2 selected, an insert at 2
      // makes it 3. With no selection, -1 is below any insertion index and stays.
      if (s->cursel >= at) ++s->cursel;
      return at;
    }
    case CB_DELETESTRING: {
      auto s = C(h);
      if (wParam >= s->items.size()) return CB_ERR;
      s->items.erase(s->items.begin() + static_cast<long>(wParam));
      int i = static_cast<int>(wParam);
      // Removing the selected item leaves nothing selected. A drop-down list empties its field
      // then, as it can show items only; the other kinds keep the text, which the user may have
      // typed.
      if (s->cursel == i) {
        s->cursel = -1;
        if (IsDropList(h)) ShowSelection(h, *s);
      } else if (s->cursel > i) {
        --s->cursel;
      }
      return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT: {
      auto s = C(h);
      s->items.clear();
      s->cursel = -1;
      if (IsDropList(h)) ShowSelection(h, *s);
      return CB_OKAY;
    }
    case CB_GETCOUNT:
      return static_cast<LRESULT>(C(h)->items.size());
    case CB_GETCURSEL:
      return C(h)->cursel;
    case CB_SETCURSEL: {
      auto s = C(h);
      // This is also how a caller clears the selection: -1 as an unsigned wParam is past the last
      // item. The field is emptied and CB_ERR returned in either case.
      if (wParam >= s->items.size()) {
        s->cursel = -1;
        ShowSelection(h, *s);
        return CB_ERR;
      }
      s->cursel = static_cast<int>(wParam);
      ShowSelection(h, *s);
      return s->cursel;
    }
    case CB_GETLBTEXT:
      return CopyText(C(h)->items, wParam, lParam, CB_ERR);
    case CB_GETLBTEXTLEN: {
      auto s = C(h);
      return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].text.size()) : CB_ERR;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      int i = Find(C(h)->items, wParam, reinterpret_cast<const char*>(lParam), msg == CB_FINDSTRINGEXACT);
      return i < 0 ? CB_ERR : i;
    }
    case CB_SELECTSTRING: {
      auto s = C(h);
      // Matches by the start of the text, beginning after the item in wParam. As with
      // CB_SETCURSEL, the parent gets no CBN_SELCHANGE.
      int i = Find(s->items, wParam, reinterpret_cast<const char*>(lParam), false);
      if (i < 0) return CB_ERR;
      s->cursel = i;
      ShowSelection(h, *s);
      return i;
    }
    case CB_GETITEMDATA: {
      auto s = C(h);
      return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
      auto s = C(h);
      if (wParam >= s->items.size()) return CB_ERR;
      s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    }
    case CB_SHOWDROPDOWN: {
      auto s = C(h);
      bool want = wParam != 0;
      // Asking for the state the list is already in sends nothing, so the parent does not see two
      // CBN_DROPDOWN or two CBN_CLOSEUP in a row.
      if (want == s->dropped) return TRUE;
      if (want) {
        // Sent before the flag changes, so a parent that fills the list on CBN_DROPDOWN still
        // finds it reported as closed. Closing goes the other way round: the flag is cleared
        // before CBN_CLOSEUP.
        NotifyCommand(h, CBN_DROPDOWN);
        s->dropped = true;
      } else {
        s->dropped = false;
        NotifyCommand(h, CBN_CLOSEUP);
      }
      return TRUE;
    }
    case CB_GETDROPPEDSTATE:
      return C(h)->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return CB_ERR;
      auto s = C(h);
      GetWindowRect(h, r);
      int w = std::max<int>(s->droppedWidth, r->right - r->left);
      r->right = r->left + w;
      // The list hangs below the field and is as high as its items, counting at most 30. At 16
      // pixels an item, 5 items add 80 pixels and 50 items add 480.
      r->bottom += static_cast<LONG>(std::min<size_t>(s->items.size(), 30)) * s->itemHeight;
      return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH: {
      auto s = C(h);
      RECT r{};
      GetWindowRect(h, &r);
      s->droppedWidth = std::max(static_cast<int>(wParam), static_cast<int>(r.right - r.left));
      return s->droppedWidth;
    }
    case CB_GETDROPPEDWIDTH: {
      auto s = C(h);
      RECT r{};
      GetWindowRect(h, &r);
      return std::max(s->droppedWidth, static_cast<int>(r.right - r.left));
    }
    case CB_SETITEMHEIGHT:
      C(h)->itemHeight = static_cast<int>(lParam);
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      return C(h)->itemHeight;
    case CB_SETEXTENDEDUI:
      C(h)->extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return C(h)->extendedUI;
    case CB_LIMITTEXT:
      // A limit of 0 puts back the starting value. The limit applies to WM_SETTEXT and typed
      // characters, not to text that comes from an item.
      C(h)->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return TRUE;
    case CB_GETTOPINDEX:
      return C(h)->top;
    case CB_SETTOPINDEX: {
      auto s = C(h);
      if (wParam >= s->items.size()) return CB_ERR;
      s->top = static_cast<int>(wParam);
      return CB_OKAY;
    }
    case CB_SETEDITSEL: {
      if (IsDropList(h)) return CB_ERR;
      // A start of -1 takes the selection away; an end of -1 runs to the
      // text's end.
      auto s = C(h);
      // The halves of lParam are read as signed 16-bit numbers, so that 0xFFFF turns into the -1
      // tested below.
      const auto start = static_cast<short>(LOWORD(lParam)), end = static_cast<short>(HIWORD(lParam));
      const size_t n = Text(h).size();
      s->editSel = start >= 0;
      // Both ends are held to the text's length, and reversed ends are swapped afterwards. In
      // "hello", a start of 2 with an end of -1 selects 2 to 5, and a pair of 4 and 1 becomes 1 to
      // 4.
      s->editStart = std::min(static_cast<size_t>(std::max<short>(start, 0)), n);
      s->editEnd = end < 0 ? n : std::min(static_cast<size_t>(end), n);
      if (s->editStart > s->editEnd) std::swap(s->editStart, s->editEnd);
      return TRUE;
    }
    case CB_GETEDITSEL: {
      auto s = C(h);
      const size_t n = Text(h).size();
      const DWORD start = static_cast<DWORD>(s->editSel ? s->editStart : n);
      const DWORD end = static_cast<DWORD>(s->editSel ? s->editEnd : n);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // The result has 16 bits for each end, so larger offsets are capped at 0xFFFF there; the two
      // optional pointers receive them in full.
      return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case CB_SETHORIZONTALEXTENT:
    case CB_GETHORIZONTALEXTENT:
      return 0;
    case WM_SETTEXT: {
      // A drop-down list's field follows its selected item, so a text from outside is refused;
      // ShowSelection is what changes it.
      if (IsDropList(h)) return CB_ERR;
      std::string t = lParam ? reinterpret_cast<const char*>(lParam) : "";
      auto s = C(h);
      if (t.size() > s->limit) t.resize(s->limit);
      s->editSel = false;
      SetText(h, t);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_CHAR: {
      if (IsDropList(h)) {
        // Typing a letter selects the next item that starts with it.
        auto s = C(h);
        char ch[2] = {static_cast<char>(wParam), 0};
        // The search starts behind the current item and wraps, so pressing the same letter again
        // steps through the items that begin with it. When the current item is the sole match it
        // comes back itself, and no notification is sent.
        int i = Find(s->items, static_cast<WPARAM>(s->cursel), ch, false);
        if (i >= 0 && i != s->cursel) UserSelect(h, i);
        return 0;
      }
      auto s = C(h);
      std::string t = Text(h);
      char ch = static_cast<char>(wParam);
      // What a key replaces: the selection, else (after the caret) nothing.
      const size_t start = s->editSel ? std::min(s->editStart, t.size()) : t.size();
      // Both ends are clamped to the present text, because erase and replace below need offsets
      // that lie inside it.
      const size_t end = s->editSel ? std::min(s->editEnd, t.size()) : t.size();
      size_t caret = start;
      if (ch == '\b') {
        // Backspace removes the selection if there is one, else the character before the caret: in
        // "abc" with the caret at 3 it moves to 2 and leaves "ab". At the very start there is
        // nothing to remove and the parent is not notified.
        if (start == end && start == 0) return 0;
        if (start == end) --caret;
        t.erase(caret, end - caret);
      } else if (static_cast<unsigned char>(ch) >= 0x20) {
        // Characters about to be replaced do not count against the limit. With a limit of 5 and 5
        // characters of which 2 are selected, 3 remain and the key is accepted.
        if (t.size() - (end - start) >= s->limit) return 0;
        t.replace(start, end - start, 1, ch);
        ++caret;
      } else {
        return 0;
      }
      // A caret inside the text is kept as an empty selection. At the end the flag is cleared
      // instead, which already stands for a caret after the text.
      s->editSel = caret != t.size();
      s->editStart = s->editEnd = caret;
      SetText(h, t);
      // Edited text no longer stands for an item, even if it happens to equal one. This and the
      // new text are in place before the two notifications, so the parent reads the result of the
      // key.
      s->cursel = -1;
      NotifyCommand(h, CBN_EDITUPDATE);
      NotifyCommand(h, CBN_EDITCHANGE);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = C(h);
      int n = static_cast<int>(s->items.size());
      int i = s->cursel;
      switch (wParam) {
        // With nothing selected, Down and Up both go to item 0. In an empty list Down and End give
        // -1 and Home and Up give 0, which is why the item count is tested before UserSelect.
        case VK_DOWN: i = std::min(i + 1, n - 1); break;
        case VK_UP: i = i < 0 ? 0 : std::max(i - 1, 0); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
      }
      if (n > 0 && i != s->cursel) UserSelect(h, i);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!IsWindowEnabled(h)) return 0;
      if (GetFocus() != h) SetFocus(h);
      // Toggles through the message rather than the flag, so that the parent gets the
      // notifications for opening and closing.
      SendMessageA(h, CB_SHOWDROPDOWN, !C(h)->dropped, 0);
      return 0;
    case WM_SETFOCUS:
      NotifyCommand(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      auto s = C(h);
      // An open list is closed first, so CBN_CLOSEUP reaches the parent before CBN_KILLFOCUS.
      if (s->dropped) SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
      NotifyCommand(h, CBN_KILLFOCUS);
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
      auto* m = reinterpret_cast<MSG*>(lParam);
      // While the list is open, Enter and Escape close it instead of the dialog.
      if (C(h)->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      // An enabled combo box's field is white and a disabled one's grey, so
      // the two cannot be taken for each other.
      const bool enabled = IsWindowEnabled(h) != FALSE;
      FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
      auto s = C(h);
      DWORD style = Style(h);
      // The drop-down button takes a scroll bar's width from the right.
      const LONG bar = GetSystemMetrics(SM_CXVSCROLL);
      if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && GetParent(h)) {
        // With nothing selected the parent gets an item id of -1 in unsigned form and data of 0,
        // so its WM_DRAWITEM handler has to check the id before using it as an index.
        UINT id = static_cast<UINT>(s->cursel < 0 ? -1 : s->cursel);
        DRAWITEMSTRUCT dis{ODT_COMBOBOX, static_cast<UINT>(CtrlId(h)), id, ODA_DRAWENTIRE, 0, h, dc,
                           RECT{r.left + 2, r.top + 2, r.right - 1 - bar, r.bottom - 2},
                           s->cursel >= 0 ? s->items[static_cast<size_t>(s->cursel)].data : 0};
        SendMessageA(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      } else {
        RECT tr{r.left + 3, r.top, r.right - 1 - bar, r.bottom};
        PaintText(dc, h, Text(h), tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetSysColor(COLOR_WINDOWTEXT));
      }
      // The text or owner-drawn area ends one pixel left of this button. For a client width of 100
      // and a bar of 17, that area ends at 82 and the button runs from 83 to 98, inside the sunken
      // edge.
      RECT button{r.right - bar, r.top + 2, r.right - 2, r.bottom - 2};
      DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (enabled ? 0u : DFCS_INACTIVE));
      EndPaint(h, &ps);
      return 0;
    }
    default:
      if (msg == kvctl_ComboPick) {
        // A user's choice with the mouse: open, choose, close.
        auto s = C(h);
        if (wParam >= s->items.size() || !IsWindowEnabled(h)) return CB_ERR;
        SendMessageA(h, CB_SHOWDROPDOWN, TRUE, 0);
        // The new selection is set while the list is open, so the parent can already read it on
        // CBN_SELENDOK and CBN_CLOSEUP. CBN_SELCHANGE comes last, and it is sent even when the
        // same item is chosen again.
        s->cursel = static_cast<int>(wParam);
        ShowSelection(h, *s);
        NotifyCommand(h, CBN_SELENDOK);
        SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
        NotifyCommand(h, CBN_SELCHANGE);
        return static_cast<LRESULT>(wParam);
      }
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// List box

struct ListBoxState : StateBase {
  std::vector<Item> items;
  // The selection of a single-select list, or -1. Lists with several selections use Item::selected
  // and the caret instead.
  int cursel = -1;
  int caret = 0;
  // Index of the item drawn in the first row; painting, hit testing and LB_GETITEMRECT all count
  // rows from it.
  int top = 0;
  int itemHeight = 13;
  int anchor = -1;
  bool scrolls = false;  // made with WS_VSCROLL: shows the bar when needed
};

namespace {
std::shared_ptr<ListBoxState> L(HWND h) { return States::Get<ListBoxState>(h); }
bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// A list box reports to its parent only when made with LBS_NOTIFY, so its notifications should go
// through here rather than straight to NotifyCommand.
void LbNotify(HWND h, UINT code) {
  if (Style(h) & LBS_NOTIFY) NotifyCommand(h, code);
}
}  // namespace

namespace {

// A list box made with WS_VSCROLL shows its bar while its items do not fit,
// as Windows' does, and keeps its top item where a full page still shows.
void SyncListBoxBar(HWND h) {
  int n, itemHeight, top;
  {
    auto s = L(h);
    if (!s->scrolls) return;
    n = static_cast<int>(s->items.size());
    itemHeight = std::max(1, s->itemHeight);
  }
  // Counts whole rows, and at least one: a height of 100 with items of 13 gives 7. The size is
  // taken without the bars, so whether the bar shows now does not affect the decision to show it.
  const int perPage = std::max(1, static_cast<int>(ClientSizeWithoutBars(h).cy) / itemHeight);
  {
    auto s = L(h);
    // The last allowed top item is the one that leaves a full page: 10 items with 7 to a page
    // allow 0 to 3. When everything fits, the top goes back to 0.
    s->top = std::clamp(s->top, 0, std::max(0, n - perPage));
    top = s->top;
  }
  SetBar(h, SB_VERT, n, perPage, top);
}

// Lists the messages after which the item count, item height, window size or top item may differ.
// A new message that changes one of these belongs here too, or the bar keeps its old range and
// position.
bool ChangesWhatFitsInListBox(UINT msg) {
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_VSCROLL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETTOPINDEX:
    case LB_SETITEMHEIGHT:
      return true;
    default:
      return false;
  }
}

LRESULT ListBoxMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ListBoxMessage(h, msg, wParam, lParam);
  // The bar is refitted after the message has done its work, since it depends on the new state.
  // For a window that is gone this must not run, because fetching its state would make a fresh one
  // under the dead handle.
  if (ChangesWhatFitsInListBox(msg) && IsWindow(h)) SyncListBoxBar(h);
  return result;
}

namespace {

LRESULT ListBoxMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      States::Make<ListBoxState>(h);
      break;
    case WM_CREATE:
      // Noted once at creation, because Windows changes this style bit when a bar is shown or
      // hidden, so later it would no longer tell what the creator asked for.
      L(h)->scrolls = (Style(h) & WS_VSCROLL) != 0;
      break;
    case WM_NCDESTROY:
      States::Drop(h);
      break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      auto s = L(h);
      Item item;
      if (HasStrings(Style(h), LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS))
        item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      else
        item.data = static_cast<ULONG_PTR>(lParam);
      int index = msg == LB_ADDSTRING ? -1 : static_cast<int>(static_cast<LONG>(wParam));
      if (msg == LB_INSERTSTRING && index > static_cast<int>(s->items.size())) return LB_ERR;
      int at = InsertAt(s->items, index, std::move(item), msg == LB_ADDSTRING && (Style(h) & LBS_SORT));
      // Keeps the same item selected when one is put at or before it; -1 is below every insertion
      // index and stays as it is.
      if (s->cursel >= at) ++s->cursel;
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case LB_DELETESTRING: {
      auto s = L(h);
      if (wParam >= s->items.size()) return LB_ERR;
      s->items.erase(s->items.begin() + static_cast<long>(wParam));
      int i = static_cast<int>(wParam);
      if (s->cursel == i)
        s->cursel = -1;
      else if (s->cursel > i)
        --s->cursel;
      InvalidateRect(h, nullptr, TRUE);
      return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT: {
      auto s = L(h);
      s->items.clear();
      s->cursel = -1;
      s->top = 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case LB_GETCOUNT:
      return static_cast<LRESULT>(L(h)->items.size());
    case LB_GETCURSEL: {
      auto s = L(h);
      // With several selections there is no one selected index, so the item that has the caret is
      // the answer.
      return Multi(h) ? s->caret : s->cursel;
    }
    case LB_SETCURSEL: {
      auto s = L(h);
      if (Multi(h)) return LB_ERR;
      if (wParam >= s->items.size()) {
        s->cursel = -1;
        InvalidateRect(h, nullptr, TRUE);
        return static_cast<LONG>(wParam) == -1 ? 0 : LB_ERR;
      }
      s->cursel = s->caret = static_cast<int>(wParam);
      InvalidateRect(h, nullptr, TRUE);
      return s->cursel;
    }
    case LB_GETTEXT:
      return CopyText(L(h)->items, wParam, lParam, LB_ERR);
    case LB_GETTEXTLEN: {
      auto s = L(h);
      return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].text.size()) : LB_ERR;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      int i = Find(L(h)->items, wParam, reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
      return i < 0 ? LB_ERR : i;
    }
    case LB_SELECTSTRING: {
      auto s = L(h);
      if (Multi(h)) return LB_ERR;
      int i = Find(s->items, wParam, reinterpret_cast<const char*>(lParam), false);
      if (i < 0) return LB_ERR;
      s->cursel = s->caret = i;
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case LB_GETITEMDATA: {
      auto s = L(h);
      return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
      auto s = L(h);
      if (wParam >= s->items.size()) return LB_ERR;
      s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    }
    case LB_SETSEL: {
      auto s = L(h);
      if (!Multi(h)) return LB_ERR;
      LONG i = static_cast<LONG>(lParam);
      // An index of -1 sets or clears every item at once; wParam says which of the two.
      if (i == -1) {
        for (auto& it : s->items) it.selected = wParam != 0;
      } else {
        if (static_cast<size_t>(i) >= s->items.size() || i < 0) return LB_ERR;
        s->items[static_cast<size_t>(i)].selected = wParam != 0;
      }
      InvalidateRect(h, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETSEL: {
      auto s = L(h);
      if (wParam >= s->items.size()) return LB_ERR;
      // A single-select list does not use the items' own flags, so its answer comes from comparing
      // with cursel.
      return Multi(h) ? s->items[wParam].selected : static_cast<int>(wParam) == s->cursel;
    }
    case LB_GETSELCOUNT: {
      auto s = L(h);
      if (!Multi(h)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      auto s = L(h);
      if (!Multi(h) || !lParam) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the room in the caller's array, counted in ints. Indices are written in rising
      // order until the items or the room run out, and the number written is returned.
      for (size_t i = 0; i < s->items.size() && n < static_cast<int>(wParam); ++i)
        if (s->items[i].selected) out[n++] = static_cast<int>(i);
      return n;
    }
    case LB_GETTOPINDEX:
      return L(h)->top;
    case LB_SETTOPINDEX: {
      auto s = L(h);
      if (wParam >= s->items.size()) return LB_ERR;
      // In a list with a scroll bar this value is not final: SyncListBoxBar runs next and pulls it
      // back to a full page. With 10 items and 7 to a page, 9 becomes 3.
      s->top = static_cast<int>(wParam);
      return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
      auto s = L(h);
      if (wParam >= s->items.size()) return LB_ERR;
      s->caret = static_cast<int>(wParam);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX:
      return L(h)->caret;
    case LB_SETITEMHEIGHT:
      // Held to at least 1, because a mouse click divides by this height to find its item.
      L(h)->itemHeight = std::max(1, static_cast<int>(LOWORD(lParam)));
      return LB_OKAY;
    case LB_GETITEMHEIGHT:
      return L(h)->itemHeight;
    case LB_GETITEMRECT: {
      auto s = L(h);
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || wParam >= s->items.size()) return LB_ERR;
      RECT c{};
      GetClientRect(h, &c);
      // Rows are counted from the top item, so one scrolled out above gets a negative position:
      // item 1 with top 3 and height 13 starts at -26.
      int y = (static_cast<int>(wParam) - s->top) * s->itemHeight;
      *r = RECT{0, y, c.right, y + s->itemHeight};
      return LB_OKAY;
    }
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_SETHORIZONTALEXTENT:
    case LB_GETHORIZONTALEXTENT:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(h)) return 0;
      if (GetFocus() != h) SetFocus(h);
      auto s = L(h);
      // Read as signed, since a position above the client area is negative. A click at 30 with
      // height 13 and top 4 hits item 6. The sign is tested as well because -5 / 13 rounds to 0
      // and would pass for the top item.
      int y = static_cast<SHORT>(HIWORD(lParam));
      int i = s->top + y / s->itemHeight;
      if (y < 0 || i >= static_cast<int>(s->items.size())) return 0;
      if (Multi(h)) {
        // A click flips this one item and leaves the others' selection alone.
        s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
        s->caret = i;
      } else {
        s->cursel = s->caret = i;
      }
      InvalidateRect(h, nullptr, TRUE);
      LbNotify(h, msg == WM_LBUTTONDBLCLK ? LBN_DBLCLK : LBN_SELCHANGE);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = L(h);
      int n = static_cast<int>(s->items.size());
      // An empty list ends here, so n - 1 is a valid index in the cases below.
      if (n == 0 || Multi(h)) return 0;
      int i = s->cursel;
      switch (wParam) {
        case VK_DOWN: i = std::min(i + 1, n - 1); break;
        case VK_UP: i = std::max(i - 1, 0); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
      }
      // Keys that lead nowhere, such as Down on the last item, neither repaint nor notify.
      if (i != s->cursel) {
        s->cursel = s->caret = i;
        InvalidateRect(h, nullptr, TRUE);
        LbNotify(h, LBN_SELCHANGE);
      }
      return 0;
    }
    case WM_SETFOCUS:
      LbNotify(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      LbNotify(h, LBN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL: {
      int pos = 0;
      // The bar is measured in items, so an arrow click moves by 1 item. ListBoxProc then refits
      // the bar, which moves its thumb to the new top.
      if (NextScrollPos(h, SB_VERT, wParam, 1, &pos)) {
        L(h)->top = pos;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      // Disabled: grey text and no selection shown.
      const bool enabled = IsWindowEnabled(h) != FALSE;
      auto s = L(h);
      bool ownerDraw = (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
      for (int i = s->top; i < static_cast<int>(s->items.size()); ++i) {
        int y = (i - s->top) * s->itemHeight;
        if (y >= r.bottom) break;
        RECT ir{0, y, r.right, y + s->itemHeight};
        // A disabled list clears this for owner-drawn items too, so their parent is not told
        // ODS_SELECTED.
        bool sel = enabled && (Multi(h) ? s->items[static_cast<size_t>(i)].selected : i == s->cursel);
        if (ownerDraw && GetParent(h)) {
          DRAWITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(CtrlId(h)), static_cast<UINT>(i), ODA_DRAWENTIRE,
                             sel ? static_cast<UINT>(ODS_SELECTED) : 0u, h, dc, ir,
                             s->items[static_cast<size_t>(i)].data};
          // SendMessageA returns after the parent has drawn, so the structure can live on the
          // stack and the device context is still open. Without a parent, the item is painted as
          // text below.
          SendMessageA(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
          continue;
        }
        // The highlight has to be filled before the text, which would otherwise be covered by it.
        if (sel) FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
        PaintText(dc, h, s->items[static_cast<size_t>(i)].text, RECT{2, y, r.right, y + s->itemHeight},
                  DT_SINGLELINE | DT_NOPREFIX,
                  GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

}  // namespace kvctl
