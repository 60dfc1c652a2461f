/*
 * Passes a caller's text through dialog data exchange into a template-built window, which must
 * already exist when ShowMessage runs.
 */
#include "wanselect/IcsWaitDlg.h"

#include "wanselect/resources/WanpickResources.h"

namespace wanpick {

CIcsWaitDlg::CIcsWaitDlg(CWnd* parent) : CDialog(IDD_ICS_WAIT, parent) {}

void CIcsWaitDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_WAIT_TEXT, m_strMessage);
}

BEGIN_MESSAGE_MAP(CIcsWaitDlg, CDialog)
END_MESSAGE_MAP()

void CIcsWaitDlg::ShowMessage(LPCSTR text) {
  m_strMessage = text;
  // FALSE runs DoDataExchange from member to control; TRUE would overwrite the new text with the
  // old.
  UpdateData(FALSE);
  ShowWindow(SW_SHOW);
  CRect desktop;
  CWnd::GetDesktopWindow()->GetWindowRect(&desktop);
  CRect own;
  GetWindowRect(&own);
  // A 300-wide window on a 1920-wide desktop starting at 0 gets left 810.
  int left = desktop.left + (desktop.Width() - own.Width()) / 2;
  int top = desktop.top + (desktop.Height() - own.Height()) / 2;
  SetWindowPos(&CWnd::wndTopMost, left, top, 0, 0, SWP_NOSIZE);
  RedrawWindow();
}

}  // namespace wanpick
