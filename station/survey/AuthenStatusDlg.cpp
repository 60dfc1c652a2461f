#include "station/survey/AuthenStatusDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CAuthenStatusDlg, CResizeDlg)
END_MESSAGE_MAP()

CAuthenStatusDlg::CAuthenStatusDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CAuthenStatusDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CAuthenStatusDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
