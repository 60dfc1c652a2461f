#include "station/profiles/PageExportProfile.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageExportProfile, CResizeDlg)
END_MESSAGE_MAP()

CPageExportProfile::CPageExportProfile(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageExportProfile::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageExportProfile::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
