/*
 * Builds the WindowShot tree in three passes whose order matters. The window tree is first copied
 * from the kernel under its lock; then the standard controls, grouped by owning thread, are asked
 * on that thread for their state; last, the recorded paintings, fonts and brushes are read. The
 * second pass writes through pointers into the finished tree, so no children may be added once it
 * starts. A control that cannot be asked keeps its default state, and the shot still succeeds.
 */
#include "platform/render/WindowShot.h"

#include <map>
#include <cstring>
#include <stdexcept>
#include <strings.h>

#include "platform/win32/controls.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace render {

// The search ignores case, as Windows does for class names, so "BUTTON" and "Button" give the same
// kind. A name not in the table, an empty one included, gives kNone.
ControlKind KindOfClass(const std::string& name) {
  static const std::pair<const char*, ControlKind> kClasses[] = {
      {WC_STATICA, ControlKind::kStatic},       {WC_BUTTONA, ControlKind::kButton},
      {WC_EDITA, ControlKind::kEdit},           {WC_COMBOBOXA, ControlKind::kComboBox},
      {WC_LISTBOXA, ControlKind::kListBox},     {WC_LISTVIEWA, ControlKind::kListView},
      {"SysHeader32", ControlKind::kHeader},    {TRACKBAR_CLASSA, ControlKind::kTrackbar},
      {PROGRESS_CLASSA, ControlKind::kProgress}, {WC_TABCONTROLA, ControlKind::kTab},
      {WC_IPADDRESSA, ControlKind::kIpAddress},
  };
  for (const auto& [cls, kind] : kClasses)
    if (strcasecmp(cls, name.c_str()) == 0) return kind;
  return ControlKind::kNone;
}

namespace {

// The kernel's part of one window and its visible children (lock held).
void ReadWindowLocked(sim::Kernel& k, const sim::Window& w, WindowShot* shot) {
  shot->hwnd = w.hwnd;
  shot->className = w.cls ? w.cls->name : std::string();
  // A top-level window gets 0. A child whose low 16 bits are all ones gets -1, so an id stored as
  // 0xFFFF and one stored as 0xFFFFFFFF read the same; 1094 stays 1094.
  shot->id = !w.parent ? 0 : (w.id & 0xFFFF) == 0xFFFF ? -1 : static_cast<int>(w.id);
  shot->kind = KindOfClass(shot->className);
  shot->text = w.text;
  shot->style = w.style;
  shot->exStyle = w.exStyle;
  shot->topLevel = w.parent == nullptr;
  shot->isDialog = w.isDialog;
  shot->visible = (w.style & WS_VISIBLE) != 0;
  shot->invalid = w.invalid;
  shot->foreground = k.foreground == w.hwnd;
  shot->hasIcon = w.iconSmall || w.iconBig || (w.cls && w.cls->icon);
  shot->rect = w.rect;
  sim::Kernel::NonClient(w.style, w.exStyle, &shot->frame, &shot->caption);
  shot->scroll[0] = w.scroll[0];
  shot->scroll[1] = w.scroll[1];
  shot->classBackground = w.cls ? w.cls->background : nullptr;
  shot->font = reinterpret_cast<HFONT>(w.font);
  shot->classProc = w.cls ? w.cls->proc : nullptr;
  shot->threadId = w.threadId;
  // The children list holds the top of the z-order first; drawing goes
  // bottom up.
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    auto c = k.FindWindowLocked(*it);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    shot->children.emplace_back();
    ReadWindowLocked(k, *c, &shot->children.back());
  }
}

// Walks the whole tree, also below windows that are not controls themselves, and groups the
// controls by owning thread so that TakeShot visits a thread once. The pointers hold only while no
// children list changes.
void Collect(WindowShot* shot, std::map<DWORD, std::vector<WindowShot*>>* byThread) {
  if (shot->kind != ControlKind::kNone && shot->classProc) (*byThread)[shot->threadId].push_back(shot);
  for (auto& c : shot->children) Collect(&c, byThread);
}

