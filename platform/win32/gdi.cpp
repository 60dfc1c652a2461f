/*
 * Imitates the drawing and menu half of the Windows API by recording: a drawing call turns into a
 * PaintOp appended to the list of a window or of a memory bitmap, and no pixels are produced here.
 * Handles are plain numbers that look up entries in one process-wide Store, which public calls
 * reach through S(), mostly under its recursive mutex. A device context holds the selected
 * handles, colours and origin that Draw and Record read when an operation is stored. Blit replays
 * a bitmap's list into another target, and the sim functions at the end hand copies of the lists
 * to the caller. Menus are trees of items in the same Store; TrackPopupMenu shows one and takes
 * its answer from a chooser or a queue. Store::Follow drops recordings and pending choices when
 * the current machine changes, so functions that touch them call it first.
 */
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/sim/Machine.h"
#include "platform/sim/Paint.h"
#include "platform/win32/errors.h"
#include "platform/win32/popupmenu.h"
#include "platform/win32/user.h"

namespace {

// Tells which fields of an Obj are meaningful. Cursors are stored as kIcon by LoadCursorA, which
// is why the icon functions accept them too.
enum class Kind { kFont, kBrush, kPen, kBitmap, kIcon, kCursor, kRegion, kDC };

// The content of a bitmap or icon: a picture that came from a registered resource, a list of
// drawing done through a memory context, or both. Blit copies the resource first and the drawing
// on top of it.
struct Image {
  int width = 16;
  int height = 16;
  // Zero means that the image did not come from a resource; Blit then emits no picture operation
  // for it.
  WORD resourceId = 0;
  std::string name;
  const IMAGERESOURCEDATA* resource = nullptr;  // its pixels, when it has them
  std::vector<sim::PaintOp> ops;  // what was drawn into a memory bitmap
};

// Hands a drawing of an image its resource's pixels, when it has them.
void SetImagePixels(const Image& image, sim::PaintOp* op) {
  // Without pixels the operation still carries the resource id and name its caller gave it, so the
  // image stays identifiable in the recording.
  if (!image.resource || !image.resource->pixels) return;
  op->pixels = image.resource->pixels;
  op->pixelsWidth = image.resource->width;
  op->pixelsHeight = image.resource->height;
  // The stride equals the width because a whole image is handed over. RecordImage sets a larger
  // stride when it passes a part of a strip.
  op->pixelsStride = image.resource->width;
}

// What SaveDC pushes and RestoreDC brings back, copied by value. The handles in it are not owned:
// ReleaseSelected compares against them to decide whether a deleted object may go.
struct DcState {
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF bk = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  POINT pos{0, 0};
  // The viewport origin. Record adds it at the moment of drawing, so moving it later leaves
  // earlier operations where they were.
  POINT org{0, 0};
  UINT align = 0;
};

// One record for each kind of object, with the kind deciding which fields count. Fields of the
// other kinds keep their defaults.
struct Obj {
  Kind kind = Kind::kFont;
  // Shared objects: DeleteObject and DestroyIcon report success for them but leave them in the
  // Store.
  bool stock = false;
  // Set by DeleteObject. The entry goes at once if no context has it selected, otherwise when the
  // last such context lets go of it.
  bool deletePending = false;
  LOGFONTA font{};
  LOGBRUSH brush{};
  LOGPEN pen{};
  Image image;
  RECT region{0, 0, 0, 0};
  // Device contexts.
  HWND hwnd = nullptr;
  // A memory context draws into its selected bitmap; any other context draws into the painting of
  // its window.
  bool memory = false;
  bool paint = false;
  DcState state;
  std::vector<DcState> saved;
};

// For an item with MF_POPUP the submenu is in sub and id stays 0; for an owner-drawn item the
// caller's pointer is in data and the text stays empty.
struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
};
struct Menu {
  std::vector<MenuItem> items;
  bool popup = false;
  UINT defaultItem = static_cast<UINT>(-1);
};

// The state behind every handle. The mutex is recursive because the functions call one another
// while holding it, for instance ExtTextOutA calls TextOutA and DrawIconEx calls Draw.
struct Store {
  std::recursive_mutex mutex;
  // Handles count up from here in steps of 4, the first being 0x4004. Objects and menus share the
  // counter, so their numbers do not collide, and they stay clear of the small values 1 to 31 that
  // BrushColor reads as system colours.
  uintptr_t next = 0x4000;
  std::map<uintptr_t, Obj> objects;
  // The device contexts among them: an object deleted while selected into
  // one waits for it, and a page that draws deletes thousands.
  std::set<uintptr_t> dcs;
  std::map<uintptr_t, Menu> menus;
  // Operations by window in drawing order, with coordinates already moved by the viewport origin.
  // A context for no window records under the null key.
  std::map<HWND, std::vector<sim::PaintOp>> paintings;
  std::map<HWND, HMENU> windowMenus;
  // The tables hold the caller's pointers, not copies, so registered data must stay alive as long
  // as it can be loaded or a loaded image is in use.
  std::map<std::pair<HINSTANCE, WORD>, const IMAGERESOURCEDATA*> bitmaps, icons;
  std::map<std::pair<HINSTANCE, WORD>, const MENUTEMPLATEDATA*> menuTemplates;
  std::map<int, uintptr_t> stock;
  std::map<int, uintptr_t> sysBrushes;
  // Command ids for coming popup menus, used first in, first out, one for each menu shown while no
  // chooser is set.
  std::deque<UINT> choices;
  std::function<UINT(const sim::PopupMenuView&)> chooser;
  std::vector<sim::PopupMenuView> shown;
  sim::Machine* machine = nullptr;
  HCURSOR cursor = nullptr;

  // Recordings and choices belong to one machine; a new machine starts clean.
  void Follow() {
    // Call this before storing anything that belongs to the machine. If a value were stored first,
    // the next call that follows a changed machine would clear it again.
    sim::Machine* m = sim::Machine::Current();
    if (m != machine) {
      machine = m;
      paintings.clear();
      choices.clear();
      chooser = nullptr;
      shown.clear();
      windowMenus.clear();
    }
  }
  uintptr_t Add(Obj o) {
    // Stepping before use keeps 0 free, which callers read as a null handle.
    uintptr_t h = (next += 4);
    if (o.kind == Kind::kDC) dcs.insert(h);
    objects.emplace(h, std::move(o));
    return h;
  }
  void Erase(const void* h) {
    objects.erase(reinterpret_cast<uintptr_t>(h));
    // Both containers must change together: ReleaseSelected looks up each entry of dcs with at(),
    // which throws for a context that is no longer among the objects.
    dcs.erase(reinterpret_cast<uintptr_t>(h));
  }
  // A handle of another kind counts as not found. The returned pointer survives later additions,
  // since map nodes do not move, but not the erasing of that same object.
  Obj* Find(const void* h, Kind k) {
    auto it = objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == objects.end() || it->second.kind != k) return nullptr;
    return &it->second;
  }
  Obj* Find(const void* h) {
    auto it = objects.find(reinterpret_cast<uintptr_t>(h));
    return it == objects.end() ? nullptr : &it->second;
  }
  Menu* FindMenu(HMENU m) {
    auto it = menus.find(reinterpret_cast<uintptr_t>(m));
    return it == menus.end() ? nullptr : &it->second;
  }
};

Store& S() {
  static Store* s = new Store;  // outlives every static object that deletes GDI objects
  return *s;
}

// Turns a Store key into the handle type the API wants. The value is only a number; following it
// as a pointer would be invalid.
template <class H>
H Handle(uintptr_t v) {
  return reinterpret_cast<H>(v);
}

