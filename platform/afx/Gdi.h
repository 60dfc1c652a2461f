// Device contexts and GDI objects of the framework: CDC (with the paint,
// client and window contexts), CGdiObject, CFont, CBrush, CPen, CBitmap,
// CRgn, and CMenu.
//
// FromHandle gives a temporary wrapper owned by the calling thread, freed
// when the context is released (CWnd::ReleaseDC, EndPaint) or the thread ends.
// GDI objects are deleted with their wrapper unless detached.
#pragma once

#include "platform/afx/Geometry.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"

// Thin wrappers that hold a raw GDI, device-context or menu handle and forward calls to the Win32
// function of the same kind. CGdiObject carries the ownership: the Create calls of fonts, brushes,
// pens, bitmaps and regions pass their new handle through Attach, and the destructor deletes what
// is still held. CDC draws with such objects once they are selected into it, and its derived
// classes tie a context to a window. CMenu repeats the attach, detach and destroy pattern for menu
// handles and adds hooks for owner-drawn items. Failures come back as return values, so callers
// test the result or the handle.
class CWnd;
class CGdiObject;
class CFont;
class CBrush;
class CPen;
class CBitmap;

// Owns one GDI handle of whatever kind, or none. Copying is disabled because two wrappers with the
// same handle would both delete it in their destructors.
class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  ~CGdiObject() override { DeleteObject(); }
  HGDIOBJ m_hObject = nullptr;
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Takes ownership of h only while the wrapper is empty; a second handle is refused and the first
  // one stays. A null h leaves the wrapper empty and returns FALSE, which is how a failed Win32
  // create call surfaces through the Create methods. Call DeleteObject or Detach before reusing a
  // wrapper for another object.
  BOOL Attach(HGDIOBJ h) {
    if (m_hObject) return FALSE;
    m_hObject = h;
    return h != nullptr;
  }
  // Hands the handle to the caller, who must then delete it. The wrapper is empty afterwards, so
  // its destructor does nothing and Attach works again.
  HGDIOBJ Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
  }
  // The handle is dropped even when the Win32 call fails, so a second call returns FALSE without
  // touching GDI. Select the object out of its device context first, since GDI does not delete a
  // pen, brush, font or bitmap that is still in use there.
  BOOL DeleteObject() {
    if (!m_hObject) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
  }
  // Returns the number of bytes written, or 0 on failure. The typed getters of the derived classes
  // pass their own structure size, so their result can be compared with that size.
  int GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }
  // A stock object belongs to the system. The wrapper will still call DeleteObject on it, which
  // Windows accepts without destroying the stock object.
  BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
};

class CFont : public CGdiObject {
 public:
  // The downcast is unchecked: it relies on the handle having come from a font call. The same
  // holds for the conversions in the sibling classes, because the base's Attach accepts an object
  // of another kind.
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  static CFont* FromHandle(HFONT h);
  BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCSTR faceName) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
  }
  // Height in tenths of a point, at 96 pixels per inch.
  BOOL CreatePointFont(int pointSize, LPCSTR faceName, class CDC* dc = nullptr);
  int GetLogFont(LOGFONTA* lf) const { return GetObject(sizeof(LOGFONTA), lf); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // A constructor cannot report failure, so after a failed creation the brush merely holds null;
  // GetSafeHandle tells the two cases apart. The three-argument CPen constructor behaves the same
  // way.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  static CBrush* FromHandle(HBRUSH h);
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  // Creates a private solid brush from the colour as it is now. The brush is owned and deleted
  // like the others, unlike the shared one from GetSysColorBrush, and it does not follow a later
  // change of the system colours.
  BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
  BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
  int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  static CPen* FromHandle(HPEN h);
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
};

class CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  static CBitmap* FromHandle(HBITMAP h);
  BOOL LoadBitmap(UINT id);
  BOOL LoadBitmap(LPCSTR name);
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
    return Attach(::CreateBitmap(width, height, planes, bits, data));
  }
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  CSize GetBitmapDimension() const;
};

