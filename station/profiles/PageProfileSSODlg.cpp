/*
 * Keeps a profile's single-sign-on choices in three fields and moves them between packed bits and
 * the dialog's controls. SetBits fills the fields and, once the controls exist, shows them; the
 * click handlers read the controls back at once, so Bits gives the current choice without an
 * UpdateData of its own.
 */
#include "station/profiles/PageProfileSSODlg.h"

#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageProfileSSODlg, CResizeDlg)
ON_BN_CLICKED(1330, &CPageProfileSSODlg::OnEnableSso)
ON_BN_CLICKED(1350, &CPageProfileSSODlg::OnChoice)
ON_BN_CLICKED(1347, &CPageProfileSSODlg::OnChoice)
ON_BN_CLICKED(1348, &CPageProfileSSODlg::OnChoice)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CPageProfileSSODlg::CPageProfileSSODlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageProfileSSODlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Check(dx, 1330, m_EnableSso);
  DDX_Check(dx, 1350, m_AllowMachine);
  DDX_Radio(dx, 1347, m_LogonType);
}

BOOL CPageProfileSSODlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this, {{1331, &t.IDS_PROF_SSO_ENABLE_SSO}, {1332, &t.IDS_PROF_SSO_ALLOW_MACHINE},
                      {1351, &t.IDS_PROF_SSO_LOGON_TYPE}, {1347, &t.IDS_PROF_SSO_PRE_LOGON},
                      {1348, &t.IDS_PROF_SSO_POST_LOGON}});
  // Bits set before this point were only held in the fields; the UpdateData below brings them to
  // the screen.
  m_bControlsMade = true;
  UpdateData(FALSE);
  return TRUE;
}

// Bits above the lowest three are ignored. For example 5 gives enable 1, machine 0 and logon type
// 1, the post-logon choice.
void CPageProfileSSODlg::SetBits(int bits) {
  m_EnableSso = bits & 1 ? 1 : 0;
  m_AllowMachine = bits & 2 ? 1 : 0;
  m_LogonType = bits & 4 ? 1 : 0;
  if (m_bControlsMade) UpdateData(FALSE);
}

void CPageProfileSSODlg::OnEnableSso() {
  UpdateData(TRUE);
  // The choices are kept while single sign-on is off, only disabled.
  for (int id : {1350, 1332, 1347, 1348})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(m_EnableSso ? TRUE : FALSE);
}

void CPageProfileSSODlg::OnChoice() { UpdateData(TRUE); }

void CPageProfileSSODlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show || !m_bControlsMade) return;
  UpdateData(FALSE);
  // Called for its enabling and disabling; its read-back finds the values just written.
  OnEnableSso();
}

}  // namespace corvina
