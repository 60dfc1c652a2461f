/*
 * Wraps GDI handles and menus in objects, and draws simple solid shapes. The FromHandle functions
 * share per-thread tables of temporary wrappers, which refer to a handle without owning it; a
 * context object the caller makes does own its handle and gives it back in its destructor.
 * Selecting an object into a context returns the previous one as such a temporary wrapper, ready
 * to be selected back.
 */
#include "platform/afx/Gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"

namespace {

// Temporary wrappers of this thread. Wrappers of handles that no longer name
// an object are dropped when the table grows.
template <class W, class H>
struct Temps {
  std::map<H, std::unique_ptr<W>> table;
  ~Temps() {
    for (auto& [h, w] : table) Release(*w);
  }
  // Empties the wrapper before it is destroyed, so its destructor finds no handle to delete; the
  // handle belongs to someone else.
  static void Release(W& w) {
    if constexpr (std::is_base_of_v<CGdiObject, W>) {
      w.Detach();
    } else if constexpr (std::is_same_v<W, CMenu>) {
      w.Detach();
    } else {
      w.m_hDC = nullptr;
    }
  }
  // The same handle gives the same wrapper until that is dropped. Null gives null and adds no
  // entry.
  W* Get(H h) {
    if (!h) return nullptr;
    auto it = table.find(h);
    if (it != table.end()) return it->second.get();
    // Pruning comes before the insertion, so the new wrapper is not at risk. Live entries stay,
    // and the table may grow past 512.
    if (table.size() > 512) Prune();
    auto w = std::make_unique<W>();
    if constexpr (std::is_base_of_v<CGdiObject, W>) {
      w->m_hObject = h;
    } else if constexpr (std::is_same_v<W, CMenu>) {
      w->m_hMenu = h;
    } else {
      w->m_hDC = h;
      w->m_hAttribDC = h;
    }
    W* raw = w.get();
    table[h] = std::move(w);
    return raw;
  }
  void Drop(H h) {
    auto it = table.find(h);
    if (it == table.end()) return;
    Release(*it->second);
    table.erase(it);
  }
  // A wrapper pointer may become invalid here, so callers should not keep one for long. For
  // contexts the test also asks for a window: the wrapper of a memory context, which has none, is
  // dropped even while the context exists.
  void Prune() {
    for (auto it = table.begin(); it != table.end();) {
      bool alive;
      if constexpr (std::is_base_of_v<CGdiObject, W>)
        alive = ::GetObjectA(it->first, 0, nullptr) != 0;
      else if constexpr (std::is_same_v<W, CMenu>)
        alive = ::IsMenu(it->first);
      else
        alive = ::GetDeviceCaps(it->first, LOGPIXELSY) != 0 && ::WindowFromDC(it->first) != nullptr;
      if (!alive) {
        Release(*it->second);
        it = table.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// Tables are separate per type as well as per thread, so one handle can have both a CFont and a
// CGdiObject wrapper.
thread_local Temps<CDC, HDC> t_dcs;
thread_local Temps<CGdiObject, HGDIOBJ> t_objects;
thread_local Temps<CFont, HGDIOBJ> t_fonts;
thread_local Temps<CBrush, HGDIOBJ> t_brushes;
thread_local Temps<CPen, HGDIOBJ> t_pens;
thread_local Temps<CBitmap, HGDIOBJ> t_bitmaps;
thread_local Temps<CMenu, HMENU> t_menus;

}  // namespace

CFont* CFont::FromHandle(HFONT h) { return t_fonts.Get(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return t_brushes.Get(h); }
CPen* CPen::FromHandle(HPEN h) { return t_pens.Get(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return t_bitmaps.Get(h); }
CMenu* CMenu::FromHandle(HMENU h) { return t_menus.Get(h); }

namespace {
// Menus are made and tracked on the thread of their owner window.
thread_local std::vector<CMenu*> t_ownerDrawnMenus;
}  // namespace

void CMenu::SetDrawsOwnItems(bool on) {
  auto& menus = t_ownerDrawnMenus;
  // Removing first keeps a menu in the list at most once. The list holds plain pointers, so a menu
  // must be switched off before it is destroyed.
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
  if (on) menus.push_back(this);
}

// An exact match on the popup handle comes first. Failing that, the popup may be a submenu of a
// listed menu, so the item id is looked up by command, which searches submenus too; the first menu
// listed wins.
CMenu* CMenu::FindOwnerDrawn(HMENU popup, UINT itemId) {
  for (CMenu* m : t_ownerDrawnMenus)
    if (m->m_hMenu && m->m_hMenu == popup) return m;
  for (CMenu* m : t_ownerDrawnMenus)
    if (m->m_hMenu && ::GetMenuState(m->m_hMenu, itemId, MF_BYCOMMAND) != static_cast<UINT>(-1)) return m;
  return nullptr;
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC*) {
  // The added 360 rounds to the nearest pixel: pointSize 80 (8 points) gives 8040 / 720 = 11, so a
  // height of -11. The zeroed structure keeps a long face name terminated.
  LOGFONTA lf{};
  // Tenths of a point at 96 pixels per inch, as a character height.
  lf.lfHeight = -((pointSize * 96 + 360) / 720);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (faceName) strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
BOOL CBitmap::LoadBitmap(LPCSTR name) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), name)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
CSize CBitmap::GetBitmapDimension() const {
  // Reads the size in pixels from the bitmap itself; the zeroed record gives 0 by 0 if nothing is
  // filled in.
  BITMAP bm{};
  GetBitmap(&bm);
  return CSize(bm.bmWidth, bm.bmHeight);
}

CDC::~CDC() {
  // A context still attached belongs to this object (temporary wrappers are
  // emptied before they go).
  if (m_hDC) ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC h) { return t_dcs.Get(h); }
void CDC::DeleteTemp(CDC* dc) {
  if (!dc) return;
  auto it = t_dcs.table.find(dc->m_hDC);
  // Drops the wrapper only if it is the table's own for that handle, so a CDC the caller made is
  // left alone.
  if (it != t_dcs.table.end() && it->second.get() == dc) t_dcs.Drop(dc->m_hDC);
}
void CDC::DeleteTempHandle(HDC h) { t_dcs.Drop(h); }

BOOL CDC::Attach(HDC h) {
  // Refuses to replace a held handle, which would otherwise be lost without being released.
  if (m_hDC || !h) return FALSE;
  m_hDC = m_hAttribDC = h;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detaching first means the destructor will not delete the same handle again.
  BOOL ok = ::DeleteDC(Detach());
  return ok;
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CGdiObject* CDC::SelectStockObject(int index) {
  return t_objects.Get(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CFont* CDC::SelectObject(CFont* font) {
  if (!font) return nullptr;
  // The result wraps the font selected before; select it back before deleting the new one, as GDI
  // does not delete a selected object properly.
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush) return nullptr;
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}
CPen* CDC::SelectObject(CPen* pen) {
  if (!pen) return nullptr;
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!bitmap) return nullptr;
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  if (!r) return;
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(m_hDC, r, b);
  ::DeleteObject(b);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  RECT r{x, y, x + cx, y + cy};
  // Negative extents are turned round: x 10 with cx -1 covers column 9, which Draw3dRect relies
  // on.
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  FillSolidRect(&r, c);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  if (r) Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, so the top right and bottom left corners take the
  // bottomRight colour. At 0, 0 with size 10 by 5 the right edge is column 9 and the bottom edge
  // row 4.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
  if (m_hDC) {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the context back; without Detach the base destructor would call
    // DeleteDC on it.
    Detach();
  }
}

// A null window gives the context of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
  // A window's context is released, not deleted, and Detach leaves nothing for the base
  // destructor.
  if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, Detach());
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
BOOL CMenu::LoadMenu(LPCSTR name) { return Attach(::LoadMenuA(AfxGetResourceHandle(), name)); }

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  // The first call asks for the length alone, and the buffer then gets one more byte for the
  // terminator. A missing item gives an empty text.
  int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
  std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  ::GetMenuStringA(m_hMenu, id, buf.data(), n + 1, flags);
  text = buf.data();
  return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  // With TPM_RETURNCMD in the flags the result is the chosen command id, or 0 for none, rather
  // than a success flag.
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
