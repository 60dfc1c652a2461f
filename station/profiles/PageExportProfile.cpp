/*
 * Asks for a folder and a file name and writes the profile named in m_ProfileName there. Each
 * showing starts with empty fields, Browse fills in the folder, and OK checks both before it
 * builds the path and exports. OK and Cancel both end by showing the link status panel.
 */
#include "station/profiles/PageExportProfile.h"

#include "station/profiles/PageProfileDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageExportProfile, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(1146, &CPageExportProfile::OnBrowse)
ON_BN_CLICKED(1144, &CPageExportProfile::OnOkClicked)
ON_BN_CLICKED(1145, &CPageExportProfile::OnCancelClicked)
END_MESSAGE_MAP()

CPageExportProfile::CPageExportProfile(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageExportProfile::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  const int ids[3] = {1146, 1144, 1145};
  for (int i = 0; i < 3; ++i) DDX_Control(dx, ids[i], m_Buttons[i]);
  DDX_Text(dx, 1348, m_Directory);
  DDX_Text(dx, 1069, m_FileName);
}

BOOL CPageExportProfile::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetPageTexts(this, {{1347, &t.IDS_IM_EXPORT_PROFILE_DIRECTORY}, {1071, &t.IDS_IM_EXPORT_PROFILE_FILE_NAME}},
               &m_Font);
  const CString* captions[3] = {&t.IDS_BROWSE, &t.IDS_OK, &t.IDS_CANCEL};
  const int ids[3] = {1146, 1144, 1145};
  for (int i = 0; i < 3; ++i) {
    m_Buttons[i].SetShade(2, 8, 10, 0, 0);
    ShowControlText(this, ids[i], *captions[i]);
    m_Buttons[i].SetFont(&m_Font, FALSE);
  }
  m_Browser.m_Flags = 5;
  return TRUE;
}

// Only the two shown fields are cleared; m_ProfileName stays, so it may be set before or after the
// panel appears.
void CPageExportProfile::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  m_Directory.Empty();
  m_FileName.Empty();
  UpdateData(FALSE);
}

void CPageExportProfile::OnBrowse() {
  const bool chosen = m_Browser.Browse(this);
  // The program may have begun to exit while the browser was open; the page is then left
  // untouched.
  if (g_bExiting) return;
  // Cancelling the browser empties the folder, so OK will ask for one again.
  m_Directory = chosen ? m_Browser.GetPath() : CString();
  UpdateData(FALSE);
}

// A missing folder or file name is reported and the panel stays open with the input kept.
void CPageExportProfile::OnOkClicked() {
  UpdateData(TRUE);
  const CLangStrings& t = g_LangStrings;
  if (m_Directory.IsEmpty()) {
    ShowMessageBox(t.IDS_IM_EXPORT_PROFILE_NULL_DIR);
    return;
  }
  if (m_FileName.IsEmpty()) {
    ShowMessageBox(t.IDS_IM_EXPORT_PROFILE_NULL_FILE);
    return;
  }
  CString path = m_Directory;
  // A drive root already ends in a backslash: "C:\" and "home" give "C:\home.prof", and "C:\Out"
  // gives "C:\Out\home.prof".
  if (path.Right(1) != "\\") path += "\\";
  path += m_FileName + ".prof";
  // An existing file is reported and kept; this panel never overwrites.
  ExportProfileTo(m_ProfileName, path, false);
  ShowMainPanel(PANEL_LINK_STATUS);
}

void CPageExportProfile::OnCancelClicked() { ShowMainPanel(PANEL_LINK_STATUS); }

}  // namespace corvina
