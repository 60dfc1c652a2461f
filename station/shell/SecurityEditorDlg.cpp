/*
 * Collects the security settings for a pending connection from the tab pages and starts the
 * connection. Each showing resets the survey page's pending settings and returns to the first tab.
 * OK runs TakeSettings, which checks the tabs and copies their values to the survey page, then
 * switches to the link status panel and calls ConnectSelected. The order matters, because
 * ConnectSelected is given no arguments and the settings reach the survey page only through its
 * members.
 */
#include "station/shell/SecurityEditorDlg.h"

#include <algorithm>
#include <cstring>

#include "station/device/ClassKeySettings.h"
#include "station/device/OsHelpers.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageText.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/shell/TabDialog.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

namespace {

// Null while the hidden window, the main window or the page does not exist, so callers test the
// result.
CPageSiteSurveyDlg* SurveyPage() {
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  return main ? main->m_pSiteSurveyPage : nullptr;
}

// A WEP key's bytes from its text in the tab's format (1 hexadecimal, 0
// ASCII); the length is the number of bytes, 0 for an empty text.
int WepKeyBytes(const CString& text, int format, BYTE (&out)[14]) {
  std::memset(out, 0, sizeof out);
  if (text.IsEmpty()) return 0;
  if (format == 1) {
    // Two digits make one byte and an odd last digit is dropped: 10 digits give 5 bytes, 26 give
    // 13. The limit of 13 leaves the last byte of the 14-byte buffer 0.
    const int n = std::min(text.GetLength() / 2, 13);
    HexToBytes(text, out, n);
    return n;
  }
  const int n = std::min(text.GetLength(), 13);
  std::memcpy(out, text.GetString(), static_cast<size_t>(n));
  return n;
}

}  // namespace

IMPLEMENT_DYNCREATE(CSecurityEditorDlg, CResizeDlg)

BEGIN_MESSAGE_MAP(CSecurityEditorDlg, CResizeDlg)
ON_BN_CLICKED(IDC_SECURITY_OK, &CSecurityEditorDlg::OnOkClicked)
ON_BN_CLICKED(IDC_SECURITY_CANCEL, &CSecurityEditorDlg::OnCancelClicked)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CSecurityEditorDlg::CSecurityEditorDlg(CWnd* parent) : CStationPage(IDD, parent) { m_Tabs.profileEditor = 0; }

// The pages and buttons are deleted through the members that CreateTabs filled. m_Tabs holds the
// same pointers, so they must not be deleted through it as well.
CSecurityEditorDlg::~CSecurityEditorDlg() {
  for (CShadeButtonST*& b : m_pTabButtons) {
    delete b;
    b = nullptr;
  }
  delete m_pAuthEncry;
  delete m_p8021X;
  delete m_pWapi;
  delete m_pTabDlg;
}

void CSecurityEditorDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SECURITY_OK, m_OkButton);
  DDX_Control(dx, IDC_SECURITY_CANCEL, m_CancelButton);
}

BOOL CSecurityEditorDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  // CreateTabs reads m_pTabDlg when it runs, so that member has to be set by the time the callback
  // is called.
  return OpenEditorPanel(this, m_pTabDlg, m_Font, m_OkButton, m_CancelButton, [this] { return CreateTabs(); });
}

BOOL CSecurityEditorDlg::CreateTabs() {
  m_Tabs.tabDialog = m_pTabDlg;
  const BOOL made = CreateSecurityTabs(this, m_Tabs, &m_Font);
  // Copied even when made is FALSE, so that the destructor still frees the tabs that were created.
  m_pAuthEncry = m_Tabs.auth;
  m_p8021X = m_Tabs.eap;
  m_pWapi = m_Tabs.wapi;
  m_pTabButtons[0] = m_Tabs.authButton;
  m_pTabButtons[1] = m_Tabs.eapButton;
  m_pTabButtons[2] = m_Tabs.wapiButton;
  return made;
}

void CSecurityEditorDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  CPageSiteSurveyDlg* survey = SurveyPage();
  if (survey) survey->ResetPending();
  // The panel always opens on its first tab.
  ClickTabButton(m_Tabs.authButton);
  if (!survey) return;
  // Cleared first, so a failed read leaves flag 0 off. Bit 0 goes to flag 0 and bit 1 to flag 1: a
  // value of 2 gives 0 and 1.
  survey->m_CcxFlags[0] = 0;
  DWORD ccx = 0;
  if (ReadCcx2Control(&ccx)) {
    survey->m_CcxFlags[0] = static_cast<int>(ccx & 1);
    survey->m_CcxFlags[1] = static_cast<int>((ccx >> 1) & 1);
  }
}

// CStationPage swallows IDOK and IDCANCEL commands, so the two buttons have ids of their own and
// reach OnOK and OnCancel from here.
void CSecurityEditorDlg::OnOkClicked() { OnOK(); }
void CSecurityEditorDlg::OnCancelClicked() { OnCancel(); }

// The base handler is not called, since it would end the dialog, while this panel only gives way
// to another one. The pending settings are not touched.
void CSecurityEditorDlg::OnCancel() {
  if (g_pHideDlg) g_pHideDlg->ShowMainPage(PANEL_LINK_STATUS);
}

