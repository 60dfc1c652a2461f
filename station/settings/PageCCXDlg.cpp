/*
 * Exchanges three plain strings with the page's controls and gives each child control one shared
 * font, built as the dialog opens.
 */
#include "station/settings/PageCCXDlg.h"

#include "station/survey/LanguageFont.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageCCXDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageCCXDlg::CPageCCXDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageCCXDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Text(dx, IDC_CCKM, m_Cckm);
  DDX_Text(dx, IDC_CMIC, m_Cmic);
  DDX_Text(dx, IDC_CKIP, m_Ckip);
}

BOOL CPageCCXDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  // Windows keeps only the font handle, so m_Font must outlive these controls.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  return TRUE;
}

}  // namespace corvina