// Indexed by the COLOR_ constants, 0 to 30. COLOR_WINDOW, for example, is 5 and gives white.
const COLORREF kSysColors[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216)};

// Average character width in thousandths of the character height, by face name without regard to
// case. Faces not named here share the last value, which keeps text layout independent of
// installed fonts.
int FaceWidth(const char* face) {
  if (strcasecmp(face, "Trebuchet MS") == 0) return 500;
  if (strcasecmp(face, "Arial") == 0) return 520;
  return 545;
}

LOGFONTA DefaultFont() {
  LOGFONTA lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  strcpy(lf.lfFaceName, "MS Shell Dlg");
  return lf;
}

// Makes a stock object on first request and caches its handle, so repeated calls give the same
// number. An unknown index returns 0 and caches nothing. The caller must hold the lock.
uintptr_t StockObject(Store& s, int index) {
  auto it = s.stock.find(index);
  if (it != s.stock.end()) return it->second;
  Obj o;
  o.stock = true;
  switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: case NULL_BRUSH: {
      static const COLORREF c[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                   RGB(0, 0, 0), 0};
      o.kind = Kind::kBrush;
      o.brush.lbStyle = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
      // The colour table relies on the brush constants running from WHITE_BRUSH as 0 to NULL_BRUSH
      // as 5. The last entry only fills the place, since a null brush is marked by its style.
      o.brush.lbColor = c[index];
      break;
    }
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN:
      o.kind = Kind::kPen;
      o.pen.lopnStyle = index == NULL_PEN ? PS_NULL : PS_SOLID;
      o.pen.lopnWidth.x = 1;
      o.pen.lopnColor = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
      break;
    case ANSI_VAR_FONT: case SYSTEM_FONT: case DEFAULT_GUI_FONT:
      o.kind = Kind::kFont;
      o.font = DefaultFont();
      if (index == SYSTEM_FONT) {
        o.font.lfHeight = 16;
        o.font.lfWeight = FW_BOLD;
        strcpy(o.font.lfFaceName, "System");
      }
      break;
    default:
      return 0;
  }
  uintptr_t h = s.Add(o);
  s.stock[index] = h;
  return h;
}

// Character height in pixels of a font (the absolute value of a negative
// height; a positive height is the cell, of which the character is 7/8).
int CharHeight(const LOGFONTA& lf) {
  if (lf.lfHeight < 0) return -lf.lfHeight;
  if (lf.lfHeight == 0) return 11;
  // A positive height of 16 gives 16 * 7 / 8 = 14. The lower bound of 1 keeps tiny fonts from
  // measuring as nothing.
  return std::max(1, static_cast<int>(lf.lfHeight) * 7 / 8);
}
// An explicit width in the font wins. Otherwise the height is scaled by the face: the default font
// has height 11, so 11 * 545 / 1000 = 5.995 rounds to 6 pixels. The result is at least 1, so
// DrawTextA can divide by it.
int AveWidth(const LOGFONTA& lf) {
  if (lf.lfWidth > 0) return lf.lfWidth;
  return std::max(1, static_cast<int>(std::lround(CharHeight(lf) * FaceWidth(lf.lfFaceName) / 1000.0)));
}

// Falls back to the default font when the context's font handle no longer names a font. The
// reference points into the Store, so use it only while the lock is held.
const LOGFONTA& DcFont(Store& s, Obj& dc) {
  if (Obj* f = s.Find(dc.state.font, Kind::kFont)) return f->font;
  static const LOGFONTA def = DefaultFont();
  return def;
}

Obj* Dc(Store& s, HDC hdc) { return s.Find(hdc, Kind::kDC); }

// Chooses the list that a context draws into. A memory context without a bitmap has none and its
// drawing is dropped; for a window the list is created on first use.
std::vector<sim::PaintOp>* Target(Store& s, Obj& dc) {
  if (dc.memory) {
    if (Obj* bmp = s.Find(dc.state.bitmap, Kind::kBitmap)) return &bmp->image.ops;
    return nullptr;
  }
  return &s.paintings[dc.hwnd];
}

RECT Offset(const RECT& r, POINT org) { return RECT{r.left + org.x, r.top + org.y, r.right + org.x, r.bottom + org.y}; }

// Stores the operation in device coordinates. The origin has to be added to the rectangle and to
// each point, because lines and polygons carry their shape in the points and leave the rectangle
// empty.
void Record(Store& s, Obj& dc, sim::PaintOp op) {
  auto* t = Target(s, dc);
  if (!t) return;
  op.rect = Offset(op.rect, dc.state.org);
  for (auto& p : op.points) {
    p.x += dc.state.org.x;
    p.y += dc.state.org.y;
  }
  t->push_back(std::move(op));
}

// Resolves a brush to a colour. Values 1 to 31 are not handles but a system colour index plus one:
// (HBRUSH)(COLOR_WINDOW + 1) is 6 and reads entry 5. For those, hollow is left untouched, so
// callers set it to false beforehand. An unknown handle counts as hollow with colour 0.
COLORREF BrushColor(Store& s, HBRUSH b, bool* hollow = nullptr) {
  uintptr_t v = reinterpret_cast<uintptr_t>(b);
  if (v > 0 && v <= 31) return kSysColors[v - 1];  // (HBRUSH)(COLOR_x + 1)
  if (Obj* o = s.Find(b, Kind::kBrush)) {
    if (hollow) *hollow = o->brush.lbStyle == BS_NULL;
    return o->brush.lbColor;
  }
  if (hollow) *hollow = true;
  return 0;
}

// Second half of a deletion: erases an object marked by DeleteObject once no context has it as its
// current selection. Call it whenever a context stops using a handle. Handles that are unknown,
// null or not marked are ignored.
void ReleaseSelected(Store& s, const void* h) {
  Obj* o = s.Find(h);
  if (!o || !o->deletePending) return;
  for (uintptr_t dc : s.dcs) {
    const DcState& st = s.objects.at(dc).state;
    if (st.font == h || st.brush == h || st.pen == h || st.bitmap == h) return;
  }
  s.Erase(h);
}

// Builds a context with the stock objects selected, so that a first SelectObject has a font, brush
// or pen to return. A bitmap is not preselected.
HDC NewDc(Store& s, HWND hwnd, bool memory, bool paint) {
  Obj o;
  o.kind = Kind::kDC;
  o.hwnd = hwnd;
  o.memory = memory;
  o.paint = paint;
  o.state.font = Handle<HFONT>(StockObject(s, SYSTEM_FONT));
  o.state.brush = Handle<HBRUSH>(StockObject(s, WHITE_BRUSH));
  o.state.pen = Handle<HPEN>(StockObject(s, BLACK_PEN));
  if (hwnd) {
    // A window's context starts with the window's font, as controls do on WM_PAINT.
    HFONT f = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    if (f && s.Find(f, Kind::kFont)) o.state.font = f;
  }
  return Handle<HDC>(s.Add(o));
}

}  // namespace

// ---------------------------------------------------------------------------
DWORD GetSysColor(int index) { return index >= 0 && index < 31 ? kSysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
  // Checked before the table is read, since the index comes straight from the caller.
  if (index < 0 || index >= 31) return nullptr;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.sysBrushes.find(index);
  if (it != s.sysBrushes.end()) return Handle<HBRUSH>(it->second);
  Obj o;
  o.kind = Kind::kBrush;
  // Marked as stock so that a caller who deletes the brush does not invalidate the cached handle
  // that later calls return.
  o.stock = true;
  o.brush.lbColor = kSysColors[index];
  uintptr_t h = s.Add(o);
  s.sysBrushes[index] = h;
  return Handle<HBRUSH>(h);
}

