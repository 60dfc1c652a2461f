// The framework's wrappers of the common controls: CImageList, CListCtrl,
// CHeaderCtrl, CSliderCtrl, CProgressCtrl, CTabCtrl, CIPAddressCtrl.
#pragma once

#include "platform/afx/Gdi.h"
#include "platform/afx/Wnd.h"

// Owns one image list handle and destroys it in the destructor. Copying is disabled because two
// objects holding the same handle would destroy it twice.
class CImageList : public CObject {
 public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  ~CImageList() override { DeleteImageList(); }
  HIMAGELIST m_hImageList = nullptr;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  // Gives a shared wrapper that doesn't own the handle; the caller must not delete it.
  static CImageList* FromHandle(HIMAGELIST h);

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
  }
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  // Takes ownership of h. It refuses a null handle, which is how a failed creation shows up in
  // Create, and also refuses when a list is already held, so the current one must be deleted or
  // detached first.
  BOOL Attach(HIMAGELIST h) {
    if (m_hImageList || !h) return FALSE;
    m_hImageList = h;
    return TRUE;
  }
  // Gives the handle up without destroying it; from then on the caller is responsible for it.
  HIMAGELIST Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
  }
  // The handle is cleared even if destroying it failed, so a later call, including the
  // destructor's, finds nothing to do and returns FALSE.
  BOOL DeleteImageList() {
    if (!m_hImageList) return FALSE;
    BOOL ok = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return ok;
  }
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL SetImageCount(UINT n) { return ImageList_SetImageCount(m_hImageList, n); }
  // Returns the index of the first new image, or -1 on failure. A bitmap several images wide adds
  // them all. The list copies the pixels, so the bitmaps remain the caller's.
  int Add(CBitmap* bmp, CBitmap* mask) {
    return ImageList_Add(m_hImageList, bmp ? static_cast<HBITMAP>(*bmp) : nullptr,
                         mask ? static_cast<HBITMAP>(*mask) : nullptr);
  }
  // Pixels of the mask colour become transparent, so no separate mask bitmap is needed.
  int Add(CBitmap* bmp, COLORREF mask) {
    return ImageList_AddMasked(m_hImageList, bmp ? static_cast<HBITMAP>(*bmp) : nullptr, mask);
  }
  // Index -1 tells the system call to append; Replace uses the same call with an existing index.
  int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
  int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
  // Images after the removed one move down by one, so indexes stored elsewhere need adjusting.
  // Index -1 removes them all.
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  BOOL Draw(CDC* dc, int index, POINT pt, UINT style) {
    return ImageList_Draw(m_hImageList, index, dc ? dc->m_hDC : nullptr, pt.x, pt.y, style);
  }
  // Creates a new icon that the caller must release with DestroyIcon.
  HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
  COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }
};

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  int GetItemCount() const;
};

