/*
 * Fills in and lays out the credential prompt. OnInitDialog sets the labels, the font and the
 * button shading, then picks the visible entry rows from m_bTunnelEntries and g_pCurrentProfile,
 * so both must have their values before the dialog is initialized. DoDataExchange moves the texts
 * between the edit controls and the CString members, and Cancel goes back to the main page through
 * g_pHideDlg.
 */
#include "station/survey/InvalidIDPW.h"

#include <cstring>

#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CInvalidIDPW, CResizeDlg)
ON_BN_CLICKED(CInvalidIDPW::IDC_OK, &CInvalidIDPW::OnBtnOk)
ON_BN_CLICKED(CInvalidIDPW::IDC_CANCEL, &CInvalidIDPW::OnBtnCancel)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CInvalidIDPW::CInvalidIDPW(CWnd* parent) : CStationPage(IDD, parent) {}

void CInvalidIDPW::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Text(dx, IDC_CARD_NAME, m_CardName);
  DDX_Text(dx, IDC_MESSAGE, m_Message);
  DDX_Text(dx, IDC_PROFILE_NAME, m_ProfileName);
  DDX_Text(dx, IDC_TUNNEL_ID, m_TunnelId);
  DDX_Text(dx, IDC_TUNNEL_PASSWORD, m_TunnelPassword);
  DDX_Text(dx, IDC_DOMAIN, m_Domain);
  DDX_Control(dx, IDC_OK, m_BtnOk);
  DDX_Control(dx, IDC_CANCEL, m_BtnCancel);
}

BOOL CInvalidIDPW::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  // The controls keep just the handle of this font, so it lives in a member as long as the page
  // does.
  CreateLanguageFont(m_Font, 16);

  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_CARD_LABEL, t.IDS_STATIC_CARDNAME);
  ShowControlText(this, IDC_MESSAGE_LABEL, t.IDS_STATIC_MESSAGE);
  ShowControlText(this, IDC_PROFILE_LABEL, t.IDS_STATIC_PROFILENAME);
  ShowControlText(this, IDC_TUNNEL_ID_LABEL, t.IDS_TUNNELID);
  ShowControlText(this, IDC_TUNNEL_PASSWORD_LABEL, t.IDS_TUNNELPASSWORD);
  ShowControlText(this, IDC_DOMAIN_LABEL, t.IDS_DOMAIN_NAME);
  for (int id : {IDC_CARD_NAME, IDC_MESSAGE, IDC_PROFILE_NAME, IDC_TUNNEL_ID, IDC_TUNNEL_PASSWORD, IDC_DOMAIN})
    ShowControl(this, id, nullptr);
  for (int id : {IDC_CARD_LABEL, IDC_CARD_NAME, IDC_MESSAGE_LABEL, IDC_MESSAGE, IDC_PROFILE_LABEL, IDC_PROFILE_NAME,
                 IDC_TUNNEL_ID_LABEL, IDC_TUNNEL_ID, IDC_TUNNEL_PASSWORD_LABEL, IDC_TUNNEL_PASSWORD, IDC_DOMAIN_LABEL,
                 IDC_DOMAIN})
    if (CWnd* c = GetDlgItem(id)) c->SetFont(&m_Font, FALSE);
  for (CShadeButtonST* b : {&m_BtnOk, &m_BtnCancel}) {
    b->SetShade(2, 8, 10, 0, 0);
    b->SetFont(&m_Font, FALSE);
  }
  ShowControlText(this, IDC_OK, t.IDS_OK);
  ShowControlText(this, IDC_CANCEL, t.IDS_CANCEL);

  // Shows or hides a label together with its entry, so that no label is left standing alone.
  auto showRow = [this](int label, int edit, bool show) {
    for (int id : {label, edit})
      if (CWnd* c = GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
  };
  if (!m_bTunnelEntries) {
    showRow(IDC_TUNNEL_ID_LABEL, IDC_TUNNEL_ID, false);
    showRow(IDC_TUNNEL_PASSWORD_LABEL, IDC_TUNNEL_PASSWORD, false);
    showRow(IDC_DOMAIN_LABEL, IDC_DOMAIN, false);
  } else {
    // The tunnel ID row shows even without a current profile. The password row needs a profile
    // whose AuthenProtocol is not 1, and the domain row one with 3 or 5: protocol 3 shows three
    // rows, 1 just the tunnel ID, and no profile the same as 1.
    const _STATION_PROFILE* current = g_pCurrentProfile;
    showRow(IDC_TUNNEL_ID_LABEL, IDC_TUNNEL_ID, true);
    showRow(IDC_TUNNEL_PASSWORD_LABEL, IDC_TUNNEL_PASSWORD, current && current->AuthenProtocol != 1);
    showRow(IDC_DOMAIN_LABEL, IDC_DOMAIN,
            current && (current->AuthenProtocol == 3 || current->AuthenProtocol == 5));
  }
  UpdateData(TRUE);
  return TRUE;
}

void CInvalidIDPW::OnBtnOk() {}

void CInvalidIDPW::OnBtnCancel() {
  if (g_pHideDlg) g_pHideDlg->ShowMainPage(0);
}

void CInvalidIDPW::OnShowWindow(BOOL, UINT) {}

}  // namespace corvina
