#include "station/settings/DeleteBlockAckDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CDeleteBlockAckDlg, CResizeDlg)
END_MESSAGE_MAP()

CDeleteBlockAckDlg::CDeleteBlockAckDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CDeleteBlockAckDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CDeleteBlockAckDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
