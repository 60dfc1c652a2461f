#include "station/settings/PageWMMDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageWMMDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageWMMDlg::CPageWMMDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageWMMDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageWMMDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