// The graphics objects are read after the kernel's lock is let go: the
// graphics layer takes its own lock before the kernel's.
void ReadPaintings(WindowShot* shot) {
  shot->painting = sim::Painting(shot->hwnd);
  LOGFONTA lf{};
  if (shot->font && GetObjectA(shot->font, sizeof lf, &lf) == sizeof lf) {
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    shot->fontFace = lf.lfFaceName;
    // A negative lfHeight is the character height and is used without its sign, -11 giving 11. A
    // positive one is the cell height, of which 7/8 is taken: 16 gives 14, while 1 would give 0
    // and is raised to 1. Zero asks for a default, here 11.
    shot->fontHeight = lf.lfHeight < 0 ? static_cast<int>(-lf.lfHeight)
                       : lf.lfHeight == 0 ? 11
                                          : std::max(1, static_cast<int>(lf.lfHeight) * 7 / 8);
    shot->fontWeight = lf.lfWeight ? static_cast<int>(lf.lfWeight) : FW_NORMAL;
  }
  uintptr_t brush = reinterpret_cast<uintptr_t>(shot->classBackground);
  LOGBRUSH lb{};
  // Values 1 to 31 are system colour numbers plus one and not handles: 6 means colour 5. No brush,
  // or a null-style one, leaves CLR_INVALID, which tells DrawWindow that the class has no colour.
  if (brush > 0 && brush <= 31)
    shot->background = GetSysColor(static_cast<int>(brush) - 1);  // (HBRUSH)(COLOR_x + 1)
  else if (brush && GetObjectA(shot->classBackground, sizeof lb, &lb) == sizeof lb && lb.lbStyle != BS_NULL)
    shot->background = lb.lbColor;
  for (auto& c : shot->children) ReadPaintings(&c);
}

// Fetches one item's text through a message that is told no buffer size, so `max` must cover the
// text and its terminator; the callers pass the reported length plus one. A negative result gives
// an empty string, otherwise the text ends at the reported length or the first NUL, whichever
// comes first.
std::string ReadText(WNDPROC proc, HWND h, UINT msg, WPARAM index, size_t max = 1024) {
  std::string buf(max, '\0');
  LRESULT n = proc(h, msg, index, reinterpret_cast<LPARAM>(buf.data()));
  if (n < 0) return std::string();
  buf.resize(std::min(static_cast<size_t>(n), strnlen(buf.c_str(), max)));
  return buf;
}

// Rounds up so that a row cut off by the bottom edge counts: 100 pixels of 17-pixel rows give (100
// + 16) / 17 = 6, five whole and one partial. No height or no row height gives 0, which also
// avoids dividing by zero.
int VisibleRows(const WindowShot& shot, int firstY, int itemHeight) {
  int height = shot.ClientRect().bottom - firstY;
  if (itemHeight <= 0 || height <= 0) return 0;
  return (height + itemHeight - 1) / itemHeight;
}

