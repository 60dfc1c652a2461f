// Base of every station page, panel, sub-page, the tab dialog, the message
// box and the main window. Its one decision: on a desktop lower than 660
// pixels a modeless dialog is built with a 7-point font so that the whole
// window shrinks with it. Modal runs keep the template's font.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// A desktop lower than this many pixels counts as small.
constexpr LONG kSmallScreenHeight = 660;
// Whether the desktop is small now: dialogs are then built with a smaller
// font, the main window loses its caption and the hidden window becomes a
// tool window.
BOOL DesktopIsSmall();

class CResizeDlg : public CDialog {
  DECLARE_DYNAMIC(CResizeDlg)
 public:
  CResizeDlg(UINT idTemplate, CWnd* parent);
  ~CResizeDlg() override = default;

  using CDialog::Create;
  // Non-zero on success; 0 when the template is missing or the window cannot
  // be created (nothing is left behind on either path).
  BOOL Create(UINT idTemplate, CWnd* parent = nullptr) override;
  void DoDataExchange(CDataExchange*) override {}

  DECLARE_MESSAGE_MAP()
};

// How a page draws its edge (see CStationPage).
enum PageEdge { PAGE_EDGE_NONE = 0, PAGE_EDGE_TOP_LINE = 1, PAGE_EDGE_FRAME = 2 };

// On a small screen: starts a caption drag of the main window and gives the
// send's result as the hit-test code (TRUE); otherwise FALSE.
BOOL DragMainWindow(LRESULT* hit);
// Paints the page's etched edge and lets the dialog's paint run.
void PaintEdge(CWnd* page, int edge);
// Ends a window object a page made with new: its window, while it still has
// one, then the object; nothing for null.
void DestroyAndDelete(CWnd* w);

// The three small behaviours every embedded page shares:
// - Enter and Escape (IDOK / IDCANCEL commands, whatever their code) are
//   swallowed so that they never close a page that lives inside the main
//   window;
// - on a small screen the main window has no caption, so a press anywhere
//   on the page drags the main window (when Drags is true);
// - an etched line along the top edge, or an etched frame on all four edges.
template <int Edge, bool Drags>
class CStationPage : public CResizeDlg {
 public:
  using CResizeDlg::CResizeDlg;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) return 1;
    if (message == WM_NCHITTEST && Drags) {
      LRESULT hit = 0;
      if (DragMainWindow(&hit)) return hit;
    }
    if (message == WM_PAINT && Edge != PAGE_EDGE_NONE) {
      PaintEdge(this, Edge);
      return 0;
    }
    return CResizeDlg::WindowProc(message, wParam, lParam);
  }
};

}  // namespace corvina
