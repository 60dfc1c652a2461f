// A still of a window tree, taken for the picture renderer: geometry, texts
// and styles from the kernel, each standard control's state as the control
// itself reports it, and the painting the window last recorded.
//
// Taking it changes nothing: the kernel's part is read in one step under
// its lock, and control state is read on the thread that owns the control
// (between two of its messages, as a message of its own would be) through
// the class's own procedure, so no subclass or parent code takes part.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/Kernel.h"
#include "platform/sim/Paint.h"
#include "platform/win32/gdi.h"
#include "platform/win32/types.h"
#include "platform/win32/user.h"

namespace render {

// The standard control classes the renderer knows how to draw from state.
enum class ControlKind {
  kNone,  // a window of the program's own class, or a dialog
  kStatic,
  kButton,
  kEdit,
  kComboBox,
  kListBox,
  kListView,
  kHeader,
  kTrackbar,
  kProgress,
  kTab,
  kIpAddress,
};
ControlKind KindOfClass(const std::string& className);

struct ListColumn {
  std::string text;
  int width = 0;
  int fmt = 0;  // LVCFMT_
};

// What a control reports of itself; `read` is false when it could not be
// asked (its thread is gone), and the renderer then draws the defaults.
struct ControlState {
  bool read = false;
  // Buttons. A UI kit's owner-drawn check box or radio gives its role (its
  // BS_ type; 0 for any other button) and check through its properties.
  UINT kitRole = 0;
  UINT check = 0;
  // A kit's push button: the resource id of the image it shows (0: none).
  UINT kitImage = 0;
  bool pushed = false;
  bool focused = false;
  // Edits: the password character (0: the text is shown).
  char passwordChar = 0;
  // List boxes and list views: the visible rows from `top`, each with its
  // cells (one for a list box), and whether it is selected.
  int top = 0;
  int itemHeight = 0;
  int firstRowY = 0;  // list view: below the header
  std::vector<std::vector<std::string>> rows;
  // List view: each cell's image index (-1 none).
  std::vector<std::vector<int>> images;
  std::vector<bool> selected;
  std::vector<ListColumn> columns;  // list view, in display order
  bool fullRowSelect = false;
  COLORREF back = CLR_INVALID;
  COLORREF fore = CLR_INVALID;
  // Combo boxes: their list is open.
  bool dropped = false;
  // Tab controls and combo boxes: the items and the current one.
  std::vector<std::string> items;
  std::vector<RECT> itemRects;
  int current = -1;
  // Tab controls: the scroll arrows of a row wider than the control (empty
  // while every tab fits); a tab left of the view or under the arrows is
  // out of a user's sight.
  RECT tabArrows{0, 0, 0, 0};
  bool TabInView(size_t i) const {
    if (i >= itemRects.size()) return false;
    const RECT& r = itemRects[i];
    return r.left >= 0 && (tabArrows.right <= tabArrows.left || r.left < tabArrows.left);
  }
  // Trackbars and progress bars.
  int low = 0;
  int high = 100;
  int pos = 0;
  RECT channel{0, 0, 0, 0};
  RECT thumb{0, 0, 0, 0};
  // IP address controls.
  bool blank = true;
  // Statics with SS_ICON / SS_BITMAP.
  bool hasImage = false;
};

struct WindowShot {
  HWND hwnd = nullptr;
  std::string className;
  int id = 0;  // the control id of a child window
  ControlKind kind = ControlKind::kNone;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool topLevel = false;
  bool isDialog = false;
  bool visible = false;     // its own WS_VISIBLE
  bool invalid = false;     // waiting for a repaint: the recording is stale
  bool foreground = false;  // the active top-level window
  bool hasIcon = false;
  RECT rect{0, 0, 0, 0};    // top-level: screen; child: the parent's client area
  int frame = 0;            // non-client frame thickness
  int caption = 0;          // caption height
  // Its own scroll bars, [SB_HORZ] and [SB_VERT] (platform/win32/user.h):
  // a shown one stands inside the frame, right or at the bottom.
  sim::ScrollBar scroll[2];
  HBRUSH classBackground = nullptr;
  COLORREF background = CLR_INVALID;  // the class brush's colour, when it has one
  // The window's font (WM_SETFONT), as the painting records fonts.
  HFONT font = nullptr;
  std::string fontFace = "MS Shell Dlg";
  int fontHeight = 11;
  int fontWeight = 400;
  DWORD threadId = 0;
  WNDPROC classProc = nullptr;
  std::vector<sim::PaintOp> painting;
  ControlState control;
  std::vector<WindowShot> children;  // visible ones, bottom of the z-order first

  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  // The client area as GetClientRect gives it: the frame and the shown
  // bars (SM_CXVSCROLL, SM_CYHSCROLL wide) taken off.
  RECT ClientRect() const {
    const int vertical = scroll[SB_VERT].shown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int horizontal = scroll[SB_HORZ].shown ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    return RECT{0, 0, std::max(0, Width() - 2 * frame - vertical),
                std::max(0, Height() - 2 * frame - caption - horizontal)};
  }
};

// The window and its visible descendants; false when `hwnd` is no window.
bool TakeShot(sim::Kernel& kernel, HWND hwnd, WindowShot* out);

}  // namespace render