HGDIOBJ GetStockObject(int index) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return reinterpret_cast<HGDIOBJ>(StockObject(s, index));
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj o;
  o.kind = Kind::kFont;
  o.font = *lf;
  // The caller's face name may fill the whole array. The forced end is needed because FaceWidth
  // compares it as a zero-terminated string.
  o.font.lfFaceName[LF_FACESIZE - 1] = 0;
  return Handle<HFONT>(s.Add(o));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 characters into a zeroed record, so a longer name is cut and
  // still ends in zero.
  if (faceName) strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj o;
  o.kind = Kind::kBrush;
  o.brush = *lb;
  return Handle<HBRUSH>(s.Add(o));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj o;
  o.kind = Kind::kPen;
  o.pen.lopnStyle = static_cast<UINT>(style);
  o.pen.lopnWidth.x = width;
  o.pen.lopnColor = color;
  return Handle<HPEN>(s.Add(o));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateBitmap(width, height, 1, 32, nullptr); }

// Planes, depth and initial bits are ignored: the bitmap starts as an empty list of operations,
// and GetObjectA reports it as 32 bits per pixel. A size of zero is accepted, a negative one is
// refused.
HBITMAP CreateBitmap(int width, int height, UINT, UINT, const void*) {
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj o;
  o.kind = Kind::kBitmap;
  o.image.width = width;
  o.image.height = height;
  return Handle<HBITMAP>(s.Add(o));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj o;
  o.kind = Kind::kRegion;
  o.region = RECT{left, top, right, bottom};
  return Handle<HRGN>(s.Add(o));
}

// The corner sizes are dropped; the region is kept as its bounding rectangle.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int, int) {
  return CreateRectRgn(left, top, right, bottom);
}

// Copies the description of an object. With a null buffer it returns the size needed; a buffer
// that is too small gives 0 and nothing is written.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(obj);
  if (!o) return 0;
  auto copy = [&](const void* src, int n) {
    if (!out) return n;
    if (size < n) return 0;
    memcpy(out, src, static_cast<size_t>(n));
    return n;
  };
  switch (o->kind) {
    case Kind::kFont: return copy(&o->font, sizeof(LOGFONTA));
    case Kind::kBrush: return copy(&o->brush, sizeof(LOGBRUSH));
    case Kind::kPen: return copy(&o->pen, sizeof(LOGPEN));
    case Kind::kBitmap:
    case Kind::kIcon: {
      // The row size follows from 32 bits per pixel, so a width of 16 gives 64 bytes. The bits
      // pointer is null because the Store keeps operations, not pixels.
      BITMAP bm{0, o->image.width, o->image.height, o->image.width * 4, 1, 32, nullptr};
      return copy(&bm, sizeof(BITMAP));
    }
    default: return 0;
  }
}

BOOL DeleteObject(HGDIOBJ obj) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(obj);
  // Contexts are refused here; they end through ReleaseDC or DeleteDC, which also release what was
  // selected into them.
  if (!o || o->kind == Kind::kDC) return FALSE;
  if (o->stock) return TRUE;
  // Mark first, then try to release: ReleaseSelected ignores objects without the mark. If the
  // object is still selected, the handle keeps working for that context and the call reports
  // success all the same.
  o->deletePending = true;
  ReleaseSelected(s, obj);
  return TRUE;
}

// ---------------------------------------------------------------------------
namespace {
// Registering the same module and id again replaces the earlier pointer. Images that were already
// loaded keep the one they started with.
BOOL RegisterImage(bool icon, HINSTANCE module, WORD id, const IMAGERESOURCEDATA* image) {
  if (!image) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  (icon ? s.icons : s.bitmaps)[{module, id}] = image;
  return TRUE;
}
}  // namespace

BOOL RegisterBitmapResource(HINSTANCE module, WORD id, const IMAGERESOURCEDATA* image) {
  return RegisterImage(false, module, id, image);
}

BOOL RegisterIconResource(HINSTANCE module, WORD id, const IMAGERESOURCEDATA* image) {
  return RegisterImage(true, module, id, image);
}

namespace {
// Looks for the module's own entry, then for one registered without a module. Only a caller who
// passes no module gets the last resort, the first entry with that id in any module.
template <class T>
const T* FindResource(const std::map<std::pair<HINSTANCE, WORD>, const T*>& table, HINSTANCE module, WORD id) {
  auto it = table.find({module, id});
  if (it != table.end()) return it->second;
  it = table.find({nullptr, id});
  if (it != table.end()) return it->second;
  if (!module)
    for (auto& [k, v] : table)
      if (k.second == id) return v;
  return nullptr;
}

// Only numeric ids are supported; a string name fails just as an unknown id does. Each successful
// call makes a new object that points to the shared resource data.
HANDLE LoadImageResource(HINSTANCE module, LPCSTR name, bool icon) {
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const IMAGERESOURCEDATA* r = FindResource(icon ? s.icons : s.bitmaps, module, id);
  Obj o;
  o.kind = icon ? Kind::kIcon : Kind::kBitmap;
  o.image.resourceId = id;
  if (r) {
    o.image.width = r->width;
    o.image.height = r->height;
    o.image.name = r->name ? r->name : "";
    o.image.resource = r;
  } else if (icon && id >= 32512 && id <= 32518) {
    // The ids of Windows' standard icons work without registration, as named 32 by 32 placeholders
    // without pixels. A registered icon with the same id was found earlier and takes precedence.
    o.image.width = o.image.height = 32;
    o.image.name = "standard";
    o.stock = true;
  } else {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(s.Add(o));
}
}  // namespace

// Returns 0 both for a handle that is no image and for an image that was not loaded from a
// resource.
WORD GetImageResourceId(HANDLE image) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(image);
  return o && (o->kind == Kind::kBitmap || o->kind == Kind::kIcon) ? o->image.resourceId : 0;
}

const IMAGERESOURCEDATA* GetImageResourceData(HANDLE image) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(image);
  return o && (o->kind == Kind::kBitmap || o->kind == Kind::kIcon) ? o->image.resource : nullptr;
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  return reinterpret_cast<HBITMAP>(LoadImageResource(module, name, false));
}
HICON LoadIconA(HINSTANCE module, LPCSTR name) { return reinterpret_cast<HICON>(LoadImageResource(module, name, true)); }

// Does not fail for an unknown cursor: it only notes the id, or 0 for a string name. Being marked
// as stock, the object survives DestroyCursor.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj o;
  o.kind = Kind::kIcon;
  o.stock = true;
  o.image.resourceId = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  o.image.name = "cursor";
  return reinterpret_cast<HCURSOR>(s.Add(o));
}

HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (flags & LR_LOADFROMFILE) {
    // Image files are not read by this stand-in; the call fails as for a missing file.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  HANDLE h = type == IMAGE_CURSOR ? reinterpret_cast<HANDLE>(LoadCursorA(module, name))
                                  : LoadImageResource(module, name, type == IMAGE_ICON);
  // Only the size reported and drawn changes; the resource keeps its own pixel size, which
  // SetImagePixels passes along. A zero or negative measure leaves that side as loaded.
  if (h && (cx > 0 || cy > 0)) {
    Store& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (Obj* o = s.Find(h)) {
      if (cx > 0) o->image.width = cx;
      if (cy > 0) o->image.height = cy;
    }
  }
  return h;
}

HICON CopyIcon(HICON icon) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(icon, Kind::kIcon);
  if (!o) return nullptr;
  Obj copy = *o;
  // The copy belongs to the caller, so DestroyIcon must be able to remove it even when the source
  // was a stock icon.
  copy.stock = false;
  return Handle<HICON>(s.Add(copy));
}