class CRgn : public CGdiObject {
 public:
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  // A null rectangle gives FALSE before anything is created, so the wrapper keeps its state. The
  // rectangle overloads of the CDC shapes guard against null in the same way.
  BOOL CreateRectRgnIndirect(LPCRECT r) { return r && CreateRectRgn(r->left, r->top, r->right, r->bottom); }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
};

// Wraps a device context and forwards to GDI. The state set here (colours, modes, origin, selected
// objects) lives in the context, not in this object, so two wrappers of the same handle see the
// same state. Copying is disabled because the wrapper may own the handle.
class CDC : public CObject {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  ~CDC() override;
  // The inline drawing calls and the inline queries in this class all go to m_hDC; none of them
  // reads m_hAttribDC.
  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  static CDC* FromHandle(HDC h);
  // Frees the temporary wrapper (not the context) of a context that ends.
  static void DeleteTemp(CDC* dc);
  static void DeleteTempHandle(HDC h);
  BOOL Attach(HDC h);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  // Returns the level to give to RestoreDC later, or 0 on failure. Pairing the two is a short way
  // to undo several selections and mode changes at once.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  CWnd* GetWindow() const;

  CGdiObject* SelectStockObject(int index);
  // The typed overloads let the caller keep the object that was selected before and put it back.
  // Do that before the new object's wrapper goes out of scope, because its destructor deletes the
  // handle.
  CFont* SelectObject(CFont* font);
  CBrush* SelectObject(CBrush* brush);
  CPen* SelectObject(CPen* pen);
  CBitmap* SelectObject(CBitmap* bitmap);
  // The raw form returns the previous handle. For a region GDI returns a region-type code instead,
  // so the result must not be selected back in that case.
  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  // A null region removes the clipping. GDI works on a copy of the region, so the caller may
  // change or delete its own region afterwards.
  int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
  // Returns the kind of the resulting clip region; 0 is also GDI's error value, so a null
  // rectangle reads as a failure.
  int IntersectClipRect(LPCRECT r) { return r ? ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom) : 0; }
  CFont* GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  UINT SetTextAlign(UINT a) { return ::SetTextAlign(m_hDC, a); }
  // Returns the previous origin so that the caller can restore it. The local starts at zero, so a
  // failed call yields (0, 0) and not an uninitialised point.
  CPoint SetViewportOrg(int x, int y) {
    POINT o{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &o);
    return o;
  }
  CPoint GetViewportOrg() const {
    POINT o{0, 0};
    ::GetViewportOrgEx(m_hDC, &o);
    return o;
  }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // Returns the old pen position. LineTo starts from the position set here and moves it to its own
  // end point, so consecutive LineTo calls form a connected path.
  CPoint MoveTo(int x, int y) {
    POINT o{0, 0};
    ::MoveToEx(m_hDC, x, y, &o);
    return o;
  }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return r && Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL RoundRect(LPCRECT r, POINT p) { return r && ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, p.x, p.y); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return r && Ellipse(r->left, r->top, r->right, r->bottom); }
  // Polygon closes the figure and fills it with the current brush, while Polyline leaves it open
  // and uses only the pen.
  BOOL Polygon(const POINT* pts, int n) { return ::Polygon(m_hDC, pts, n); }
  BOOL Polyline(const POINT* pts, int n) { return ::Polyline(m_hDC, pts, n); }
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
  void FillSolidRect(LPCRECT r, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  // Two-colour frame, as the framework draws it: four solid fills.
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // A null source passes a null context, which suits only raster operations that need no source,
  // such as BLACKNESS or WHITENESS.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  // Source pixels equal to clr are left out. The source and target sizes are separate, so the
  // picture is scaled when they differ.
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT clr) {
    return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, clr);
  }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }
  // Draws the icon scaled to size. The flags and the brush are unnamed and ignored, so a disabled
  // state passed here does not change the picture.
  BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT, HBRUSH = nullptr) {
    return ::DrawIconEx(m_hDC, pt.x, pt.y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
  }

  BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }
  // The length comes from the string object, so text after an embedded zero is still drawn; the
  // pointer form needs an explicit length.
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT length, const INT* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, r, text, length, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& text, const INT* dx) {
    return ExtTextOut(x, y, options, r, text, static_cast<UINT>(text.GetLength()), dx);
  }
  int DrawText(LPCSTR text, int length, LPRECT r, UINT format) { return ::DrawTextA(m_hDC, text, length, r, format); }
  int DrawText(const CString& text, LPRECT r, UINT format) { return DrawText(text, text.GetLength(), r, format); }
  // Measures with the font selected at the time, so select the drawing font first. A failed call
  // gives a size of 0 by 0.
  CSize GetTextExtent(LPCSTR text, int length) const {
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, length, &s);
    return s;
  }
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hDC, tm); }
};

