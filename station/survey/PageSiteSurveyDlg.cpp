#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

int g_bShowDbm = 0;

BEGIN_MESSAGE_MAP(CPageSiteSurveyDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageSiteSurveyDlg::CPageSiteSurveyDlg(CWnd* parent) : CStationPage(IDD, parent) {}

BOOL CPageSiteSurveyDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPageSiteSurveyDlg::DoDataExchange(CDataExchange* dx) { CResizeDlg::DoDataExchange(dx); }

void CPageSiteSurveyDlg::ResetSelectionAndSort() {
  m_SelectedNetwork.clear();
  m_SecurityClass = 0;
  m_SortOrder = SORT_BY_SSID;
}

}  // namespace corvina
