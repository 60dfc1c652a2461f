/*
 * Prompts for a user name and password and reports acceptance through m_Result. Each showing picks
 * its wording from the current profile and resets the password and the result; OK then reads the
 * fields back, checks them and switches to the link status panel.
 */
#include "station/profiles/PeapSettingDlg.h"

#include "station/shell/CorvinaDlg.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPeapSettingDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(1144, &CPeapSettingDlg::OnOkClicked)
END_MESSAGE_MAP()

CPeapSettingDlg::CPeapSettingDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPeapSettingDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Text(dx, 3135, m_Identity);
  DDX_Text(dx, 1105, m_Password);
  DDX_Text(dx, 3280, m_Description);
}

BOOL CPeapSettingDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return TRUE;
}

void CPeapSettingDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  // Without a current profile the general wording is used.
  const bool peap = g_pCurrentProfile && g_pCurrentProfile->AuthenProtocol == 0;
  m_Title = peap ? "Peap Setting - One Time Password" : "Enter your new username and password";
  m_Description = "Description : " + m_Title;
  SetWindowText(m_Title);
  SetDlgItemText(3279, peap ? "Tunnel Identity" : "Identity");
  SetDlgItemText(1101, peap ? "Tunnel Password" : "Password");
  // Only the tunnel form takes its identity from the profile; the general form keeps what was last
  // entered.
  if (peap) {
    m_Identity = g_pCurrentProfile->TunnelID;
    if (CWnd* c = GetDlgItem(3135)) c->EnableWindow(TRUE);
  }
  // Emptied before UpdateData writes the fields, so a former password is never offered again.
  m_Password.Empty();
  m_Result = 0;
  UpdateData(FALSE);
}

void CPeapSettingDlg::OnOkClicked() {
  UpdateData(TRUE);
  if (m_Identity.IsEmpty()) {
    ShowMessageBox("Must input Identity");
    return;
  }
  if (m_Password.IsEmpty() && !m_bPasswordNotNeeded) {
    ShowMessageBox("Must input Password");
    return;
  }
  m_Result = 1;
  ShowMainPanel(PANEL_LINK_STATUS);
}

}  // namespace corvina
