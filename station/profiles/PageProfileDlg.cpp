#include "station/profiles/PageProfileDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageProfileDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageProfileDlg::CPageProfileDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageProfileDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageProfileDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
