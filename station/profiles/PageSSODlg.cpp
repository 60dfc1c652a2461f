#include "station/profiles/PageSSODlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageSSODlg, CResizeDlg)
END_MESSAGE_MAP()

CPageSSODlg::CPageSSODlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageSSODlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageSSODlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