BOOL DestroyIcon(HICON icon) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(icon, Kind::kIcon);
  if (!o) return FALSE;
  if (!o->stock) s.Erase(icon);
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Keeps the handle without checking it and returns the previous one, which is null before the
// first call.
HCURSOR SetCursor(HCURSOR cursor) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  HCURSOR old = s.cursor;
  s.cursor = cursor;
  return old;
}

HCURSOR GetCursor() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return s.cursor;
}

// The hot spot is taken as the middle, 16 and 16 for a 32 by 32 image. Both bitmap handles are
// null, so the caller gets nothing to delete.
BOOL GetIconInfo(HICON icon, PICONINFO info) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(icon, Kind::kIcon);
  if (!o || !info) return FALSE;
  *info = ICONINFO{TRUE, static_cast<DWORD>(o->image.width / 2), static_cast<DWORD>(o->image.height / 2), nullptr,
                   nullptr};
  return TRUE;
}

// ---------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  RECT client{0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  ValidateRect(hwnd, nullptr);
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.Follow();
  // GetDC leaves this list alone, so drawing outside a paint cycle is added after the last
  // painting.
  s.paintings[hwnd].clear();
  HDC dc = NewDc(s, hwnd, false, true);
  if (ps) {
    memset(ps, 0, sizeof *ps);
    ps->hdc = dc;
    ps->fErase = TRUE;
    ps->rcPaint = client;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return ps ? ReleaseDC(hwnd, ps->hdc) : FALSE; }

// A null window is allowed and gives a context that belongs to no window. A handle that is not
// null must name an existing window.
HDC GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.Follow();
  return NewDc(s, hwnd, false, false);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

namespace {
// Ends a context of either sort. ReleaseDC, DeleteDC and EndPaint all arrive here.
BOOL FreeDc(HDC hdc) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return FALSE;
  // The state is copied because Erase destroys the context. Erasing must come before the releases,
  // or ReleaseSelected would still find these objects selected here and keep them.
  DcState st = dc->state;
  s.Erase(hdc);
  for (const void* h : {static_cast<const void*>(st.font), static_cast<const void*>(st.brush),
                        static_cast<const void*>(st.pen), static_cast<const void*>(st.bitmap)})
    ReleaseSelected(s, h);
  return TRUE;
}
}  // namespace

int ReleaseDC(HWND, HDC hdc) { return FreeDc(hdc); }

// The new context has no bitmap, so whatever is drawn before one is selected is dropped by Target.
HDC CreateCompatibleDC(HDC) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return NewDc(s, nullptr, true, false);
}

BOOL DeleteDC(HDC hdc) { return FreeDc(hdc); }

// Returns the depth after saving, counted from 1. RestoreDC takes that number to come back to this
// very state.
int SaveDC(HDC hdc) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

// A positive number names a level from SaveDC, a negative one counts back from the latest. With
// three saved states, 1 means index 0, -1 means index 2, and -5 is limited to index 0.
BOOL RestoreDC(HDC hdc, int saved) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  size_t n = dc->saved.size();
  size_t index = saved < 0 ? n - std::min(n, static_cast<size_t>(-saved)) : static_cast<size_t>(saved) - 1;
  // Zero names no level, and a level beyond the depth is refused without touching the state.
  if (saved == 0 || index >= n) return FALSE;
  dc->state = dc->saved[index];
  // Drops the restored state along with the ones saved after it, so each level can be restored
  // once.
  dc->saved.resize(index);
  return TRUE;
}

// The kind of the object decides which slot it goes into. The previous handle is returned for the
// caller to put back later, and if that object was waiting for deletion it goes now.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  Obj* o = s.Find(obj);
  if (!dc || !o) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case Kind::kFont:
      old = dc->state.font;
      dc->state.font = static_cast<HFONT>(obj);
      break;
    case Kind::kBrush:
      old = dc->state.brush;
      dc->state.brush = static_cast<HBRUSH>(obj);
      break;
    case Kind::kPen:
      old = dc->state.pen;
      dc->state.pen = static_cast<HPEN>(obj);
      break;
    case Kind::kBitmap:
      // Bitmaps can be selected into memory contexts only, as in Windows; a window's context keeps
      // its own list.
      if (!dc->memory) return nullptr;
      old = dc->state.bitmap;
      dc->state.bitmap = static_cast<HBITMAP>(obj);
      if (!old) old = obj;  // the framework restores whatever it got back
      break;
    case Kind::kRegion:
      // A region is accepted but not kept, and the answer is a region type instead of a previous
      // handle.
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SIMPLEREGION));
    default:
      return nullptr;
  }
  // Without this test, selecting the handle already in place would ask to release an object that
  // is still in use.
  if (old != obj) ReleaseSelected(s, old);
  return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_FONT: return dc->state.font;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BITMAP: return dc->state.bitmap;
    default: return nullptr;
  }
}

// Describes a fixed display: 96 dots per inch and 32 bits per pixel, with the size taken from the
// system metrics. NUMCOLORS is -1, the usual answer for more than 8 bits per pixel.
int GetDeviceCaps(HDC, int index) {
  switch (index) {
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

HWND WindowFromDC(HDC hdc) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  return dc ? dc->hwnd : nullptr;
}

// Writes a colour setter that swaps the field and returns the old value for the caller to restore.
// A bad handle gives CLR_INVALID, which is no valid colour. The new value affects later drawing
// only, since operations copy their colours.
#define DC_SETTER(name, field, type)                  \
  type name(HDC hdc, type v) {                         \
    Store& s = S();                                    \
    std::lock_guard<std::recursive_mutex> lock(s.mutex); \
    Obj* dc = Dc(s, hdc);                              \
    if (!dc) return static_cast<type>(CLR_INVALID);    \
    type old = static_cast<type>(dc->state.field);     \
    dc->state.field = v;                               \
    return old;                                        \
  }
DC_SETTER(SetBkColor, bk, COLORREF)
DC_SETTER(SetTextColor, text, COLORREF)
#undef DC_SETTER

int SetBkMode(HDC hdc, int mode) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return 0;
  int old = dc->state.bkMode;
  dc->state.bkMode = mode;
  return old;
}

// Alignment is only stored here; TextOutA reads it when it places the text.
UINT SetTextAlign(HDC hdc, UINT align) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return 0;
  UINT old = dc->state.align;
  dc->state.align = align;
  return old;
}

COLORREF GetBkColor(HDC hdc) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  return dc ? dc->state.bk : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  return dc ? dc->state.text : CLR_INVALID;
}

int GetBkMode(HDC hdc) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  return dc ? dc->state.bkMode : 0;
}

// Takes effect for later drawing only. The old origin goes out before the new one is stored.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.org;
  dc->state.org = POINT{x, y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc || !org) return FALSE;
  *org = dc->state.org;
  return TRUE;
}

// Moves relative to the present origin: from (10, 20), a shift of (5, -5) gives (15, 15). The old
// origin is written only once the handle has proved valid.
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  POINT o{0, 0};
  if (!GetViewportOrgEx(hdc, &o)) return FALSE;
  if (old) *old = o;
  return SetViewportOrgEx(hdc, o.x + dx, o.y + dy, nullptr);
}

// Clip rectangles and regions are not stored: a valid context answers SIMPLEREGION, and operations
// are recorded at full size.
int IntersectClipRect(HDC hdc, int, int, int, int) { return Dc(S(), hdc) ? SIMPLEREGION : 0; }
int SelectClipRgn(HDC hdc, HRGN) { return Dc(S(), hdc) ? SIMPLEREGION : 0; }

