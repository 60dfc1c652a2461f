#include "station/settings/PageCCXConfigDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageCCXConfigDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageCCXConfigDlg::CPageCCXConfigDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageCCXConfigDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageCCXConfigDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
