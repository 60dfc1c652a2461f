#include "station/settings/AddBlockAckDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CAddBlockAckDlg, CResizeDlg)
END_MESSAGE_MAP()

CAddBlockAckDlg::CAddBlockAckDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CAddBlockAckDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CAddBlockAckDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