// ---------------------------------------------------------------------------
namespace {
// The common path of the drawing calls: lock, find the context, let fill describe the operation in
// logical coordinates, then pass it to Record. If fill returns false nothing is recorded, yet the
// call succeeds. Code in fill must not add the origin, because Record does.
template <class F>
BOOL Draw(HDC hdc, F&& fill) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  sim::PaintOp op;
  if (!fill(s, *dc, op)) return TRUE;
  Record(s, *dc, std::move(op));
  return TRUE;
}

COLORREF PenColor(Store& s, Obj& dc) {
  Obj* p = s.Find(dc.state.pen, Kind::kPen);
  return p ? p->pen.lopnColor : 0;
}

// Outline colour from the pen and interior from the brush, both resolved to plain values now, so
// later changes or deletions do not alter the recording. A null brush sets hollow, meaning that
// the interior is not filled.
void Shape(Store& s, Obj& dc, sim::PaintOp& op, sim::PaintOp::Kind kind, RECT r) {
  op.kind = kind;
  op.rect = r;
  op.color = PenColor(s, dc);
  bool hollow = false;
  op.back = BrushColor(s, dc.state.brush, &hollow);
  op.hollow = hollow;
}
}  // namespace

// Only moves the pen; nothing is recorded until LineTo.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.pos;
  dc->state.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  return Draw(hdc, [&](Store& s, Obj& dc, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kLine;
    // The line starts at the context's current position, and its end becomes the next start, so
    // successive calls form a chain. Both points stay logical here, so the stored position must
    // not include the origin.
    op.points = {dc.state.pos, POINT{x, y}};
    op.color = PenColor(s, dc);
    dc.state.pos = POINT{x, y};
    return true;
  });
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  return Draw(hdc, [&](Store& s, Obj& dc, sim::PaintOp& op) {
    Shape(s, dc, op, sim::PaintOp::kRectangle, RECT{l, t, r, b});
    return true;
  });
}

// The corner ellipse is dropped, so a rounded rectangle is recorded like a plain one.
BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int, int) { return Rectangle(hdc, l, t, r, b); }

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  return Draw(hdc, [&](Store& s, Obj& dc, sim::PaintOp& op) {
    Shape(s, dc, op, sim::PaintOp::kEllipse, RECT{l, t, r, b});
    return true;
  });
}

namespace {
// Needs at least one point. The rectangle stays empty because the points carry the shape; they are
// copied, so the caller may reuse the array.
BOOL Poly(HDC hdc, const POINT* pts, int count, sim::PaintOp::Kind kind) {
  if (!pts || count <= 0) return FALSE;
  return Draw(hdc, [&](Store& s, Obj& dc, sim::PaintOp& op) {
    Shape(s, dc, op, kind, RECT{0, 0, 0, 0});
    op.points.assign(pts, pts + count);
    return true;
  });
}
}  // namespace

BOOL Polygon(HDC hdc, const POINT* pts, int count) { return Poly(hdc, pts, count, sim::PaintOp::kPolygon); }
BOOL Polyline(HDC hdc, const POINT* pts, int count) { return Poly(hdc, pts, count, sim::PaintOp::kLine); }

// The brush is the one passed in, not the one selected in the context, and it may be a system
// colour index plus one.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  return Draw(hdc, [&](Store& s, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kFill;
    op.rect = *rect;
    op.color = BrushColor(s, brush);
    return true;
  });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  return Draw(hdc, [&](Store& s, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kFrame;
    op.rect = *rect;
    op.color = BrushColor(s, brush);
    return true;
  });
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  return Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kFill;
    op.rect = *rect;
    // The raster operation goes into the flags, which sets this fill apart from an ordinary one
    // that paints its colour.
    op.flags = 0x00550009;  // DSTINVERT
    return true;
  });
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  return Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kFocus;
    op.rect = *rect;
    return true;
  });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  BOOL ok = Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kPixel;
    // A rectangle one pixel wide and high, right and bottom excluded, which is the form GetPixel
    // tests against.
    op.rect = RECT{x, y, x + 1, y + 1};
    op.color = color;
    return true;
  });
  return ok ? color : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return CLR_INVALID;
  auto* t = Target(s, *dc);
  if (!t) return CLR_INVALID;
  // There is no pixel store, so the colour is worked out from the recording: start from the button
  // face colour and let each fill or pixel that covers the place override it. The last one wins,
  // as it would on screen.
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  for (auto& op : *t)
    if ((op.kind == sim::PaintOp::kFill || op.kind == sim::PaintOp::kPixel) && x >= op.rect.left &&
        x < op.rect.right && y >= op.rect.top && y < op.rect.bottom)
      c = op.color;
  return c;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return Draw(hdc, [&](Store& s, Obj& dc, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kFill;
    op.rect = RECT{x, y, x + w, y + h};
    // BLACKNESS and WHITENESS ignore the brush; other raster operations are recorded as a fill
    // with the selected brush's colour.
    op.color = rop == BLACKNESS ? RGB(0, 0, 0) : rop == WHITENESS ? RGB(255, 255, 255) : BrushColor(s, dc.state.brush);
    return true;
  });
}

namespace {
// A copy from a memory context; `transparent` is the colour left out of the
// copied image's pixels (CLR_INVALID: none).
BOOL Blit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, COLORREF transparent) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* d = Dc(s, dst);
  Obj* from = Dc(s, src);
  if (!d || !from) return FALSE;
  // Operations are gathered in a separate list because source and target may be the same bitmap.
  // Appending to the list while walking it would invalidate the loop.
  std::vector<sim::PaintOp> copy;
  Obj* bmp = from->memory ? s.Find(from->state.bitmap, Kind::kBitmap) : nullptr;
  if (bmp) {
    // A picture from a resource becomes one operation stretched over the target rectangle, placed
    // ahead of anything drawn on the bitmap afterwards.
    if (bmp->image.resourceId) {
      sim::PaintOp op;
      op.kind = sim::PaintOp::kBitmap;
      op.rect = RECT{x, y, x + w, y + h};
      op.resourceId = bmp->image.resourceId;
      op.imageName = bmp->image.name;
      SetImagePixels(bmp->image, &op);
      op.transparent = transparent;
      copy.push_back(op);
    }
    for (auto op : bmp->image.ops) {
      // Shifts the drawing by the distance between the two corners: with target x 10 and source x
      // 2, an operation at 5 lands at 13. The size is not scaled.
      int dx = x - sx, dy = y - sy;
      op.rect = RECT{op.rect.left + dx, op.rect.top + dy, op.rect.right + dx, op.rect.bottom + dy};
      for (auto& p : op.points) {
        p.x += dx;
        p.y += dy;
      }
      copy.push_back(std::move(op));
    }
  }
  auto* t = Target(s, *d);
  if (!t) return TRUE;
  for (auto& op : copy) {
    op.rect = Offset(op.rect, d->state.org);
    t->push_back(std::move(op));
  }
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD) {
  return Blit(dst, x, y, w, h, src, sx, sy, CLR_INVALID);
}

// The source size is not used: a resource picture fills the target rectangle, while recorded
// drawing is moved but keeps its size.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int, int, DWORD rop) {
  return BitBlt(dst, x, y, w, h, src, sx, sy, rop);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int, int, UINT transparent) {
  return Blit(dst, x, y, w, h, src, sx, sy, static_cast<COLORREF>(transparent));
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  BOOL ok = Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kEdge;
    op.rect = *rect;
    op.flags = edge;
    op.extra = flags;
    return true;
  });
  // Shrinks the caller's rectangle to the space inside the border, after the full one was
  // recorded. An edge with an outer and an inner part takes 2 pixels off each side named in the
  // flags, an edge with one part takes 1.
  if (ok && (flags & BF_ADJUST)) {
    int n = ((edge & BDR_OUTER) ? 1 : 0) + ((edge & BDR_INNER) ? 1 : 0);
    if (flags & BF_LEFT) rect->left += n;
    if (flags & BF_TOP) rect->top += n;
    if (flags & BF_RIGHT) rect->right -= n;
    if (flags & BF_BOTTOM) rect->bottom -= n;
  }
  return ok;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  if (!rect) return FALSE;
  return Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kFrameControl;
    op.rect = *rect;
    op.flags = type;
    op.extra = state;
    return true;
  });
}

