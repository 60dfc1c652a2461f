/*
 * Shows a text with an OK button, either as a modal dialog or through ShowModeless, which returns
 * at once. The modeless way creates the window when there is none and otherwise reuses it with the
 * new text, then centres it. OK and destruction from outside end a modal run with different
 * results.
 */
#include "station/settings/MessageBoxDlg.h"

#include "station/shell/LangStrings.h"

namespace corvina {

IMPLEMENT_DYNCREATE(CMessageBoxDlg, CResizeDlg)

BEGIN_MESSAGE_MAP(CMessageBoxDlg, CResizeDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMessageBoxDlg::CMessageBoxDlg(CWnd* parent) : CResizeDlg(IDD_MESSAGE_BOX, parent) {}

CMessageBoxDlg::~CMessageBoxDlg() {
  // The window is destroyed while this object is still complete, so OnDestroy can still run for
  // it.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CMessageBoxDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  SetDlgItemTextA(m_hWnd, IDOK, g_LangStrings.IDS_OK);
  return TRUE;
}

void CMessageBoxDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Text(dx, IDC_MESSAGE_TEXT, m_Text);
}

void CMessageBoxDlg::OnOK() { EndDialog(IDOK); }

void CMessageBoxDlg::OnDestroy() {
  // A box destroyed from outside (the utility exiting) ends its modal run
  // with IDCANCEL; a box its own OK closed keeps its result.
  if (ContinueModal()) EndDialog(IDCANCEL);
  CResizeDlg::OnDestroy();
}

void CMessageBoxDlg::ShowModeless(const CString& text) {
  if (!m_hWnd || !::IsWindow(m_hWnd)) {
    if (!Create(IDD_MESSAGE_BOX, nullptr)) return;
  }
  m_Text = text;
  // Copies m_Text into the control, so the member has to be set first and the window has to exist.
  UpdateData(FALSE);
  ShowWindow(SW_SHOW);
  RECT box = {};
  GetWindowRect(&box);
  RECT around = {};
  HWND parent = ::GetParent(m_hWnd);
  ::GetWindowRect(parent ? parent : ::GetDesktopWindow(), &around);
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  // Centres the box: one 300 wide in an area from 0 to 1000 starts at 350. A box wider than the
  // area gets a negative offset and sticks out equally on both sides.
  const int left = around.left + ((around.right - around.left) - w) / 2;
  const int top = around.top + ((around.bottom - around.top) - h) / 2;
  SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace corvina
