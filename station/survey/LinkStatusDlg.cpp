#include "station/survey/LinkStatusDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CLinkStatusDlg, CResizeDlg)
END_MESSAGE_MAP()

CLinkStatusDlg::CLinkStatusDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CLinkStatusDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CLinkStatusDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