// Sizes of 0 make DrawIconEx use the icon's own width and height.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* ic = s.Find(icon, Kind::kIcon);
  if (!ic) return FALSE;
  // Copies the image so that the lambda does not depend on the icon's entry. Draw takes the lock a
  // second time, which the recursive mutex allows.
  Image img = ic->image;
  return Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kIcon;
    op.rect = RECT{x, y, x + (cx > 0 ? cx : img.width), y + (cy > 0 ? cy : img.height)};
    op.resourceId = img.resourceId;
    op.imageName = img.name;
    SetImagePixels(img, &op);
    return true;
  });
}

// ---------------------------------------------------------------------------
namespace {
// Removes the marks for underlined letters: "&File" becomes "File" and "&&" becomes "&". An
// ampersand at the very end has nothing to mark and stays.
std::string StripPrefix(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size()) {
      ++i;
    }
    out += in[i];
  }
  return out;
}

// Copies font and colours into the operation, so it no longer depends on the context. The text
// colour is in color and the background in back, which matters only when opaque is set.
void TextOp(Store& s, Obj& dc, sim::PaintOp& op, std::string text, RECT box) {
  const LOGFONTA& lf = DcFont(s, dc);
  op.kind = sim::PaintOp::kText;
  op.text = std::move(text);
  op.rect = box;
  op.color = dc.state.text;
  op.back = dc.state.bk;
  op.opaque = dc.state.bkMode == OPAQUE;
  op.face = lf.lfFaceName;
  op.fontHeight = CharHeight(lf);
  op.fontWeight = lf.lfWeight;
}

// For "ab", a line break and "cde" in the default font: 3 characters of 6 pixels and 2 lines of 13
// give 18 by 26. Carriage returns take no width, and an empty text still has one line.
SIZE Extent(const LOGFONTA& lf, const std::string& text) {
  // Widest line by the average width; lines are the character height + 2.
  int lines = 1, widest = 0, cur = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      widest = std::max(widest, cur);
      cur = 0;
    } else if (c != '\r') {
      ++cur;
    }
  }
  widest = std::max(widest, cur);
  return SIZE{widest * AveWidth(lf), lines * (CharHeight(lf) + 2)};
}
}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  if (!text || length < 0) return FALSE;
  // Stops at a zero within the given length, so a length larger than the text does not take in
  // what follows it.
  std::string t(text, strnlen(text, static_cast<size_t>(length)));
  return Draw(hdc, [&](Store& s, Obj& dc, sim::PaintOp& op) {
    SIZE e = Extent(DcFont(s, dc), t);
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first. In the
    // other order centred text would be placed as right-aligned.
    if ((dc.state.align & TA_CENTER) == TA_CENTER)
      left = x - e.cx / 2;
    else if (dc.state.align & TA_RIGHT)
      left = x - e.cx;
    TextOp(s, dc, op, t, RECT{left, y, left + e.cx, y + e.cy});
    return true;
  });
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT*) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return FALSE;
  // The background is recorded before the text so that it lies underneath. It is drawn even when
  // there is no text.
  if ((options & ETO_OPAQUE) && rect) {
    sim::PaintOp fill;
    fill.kind = sim::PaintOp::kFill;
    fill.rect = *rect;
    fill.color = dc->state.bk;
    Record(s, *dc, std::move(fill));
  }
  if (text && length > 0) return TextOutA(hdc, x, y, text, static_cast<int>(length));
  return TRUE;
}

// Measures, places and records a text, and returns its height. The order matters: prefixes and
// line breaks are removed before measuring, wrapping changes the size, and alignment then uses
// that size.
int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!text || !rect) return 0;
  std::string t = length < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<size_t>(length)));
  if (!(format & DT_NOPREFIX)) t = StripPrefix(t);
  if (format & DT_SINGLELINE) t.erase(std::remove(t.begin(), t.end(), '\n'), t.end());
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return 0;
  const LOGFONTA& lf = DcFont(s, *dc);
  SIZE e = Extent(lf, t);
  int width = rect->right - rect->left;
  if ((format & DT_WORDBREAK) && width > 0 && e.cx > width) {
    // Wrapped lines: as many as the width needs.
    int perLine = std::max(1, width / AveWidth(lf));
    // Rounds up, counting characters and not word boundaries. In the default font a width of 60
    // holds 10 characters, so 25 characters need (25 + 9) / 10 = 3 lines, 39 pixels high.
    int lines = static_cast<int>((t.size() + static_cast<size_t>(perLine) - 1) / static_cast<size_t>(perLine));
    e.cx = width;
    e.cy = lines * (CharHeight(lf) + 2);
  }
  // Only measures: the rectangle is resized from its top left corner and nothing is recorded.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + e.cx;
    rect->bottom = rect->top + e.cy;
    return e.cy;
  }
  RECT box{rect->left, rect->top, rect->left + e.cx, rect->top + e.cy};
  if (format & DT_CENTER) {
    // With a rectangle 100 wide and text 40 wide, the box starts 30 from the left. Text wider than
    // the rectangle sticks out on both sides.
    box.left = rect->left + (width - e.cx) / 2;
    box.right = box.left + e.cx;
  } else if (format & DT_RIGHT) {
    box.right = rect->right;
    box.left = rect->right - e.cx;
  }
  if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && width > 0) {
    // A text that may be cut to its space keeps the whole space: the layout's
    // average widths are narrower than a face draws, and a box only as wide
    // as they measured would cut a text that fits.
    box.left = rect->left;
    box.right = rect->right;
  }
  // Vertical placement is for single lines only; other text stays at the top whatever the flags
  // say.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
    box.top = rect->top + (rect->bottom - rect->top - e.cy) / 2;
    box.bottom = box.top + e.cy;
  } else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) {
    box.bottom = rect->bottom;
    box.top = rect->bottom - e.cy;
  }
  sim::PaintOp op;
  TextOp(s, *dc, op, t, box);
  op.flags = format;
  // Keeps the caller's rectangle beside the computed text box, so a consumer can lay the text out
  // again from the format flags.
  op.layout = *rect;
  Record(s, *dc, std::move(op));
  return e.cy;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  if (!size || length < 0) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return FALSE;
  const LOGFONTA& lf = DcFont(s, *dc);
  std::string t = text ? std::string(text, strnlen(text, static_cast<size_t>(length))) : std::string();
  *size = SIZE{static_cast<LONG>(t.size()) * AveWidth(lf), CharHeight(lf) + 2};
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  if (!tm) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* dc = Dc(s, hdc);
  if (!dc) return FALSE;
  const LOGFONTA& lf = DcFont(s, *dc);
  memset(tm, 0, sizeof *tm);
  int h = CharHeight(lf);
  // Height is ascent plus descent and matches the line height used by Extent, 13 for the default
  // font. Layouts built on these numbers agree with the measured text.
  tm->tmHeight = h + 2;
  tm->tmAscent = h;
  tm->tmDescent = 2;
  tm->tmInternalLeading = 2;
  tm->tmAveCharWidth = AveWidth(lf);
  tm->tmMaxCharWidth = AveWidth(lf) * 2;
  // A weight of 0 means no preference in a font request, so the metrics report the normal weight.
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmCharSet = lf.lfCharSet;
  tm->tmLastChar = 255;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL) {
  if (!IsWindow(hwnd)) return 0;
  // The shape itself is not kept. After this call the caller must treat the handle as gone.
  if (rgn) DeleteObject(rgn);  // the system owns the region from now on
  return 1;
}