// On the control's own thread: what the control reports of itself.
void ReadControl(WindowShot* shot) {
  WNDPROC proc = shot->classProc;
  HWND h = shot->hwnd;
  ControlState& s = shot->control;
  auto send = [&](UINT msg, WPARAM w = 0, LPARAM l = 0) { return proc(h, msg, w, l); };
  switch (shot->kind) {
    case ControlKind::kButton: {
      s.check = static_cast<UINT>(send(BM_GETCHECK));
      // An owner-drawn button keeps no check state of its own, so a kit's check box or radio gives
      // it in a property. A missing role property reads as 0, which leaves the BM_GETCHECK result.
      if ((shot->style & BS_TYPEMASK) == BS_OWNERDRAW) {
        s.kitRole = static_cast<UINT>(reinterpret_cast<uintptr_t>(GetPropA(h, KV_KIT_ROLE_PROPERTY)));
        if (s.kitRole) s.check = static_cast<UINT>(reinterpret_cast<uintptr_t>(GetPropA(h, KV_KIT_CHECK_PROPERTY)));
        s.kitImage = static_cast<UINT>(reinterpret_cast<uintptr_t>(GetPropA(h, KV_KIT_IMAGE_PROPERTY)));
      }
      LRESULT state = send(BM_GETSTATE);
      s.pushed = (state & BST_PUSHED) != 0;
      s.focused = (state & BST_FOCUS) != 0;
      break;
    }
    case ControlKind::kEdit:
      s.passwordChar = static_cast<char>(send(EM_GETPASSWORDCHAR));
      break;
    case ControlKind::kListBox: {
      int count = static_cast<int>(send(LB_GETCOUNT));
      s.top = std::max(0, static_cast<int>(send(LB_GETTOPINDEX)));
      s.itemHeight = std::max(1, static_cast<int>(send(LB_GETITEMHEIGHT)));
      bool multi = (shot->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
      // With multiple selection LB_GETCURSEL gives the focused item and not the selection, so each
      // row is then asked with LB_GETSEL. In a single-selection list with nothing selected it is
      // -1, which matches no row.
      int cursel = static_cast<int>(send(LB_GETCURSEL));
      // Only rows in view are read: 64 items with top 4, in 160 pixels at 16 a row, give last =
      // 14, so rows 4 to 13.
      int last = std::min(count, s.top + VisibleRows(*shot, 0, s.itemHeight));
      for (int i = s.top; i < last; ++i) {
        int len = static_cast<int>(send(LB_GETTEXTLEN, static_cast<WPARAM>(i)));
        s.rows.push_back({len > 0 ? ReadText(proc, h, LB_GETTEXT, static_cast<WPARAM>(i),
                                             static_cast<size_t>(len) + 1)
                                  : std::string()});
        s.selected.push_back(multi ? send(LB_GETSEL, static_cast<WPARAM>(i)) > 0 : i == cursel);
      }
      break;
    }
    case ControlKind::kListView: {
      int count = static_cast<int>(send(LVM_GETITEMCOUNT));
      s.top = std::max(0, static_cast<int>(send(LVM_GETTOPINDEX)));
      s.fullRowSelect = (send(LVM_GETEXTENDEDLISTVIEWSTYLE) & LVS_EX_FULLROWSELECT) != 0;
      s.back = static_cast<COLORREF>(send(LVM_GETBKCOLOR));
      s.fore = static_cast<COLORREF>(send(LVM_GETTEXTCOLOR));
      std::vector<ListColumn> columns;
      for (int c = 0; c < 64; ++c) {
        char text[260] = {};
        LVCOLUMNA col{};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = sizeof text;
        if (!send(LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col))) break;
        columns.push_back(ListColumn{std::string(text, strnlen(text, sizeof text)), col.cx, col.fmt});
      }
      // Filled with 0, 1, 2 and so on first, so the columns stay in natural order if the control
      // does not fill in its own.
      std::vector<int> order(columns.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      if (!order.empty())
        send(LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
      bool report = (shot->style & LVS_TYPEMASK) == LVS_REPORT;
      s.firstRowY = report && !(shot->style & LVS_NOCOLUMNHEADER) ? 20 : 0;
      s.itemHeight = 17;
      // LVM_GETITEMRECT reads the wanted part of the item from `left` before it writes the
      // rectangle, so LVIR_BOUNDS has to be there on entry.
      RECT row{LVIR_BOUNDS, 0, 0, 0};
      if (count > s.top && send(LVM_GETITEMRECT, static_cast<WPARAM>(s.top), reinterpret_cast<LPARAM>(&row))) {
        s.firstRowY = row.top;
        s.itemHeight = std::max<int>(1, row.bottom - row.top);
      }
      std::vector<int> shownColumns;
      for (int idx : order)
        if (idx >= 0 && idx < static_cast<int>(columns.size())) shownColumns.push_back(idx);
      // A list without columns still gets one, index 0, with no title and the client area's full
      // width, so each row has its item's text as a cell.
      if (shownColumns.empty()) shownColumns.push_back(0);
      for (int idx : shownColumns)
        s.columns.push_back(idx < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(idx)]
                                                                    : ListColumn{"", shot->ClientRect().right, 0});
      int last = std::min(count, s.top + VisibleRows(*shot, s.firstRowY, s.itemHeight));
      for (int i = s.top; i < last; ++i) {
        std::vector<std::string> cells;
        std::vector<int> images;
        // Cells are read in the same display order as s.columns, so cell n of a row belongs under
        // column n there; sub-item 0 need not come first.
        for (int idx : shownColumns) {
          char text[260] = {};
          LVITEMA item{};
          item.mask = LVIF_TEXT | LVIF_IMAGE;
          item.iItem = i;
          item.iSubItem = idx;
          item.pszText = text;
          item.cchTextMax = sizeof text;
          item.iImage = -1;
          send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
          cells.emplace_back(text, strnlen(text, sizeof text));
          images.push_back(item.iImage);
        }
        s.rows.push_back(std::move(cells));
        s.images.push_back(std::move(images));
        s.selected.push_back((send(LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) != 0);
      }
      break;
    }
    case ControlKind::kComboBox: {
      int count = static_cast<int>(send(CB_GETCOUNT));
      s.current = static_cast<int>(send(CB_GETCURSEL));
      s.dropped = send(CB_GETDROPPEDSTATE) != 0;
      s.itemHeight = std::max(1, static_cast<int>(send(CB_GETITEMHEIGHT)));
      // At most 256 items are copied, and `current` is not cut to fit: it can be -1 with no
      // selection or lie past the end of `items`.
      for (int i = 0; i < count && i < 256; ++i) {
        int len = static_cast<int>(send(CB_GETLBTEXTLEN, static_cast<WPARAM>(i)));
        s.items.push_back(len > 0 ? ReadText(proc, h, CB_GETLBTEXT, static_cast<WPARAM>(i), static_cast<size_t>(len) + 1)
                                  : std::string());
      }
      break;
    }
    case ControlKind::kTab: {
      int count = static_cast<int>(send(TCM_GETITEMCOUNT));
      s.current = static_cast<int>(send(TCM_GETCURSEL));
      for (int i = 0; i < count && i < 256; ++i) {
        char text[260] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        send(TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        RECT r{0, 0, 0, 0};
        send(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        // Text and rectangle are pushed together, so the two lists stay the same length and
        // TabInView can take an item's index for its rectangle.
        s.items.emplace_back(text, strnlen(text, sizeof text));
        s.itemRects.push_back(r);
      }
      send(kvctl::kvctl_TabArrows, 0, reinterpret_cast<LPARAM>(&s.tabArrows));
      break;
    }
    case ControlKind::kTrackbar:
      s.low = static_cast<int>(send(TBM_GETRANGEMIN));
      s.high = static_cast<int>(send(TBM_GETRANGEMAX));
      s.pos = static_cast<int>(send(TBM_GETPOS));
      send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&s.channel));
      send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&s.thumb));
      break;
    case ControlKind::kProgress:
      s.low = static_cast<int>(send(PBM_GETRANGE, TRUE));
      s.high = static_cast<int>(send(PBM_GETRANGE, FALSE));
      s.pos = static_cast<int>(send(PBM_GETPOS));
      break;
    case ControlKind::kIpAddress:
      s.blank = send(IPM_ISBLANK) != 0;
      break;
    case ControlKind::kStatic: {
      DWORD type = shot->style & SS_TYPEMASK;
      if (type == SS_ICON || type == SS_BITMAP) s.hasImage = send(STM_GETIMAGE, type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP) != 0;
      break;
    }
    default:
      break;
  }
  s.read = true;
}

}  // namespace

