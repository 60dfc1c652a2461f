// Image lists: the images are kept as references to the bitmaps and icons
// they came from (resource id and name), which is all drawing records.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Paint.h"
#include "platform/win32/controls.h"
#include "platform/win32/errors.h"
#include "platform/win32/gdi.h"

namespace {

// Keeps image lists in one process-wide table, keyed by handle values it makes up itself, and
// turns drawing into a call to sim::RecordImage. Adding an image asks GDI about the bitmap or icon
// first, then takes the mutex and stores an Image; ImageList_DrawEx later copies that entry out
// and records it after the lock is released. The mutex is not recursive and Find expects it to be
// held, so a function here that calls another ImageList function must not hold it.
struct Image {
  WORD resourceId = 0;
  std::string name;
  int part = 0;  // index of the image within its source strip
  // The strip's pixels, when its resource has them, and the colour the
  // mask of ImageList_AddMasked leaves out (0xFFFFFFFF: none).
  const IMAGERESOURCEDATA* strip = nullptr;
  COLORREF mask = 0xFFFFFFFF;
};

struct List {
  int cx = 16, cy = 16;
  UINT flags = 0;
  int grow = 1;
  COLORREF bk = CLR_NONE;
  std::vector<Image> images;
};

struct Lists {
  std::mutex mutex;
  // Raised by 4 before use, so the first handle is 0x9004 and the next 0x9008; a destroyed list's
  // value is not handed out again.
  uintptr_t next = 0x9000;
  std::map<uintptr_t, List> table;
};

Lists& L() {
  // Made on first use and left undeleted, so destructors of other static objects can still call in
  // at process exit.
  static auto* l = new Lists;
  return *l;
}

List* Find(HIMAGELIST h) {
  auto it = L().table.find(reinterpret_cast<uintptr_t>(h));
  return it == L().table.end() ? nullptr : &it->second;
}

int AddStrip(HIMAGELIST h, HBITMAP bmp, COLORREF mask) {
  BITMAP bm{};
  if (!bmp || !GetObjectA(bmp, sizeof bm, &bm)) return -1;
  WORD id = GetImageResourceId(bmp);
  const IMAGERESOURCEDATA* strip = GetImageResourceData(bmp);
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  if (!l) return -1;
  // A strip is cut by the list's image width: 64 pixels at 16 give 4 images, 70 give 4 as well,
  // and a bitmap narrower than one image still counts as 1.
  int count = l->cx > 0 ? bm.bmWidth / l->cx : 1;
  if (count < 1) count = 1;
  int first = static_cast<int>(l->images.size());
  for (int i = 0; i < count; ++i) l->images.push_back(Image{id, "bitmap", i, strip, mask});
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int grow) {
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(L().mutex);
  uintptr_t h = (L().next += 4);
  List l;
  l.cx = cx;
  l.cy = cy;
  l.flags = flags;
  l.grow = grow;
  L().table[h] = l;
  return reinterpret_cast<HIMAGELIST>(h);
}

BOOL ImageList_Destroy(HIMAGELIST h) {
  std::lock_guard<std::mutex> lock(L().mutex);
  return L().table.erase(reinterpret_cast<uintptr_t>(h)) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  return l ? static_cast<int>(l->images.size()) : 0;
}

// Growing adds default entries with resource id 0 and an empty name, which ImageList_ReplaceIcon
// can fill; shrinking drops entries from the end.
BOOL ImageList_SetImageCount(HIMAGELIST h, UINT count) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  if (!l) return FALSE;
  l->images.resize(count);
  return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP) { return AddStrip(h, image, 0xFFFFFFFF); }
int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask) { return AddStrip(h, image, mask); }

int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON icon) {
  BITMAP bm{};
  if (!icon || !GetObjectA(icon, sizeof bm, &bm)) return -1;
  WORD id = GetImageResourceId(icon);
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  if (!l) return -1;
  if (index == -1) {
    l->images.push_back(Image{id, "icon", 0});
    return static_cast<int>(l->images.size()) - 1;
  }
  if (index < 0 || index >= static_cast<int>(l->images.size())) return -1;
  // The whole entry is replaced, so strip, part and mask of an earlier bitmap do not linger: an
  // icon has no strip and no mask.
  l->images[static_cast<size_t>(index)] = Image{id, "icon", 0};
  return index;
}

BOOL ImageList_Remove(HIMAGELIST h, int index) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  if (!l) return FALSE;
  if (index == -1) {
    l->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  // Images after this one move down by one, so indices a caller kept for them change.
  l->images.erase(l->images.begin() + index);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(h, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST h, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF, COLORREF, UINT) {
  Image img;
  int cx, cy, partWidth;
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    List* l = Find(h);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    img = l->images[static_cast<size_t>(index)];
    // A size of 0 or less means the list's own; it sets the target rectangle only, as the source
    // part keeps the list's width.
    cx = dx > 0 ? dx : l->cx;
    cy = dy > 0 ? dy : l->cy;
    partWidth = l->cx;
  }
  // With images 16 wide, part 2 of a bitmap is named imagelist:bitmap#2 and starts at pixel 32 of
  // its strip.
  sim::RecordImage(hdc, RECT{x, y, x + cx, y + cy}, img.resourceId,
                   "imagelist:" + img.name + "#" + std::to_string(img.part),
                   sim::ImagePart{img.strip, img.part * partWidth, partWidth, img.mask});
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF bk) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = bk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  if (!l) return FALSE;
  if (cx) *cx = l->cx;
  if (cy) *cy = l->cy;
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST h, int index, IMAGEINFO* info) {
  std::lock_guard<std::mutex> lock(L().mutex);
  List* l = Find(h);
  // The rectangle is given as if the images stood side by side: index 2 at 16 wide covers x from
  // 32 to 48.
  if (!l || !info || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  *info = IMAGEINFO{nullptr, nullptr, 0, 0, RECT{index * l->cx, 0, (index + 1) * l->cx, l->cy}};
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT) {
  WORD id = 0;
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    List* l = Find(h);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return nullptr;
    id = l->images[static_cast<size_t>(index)].resourceId;
  }
  return id ? LoadIconA(nullptr, MAKEINTRESOURCEA(id)) : nullptr;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE module, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT) {
  if (type != IMAGE_BITMAP) return nullptr;
  HBITMAP bmp = LoadBitmapA(module, name);
  if (!bmp) return nullptr;
  BITMAP bm{};
  GetObjectA(bmp, sizeof bm, &bm);
  HIMAGELIST h = ImageList_Create(cx, bm.bmHeight > 0 ? bm.bmHeight : cx, ILC_COLOR8 | ILC_MASK, 1, grow);
  if (h) ImageList_AddMasked(h, bmp, mask);
  // The entries keep no bitmap handle, so the bitmap goes here whether or not the list was made.
  DeleteObject(bmp);
  return h;
}
