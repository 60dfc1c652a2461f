#include "station/settings/PageWPSProfile.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageWPSProfile, CResizeDlg)
END_MESSAGE_MAP()

CPageWPSProfile::CPageWPSProfile(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageWPSProfile::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageWPSProfile::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
