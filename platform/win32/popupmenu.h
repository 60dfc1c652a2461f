// How a popup menu looks when TrackPopupMenu opens it: the items laid out
// top to bottom inside a raised 3-pixel border, string items drawn by the
// system (the menu font, grey while disabled, '&' marking no letter) and
// owner-drawn items measured and drawn by the owner window, which gets
// WM_MEASUREITEM and then WM_DRAWITEM for each of them as on Windows
// (CtlType ODT_MENU, the item's id and data; the drawing's hwndItem is the
// popup menu's handle and its state carries ODS_GRAYED, ODS_DISABLED and
// ODS_CHECKED from the item).
#pragma once

#include <vector>

#include "platform/sim/Paint.h"
#include "platform/win32/types.h"

namespace sim {

struct PopupPicture {
  SIZE size{0, 0};
  std::vector<RECT> itemRects;  // one per item, in the menu's coordinates
  std::vector<PaintOp> painting;
};

// Runs on the thread that tracks the menu (the owner's messages are sent
// from there).
PopupPicture PaintPopupMenu(HMENU menu, HWND owner);

}  // namespace sim
