#include "station/shell/SecurityEditorDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CSecurityEditorDlg, CResizeDlg)
END_MESSAGE_MAP()

CSecurityEditorDlg::CSecurityEditorDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CSecurityEditorDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CSecurityEditorDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