// ---------------------------------------------------------------------------
// Menus
namespace {
// Draws its handle from the counter that the graphics objects use, so a menu handle passed to an
// object function is not found there.
HMENU NewMenu(Store& s, bool popup) {
  uintptr_t h = (s.next += 4);
  Menu m;
  m.popup = popup;
  s.menus.emplace(h, m);
  return Handle<HMENU>(h);
}

// Copies a template into live menus, building submenus first so that the item can hold their
// handle. A null array gives an empty menu. Later changes to the menu leave the template as it
// was, so it can be loaded again.
HMENU BuildMenu(Store& s, const MENUITEMDATA* items, int count, bool popup) {
  HMENU h = NewMenu(s, popup);
  for (int i = 0; i < count && items; ++i) {
    MenuItem it;
    it.flags = items[i].flags;
    it.id = items[i].id;
    it.text = items[i].text ? items[i].text : "";
    if (it.flags & MF_POPUP) it.sub = BuildMenu(s, items[i].children, items[i].childCount, true);
    s.FindMenu(h)->items.push_back(it);
  }
  return h;
}

// The item addressed by command id (searching submenus) or by position.
MenuItem* FindItem(Store& s, HMENU menu, UINT item, UINT flags, Menu** owner = nullptr, size_t* index = nullptr) {
  Menu* m = s.FindMenu(menu);
  if (!m) return nullptr;
  // A position refers to this menu alone; only command ids are searched for in submenus.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = item;
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // Popup entries and separators are passed over, since their ids are no commands. The search
    // goes into each submenu as it meets it, so the first match in display order wins.
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      // The owner is the menu that really holds the item, possibly a submenu. Callers that insert
      // or erase must use it with the index, not the menu they started from.
      if (owner) *owner = m;
      if (index) *index = i;
      return &it;
    }
    if (it.sub)
      if (MenuItem* r = FindItem(s, it.sub, item, flags, owner, index)) return r;
  }
  return nullptr;
}

void DestroyTree(Store& s, HMENU menu) {
  Menu* m = s.FindMenu(menu);
  if (!m) return;
  // Submenu handles are collected first because erasing the menu destroys its items. Since the
  // menu is gone before the recursion, a submenu that is reached twice is simply not found the
  // second time.
  std::vector<HMENU> subs;
  for (auto& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  s.menus.erase(reinterpret_cast<uintptr_t>(menu));
  for (HMENU h : subs) DestroyTree(s, h);
}

// Makes a self-contained copy with all submenus, so the view stays valid after the menu has been
// changed or destroyed.
sim::MenuItemView View(Store& s, const MenuItem& it) {
  sim::MenuItemView v;
  v.flags = it.flags;
  v.id = it.id;
  v.text = it.text;
  if (Menu* sub = s.FindMenu(it.sub))
    for (auto& c : sub->items) v.children.push_back(View(s, c));
  return v;
}

// Whether a user could pick this command: it must exist in the menu or a submenu and be neither
// grayed nor disabled.
bool Choosable(Store& s, HMENU menu, UINT id) {
  MenuItem* it = FindItem(s, menu, id, MF_BYCOMMAND);
  return it && !(it->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}
}  // namespace

BOOL RegisterMenuTemplate(HINSTANCE module, WORD id, const MENUTEMPLATEDATA* tmpl) {
  if (!tmpl) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.menuTemplates[{module, id}] = tmpl;
  return TRUE;
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const MENUTEMPLATEDATA* t =
      FindResource(s.menuTemplates, module, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return BuildMenu(s, t->items, t->itemCount, false);
}

HMENU CreateMenu() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return NewMenu(s, false);
}

HMENU CreatePopupMenu() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return NewMenu(s, true);
}

BOOL DestroyMenu(HMENU menu) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.FindMenu(menu)) return FALSE;
  DestroyTree(s, menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return s.FindMenu(menu) != nullptr;
}

namespace {
// Decodes the shared arguments: idNew is a submenu handle with MF_POPUP and a command id
// otherwise; text is a string, or the caller's own value for an owner-drawn item. Flags that only
// steer the call are stripped, so they do not end up as item state.
MenuItem MakeItem(UINT flags, UINT_PTR idNew, LPCSTR text) {
  MenuItem it;
  // MF_APPEND shares its bit with MF_OWNERDRAW, which an item keeps.
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP)
    it.sub = reinterpret_cast<HMENU>(idNew);
  else
    it.id = static_cast<UINT>(idNew);
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(text);
  return it;
}
}  // namespace

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNew, LPCSTR text) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* m = s.FindMenu(menu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(flags, idNew, text));
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCSTR text) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* m = s.FindMenu(menu);
  if (!m) return FALSE;
  // By default the new item goes to the end of the given menu. A position past the end, such as
  // -1, therefore appends.
  Menu* owner = m;
  size_t index = m->items.size();
  if (flags & MF_BYPOSITION) {
    if (position < m->items.size()) index = position;
  } else if (!FindItem(s, menu, position, MF_BYCOMMAND, &owner, &index)) {
    owner = m;
    index = m->items.size();
  }
  owner->items.insert(owner->items.begin() + static_cast<long>(index), MakeItem(flags, idNew, text));
  return TRUE;
}

// The flags serve twice, to find the item and to describe its replacement. The whole item is
// replaced, so checks, texts and data not given again are lost.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCSTR text) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, position, flags);
  if (!it) return FALSE;
  *it = MakeItem(flags, idNew, text);
  return TRUE;
}

