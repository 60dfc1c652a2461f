/*
 * Carries the credentials between the controls and the page's fields, and works out which controls
 * are usable for the current 802.1X method. SyncData moves all values in one direction through
 * DoDataExchange, and ShowPasswords then sets the masking. A click on a mode button goes through
 * OnPasswordMode to ApplyMethod, which combines the checked button with the owner's method and
 * inner method. SyncData, ShowPasswords and ApplyMethod do nothing until OnInitDialog has set
 * m_bControlsMade, so they may be called before the window exists.
 */
#include "station/profiles/PageNamePasswordDlg.h"

#include <cstring>

#include "station/profiles/Page8021XDlg.h"
#include "station/shell/HideDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageNamePasswordDlg, CResizeDlg)
ON_BN_CLICKED(IDC_NP_MODE_TOKEN, &CPageNamePasswordDlg::OnPasswordMode)
ON_BN_CLICKED(IDC_NP_MODE_STATIC, &CPageNamePasswordDlg::OnPasswordMode)
ON_BN_CLICKED(IDC_NP_MODE_WINDOWS, &CPageNamePasswordDlg::OnPasswordMode)
ON_BN_CLICKED(IDC_NP_MODE_PROMPT, &CPageNamePasswordDlg::OnPasswordMode)
ON_BN_CLICKED(IDC_NP_SHOW_PASSWORD, &CPageNamePasswordDlg::OnShowPassword)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CPageNamePasswordDlg::CPageNamePasswordDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageNamePasswordDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Text(dx, IDC_NP_USER, m_UserId);
  DDX_Text(dx, IDC_NP_PASSWORD, m_Password);
  DDX_Text(dx, IDC_NP_TUNNEL_ID, m_TunnelId);
  DDX_Text(dx, IDC_NP_TUNNEL_PASSWORD, m_TunnelPassword);
  DDX_Text(dx, IDC_NP_DOMAIN, m_Domain);
  DDX_Check(dx, IDC_NP_SHOW_PASSWORD, m_ShowPassword);
  // The value is the button's position in its group: 0 token, 1 static, 2 Windows, 3 prompt. It is
  // -1 when no button is checked.
  DDX_Radio(dx, IDC_NP_MODE_TOKEN, m_PasswordMode);
}

BOOL CPageNamePasswordDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetPageTexts(this, {{1146, &t.IDS_AUTH_ID},        {1099, &t.IDS_AUTH_PASSWORD},      {1100, &t.IDS_TUNNELID},
                {1101, &t.IDS_TUNNELPASSWORD}, {3159, &t.IDS_DOMAIN_NAME},        {1251, &t.IDS_SHOW_PASSWORD},
                {1148, &t.IDS_8021X_PWD_MODE}, {1149, &t.IDS_8021X_PWD_TOKEN},    {1150, &t.IDS_8021X_PWD_STATIC},
                {1151, &t.IDS_8021X_PWD_WINDOWS}, {1152, &t.IDS_8021X_PWD_PROMPT}, {1106, &t.IDS_AUTH_ID_PASSWD},
                {1147, &t.IDS_TUNNEL_ID_PASSWD}}, &m_Font);
  // This must come before SyncData, which returns at once while the flag is false and would leave
  // the controls unfilled.
  m_bControlsMade = true;
  SyncData(FALSE);
  return TRUE;
}

// TRUE copies controls to fields, FALSE copies fields to controls. The result is 1 even when
// nothing was copied.
int CPageNamePasswordDlg::SyncData(BOOL save) {
  if (!m_bControlsMade) return 1;
  UpdateData(save);
  if (!save) ShowPasswords();
  return 1;
}

