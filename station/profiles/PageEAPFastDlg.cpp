/*
 * Holds a profile's EAP-FAST values and moves three of them between members and controls, most of
 * which are hidden.
 */
#include "station/profiles/PageEAPFastDlg.h"

#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageEAPFastDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageEAPFastDlg::CPageEAPFastDlg(CWnd* parent) : CStationPage(IDD, parent) {}

// m_InnerIndex has no control on this page, so UpdateData never changes it.
void CPageEAPFastDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Check(dx, 3141, m_ProvisionMode);
  DDX_Check(dx, 3138, m_UsePac);
  DDX_Text(dx, 1293, m_PacFilePath);
}

BOOL CPageEAPFastDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this, {{1291, &t.IDS_PROVISION_MODE}, {1292, &t.IDS_PAC}, {3139, &t.IDS_IMPORT_FILE},
                      {3140, &t.IDS_REMOVE_FILE}});
  // Creating the dialog overwrites both switches, so a profile's values have to be set after this
  // and then shown with UpdateData(FALSE).
  m_ProvisionMode = 1;
  m_UsePac = 1;
  // Only the protected-credential switch is shown; the rest is held.
  for (int id : {3141, 1291, 1342, 1293, 3139, 3140})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  UpdateData(FALSE);
  return TRUE;
}

}  // namespace corvina