void CSecurityEditorDlg::OnOK() {
  CPageSiteSurveyDlg* survey = SurveyPage();
  if (!survey || !m_pAuthEncry || !m_p8021X) return;
  // On false the panel stays open, so the user can correct the value.
  if (!TakeSettings(*survey)) return;
  if (g_pHideDlg) g_pHideDlg->ShowMainPage(PANEL_LINK_STATUS);
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  // Paints the link status panel at once; otherwise its paint message would wait until
  // ConnectSelected returns.
  if (CResizeDlg* panel = main ? main->Panel(PANEL_LINK_STATUS) : nullptr; panel && panel->m_hWnd)
    panel->UpdateWindow();
  survey->ConnectSelected();
}

// Every return of false comes before the first write to survey, so a refused value leaves no
// half-copied settings. A new check belongs above those writes.
bool CSecurityEditorDlg::TakeSettings(CPageSiteSurveyDlg& survey) {
  CPageAuthEncryDlg& auth = *m_pAuthEncry;
  CPage8021XDlg& eap = *m_p8021X;
  const CLangStrings& t = g_LangStrings;
  // Brings the typed text from the controls into the members read below. The certificate pages are
  // dialogs of their own and need their own call, made only while they have a window.
  auth.UpdateData(TRUE);
  if (eap.m_pClientCert && eap.m_pClientCert->m_hWnd) eap.m_pClientCert->UpdateData(TRUE);
  if (eap.m_pServerCert && eap.m_pServerCert->m_hWnd) eap.m_pServerCert->UpdateData(TRUE);
  if (eap.m_pCredentials) eap.m_pCredentials->SyncData(TRUE);

  const int a = auth.m_AuthIndex;
  const bool infra = auth.m_Infrastructure == 1;
  const CString userPath = m_pWapi && m_pWapi->m_pUserPage ? m_pWapi->m_pUserPage->m_Path : CString();
  const CString asPath = m_pWapi && m_pWapi->m_pAsPage ? m_pWapi->m_pAsPage->m_Path : CString();
  // A missing WAPI page counts as empty paths. When both certificates are missing, the user
  // certificate is reported first.
  if (a == AUTH_WAPI_CA && (userPath.IsEmpty() || asPath.IsEmpty())) {
    const bool user = userPath.IsEmpty();
    ShowMessageBox(user ? t.IDS_NO_USER_CERT : t.IDS_NO_AS_CERT);
    ClickTabButton(m_Tabs.wapiButton);
    if (m_pWapi) user ? m_pWapi->ClickUserTab() : m_pWapi->ClickAsTab();
    return false;
  }
  // Open and shared use 802.1X only when the box is ticked; WPA and WPA2 imply it, but only in
  // infrastructure mode.
  const bool uses8021X =
      ((a == AUTH_OPEN || a == AUTH_SHARED) && auth.m_Use8021X) || (infra && (a == AUTH_WPA || a == AUTH_WPA2));
  if (uses8021X && !eap.ValidateCredentials()) return false;
  if (!auth.ValidateKeys()) return false;
  if (infra && a == AUTH_LEAP) {
    // Only the user name is trimmed; the password is taken as typed.
    auth.m_LeapUser.Trim();
    if (auth.m_LeapUser.IsEmpty() || auth.m_LeapPassword.IsEmpty()) {
      ShowMessageBox(t.IDS_CHECKRULE8);
      return false;
    }
    survey.m_LeapUser = auth.m_LeapUser;
    survey.m_LeapPassword = auth.m_LeapPassword;
    survey.m_LeapDomain = auth.m_LeapDomain;
    survey.m_LeapCipher = auth.m_LeapCipher;
  }

  survey.m_AuthIndex = a;
  survey.m_CipherIndex = auth.m_CipherIndex;
  survey.m_TxKeyIndex = auth.m_WepKeyIndex;
  survey.m_bUse8021X = auth.m_Use8021X;
  if (uses8021X)
    eap.ReadValues(&survey.m_Eap, &survey.m_bSmartCard, survey.m_ClientCertData, &survey.m_ClientCertLen,
                   survey.m_ServerCertData, &survey.m_ServerCertLen, kCertIdMax);
  if (g_bWapiSupported && infra && a == AUTH_WAPI_CA) {
    survey.m_WapiUserCert = userPath;
    survey.m_WapiAsCert = asPath;
  }
  // Must follow ReadValues, which fills in m_Eap when 802.1X is in use.
  const bool md5 = survey.m_Eap.EapMethod == EAP_MD5;
  // EAP-MD5 derives no keys, so the typed WEP keys are needed with it just as without 802.1X.
  if ((!auth.m_Use8021X || md5) && (a == AUTH_SHARED || (a == AUTH_OPEN && auth.m_CipherIndex == CIPHER_WEP))) {
    for (int n = 0; n < kWepKeySlots; ++n)
      survey.m_WepKeyLength[n] = WepKeyBytes(auth.m_Keys[n], auth.m_KeyFormat[n], survey.m_WepKey[n]);
  }
  // A range test: it relies on the numeric order of the AUTH_ values, so a value inserted between
  // these two is included as well.
  if (a >= AUTH_WPA && a <= AUTH_WAPI_PSK) {
    survey.m_PreSharedKey = auth.m_Psk;
    survey.m_WapiPskFormat = auth.m_PskFormat;
  }
  return true;
}

}  // namespace corvina
