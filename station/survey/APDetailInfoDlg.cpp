#include "station/survey/APDetailInfoDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CAPDetailInfoDlg, CResizeDlg)
END_MESSAGE_MAP()

CAPDetailInfoDlg::CAPDetailInfoDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CAPDetailInfoDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CAPDetailInfoDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
