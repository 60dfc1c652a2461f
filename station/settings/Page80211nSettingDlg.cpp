#include "station/settings/Page80211nSettingDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPage80211nSettingDlg, CResizeDlg)
END_MESSAGE_MAP()

CPage80211nSettingDlg::CPage80211nSettingDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPage80211nSettingDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPage80211nSettingDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
