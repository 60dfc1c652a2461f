#include "station/survey/PageStatisticsDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageStatisticsDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageStatisticsDlg::CPageStatisticsDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageStatisticsDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageStatisticsDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
