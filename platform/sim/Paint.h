// What the graphics stand-in recorded: the painting of each window (every
// drawing call, in order) and the popup menus shown, with the hook through
// which a test or script chooses a menu item. Tests and the screen renderer
// read it; the system's code never does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct IMAGERESOURCEDATA;

namespace sim {

struct PaintOp {
  enum Kind {
    kFill,          // FillRect, FillSolidRect, ExtTextOut's opaque box, PatBlt
    kFrame,         // FrameRect
    kRectangle,     // Rectangle, RoundRect (pen outline, brush inside)
    kEllipse,
    kLine,          // LineTo, Polyline: points
    kPolygon,
    kEdge,          // DrawEdge: flags = edge, extra = BF_ flags
    kFocus,         // DrawFocusRect
    kFrameControl,  // DrawFrameControl: flags = type, extra = state
    kText,          // TextOut, ExtTextOut, DrawText: rect is the text's box
    kIcon,          // DrawIcon(Ex): resourceId / imageName of the icon
    kBitmap,        // BitBlt of a resource bitmap
    kPixel,
  };
  Kind kind = kFill;
  RECT rect{0, 0, 0, 0};
  // A text drawn into a rectangle (DrawText): the rectangle, in which the
  // text is laid out by the face it is drawn in and which clips it unless
  // DT_NOCLIP is given; `rect` is then the box the graphics layer measured.
  // Empty for a text placed at a point (TextOut).
  RECT layout{0, 0, 0, 0};
  std::vector<POINT> points;
  COLORREF color = 0;       // fill / pen / text colour
  COLORREF back = 0;        // brush inside a rectangle, or the text background
  bool opaque = false;      // text background painted
  bool hollow = false;      // rectangle without a brush
  UINT flags = 0;
  UINT extra = 0;
  std::string text;
  std::string face;         // font of a text
  int fontHeight = 0;
  int fontWeight = 0;
  WORD resourceId = 0;
  std::string imageName;
  // The image's own pixels when its resource has them (IMAGERESOURCEDATA):
  // pixelsWidth x pixelsHeight of a strip pixelsStride pixels wide.
  const DWORD* pixels = nullptr;
  int pixelsWidth = 0;
  int pixelsHeight = 0;
  int pixelsStride = 0;
  // The colour a transparent copy (TransparentBlt) leaves out, as a
  // COLORREF; 0xFFFFFFFF for a copy of every pixel.
  COLORREF transparent = 0xFFFFFFFF;
};

// What was drawn into a memory bitmap (empty for any other handle).
std::vector<PaintOp> BitmapPainting(HBITMAP bitmap);

// The recorded painting of a window (empty when it never painted).
std::vector<PaintOp> Painting(HWND hwnd);
void ClearPainting(HWND hwnd);

struct MenuItemView {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  std::vector<MenuItemView> children;
  RECT rect{0, 0, 0, 0};  // where the open menu showed it (its own coordinates)
};
struct PopupMenuView {
  HWND owner = nullptr;
  POINT at{0, 0};
  std::vector<MenuItemView> items;
  SIZE size{0, 0};
  // The open menu as painted: its frame, the system's string items and what
  // the owner drew for owner-drawn items, in the menu's coordinates.
  std::vector<PaintOp> painting;
};

// Every popup menu shown so far on this machine, oldest first.
std::vector<PopupMenuView> ShownMenus();
// Queues the user's next choice in a popup menu (0 dismisses it).
void ChooseNextMenuItem(UINT id);
// Replaces the queue with a function that picks the choice (null restores the queue).
void SetMenuChooser(std::function<UINT(const PopupMenuView&)> chooser);

}  // namespace sim

namespace sim {
// Records an image drawn from an image list or another source that is not
// a GDI object (the platform's controls use it).
// The columns of a resource strip one image of an image list takes, and
// the colour its mask leaves out (a COLORREF; 0xFFFFFFFF: none).
struct ImagePart {
  const IMAGERESOURCEDATA* strip = nullptr;
  int left = 0;
  int width = 0;
  COLORREF transparent = 0xFFFFFFFF;
};
void RecordImage(HDC hdc, RECT rect, WORD resourceId, const std::string& name, const ImagePart& part = {});
}  // namespace sim
