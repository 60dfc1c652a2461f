#include "station/profiles/PeapSettingDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPeapSettingDlg, CResizeDlg)
END_MESSAGE_MAP()

CPeapSettingDlg::CPeapSettingDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPeapSettingDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPeapSettingDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
