/*
 * Offers the WAN connections of an array that is set before the dialog opens and leaves the picked
 * name in m_WanName; a second dialog only places itself a third of the way into the screen.
 */
#include "softap/IcsDialogs.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CIcsSelDlg::CIcsSelDlg(CWnd* parent) : CDialog(IDD_ICS_SELECT, parent) {}

BOOL CIcsSelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A null array leaves the combo empty. Skipped records take no place, so a combo position is not
  // an array index.
  for (int i = 0; m_pConnections && i < m_ConnectionCount; ++i) {
    const _ICS_CONNECTION_INFO& c = m_pConnections[i];
    if (c.Kind == 0 || !(c.Flags & ICS_CONN_AVAILABLE)) continue;
    // The library's name is NUL-terminated within its field; a record
    // without one is taken only up to the field's end.
    m_WanCombo.AddString(CString(c.Name, static_cast<int>(strnlen(c.Name, sizeof c.Name))));
  }
  m_WanCombo.SetCurSel(0);
  return TRUE;
}

void CIcsSelDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_WAN_COMBO, m_WanCombo);
  DDX_Text(dx, IDC_LAN_EDIT, m_LanName);
  DDX_CBString(dx, IDC_WAN_COMBO, m_WanName);
}

void CIcsSelDlg::OnOK() {
  // Copies the controls into the members while their windows still exist.
  UpdateData(TRUE);
  EndDialog(IDOK);
}

CProceedingICSDlg::CProceedingICSDlg(CWnd* parent) : CDialog(IDD_ICS_PROCEEDING, parent) {}

BOOL CProceedingICSDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const int x = GetSystemMetrics(SM_CXSCREEN) / 3;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 3;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

}  // namespace belvane
