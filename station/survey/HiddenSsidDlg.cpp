/*
 * Asks for the name of a hidden network and passes it to the site survey page. Showing the panel
 * empties the field; OK validates and trims the name, writes it into the survey's m_Ssid and then
 * starts either the security editor or the connection. The record must be complete before either
 * call. Cancel leaves it untouched.
 */
#include "station/survey/HiddenSsidDlg.h"

#include <algorithm>
#include <cstring>

#include "station/resources/SurveyDialogs.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/LanguageFont.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CHiddenSsidDlg, CResizeDlg)
ON_BN_CLICKED(CHiddenSsidDlg::IDC_OK, &CHiddenSsidDlg::OnOkButton)
ON_BN_CLICKED(CHiddenSsidDlg::IDC_CANCEL, &CHiddenSsidDlg::OnCancelButton)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CHiddenSsidDlg::CHiddenSsidDlg(CWnd* parent) : CStationPage(IDD, parent) { RegisterSurveyDialogs(); }

void CHiddenSsidDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SSID, m_Edit);
  DDX_Control(dx, IDC_OK, m_BtnOk);
  DDX_Control(dx, IDC_CANCEL, m_BtnCancel);
  DDX_Text(dx, IDC_SSID, m_Ssid);
  // Must directly follow the DDX call for the same control, because a DDV check reports against
  // the control exchanged last.
  DDV_MaxChars(dx, m_Ssid, kMaxSsid);
}

BOOL CHiddenSsidDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_LABEL, t.IDS_HIDDEN_TEXT);
  ShowControl(this, IDC_SSID, nullptr);
  ShowControlText(this, IDC_OK, t.IDS_OK);
  ShowControlText(this, IDC_CANCEL, t.IDS_CANCEL);
  m_BtnOk.SetShade(2, 8, 10, 0, 0);
  m_BtnCancel.SetShade(2, 8, 10, 0, 0);
  for (int id : {IDC_LABEL, IDC_SSID, IDC_OK, IDC_CANCEL})
    if (CWnd* c = GetDlgItem(id)) c->SetFont(&m_Font, FALSE);
  return TRUE;
}

void CHiddenSsidDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  // The previous name is dropped, and UpdateData then carries the empty text to the field.
  m_Ssid.Empty();
  UpdateData(FALSE);
  m_Edit.SetFocus();
}

void CHiddenSsidDlg::OnOkButton() {
  // Fails when the text breaks the length limit in DoDataExchange; the panel then stays open.
  if (!UpdateData(TRUE)) return;
  // A name of blanks only trims to nothing: it is refused like an empty
  // one rather than joining a network without a name.
  CString ssid = m_Ssid;
  ssid.TrimLeft();
  ssid.TrimRight();
  if (ssid.IsEmpty()) {
    ShowMessageBox(g_LangStrings.IDS_HIDDEN_TEXT);
    return;
  }
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  CPageSiteSurveyDlg* survey = main ? main->m_pSiteSurveyPage : nullptr;
  if (!survey) return;
  NDIS_802_11_SSID& record = survey->m_Ssid;
  // Clears bytes left by a longer earlier name, as the new one fills just its own length.
  std::memset(&record, 0, sizeof record);
  // The length counts no terminator: " office " is trimmed and stored as 6 bytes. The cap keeps
  // the copy within 32 bytes.
  record.SsidLength = static_cast<ULONG>(std::min(ssid.GetLength(), kMaxSsid));
  std::memcpy(record.Ssid, static_cast<LPCSTR>(ssid), record.SsidLength);
  // A secured network needs its keys first, so the editor takes over here; an open one connects at
  // once and the panel closes.
  if (survey->m_bSecured == 1) {
    survey->ShowSecurityEditor();
  } else {
    survey->ConnectSelected();
    ShowMainPanel(0);
  }
}

void CHiddenSsidDlg::OnCancelButton() { ShowMainPanel(0); }

}  // namespace corvina
