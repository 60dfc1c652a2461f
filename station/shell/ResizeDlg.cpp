#include "station/shell/ResizeDlg.h"

#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"

namespace corvina {

IMPLEMENT_DYNAMIC(CResizeDlg, CDialog)

BEGIN_MESSAGE_MAP(CResizeDlg, CDialog)
END_MESSAGE_MAP()

CResizeDlg::CResizeDlg(UINT idTemplate, CWnd* parent) : CDialog(idTemplate, parent) {}

BOOL DesktopIsSmall() {
  RECT desktop = {};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  return desktop.bottom - desktop.top < kSmallScreenHeight ? TRUE : FALSE;
}

BOOL CResizeDlg::Create(UINT idTemplate, CWnd* parent) {
  // Measured anew each time: the desktop may change while the program runs.
  if (!DesktopIsSmall()) return CDialog::Create(idTemplate, parent);

  CDialogTemplate tmpl;
  if (!tmpl.Load(idTemplate)) return FALSE;
  // Controls keep their dialog units, so the whole dialog shrinks with the
  // smaller font.
  tmpl.SetFont("Trebuchet MS", 7);
  // The copy is freed with `tmpl`; the dialog has read it by then.
  return CDialog::CreateIndirect(tmpl.m_hTemplate, parent);
}

BOOL DragMainWindow(LRESULT* hit) {
  if (!g_pHideDlg || !CHideDlg::IsSmallScreen()) return FALSE;
  CCorvinaDlg* main = g_pHideDlg->m_pMainDlg;
  if (!main || !::IsWindow(main->m_hWnd)) return FALSE;
  *hit = main->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  return TRUE;
}

void PaintEdge(CWnd* page, int edge) {
  CPaintDC dc(page);
  RECT r = {};
  page->GetWindowRect(&r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  dc.Draw3dRect(0, 0, w, 2, shadow, light);
  if (edge == PAGE_EDGE_FRAME) {
    dc.Draw3dRect(0, 0, 2, h, shadow, light);
    dc.Draw3dRect(w - 2, 0, 2, h, shadow, light);
    dc.Draw3dRect(0, h - 2, w, 2, shadow, light);
  }
}

void DestroyAndDelete(CWnd* w) {
  if (!w) return;
  if (w->m_hWnd && ::IsWindow(w->m_hWnd)) w->DestroyWindow();
  delete w;
}

}  // namespace corvina