// A thin layer over a list view window. Rows, columns and selection live in the control, so the
// window must exist before these methods are of any use.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // The zero mask makes ex replace the whole set of extended styles. To add one, combine it with
  // GetExtendedStyle() first. The previous set is returned.
  DWORD SetExtendedStyle(DWORD ex) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex)); }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
  BOOL SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, c)); }
  COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
  BOOL SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, c)); }
  BOOL SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, c)); }
  CImageList* GetImageList(int type) const;
  CImageList* SetImageList(CImageList* list, int type);
  CHeaderCtrl* GetHeaderCtrl() const;

  int InsertColumn(int col, const LVCOLUMNA* column) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
  }
  int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int col) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(col))); }
  // The caller sets column->mask beforehand to say which members are wanted. For text, the buffer
  // and its size must be supplied as well.
  BOOL GetColumn(int col, LVCOLUMNA* column) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
  }
  BOOL SetColumn(int col, const LVCOLUMNA* column) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(column)));
  }
  int GetColumnWidth(int col) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col))); }
  // The width travels in the low 16 bits of the parameter, so the special width -1 goes out as
  // 0xFFFF.
  BOOL SetColumnWidth(int col, int cx) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), MAKELPARAM(cx, 0)));
  }

  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  // In a list with LVS_OWNERDATA this sets the number of rows. In an ordinary list it only
  // reserves memory and adds no items.
  BOOL SetItemCount(int n) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n))); }
  // Meant for LVS_OWNERDATA lists. The default flag keeps the control from repainting everything
  // when only the count changes.
  BOOL SetItemCountEx(int n, DWORD flags = LVSICF_NOINVALIDATEALL) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n), flags));
  }
  // Returns the index the item really got, or -1. In a sorted list this can differ from the one
  // asked for, so later calls should use the result.
  int InsertItem(const LVITEMA* item) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  int InsertItem(int index, LPCSTR text);
  int InsertItem(int index, LPCSTR text, int image);
  int InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
  // Later items move down by one, so a loop that deletes several should run from the highest index
  // to the lowest.
  BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  // item->mask and item->iItem are inputs: they say what to fetch and from which row.
  BOOL GetItem(LVITEMA* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(const LVITEMA* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
  CString GetItemText(int index, int subItem) const;
  int GetItemText(int index, int subItem, LPSTR buffer, int max) const;
  BOOL SetItemText(int index, int subItem, LPCSTR text);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  // Only the bits named in mask are meaningful in the result.
  UINT GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
  }
  BOOL SetItemState(int index, UINT state, UINT mask);
  // Only item->state and item->stateMask matter here; the row comes from index.
  BOOL SetItemState(int index, LVITEMA* item) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  // The search begins after start, so -1 includes item 0. Returns -1 when nothing matches, which
  // the selection methods turn into a null position.
  int GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
  }
  int GetSelectedCount() const { return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
  int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  // Like GetNextItem, it starts after the given index, and -1 searches from the beginning.
  int FindItem(LVFINDINFOA* info, int start = -1) const {
    return static_cast<int>(SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
  }
  // The caller fills in info->pt in client coordinates. The control writes the flags and the item,
  // and the result is -1 when no item is there.
  int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  int HitTest(CPoint pt, UINT* flags = nullptr) const;
  // Also reports the column, in info->iSubItem, which HitTest isn't meant for.
  int SubItemHitTest(LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int area, CRect& rect) const;
  BOOL EnsureVisible(int index, BOOL partialOK) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK));
  }
  BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
  // Marks the rows from first to last, both included, for repainting. They are drawn at the next
  // paint, so call UpdateWindow if it must happen at once.
  BOOL RedrawItems(int first, int last) {
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
  }
  BOOL Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
  // compare receives the lParam values of two items, not their indexes, with data as its third
  // argument. Items therefore need useful values from SetItemData before sorting. Indexes held
  // from before the sort may name other rows.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
  }
  // Measures the text alone; a column needs some extra width for padding to show it uncut.
  int GetStringWidth(LPCSTR text) const {
    return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
  }
  // order[i] is the index of the column shown at place i from the left, and count must cover all
  // columns.
  BOOL SetColumnOrderArray(int count, int* order) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  BOOL GetColumnOrderArray(int* order, int count = -1) const;
  // Called from OnChildNotify for owner-drawn lists. It draws nothing by default, so a class using
  // LVS_OWNERDRAWFIXED must override it.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  mutable CImageList* images_[3] = {nullptr, nullptr, nullptr};
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  // The TRUE asks for an immediate redraw, so the thumb visibly moves.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  // The minimum is set without redrawing and only the second message may redraw, so changing both
  // limits repaints at most once.
  void SetRange(int minVal, int maxVal, BOOL redraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, FALSE, minVal);
    SendMessage(TBM_SETRANGEMAX, redraw, maxVal);
  }
  void GetRange(int& minVal, int& maxVal) const {
    minVal = GetRangeMin();
    maxVal = GetRangeMax();
  }
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  void SetRangeMin(int v, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, v); }
  void SetRangeMax(int v, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, v); }
  // The distance moved by an arrow key; SetPageSize does the same for Page Up, Page Down and
  // clicks in the channel. Both return the previous size.
  int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
  int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
  int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
  // Has an effect only with the TBS_AUTOTICKS style. A frequency of 5 over the range 0 to 20 puts
  // a mark at every fifth position.
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
  BOOL SetTic(int pos) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, pos)); }
  void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, redraw); }
  int GetNumTics() const { return static_cast<int>(SendMessage(TBM_GETNUMTICS)); }
  // Returns the previous buddy window. With location TRUE the buddy sits left of a horizontal
  // slider or above a vertical one.
  CWnd* SetBuddy(CWnd* buddy, BOOL location = TRUE);
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Both limits are packed into one parameter of 16 bits each, lower in the low word: 0 and 100
  // give 0x00640000. Larger limits need SetRange32.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  void GetRange(int& lower, int& upper) const;
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  // Returns the previous position, as OffsetPos and StepIt do.
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  // Advances by the amount given to SetStep, or 10 if none was set. Going past the upper limit
  // starts again from the lower one.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
  COLORREF SetBarColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, c)); }
  COLORREF SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, c)); }
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
  LONG InsertItem(int index, const TCITEMA* item) {
    return static_cast<LONG>(SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  LONG InsertItem(int index, LPCSTR text);
  LONG InsertItem(int index, LPCSTR text, int image);
  // item->mask selects what is fetched and must be set by the caller.
  BOOL GetItem(int index, TCITEMA* item) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(int index, const TCITEMA* item) {
    return static_cast<BOOL>(SendMessage(TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
  // Returns the previous selection, or -1. The parent gets no TCN_SELCHANGE for a change made this
  // way, so the caller has to switch the visible page itself.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
  int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
  // Unless the control has the button style, moving the focus also selects the tab.
  void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  // Converts rect in place. TRUE goes from a display area to the window size needed around it;
  // FALSE goes from the window rectangle to the area left for the page.
  void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
  CImageList* SetImageList(CImageList* list);
  int GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
};

class CIPAddressCtrl : public CWnd {
  DECLARE_DYNAMIC(CIPAddressCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL IsBlank() const { return static_cast<BOOL>(SendMessage(IPM_ISBLANK)); }
  void ClearAddress() { SendMessage(IPM_CLEARADDRESS); }
  int GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const;
  // Returns the number of fields that aren't blank, so a result below 4 means the address is
  // incomplete. The overload with four bytes is built on this one.
  int GetAddress(DWORD& address) const {
    return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
  }
  void SetAddress(DWORD address) { SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(address)); }
  // Packs f0 into the highest byte, the order that GetAddress unpacks.
  void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) { SetAddress(static_cast<DWORD>(MAKEIPADDRESS(f0, f1, f2, f3))); }
  // Fields count from 0. A value above 3 puts the focus on the first blank field, or on the first
  // field if none is blank.
  void SetFieldFocus(WORD field) { SendMessage(IPM_SETFOCUS, field); }
  // The limits share one word with high in the upper byte: 10 to 20 is sent as 0x140A.
  void SetFieldRange(int field, BYTE low, BYTE high) {
    SendMessage(IPM_SETRANGE, static_cast<WPARAM>(field), MAKEIPRANGE(low, high));
  }
};