// The protected handle identifies the window by HWND and not by a CWnd pointer. As with any
// derived class, its destructor body runs before CDC's, so the window-specific ending comes first.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

// Owns a menu handle in the way CGdiObject owns a GDI handle. DestroyMenu also destroys the
// submenus, so handles taken from GetSubMenu become invalid with the parent.
class CMenu : public CObject {
 public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  ~CMenu() override { DestroyMenu(); }
  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  static CMenu* FromHandle(HMENU h);

  // Refuses a second menu while one is held, so call DestroyMenu or Detach before creating or
  // attaching another. A null handle reports FALSE.
  BOOL Attach(HMENU h) {
    if (m_hMenu) return FALSE;
    m_hMenu = h;
    return h != nullptr;
  }
  // Needed when something else takes over the menu: a menu assigned to a window is destroyed with
  // that window, and the destructor here would otherwise destroy it as well.
  HMENU Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
  }
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(LPCSTR name);
  BOOL DestroyMenu() {
    if (!m_hMenu) return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return ok;
  }
  // Windows gives a null handle when the position holds no popup, so check the result before using
  // it.
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  // Windows reports failure as -1, which becomes 4294967295 after the cast. Compare with
  // static_cast<UINT>(-1) before using the count as a loop limit.
  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  // An item that opens a submenu has no command id and yields static_cast<UINT>(-1).
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPSTR buffer, int max, UINT flags) const {
    return ::GetMenuStringA(m_hMenu, id, buffer, max, flags);
  }
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  // The defaults make a separator a single argument: AppendMenu(MF_SEPARATOR). With MF_POPUP, id
  // carries the submenu's handle, which is why it is pointer-sized.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::AppendMenuA(m_hMenu, flags, id, text); }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::InsertMenuA(m_hMenu, position, flags, id, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::ModifyMenuA(m_hMenu, position, flags, id, text);
  }
  // RemoveMenu detaches a submenu and leaves it alive for reuse, while DeleteMenu destroys it
  // along with the item.
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
  UINT EnableMenuItem(UINT id, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable)); }
  BOOL SetDefaultItem(UINT item, BOOL byPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPos); }
  // byPos comes last here so that it can default to a command id, whereas Win32 takes it before
  // the structure. Set info's cbSize and fMask before the call.
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE) {
    return ::GetMenuItemInfoA(m_hMenu, item, byPos, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE) {
    return ::SetMenuItemInfoA(m_hMenu, item, byPos, info);
  }
  // The menu stores the handles without owning them, so both bitmaps must outlive their use in the
  // menu. A null pointer selects the system's default mark for that state.
  BOOL SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
    return ::SetMenuItemBitmaps(m_hMenu, position, flags, unchecked ? static_cast<HBITMAP>(*unchecked) : nullptr,
                                checked ? static_cast<HBITMAP>(*checked) : nullptr);
  }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
  // Does nothing unless a derived class overrides it; CIconMenu does so for both hooks.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // The menu object of this thread that draws owner-drawn item `itemId` of
  // `popup` (the menu itself or one of its popups); null when none does.
  // The owner window's WM_MEASUREITEM and WM_DRAWITEM for such an item reach
  // that object's MeasureItem and DrawItem.
  static CMenu* FindOwnerDrawn(HMENU popup, UINT itemId);

 protected:
  // Whether this object draws its owner-drawn items (see FindOwnerDrawn).
  void SetDrawsOwnItems(bool on);
};
