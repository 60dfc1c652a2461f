#include "station/settings/PageAboutDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageAboutDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageAboutDlg::CPageAboutDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageAboutDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageAboutDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
