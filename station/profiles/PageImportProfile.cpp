/*
 * Takes the path of a .prof file, typed or browsed for, and imports it for the current adapter. OK
 * hands the path to ImportProfileFile, reports a failure, refreshes the profile list and returns
 * to the link status panel; Cancel only returns.
 */
#include "station/profiles/PageImportProfile.h"

#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

// In the order Browse, OK, Cancel; the captions in SetUpButtons and m_Buttons are matched to these
// ids by index.
const int kButtonIds[3] = {1146, 1144, 1145};

// The array is taken by reference to keep its length of three in the type, so an array of another
// size does not compile.
void SetUpButtons(CWnd* page, CShadeButtonST (&buttons)[3], CFont& font) {
  const CLangStrings& t = g_LangStrings;
  const CString* captions[3] = {&t.IDS_BROWSE, &t.IDS_OK, &t.IDS_CANCEL};
  for (int i = 0; i < 3; ++i) {
    buttons[i].SetShade(2, 8, 10, 0, 0);
    ShowControlText(page, kButtonIds[i], *captions[i]);
    buttons[i].SetFont(&font, FALSE);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageImportProfile, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(1146, &CPageImportProfile::OnBrowse)
ON_BN_CLICKED(1144, &CPageImportProfile::OnOkClicked)
ON_BN_CLICKED(1145, &CPageImportProfile::OnCancelClicked)
END_MESSAGE_MAP()

CPageImportProfile::CPageImportProfile(CWnd* parent) : CStationPage(IDD, parent) {}

// Control 1350 is bound twice: to m_FileEdit as a window and to m_FileName as its text.
void CPageImportProfile::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, 1350, m_FileEdit);
  for (int i = 0; i < 3; ++i) DDX_Control(dx, kButtonIds[i], m_Buttons[i]);
  DDX_Text(dx, 1350, m_FileName);
}

BOOL CPageImportProfile::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreatePageFont(m_Font);
  SetPageTexts(this, {{1349, &g_LangStrings.IDS_IM_EXPORT_PROFILE_FILE_NAME}}, &m_Font);
  SetUpButtons(this, m_Buttons, m_Font);
  return TRUE;
}

void CPageImportProfile::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  // The path is cleared when the panel appears, not when it is hidden.
  if (!show) return;
  m_FileName.Empty();
  UpdateData(FALSE);
}

void CPageImportProfile::OnBrowse() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "PROF (*.prof)|*.prof||", this);
  // Cancelling keeps the path already entered, unlike the export panel's Browse.
  if (dialog.DoModal() != IDOK) return;
  m_FileName = dialog.GetPathName();
  UpdateData(FALSE);
}

void CPageImportProfile::OnOkClicked() {
  UpdateData(TRUE);
  const CLangStrings& t = g_LangStrings;
  if (m_FileName.IsEmpty()) {
    ShowMessageBox(t.IDS_IM_EXPORT_PROFILE_NULL_FILE);
    return;
  }
  // A null text means there is nothing to report. After a failure the code still goes on to
  // refresh the list and leave the panel.
  if (const CString* failure = ImportFailureText(ImportProfileFile(g_AdapterInstanceId, m_FileName)))
    ShowMessageBox(*failure);
  // The profile page is reached through three pointers, each tested first, so the import also
  // works while that page does not exist.
  if (g_pHideDlg && g_pHideDlg->m_pMainDlg && g_pHideDlg->m_pMainDlg->m_pProfilePage)
    g_pHideDlg->m_pMainDlg->m_pProfilePage->RefreshList();
  ShowMainPanel(PANEL_LINK_STATUS);
}

void CPageImportProfile::OnCancelClicked() { ShowMainPanel(PANEL_LINK_STATUS); }

}  // namespace corvina