bool TakeShot(sim::Kernel& k, HWND hwnd, WindowShot* out) {
  *out = WindowShot();
  {
    std::lock_guard<std::mutex> lk(k.mu);
    auto w = k.FindWindowLocked(hwnd);
    if (!w || hwnd == k.desktop) return false;
    ReadWindowLocked(k, *w, out);
  }
  std::map<DWORD, std::vector<WindowShot*>> byThread;
  Collect(out, &byThread);
  for (auto& entry : byThread) {
    // Named references, not a structured binding: the lambda below captures
    // them, which older compilers refuse for bindings.
    const DWORD threadId = entry.first;
    std::vector<WindowShot*>& shots = entry.second;
    {
      std::lock_guard<std::mutex> lk(k.mu);
      auto t = k.FindThreadLocked(threadId);
      if (!t || t->ended) continue;
    }
    // Captures by reference, so RunOnThread must have finished with it before it returns; the list
    // and the map that holds it belong to this call.
    auto read = [&k, &shots] {
      for (WindowShot* shot : shots) {
        // The window may have gone (or its handle been reused) since the
        // kernel was read; ask only the control that was seen.
        auto w = k.FindWindow(shot->hwnd);
        if (!w || !w->cls || w->cls->proc != shot->classProc) continue;
        ReadControl(shot);
      }
    };
    try {
      k.RunOnThread(threadId, read);
    } catch (const std::exception&) {
      // The thread ended or takes no messages: its controls keep their defaults.
    }
  }
  ReadPaintings(out);
  // True says that the window was found, not that every control answered; `control.read` tells
  // that for each one.
  return true;
}

}  // namespace render
