#include "station/settings/PageAdvanceDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageAdvanceDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageAdvanceDlg::CPageAdvanceDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageAdvanceDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageAdvanceDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
