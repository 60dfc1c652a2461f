#include "station/profiles/PageImportProfile.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageImportProfile, CResizeDlg)
END_MESSAGE_MAP()

CPageImportProfile::CPageImportProfile(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageImportProfile::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageImportProfile::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
