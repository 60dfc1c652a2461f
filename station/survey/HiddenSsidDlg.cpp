#include "station/survey/HiddenSsidDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CHiddenSsidDlg, CResizeDlg)
END_MESSAGE_MAP()

CHiddenSsidDlg::CHiddenSsidDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CHiddenSsidDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CHiddenSsidDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
