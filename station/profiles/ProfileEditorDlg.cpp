#include "station/profiles/ProfileEditorDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CProfileEditorDlg, CResizeDlg)
END_MESSAGE_MAP()

CProfileEditorDlg::CProfileEditorDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CProfileEditorDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CProfileEditorDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

}  // namespace corvina
