/*
 * Lays out a popup menu and draws it into an off-screen bitmap, whose painting is returned with
 * the size and the item rectangles. It works in two passes over one snapshot of the items: the
 * first measures them to find the common width and total height, the second draws them from top to
 * bottom. Owner-drawn items go through messages to the owner in both passes, so the owner sees
 * every measure request before the first draw request.
 */
#include "platform/win32/popupmenu.h"

#include <algorithm>
#include <string>

#include "platform/Win32.h"

namespace sim {

namespace {

constexpr int kBorder = 3;
constexpr int kSeparatorHeight = 9;
// Room left of a caption for the check mark, and right of it.
constexpr int kTextInsetLeft = 20;
constexpr int kTextInsetRight = 20;

struct ItemInfo {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
  std::string text;
};

// Reads one item by position. If the query fails, the default item comes back, which is laid out
// as an enabled string item without text, so later items keep their index.
ItemInfo ReadItem(HMENU menu, int position) {
  ItemInfo info;
  char text[256] = {};
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
  mii.dwTypeData = text;
  mii.cch = sizeof text;
  if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &mii)) return info;
  info.type = mii.fType;
  info.state = mii.fState;
  info.id = mii.wID;
  info.sub = mii.hSubMenu;
  info.data = mii.dwItemData;
  info.text = text;
  return info;
}

// The caption as shown: "&x" underlines x (no mark here), "&&" is one '&',
// and a tab's accelerator text is left out.
std::string Caption(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    // Skips the marker and keeps the character after it: "Save && E&xit" becomes "Save & Exit". A
    // lone '&' at the very end has nothing to mark and stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The separator flag wins: an item with both flags is drawn by the system and the owner gets no
// message for it.
bool OwnerDrawn(const ItemInfo& item) { return (item.type & MF_OWNERDRAW) && !(item.type & MF_SEPARATOR); }

}  // namespace

PopupPicture PaintPopupMenu(HMENU menu, HWND owner) {
  PopupPicture picture;
  const int count = GetMenuItemCount(menu);
  if (count < 0) return picture;
  std::vector<ItemInfo> items;
  for (int i = 0; i < count; ++i) items.push_back(ReadItem(menu, i));

  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE line{};
  GetTextExtentPoint32A(dc, "Ag", 2, &line);
  // One height serves all string items, taken from a sample with a tall letter and a descender, so
  // rows do not vary with their captions.
  const int stringHeight = line.cy + 6;
  const bool ownerAlive = owner && IsWindow(owner);

  std::vector<SIZE> sizes;
  int width = 0;
  for (const ItemInfo& item : items) {
    SIZE s{0, stringHeight};
    if (item.type & MF_SEPARATOR) {
      s.cy = kSeparatorHeight;
    } else if (OwnerDrawn(item)) {
      MEASUREITEMSTRUCT mis{};
      // The struct starts zeroed, so without a live owner the item measures 0 by 0 yet still gets
      // its rectangle.
      mis.CtlType = ODT_MENU;
      mis.itemID = item.id;
      mis.itemData = item.data;
      if (ownerAlive) SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      s.cx = static_cast<LONG>(mis.itemWidth);
      s.cy = static_cast<LONG>(mis.itemHeight);
    } else {
      const std::string caption = Caption(item.text);
      SIZE t{};
      GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &t);
      s.cx = kTextInsetLeft + t.cx + kTextInsetRight;
    }
    width = std::max(width, static_cast<int>(s.cx));
    sizes.push_back(s);
  }
  int height = 2 * kBorder;
  for (const SIZE& s : sizes) height += s.cy;
  // With a 13-pixel text line, a string item is 19 high; two of them and a separator give 6 + 19 +
  // 9 + 19 = 53. A widest item of 100 makes the picture 106 wide.
  picture.size = SIZE{width + 2 * kBorder, height};

  HBITMAP bitmap = CreateCompatibleBitmap(dc, picture.size.cx, picture.size.cy);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, picture.size.cx, picture.size.cy};
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  int y = kBorder;
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemInfo& item = items[i];
    RECT r{kBorder, y, kBorder + width, y + sizes[i].cy};
    y = r.bottom;
    // Stored before any branch can skip the item, so itemRects[i] belongs to menu position i.
    picture.itemRects.push_back(r);
    if (item.type & MF_SEPARATOR) {
      // For a first item from y 3 to 12 the middle is 7, so the two-pixel rule spans 6 to 8.
      RECT rule{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &rule, EDGE_ETCHED, BF_TOP);
    } else if (OwnerDrawn(item)) {
      if (!ownerAlive) continue;
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_MENU;
      dis.itemID = item.id;
      dis.itemAction = ODA_DRAWENTIRE;
      if (item.state & MF_GRAYED) dis.itemState |= ODS_GRAYED;
      if (item.state & MF_DISABLED) dis.itemState |= ODS_DISABLED;
      if (item.state & MF_CHECKED) dis.itemState |= ODS_CHECKED;
      dis.hwndItem = reinterpret_cast<HWND>(menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = item.data;
      // The owner may select fonts or change colours in this shared DC; restoring it keeps those
      // changes out of the items that follow.
      const int saved = SaveDC(dc);
      SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      RestoreDC(dc, saved);
    } else {
      const std::string caption = Caption(item.text);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(item.state & (MF_GRAYED | MF_DISABLED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
      RECT text{r.left + kTextInsetLeft, r.top, r.right - kTextInsetRight, r.bottom};
      // Caption has already resolved the ampersands. Without DT_NOPREFIX, a '&' it kept would be
      // read as a marker again.
      DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
  }
  picture.painting = BitmapPainting(bitmap);
  // The bitmap has to leave the DC before it can be deleted, and its painting has been taken by
  // then.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return picture;
}

}  // namespace sim
