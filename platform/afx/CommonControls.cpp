/*
 * Turns calls on the control wrappers into window messages, filling in the structure a message
 * expects and unpacking what the control writes back. The Create methods share one helper that
 * makes a child window of the right class. Overloads that take loose arguments build an item or
 * column structure and pass it to the overload that sends it. Image list handles coming back from
 * a control become CImageList objects through a per-thread table, which owns the wrappers but not
 * the handles.
 */
#include "platform/afx/CommonControls.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/afx/WinApp.h"

// Each of these defines the run-time class information that DECLARE_DYNAMIC declares in the class,
// naming CWnd as the base.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)

namespace {
// Wrappers made by FromHandle, keyed by handle. They are kept so that asking again for a handle
// gives the same object.
struct ImageListTemps {
  std::map<HIMAGELIST, std::unique_ptr<CImageList>> table;
  ~ImageListTemps() {
    // The handles belong to someone else. Without Detach, the CImageList destructor would destroy
    // them when the table goes.
    for (auto& [h, l] : table) l->Detach();
  }
};
// One table per thread, so no locking is needed. Entries aren't removed before the thread ends,
// and a wrapper must not be used after that or handed to a longer-lived thread.
thread_local ImageListTemps t_lists;

// WS_CHILD is added for the caller; other styles, such as WS_VISIBLE, must come in through style.
BOOL CreateControl(CWnd* w, LPCSTR cls, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return w->CreateEx(0, cls, "", style | WS_CHILD, rect, parent, id);
}
}  // namespace

// Finds or makes the wrapper for a handle. The caller must not delete the result, which the table
// owns. A null handle gives null, so a control with no image list reports none.
CImageList* CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  auto& t = t_lists.table;
  auto it = t.find(h);
  if (it != t.end()) return it->second.get();
  auto l = std::make_unique<CImageList>();
  l->m_hImageList = h;
  CImageList* raw = l.get();
  t[h] = std::move(l);
  return raw;
}

// Loads a bitmap resource and cuts it into images cx pixels wide: a 64-pixel strip with cx = 16
// gives four. Pixels of the mask colour become transparent. If loading fails, Attach sees a null
// handle and returns FALSE.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), cx, grow, mask, IMAGE_BITMAP,
                                     0));
}

int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(0x1200 /* HDM_GETITEMCOUNT */)); }

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_LISTVIEWA, style, rect, parent, id);
}

CImageList* CListCtrl::GetImageList(int type) const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(type))));
}

// Returns the list that was set before, or null. Only the handle reaches the control, and a null
// list takes the current one away.
CImageList* CListCtrl::SetImageList(CImageList* list, int type) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

// Null when the control reports no header window; GetColumnOrderArray relies on this.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  return h ? static_cast<CHeaderCtrl*>(CWnd::FromHandle(h)) : nullptr;
}

// The mask tells the control which members to read, so a width or subItem of -1 is left out
// instead of being sent. With a width of 80 and no subItem, the mask is format, text and width.
int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int subItem) {
  LVCOLUMNA c{};
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  c.pszText = const_cast<LPSTR>(heading ? heading : "");
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(col, &c);
}

int CListCtrl::InsertItem(int index, LPCSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int index, LPCSTR text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}

namespace {
// Fills every member and leaves it to mask to say which ones count. The text pointer is only
// borrowed, so it must stay valid until the message has been sent.
LVITEMA ListItem(UINT mask, int index, int subItem, LPCSTR text, int image, UINT state, UINT stateMask,
                 LPARAM lParam) {
  LVITEMA it{};
  it.mask = mask;
  it.iItem = index;
  it.iSubItem = subItem;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = lParam;
  return it;
}
}  // namespace