// Takes the item out but leaves its submenu alive, so the caller can use it elsewhere. DeleteMenu
// destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* owner = nullptr;
  size_t index = 0;
  if (!FindItem(s, menu, position, flags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<long>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* owner = nullptr;
  size_t index = 0;
  if (!FindItem(s, menu, position, flags, &owner, &index)) return FALSE;
  // Read before the erase, which destroys the item that holds the handle.
  HMENU sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<long>(index));
  if (sub) DestroyTree(s, sub);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* m = s.FindMenu(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* m = s.FindMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* m = s.FindMenu(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  // An item that opens a submenu has no command id and answers -1, the same as a position out of
  // range.
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, item, flags);
  if (!it) return 0;
  int n = static_cast<int>(it->text.size());
  // Without a buffer the call returns the full length, so the caller can size one. With a buffer
  // the text is cut to fit: "Properties" with max 5 gives "Prop" and returns 4.
  if (!buffer || max <= 0) return n;
  n = std::min(n, max - 1);
  memcpy(buffer, it->text.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, item, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT st = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW | MF_BITMAP |
                         MF_DEFAULT | MF_HILITE);
  // An item with a submenu reports the number of its entries in the second byte and keeps only the
  // low byte of its state. Three entries under a plain popup item give 0x0310.
  if (Menu* sub = s.FindMenu(it->sub)) st = (static_cast<UINT>(sub->items.size()) << 8) | (st & 0xFF);
  return st;
}

// The check argument carries both the way to look up the item and the new state. Returns the
// former check state, or -1 when there is no such item, so 0 means unchecked.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, item, check);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, item, enable);
  if (!it) return -1;
  BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  // MF_ENABLED is zero, so enabling means clearing both bits. The two are replaced together, since
  // Choosable refuses an item that has either one.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Menu* m = s.FindMenu(menu);
  if (!m) return FALSE;
  // Clears the old default first, so this menu's own items do not end up with two. An item of -1
  // stops here and leaves none. If the new item is not found, the old default is already gone.
  for (auto& it : m->items) it.flags &= ~MF_DEFAULT;
  if (item == static_cast<UINT>(-1)) return TRUE;
  MenuItem* it = FindItem(s, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  it->flags |= MF_DEFAULT;
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  if (!info) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  // The mask says which fields to fill; the others keep what the caller had in them.
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
    info->fType = it->flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK);
  if (info->fMask & MIIM_STATE) info->fState = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
  if (info->fMask & MIIM_ID) info->wID = it->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    if (info->dwTypeData && info->cch > 0) {
      size_t n = std::min(it->text.size(), static_cast<size_t>(info->cch - 1));
      memcpy(info->dwTypeData, it->text.data(), n);
      info->dwTypeData[n] = 0;
    }
    // Reports the full length even if the copy was cut or no buffer was given. A caller can ask
    // for the length first, then call again with length + 1.
    info->cch = static_cast<UINT>(it->text.size());
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  if (!info) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  MenuItem* it = FindItem(s, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  // The type is changed before the text, because the text step below looks at the new flags: an
  // owner-drawn or bitmap item takes no string.
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
    it->flags = (it->flags & ~(MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) |
                (info->fType & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP));
  if (info->fMask & MIIM_STATE)
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) |
                (info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT));
  if (info->fMask & MIIM_ID) it->id = info->wID;
  if (info->fMask & MIIM_SUBMENU) {
    it->sub = info->hSubMenu;
    // The flag has to agree with the handle: FindItem and GetMenuItemID go by MF_POPUP to tell a
    // submenu from a command.
    it->flags = info->hSubMenu ? (it->flags | MF_POPUP) : (it->flags & ~MF_POPUP);
  }
  if (info->fMask & MIIM_DATA) it->data = info->dwItemData;
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData && !(it->flags & (MF_OWNERDRAW | MF_BITMAP)))
    it->text = info->dwTypeData;
  return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP, HBITMAP) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // The check mark bitmaps are not kept; the answer only says whether the item exists.
  return FindItem(s, menu, position, flags) != nullptr;
}

HMENU GetMenu(HWND hwnd) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  auto it = s.windowMenus.find(hwnd);
  return it == s.windowMenus.end() ? nullptr : it->second;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd)) return FALSE;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Must come before the assignment, because following a new machine clears the window menus.
  s.Follow();
  s.windowMenus[hwnd] = menu;
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Declared below the lock, so the shared mutex guards this map as well. It keeps one menu for
  // each window, so items a window adds are still there on the next call.
  static std::map<HWND, HMENU> sys;
  if (revert) return nullptr;
  auto it = sys.find(hwnd);
  // A stored handle is used only while its menu exists; if it was destroyed, a new one with just
  // the close command is made.
  if (it != sys.end() && s.FindMenu(it->second)) return it->second;
  HMENU m = NewMenu(s, true);
  s.FindMenu(m)->items.push_back(MakeItem(MF_STRING, SC_CLOSE, "&Close"));
  sys[hwnd] = m;
  return m;
}

BOOL DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }

// Runs a popup menu without waiting for a user: notify the owner, paint, publish the view, then
// take the answer at once. The lock is released between the steps because the owner runs its own
// code in them.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  {
    Store& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.FindMenu(menu)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Sent before painting so that the owner can still check, gray or add items for this showing.
  if (owner && IsWindow(owner) && !(flags & TPM_NONOTIFY))
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // Painted as it opens, owner-drawn items by the owner (outside the lock:
  // the owner draws with this layer's calls).
  sim::PopupPicture picture = sim::PaintPopupMenu(menu, owner);
  UINT choice = 0;
  {
    Store& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.Follow();
    // Looked up again because the owner may have destroyed the menu while the lock was free.
    Menu* m = s.FindMenu(menu);
    if (!m) return FALSE;
    sim::PopupMenuView view;
    view.owner = owner;
    view.at = POINT{x, y};
    for (auto& it : m->items) view.items.push_back(View(s, it));
    view.size = picture.size;
    view.painting = std::move(picture.painting);
    // Rectangles are matched by position, up to the shorter list, in case the item count and the
    // painted picture differ.
    for (size_t i = 0; i < view.items.size() && i < picture.itemRects.size(); ++i)
      view.items[i].rect = picture.itemRects[i];
    s.shown.push_back(view);
    // A chooser takes precedence and leaves the queue untouched. With neither, the choice stays 0,
    // as if the menu had been dismissed. The chooser runs with the lock held.
    if (s.chooser) {
      choice = s.chooser(view);
    } else if (!s.choices.empty()) {
      choice = s.choices.front();
      s.choices.pop_front();
    }
    // An answer that a user could not have clicked counts as no choice. A queued id has been used
    // up even then.
    if (choice && !Choosable(s, menu, choice)) choice = 0;
  }
  // With TPM_RETURNCMD the id is the result and no message is posted. Otherwise the owner gets
  // WM_COMMAND later from its queue, after this call has returned.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice && owner) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
  return choice != 0;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPVOID) {
  return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

// ---------------------------------------------------------------------------
namespace sim {

// Returns a copy, so the caller can read it without the lock while drawing goes on. A handle that
// is no bitmap gives an empty list.
std::vector<PaintOp> BitmapPainting(HBITMAP bitmap) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Obj* o = s.Find(bitmap, Kind::kBitmap);
  return o ? o->image.ops : std::vector<PaintOp>();
}

std::vector<PaintOp> Painting(HWND hwnd) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Done before the lookup, so that a painting from an earlier machine is not returned for a
  // window handle used again.
  s.Follow();
  auto it = s.paintings.find(hwnd);
  return it == s.paintings.end() ? std::vector<PaintOp>() : it->second;
}

void ClearPainting(HWND hwnd) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Contexts that are still open stay usable: their next operation starts a new list for the
  // window.
  s.paintings.erase(hwnd);
}

std::vector<PopupMenuView> ShownMenus() {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.Follow();
  return s.shown;
}

// Queues an answer for a popup that is yet to open, so call it before the action that shows the
// menu. The id is checked only then; 0 stands for dismissing the menu.
void ChooseNextMenuItem(UINT id) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.Follow();
  s.choices.push_back(id);
}

// The function is asked for each popup from now on. Passing an empty one goes back to the queued
// choices.
void SetMenuChooser(std::function<UINT(const PopupMenuView&)> chooser) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.Follow();
  s.chooser = std::move(chooser);
}

}  // namespace sim

namespace sim {
// Records a picture for code that paints images without an icon handle. The part selects a piece
// of a wider strip of images.
void RecordImage(HDC hdc, RECT rect, WORD resourceId, const std::string& name, const ImagePart& part) {
  Draw(hdc, [&](Store&, Obj&, sim::PaintOp& op) {
    op.kind = sim::PaintOp::kIcon;
    op.rect = rect;
    op.resourceId = resourceId;
    op.imageName = name;
    const IMAGERESOURCEDATA* strip = part.strip;
    // Pixels are attached only if the part lies within the strip's width. Otherwise the operation
    // is recorded with id and name alone, and no pointer beyond the row is formed.
    if (strip && strip->pixels && part.left >= 0 && part.width > 0 && part.left + part.width <= strip->width) {
      op.pixels = strip->pixels + part.left;
      op.pixelsWidth = part.width;
      op.pixelsHeight = strip->height;
      // The stride stays that of the whole strip, as rows are that far apart. For a 16 pixel part
      // at 32 in a strip 64 wide, each row starts at offset 32 and the next one is 64 further on.
      op.pixelsStride = strip->width;
      op.transparent = part.transparent;
    }
    return true;
  });
}
}  // namespace sim