void CPageNamePasswordDlg::ShowPasswords() {
  if (!m_bControlsMade) return;
  // The check box has to reach m_ShowPassword before the mask is chosen. The call also overwrites
  // the other fields from the controls, so new field values must be pushed with SyncData(FALSE)
  // first.
  UpdateData(TRUE);
  const bool allowed = g_pHideDlg && g_pHideDlg->m_bShowPasswords;
  if (!allowed) {
    for (int id : {static_cast<int>(IDC_NP_SHOW_PASSWORD), 1251})
      if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  }
  // A zero character makes an edit control show plain text. Without permission the mask stays '*'
  // whatever m_ShowPassword holds.
  const char mask = allowed && m_ShowPassword ? '\0' : '*';
  for (int id : {static_cast<int>(IDC_NP_PASSWORD), static_cast<int>(IDC_NP_TUNNEL_PASSWORD)})
    if (CWnd* c = GetDlgItem(id)) c->SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(mask));
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPageNamePasswordDlg::OnShowPassword() { ShowPasswords(); }

void CPageNamePasswordDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (show) ShowPasswords();
}

void CPageNamePasswordDlg::OnPasswordMode() {
  UpdateData(TRUE);
  if (m_pOwner) m_pOwner->ClickSubTab(CPage8021XDlg::SUBTAB_CREDENTIALS);
  ApplyMethod();
}

// The buttons are read directly, and m_PasswordMode is updated from them even when the method
// turns out to be unknown.
void CPageNamePasswordDlg::ApplyMethod() {
  if (!m_bControlsMade) return;
  int mode = 1;
  const int radios[4] = {IDC_NP_MODE_TOKEN, IDC_NP_MODE_STATIC, IDC_NP_MODE_WINDOWS, IDC_NP_MODE_PROMPT};
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(radios[i])) {
      mode = i;
      break;
    }
  m_PasswordMode = mode;
  // Without an owner both values are 0, which selects the first case below.
  const int method = m_pOwner ? m_pOwner->m_Method : 0;
  const int inner = m_pOwner ? m_pOwner->m_PeapInner : 0;
  // on 1, off 0, static 2; mode: 0 hidden, 1 shown with soft token, 2 shown without
  int user = 0, password = 0, tunnelId = 0, tunnelPassword = 0, modeRow = 0;
  if (method == 0 && inner == 0) {
    user = 1, tunnelId = 1, tunnelPassword = 1;
  } else if (method == 0 && inner == 1) {
    user = 1, tunnelId = 1;
  } else if (method == 0 && inner == 2) {
    tunnelId = 2, tunnelPassword = 2, modeRow = 1;
  } else if (method == 1) {
    user = 1;
  } else if (method == 2) {
    user = 1, tunnelId = 1, tunnelPassword = 1;
  } else if (method == 3 && inner == 0) {
    // With static mode (1) both tunnel edits are enabled; with Windows (2) or prompt (3) code 2
    // disables them.
    tunnelId = 2, tunnelPassword = 2, modeRow = 2;
  } else if (method == 3 && inner == 1) {
    tunnelId = 2;
  } else if (method == 3 && inner == 2) {
    tunnelId = 2, tunnelPassword = 2, modeRow = 1;
  } else if (method == 4 || method == 5) {
    user = 2, password = 2, modeRow = 2;
  } else {
    // An unlisted combination leaves the controls as the previous call set them.
    return;
  }
  // Token cannot stay chosen where its button is disabled. The switch to static comes before the
  // calls to set, which see the new mode by reference and so enable the code 2 edits.
  if (modeRow == 2 && mode == 0) {
    CheckRadioButton(IDC_NP_MODE_TOKEN, IDC_NP_MODE_PROMPT, IDC_NP_MODE_STATIC);
    mode = m_PasswordMode = 1;
  }
  auto set = [&](int label, int edit, int how) {
    const BOOL on = how == 1 || (how == 2 && mode == 1);
    for (int id : {label, edit})
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on);
  };
  set(1146, IDC_NP_USER, user);
  set(1099, IDC_NP_PASSWORD, password);
  set(1100, IDC_NP_TUNNEL_ID, tunnelId);
  set(1101, IDC_NP_TUNNEL_PASSWORD, tunnelPassword);
  for (int id : {1148, radios[0], radios[1], radios[2], radios[3]})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(modeRow ? SW_SHOW : SW_HIDE);
  if (CWnd* c = GetDlgItem(IDC_NP_MODE_TOKEN)) c->EnableWindow(modeRow == 1 ? TRUE : FALSE);
}

}  // namespace corvina