// The sub-item is 0 because a row is created through its first column; other columns are filled
// afterwards with SetItem or SetItemText.
int CListCtrl::InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
  LVITEMA it = ListItem(mask, index, 0, text, image, state, stateMask, lParam);
  return InsertItem(&it);
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
                        LPARAM lParam) {
  LVITEMA it = ListItem(mask, index, subItem, text, image, state, stateMask, lParam);
  return SetItem(&it);
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  std::vector<char> buf(256);
  for (;;) {
    LVITEMA it{};
    it.iSubItem = subItem;
    it.pszText = buf.data();
    it.cchTextMax = static_cast<int>(buf.size());
    LRESULT n = SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    // A result that fills the buffer may have been cut short, so the buffer is doubled: 254
    // characters are accepted at size 256, while 255 cause a retry at 512. Past 1 MiB the text is
    // taken as it is, which ends the loop. The text is read through it.pszText because the control
    // may point that elsewhere.
    if (static_cast<size_t>(n) + 1 < buf.size() || buf.size() > (1u << 20)) return CString(it.pszText ? it.pszText : "");
    buf.resize(buf.size() * 2);
  }
}

int CListCtrl::GetItemText(int index, int subItem, LPSTR buffer, int max) const {
  LVITEMA it{};
  it.iSubItem = subItem;
  it.pszText = buffer;
  it.cchTextMax = max;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
  LVITEMA it{};
  it.iSubItem = subItem;
  it.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

// The structure starts zeroed, so a failed query returns 0, the same as an item whose data is 0.
DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = index;
  GetItem(&it);
  return static_cast<DWORD_PTR>(it.lParam);
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

// Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects the item and leaves its
// focus alone.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  return SetItemState(index, &it);
}

// The position here is the item index plus one and not an address: item 0 becomes 1, and "none"
// (-1) becomes null. Don't mix it with positions from CList.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  return reinterpret_cast<POSITION>(static_cast<intptr_t>(1 + GetNextItem(-1, LVNI_SELECTED)));
}

// Undoes the plus one and looks ahead for the next selection. If pos is 4 and item 7 is selected
// next, this returns 3 and leaves 8 in pos. Call it only while pos is non-null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int index = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
  pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(1 + GetNextItem(index, LVNI_SELECTED)));
  return index;
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  int r = HitTest(&info);
  if (flags) *flags = info.flags;
  return r;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The message reads the wanted part of the item from left, then overwrites the whole rectangle
  // with the answer.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int area, CRect& rect) const {
  // Here too the rectangle carries input: the sub-item in top and the area in left, both replaced
  // by the result.
  rect.top = subItem;
  rect.left = area;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
}

BOOL CListCtrl::GetColumnOrderArray(int* order, int count) const {
  // A negative count, the default, means all columns, counted through the header. The order array
  // must have room for that many.
  if (count < 0) {
    CHeaderCtrl* header = GetHeaderCtrl();
    count = header ? header->GetItemCount() : 0;
  }
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
}

// Owner drawing arrives as a message the parent passes back to the control. TRUE marks it as
// handled; anything else goes on to CWnd.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, TRACKBAR_CLASSA, style, rect, parent, id);
}

CWnd* CSliderCtrl::SetBuddy(CWnd* buddy, BOOL location) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      SendMessage(TBM_SETBUDDY, location, reinterpret_cast<LPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, PROGRESS_CLASSA, style, rect, parent, id);
}

// Both limits come back through the structure, so the return value isn't needed. They stay 0 if
// the control fills nothing in.
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE r{0, 0};
  SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&r));
  lower = r.iLow;
  upper = r.iHigh;
}

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_TABCONTROLA, style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
  TCITEMA it{};
  it.mask = TCIF_TEXT;
  it.pszText = const_cast<LPSTR>(text);
  return InsertItem(index, &it);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text, int image) {
  TCITEMA it{};
  it.mask = TCIF_TEXT | TCIF_IMAGE;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  return InsertItem(index, &it);
}

CImageList* CTabCtrl::SetImageList(CImageList* list) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}

BOOL CIPAddressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_IPADDRESSA, style, rect, parent, id);
}

// The first field is in the highest byte, so 0x01020304 splits into 1, 2, 3 and 4. The result is
// the number of fields that aren't blank.
int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
  DWORD a = 0;
  int n = GetAddress(a);
  f0 = static_cast<BYTE>(FIRST_IPADDRESS(a));
  f1 = static_cast<BYTE>(SECOND_IPADDRESS(a));
  f2 = static_cast<BYTE>(THIRD_IPADDRESS(a));
  f3 = static_cast<BYTE>(FOURTH_IPADDRESS(a));
  return n;
}
