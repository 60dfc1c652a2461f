#include "station/settings/PageWPSDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageWPSDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageWPSDlg::CPageWPSDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageWPSDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageWPSDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
