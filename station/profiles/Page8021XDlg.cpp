/*
 * Drives the 802.1X tab of a profile editor: a method button, an inner-method button and a nested
 * set of sub-pages for credentials, certificates, EAP-FAST and single sign-on. A choice arrives as
 * a menu command in OnMethod or OnInner, which record it, adjust the sub-pages and let
 * ShowSubPagesForMethod decide which tabs are visible. LoadSettings and ResetSettings replay the
 * same commands through SelectMethod and only then fill in values, because the commands change
 * some of those fields themselves. ValidateCredentials and ReadValues go the other way, pulling
 * the controls into members before using them. The sub-pages exist only once OnInitDialog has run,
 * hence the null checks throughout.
 */
#include "station/profiles/Page8021XDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "station/resources/ProfileDialogs.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

// Indexed by the stored method number, so the order matters: method 3, EAP-FAST, is command 32887.
// The ids are not consecutive, which is why OnMethod searches the table instead of subtracting a
// base.
const UINT kEapMethodCommands[6] = {32850, 32851, 32852, 32887, 32889, 32894};
const UINT kPeapInnerCommands[3] = {32853, 32854, 32855};
// Indexed by m_TtlsInner, whose order is not that of the ids: index 1 is 32859 and index 2 is
// 32857. The caption table in OnInner has to keep the same order.
const UINT kTtlsInnerCommands[5] = {32856, 32859, 32857, 32860, 32861};

namespace {

constexpr UINT UM_METHOD_MENU = WM_USER + 106;
constexpr DWORD kSubButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Slots count from 1, so entry 0 is only a filler. The others are controls of this dialog whose
// rectangles mark where a sub-tab button may sit.
const int kSlots[5] = {0, 1337, 1333, 1334, 1335};
// In the order in which CreateSubPages makes the pages.
const int kSubButtonIds[5] = {1131, 6250, 1132, 1133, 1134};

// Same order as kEapMethodCommands; a number outside 0 to 5 has no caption and gives null.
const CString* MethodCaption(int m) {
  const CLangStrings& t = g_LangStrings;
  const CString* c[6] = {&t.IDS_8021X_EAP_PEAP,     &t.IDS_8021X_EAP_TLS_SMART_CARD, &t.IDS_8021X_EAP_TTLS,
                         &t.IDS_8021X_EAP_EAP_FAST, &t.IDS_8021X_EAP_MD5,           &t.IDS_LEAP};
  return m >= 0 && m < 6 ? c[m] : nullptr;
}

}  // namespace

// A missing tab reads as method 0, PEAP.
int EapMethodOf(const CPage8021XDlg* tab) { return tab ? tab->m_Method : 0; }
// Acts like the user's own menu choice, so PEAP and TTLS come up with their first inner method. A
// null tab or a number outside 0 to 5 is ignored.
void SelectEapMethod(CPage8021XDlg* tab, int method) {
  if (!tab || method < 0 || method > 5) return;
  tab->OnMethod(kEapMethodCommands[method]);
}

// The inner range 32853 to 32861 also covers 32858, which is in neither table; OnInner lets it
// pass without effect.
BEGIN_MESSAGE_MAP(CPage8021XDlg, CResizeDlg)
ON_COMMAND_RANGE(32850, 32852, &CPage8021XDlg::OnMethod)
ON_COMMAND_RANGE(32887, 32887, &CPage8021XDlg::OnMethod)
ON_COMMAND_RANGE(32889, 32889, &CPage8021XDlg::OnMethod)
ON_COMMAND_RANGE(32894, 32894, &CPage8021XDlg::OnMethod)
ON_COMMAND_RANGE(32853, 32861, &CPage8021XDlg::OnInner)
ON_BN_CLICKED(1143, &CPage8021XDlg::OnSessionResumption)
ON_MESSAGE(UM_METHOD_MENU, &CPage8021XDlg::OnMethodMenu)
END_MESSAGE_MAP()

CPage8021XDlg::CPage8021XDlg(CWnd* parent) : CStationPage(IDD, parent) {}

CPage8021XDlg::~CPage8021XDlg() {
  for (CShadeButtonST*& b : m_pSubButtons) {
    delete b;
    b = nullptr;
  }
  // The pages and buttons were created as children of m_pSubTabs, so it is deleted last.
  delete m_pCredentials;
  delete m_pEapFast;
  delete m_pClientCert;
  delete m_pServerCert;
  delete m_pSso;
  delete m_pSubTabs;
}

void CPage8021XDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, 1094, m_MethodButton);
  DDX_Control(dx, 1098, m_TunnelButton);
  DDX_Check(dx, 1143, m_SessionResumption);
}

BOOL CPage8021XDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);
  SetDlgItemText(1327, t.IDS_8021X_SESSION_RESUMPTION);
  SetDlgItemText(1095, t.IDS_AUTH_AUTH_TYPE);
  SetDlgItemText(1096, t.IDS_AUTHPROTOCOAL);
  m_MethodButton.SetMenu(IDM_EAP_METHOD, m_hWnd);
  m_MethodButton.SetMenuCallback(m_hWnd, UM_METHOD_MENU);
  m_TunnelButton.SetMenu(IDM_PEAP_TUNNEL, m_hWnd);
  m_pSubTabs = new CTabDialog(IDD_TAB_DIALOG, this);
  // From here on OnMethod and OnInner may write to the two menu buttons. Before this they only
  // record the choice, so a method can be selected while the dialog has no window.
  m_bControlsMade = true;
  if (!m_pSubTabs->Create(IDD_TAB_DIALOG, this) || !CreateSubPages()) return TRUE;
  RECT frame = {}, area = {};
  if (CWnd* s = GetDlgItem(1332)) {
    s->GetWindowRect(&frame);
    ScreenToClient(&frame);
  }
  if (CWnd* s = GetDlgItem(1329)) {
    s->GetWindowRect(&area);
    ScreenToClient(&area);
  }
  // Both rectangles are in this dialog's client coordinates, but the pages live inside the sub-tab
  // window, so the page area is shifted by the frame's corner. With the frame at (10, 40) and the
  // area at (14, 60), the pages start at (4, 20).
  m_pSubTabs->SetWindowPos(nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                           SWP_NOZORDER | SWP_SHOWWINDOW);
  ::OffsetRect(&area, -frame.left, -frame.top);
  m_pSubTabs->MovePages(area, 0, 0, 0);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CPage8021XDlg::CreateSubPages() {
  const CLangStrings& t = g_LangStrings;
  const CString* captions[5] = {&t.IDS_ID_PASSWORD, &t.IDS_8021X_EAP_EAP_FAST, &t.IDS_TABAUTHENTICATION,
                                &t.IDS_TABCASERVER, &t.IDS_TAB_SSO};
  // EAP-FAST and single sign-on share slot 4. They do not collide, because the EAP-FAST button is
  // hidden right after the loop and ShowSubPagesForMethod keeps it hidden.
  const int slots[5] = {1, 4, 2, 3, 4};
  // The members are set here, before any page has a window. A non-null page pointer therefore does
  // not prove that its controls exist, and later code tests m_hWnd before UpdateData.
  CResizeDlg* pages[5] = {m_pCredentials = new CPageNamePasswordDlg(m_pSubTabs),
                          m_pEapFast = new CPageEAPFastDlg(m_pSubTabs),
                          m_pClientCert = new CPageClientCertificationDlg(m_pSubTabs),
                          m_pServerCert = new CPageServerCertificationDlg(m_pSubTabs),
                          m_pSso = new CPageProfileSSODlg(m_pSubTabs)};
  m_pCredentials->m_pOwner = this;
  m_pServerCert->m_pOwnerTab = this;
  const UINT ids[5] = {CPageNamePasswordDlg::IDD, CPageEAPFastDlg::IDD, CPageClientCertificationDlg::IDD,
                       CPageServerCertificationDlg::IDD, CPageProfileSSODlg::IDD};
  for (int i = 0; i < 5; ++i) {
    // A page that cannot be created ends the set-up, leaving it and the pages after it without a
    // button.
    if (!pages[i]->Create(ids[i], m_pSubTabs)) return FALSE;
    // The button starts with an empty rectangle; PlaceSubButton gives it its real place.
    RECT r = {};
    auto* b = new CShadeButtonST();
    b->Create(*captions[i], kSubButtonStyle, r, m_pSubTabs, static_cast<UINT>(kSubButtonIds[i]));
    b->SetFont(&m_Font, FALSE);
    b->SetShade(4, 8, 40, 5, 0);
    m_pSubButtons[i] = b;
    PlaceSubButton(i, slots[i]);
    m_pSubTabs->AddPage(pages[i], b);
  }
  ShowSub(SUBTAB_EAP_FAST, FALSE);
  return TRUE;
}

// Moves a button to a slot without changing its visibility. The slot marker belongs to this dialog
// and the button to the sub-tab window, so the marker's position is taken relative to the frame: a
// marker at x = 110 with the frame at x = 10 puts the button at x = 100.
void CPage8021XDlg::PlaceSubButton(int subTab, int slot) {
  CShadeButtonST* b = m_pSubButtons[subTab];
  if (!b || slot < 1 || slot > 4) return;
  RECT frame = {}, r = {};
  if (CWnd* s = GetDlgItem(1332)) {
    s->GetWindowRect(&frame);
    ScreenToClient(&frame);
  }
  if (CWnd* s = GetDlgItem(kSlots[slot])) {
    s->GetWindowRect(&r);
    ScreenToClient(&r);
  }
  ::OffsetRect(&r, -frame.left, -frame.top);
  b->MoveWindow(&r, TRUE);
}

// Showing brings up only the button; the page waits for a click on its tab. Hiding takes the page
// away too, or it would stay on screen with no button belonging to it.
void CPage8021XDlg::ShowSub(int subTab, BOOL show) {
  if (CShadeButtonST* b = m_pSubButtons[subTab]) b->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (!show && m_pSubTabs)
    if (CResizeDlg* p = m_pSubTabs->GetPage(subTab); p && p->m_hWnd) p->ShowWindow(SW_HIDE);
}

void CPage8021XDlg::ClickSubTab(int subTab) {
  if (subTab >= 0 && subTab < 5) ClickTabButton(m_pSubButtons[subTab]);
}

// Handles the callback message that OnInitDialog registered for the method button, with the menu
// handle in wParam. It enables three methods and leaves the other entries as they are.
LRESULT CPage8021XDlg::OnMethodMenu(WPARAM wParam, LPARAM) {
  HMENU menu = reinterpret_cast<HMENU>(wParam);
  for (int m : {EAP_PEAP, EAP_TLS, EAP_FAST})
    if (menu) ::EnableMenuItem(menu, kEapMethodCommands[m], MF_BYCOMMAND | MF_ENABLED);
  return 0;
}

// Keeps the member in step with the box, so that a later UpdateData(FALSE) does not bring the old
// state back.
void CPage8021XDlg::OnSessionResumption() { UpdateData(TRUE); }

// Lifts the lock that TLS puts on the "use" control (1141) and lets the certificate list follow
// the current use flag. Called for methods where the client certificate is optional.
void CPage8021XDlg::ClientCertFollowsUse() {
  if (!m_pClientCert) return;
  if (CWnd* c = m_pClientCert->GetDlgItem(1141)) c->EnableWindow(TRUE);
  m_pClientCert->m_Combo.EnableWindow(m_pClientCert->m_UseClientCert ? TRUE : FALSE);
}

// Reached from the menu and, through SelectMethod and SelectEapMethod, from code. An id outside
// the table changes nothing.
void CPage8021XDlg::OnMethod(UINT id) {
  int method = -1;
  for (int i = 0; i < 6; ++i)
    if (kEapMethodCommands[i] == id) method = i;
  if (method < 0) return;
  // Stored before anything else, because OnInner passes m_Method on to ShowSubPagesForMethod.
  m_Method = method;
  if (m_bControlsMade)
    if (const CString* c = MethodCaption(method)) m_MethodButton.SetWindowText(*c);
  // A method without a choice of inner method gets a disabled button with no text. For the others
  // only the menu is set here; OnInner writes the caption.
  auto tunnel = [&](bool on, UINT menu) {
    if (!m_bControlsMade) return;
    m_TunnelButton.EnableWindow(on ? TRUE : FALSE);
    if (on)
      m_TunnelButton.SetMenu(menu, m_hWnd);
    else
      m_TunnelButton.SetWindowText("");
  };
  auto domainOff = [&] {
    if (!m_pCredentials) return;
    for (int idc : {3159, 4265})
      if (CWnd* c = m_pCredentials->GetDlgItem(idc)) c->EnableWindow(FALSE);
  };
  switch (method) {
    case EAP_PEAP:
      tunnel(true, IDM_PEAP_TUNNEL);
      if (m_pCredentials) {
        // Only a starting state for the credentials page: OnInner below calls the page's
        // ApplyMethod afterwards.
        for (int idc : {1099, 1104, 3159, 4265})
          if (CWnd* c = m_pCredentials->GetDlgItem(idc)) c->EnableWindow(FALSE);
        for (int idc : {1100, 1103})
          if (CWnd* c = m_pCredentials->GetDlgItem(idc)) c->EnableWindow(TRUE);
      }
      ClientCertFollowsUse();
      // A fresh choice of PEAP starts at inner index 0, type 26. SelectMethod puts a stored inner
      // method back after this.
      OnInner(kPeapInnerCommands[0]);
      break;
    case EAP_TLS:
      tunnel(false, 0);
      domainOff();
      if (m_pCredentials) m_pCredentials->ApplyMethod();
      if (m_pClientCert) {
        // TLS identifies the user by a certificate, so the flag is forced on and its control
        // disabled to keep it from being cleared. UpdateData then shows the forced value.
        m_pClientCert->m_UseClientCert = 1;
        if (CWnd* c = m_pClientCert->GetDlgItem(1141)) c->EnableWindow(FALSE);
        m_pClientCert->UpdateData(FALSE);
        m_pClientCert->FillList();
        m_pClientCert->Enable(TRUE);
      }
      break;
    case EAP_TTLS:
      tunnel(true, IDM_TTLS_TUNNEL);
      domainOff();
      if (m_pCredentials) m_pCredentials->ApplyMethod();
      ClientCertFollowsUse();
      // Unlike the PEAP commands, a TTLS inner command only records the index and sets the
      // caption, so the page work is done here.
      OnInner(kTtlsInnerCommands[0]);
      break;
    case EAP_FAST:
      tunnel(false, 0);
      if (m_pCredentials) m_pCredentials->ApplyMethod();
      ClientCertFollowsUse();
      break;
    case EAP_MD5:
      tunnel(false, 0);
      domainOff();
      if (m_pCredentials) m_pCredentials->ApplyMethod();
      if (m_pClientCert) {
        // MD5 uses no client certificate. Clearing the flag keeps one chosen under an earlier
        // method from being reported as in use by ReadValues.
        m_pClientCert->m_UseClientCert = 0;
        if (CWnd* c = m_pClientCert->GetDlgItem(1141)) c->EnableWindow(TRUE);
        m_pClientCert->UpdateData(FALSE);
      }
      break;
    default:
      tunnel(false, 0);
      if (m_pCredentials) m_pCredentials->ApplyMethod();
      break;
  }
  // PEAP has already come through here by way of OnInner; for the other methods this is the only
  // call.
  ShowSubPagesForMethod(method);
}

// Looks the id up in the PEAP table first and then in the TTLS one. The ids do not overlap, so the
// id alone tells which inner method is meant.
void CPage8021XDlg::OnInner(UINT id) {
  const CLangStrings& t = g_LangStrings;
  for (int i = 0; i < 3; ++i) {
    if (kPeapInnerCommands[i] != id) continue;
    m_PeapInner = i;
    const CString* caption[3] = {&t.IDS_8021X_PEAP_TUNNEL_MSCHAP2, &t.IDS_8021X_PEAP_TUNNEL_TLS_SMART_CARD,
                                 &t.IDS_8021X_PEAP_TUNNEL_TLS_GTC};
    if (m_bControlsMade) m_TunnelButton.SetWindowText(*caption[i]);
    if (m_pCredentials) m_pCredentials->ApplyMethod();
    if (m_pClientCert) {
      // Index 1 is TLS inside PEAP, which needs a client certificate just as plain TLS does, so
      // the use flag is forced on and locked in the same way.
      if (i == 1) {
        m_pClientCert->m_UseClientCert = 1;
        if (CWnd* c = m_pClientCert->GetDlgItem(1141)) c->EnableWindow(FALSE);
        m_pClientCert->FillList();
        m_pClientCert->Enable(TRUE);
      } else {
        ClientCertFollowsUse();
        m_pClientCert->Enable(FALSE);
      }
    }
    ShowSubPagesForMethod(m_Method);
    return;
  }
  for (int i = 0; i < 5; ++i) {
    if (kTtlsInnerCommands[i] != id) continue;
    m_TtlsInner = i;
    const CString* caption[5] = {&t.IDS_8021X_TTLS_TUNNEL_CHAP, &t.IDS_8021X_TTLS_TUNNEL_MS_CHAP,
                                 &t.IDS_8021X_TTLS_TUNNEL_MS_CHAP_V2, &t.IDS_8021X_TTLS_TUNNEL_PAP,
                                 &t.IDS_8021X_TTLS_TUNNEL_EAP_MD5};
    if (m_bControlsMade) m_TunnelButton.SetWindowText(*caption[i]);
    return;
  }
}

// Starts from a common state and then applies each method's exceptions. PEAP, TLS and TTLS show
// both certificate tabs, MD5 only the server's and LEAP neither, while EAP-FAST drops the
// credentials and session resumption as well.
void CPage8021XDlg::ShowSubPagesForMethod(int method) {
  if (!m_pSubTabs) return;
  ShowSub(SUBTAB_CREDENTIALS, TRUE);
  for (int id : {1143, 1327})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_SHOW);
  // Hidden for every method, EAP-FAST included.
  ShowSub(SUBTAB_EAP_FAST, FALSE);
  if (method == EAP_PEAP || method == EAP_TLS || method == EAP_TTLS) {
    ShowSub(SUBTAB_CLIENT, TRUE);
    ShowSub(SUBTAB_SERVER, TRUE);
  } else if (method == EAP_MD5) {
    ShowSub(SUBTAB_CLIENT, FALSE);
    ShowSub(SUBTAB_SERVER, TRUE);
  } else if (method == EAP_LEAP) {
    ShowSub(SUBTAB_CLIENT, FALSE);
    ShowSub(SUBTAB_SERVER, FALSE);
  } else if (method == EAP_FAST) {
    ShowSub(SUBTAB_CREDENTIALS, FALSE);
    ShowSub(SUBTAB_CLIENT, FALSE);
    ShowSub(SUBTAB_SERVER, FALSE);
    for (int id : {1143, 1327})
      if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  }
  // Without m_HostFlag an EAP-FAST profile has no sub-tab at all, so no tab is clicked either.
  // With it, single sign-on is the only tab; it moves to the first slot and is opened.
  if (method == EAP_FAST && !m_HostFlag) {
    ShowSub(SUBTAB_SSO, FALSE);
  } else if (method == EAP_FAST) {
    PlaceSubButton(SUBTAB_SSO, 1);
    ShowSub(SUBTAB_SSO, TRUE);
    ClickSubTab(SUBTAB_SSO);
  } else {
    // LEAP hides both certificate tabs, so single sign-on moves up to slot 2, next to the
    // credentials. The other methods keep it in slot 4.
    PlaceSubButton(SUBTAB_SSO, method == EAP_LEAP ? 2 : 4);
    ShowSub(SUBTAB_SSO, TRUE);
  }
  // Each change of method returns to the first tab. EAP-FAST is left out because its credentials
  // button is hidden.
  if (method != EAP_FAST) ClickSubTab(SUBTAB_CREDENTIALS);
}

void CPage8021XDlg::SelectMethod() {
  // The method's own command resets the inner method to its default (as a
  // user's choice of the method must); the inner method the tab holds is
  // taken first, so that a stored one survives the load.
  const int peapInner = m_PeapInner >= 0 && m_PeapInner <= 2 ? m_PeapInner : 0;
  const int ttlsInner = m_TtlsInner >= 0 && m_TtlsInner <= 4 ? m_TtlsInner : 0;
  OnMethod(kEapMethodCommands[m_Method >= 0 && m_Method <= 5 ? m_Method : 0]);
  // With PEAP and inner index 1, OnMethod has just set m_PeapInner to 0; sending command 32854
  // makes it 1 again and also redoes the certificate page for it.
  if (m_Method == EAP_PEAP) OnInner(kPeapInnerCommands[peapInner]);
  if (m_Method == EAP_TTLS) OnInner(kTtlsInnerCommands[ttlsInner]);
}

// Puts the tab into the state of a new profile. The method is selected first, because OnMethod
// changes sub-page fields that are then overwritten.
void CPage8021XDlg::ResetSettings() {
  // The tab's defaults are not the record's: session resumption and UsePac are 1 here, while a
  // fresh _EAP_SETTINGS_DATA has 0 for both.
  m_SessionResumption = 1;
  m_Method = 0;
  m_PeapInner = 0;
  SelectMethod();
  if (m_bControlsMade) UpdateData(FALSE);
  if (m_pCredentials) {
    CPageNamePasswordDlg& c = *m_pCredentials;
    c.m_UserId.Empty();
    c.m_Password.Empty();
    c.m_TunnelId.Empty();
    c.m_TunnelPassword.Empty();
    c.m_Domain.Empty();
    c.m_PasswordMode = 1;
    c.m_ShowPassword = 0;
    c.SyncData(FALSE);
  }
  if (m_pEapFast) {
    m_pEapFast->m_PacFilePath.Empty();
    m_pEapFast->m_ProvisionMode = 1;
    m_pEapFast->m_UsePac = 1;
    m_pEapFast->m_InnerIndex = 0;
    if (m_pEapFast->m_hWnd) m_pEapFast->UpdateData(FALSE);
  }
  if (m_pClientCert) {
    // An empty hash means that no certificate is chosen, which is what ValidateCredentials tests.
    // Setting the combo to -1 removes the visible selection to match.
    m_pClientCert->ClearSelection();
    m_pClientCert->m_UseClientCert = 0;
    m_pClientCert->m_UseSmartCard = 0;
    if (m_pClientCert->m_hWnd) {
      m_pClientCert->m_Combo.SetCurSel(-1);
      m_pClientCert->UpdateData(FALSE);
    }
  }
  if (m_pServerCert) {
    m_pServerCert->m_SelectedHash.clear();
    m_pServerCert->m_UseServerCert = 0;
    m_pServerCert->m_IntermediateCert = 0;
    m_pServerCert->m_NameRule = 0;
    m_pServerCert->m_ServerName.Empty();
    if (m_pServerCert->m_hWnd) m_pServerCert->UpdateData(FALSE);
  }
  if (m_pSso) m_pSso->SetBits(0);
}

// Turns the stored numbers into indices, replays the method and then writes the stored values over
// what the replay left. That order matters: OnMethod sets the client certificate flag itself for
// TLS and MD5, and the record must have the last word.
void CPage8021XDlg::LoadSettings(const _EAP_SETTINGS_DATA& eap, const BYTE* clientCert, int clientCertLen,
                                 const BYTE* serverCert, int serverCertLen, int useSmartCard) {
  // A method number outside 0 to 5 is loaded as PEAP.
  m_Method = eap.EapMethod >= 0 && eap.EapMethod <= 5 ? eap.EapMethod : 0;
  // Stored types 26, 13 and 6 become indices 0, 1 and 2; any other number leaves the index as it
  // was.
  if (eap.PeapInnerType == 26) m_PeapInner = 0;
  if (eap.PeapInnerType == 13) m_PeapInner = 1;
  if (eap.PeapInnerType == 6) m_PeapInner = 2;
  // TTLS methods are stored from 1 but indexed from 0: a stored 3 becomes index 2, which
  // SelectMethod sends as command 32857, MS-CHAP-V2.
  if (eap.TtlsInnerMethod >= 1 && eap.TtlsInnerMethod <= 5) m_TtlsInner = eap.TtlsInnerMethod - 1;
  SelectMethod();
  m_SessionResumption = eap.SessionResumption;
  if (m_bControlsMade) UpdateData(FALSE);
  if (m_pCredentials) {
    CPageNamePasswordDlg& c = *m_pCredentials;
    c.m_UserId = eap.UserId;
    c.m_Password = eap.Password;
    c.m_TunnelId = eap.TunnelId;
    c.m_TunnelPassword = eap.TunnelPassword;
    c.m_PasswordMode = eap.PasswordMode;
    c.m_Domain = eap.Domain;
    c.m_ShowPassword = 0;
    c.SyncData(FALSE);
    // SelectMethod already ran this, but against the previous values; it is repeated now that the
    // stored password mode is in place.
    c.ApplyMethod();
  }
  if (m_pEapFast) {
    m_pEapFast->m_PacFilePath = eap.PacFilePath;
    m_pEapFast->m_ProvisionMode = eap.ProvisionMode;
    m_pEapFast->m_UsePac = eap.UsePac;
    // Type 6 is index 2, 13 is index 1 and anything else, 26 included, is index 0. ReadValues
    // holds the reverse mapping and has to change together with this one.
    m_pEapFast->m_InnerIndex = eap.EapFastInnerType == 6 ? 2 : eap.EapFastInnerType == 13 ? 1 : 0;
    if (m_pEapFast->m_hWnd) m_pEapFast->UpdateData(FALSE);
  }
  if (m_pClientCert) {
    m_pClientCert->m_UseClientCert = eap.UseClientCert;
    const bool needed = m_Method == EAP_TLS || ((m_Method == EAP_PEAP || m_Method == EAP_FAST) && eap.PeapInnerType == 13);
    if (needed) {
      // The list is filled before SelectByHash is called. When no client certificate is needed the
      // list is disabled instead, but the stored identifier is still passed on.
      m_pClientCert->FillList();
      m_pClientCert->Enable(TRUE);
    } else {
      m_pClientCert->Enable(FALSE);
    }
    m_pClientCert->m_UseSmartCard = useSmartCard;
    m_pClientCert->SelectByHash(clientCert, clientCertLen);
    if (m_pClientCert->m_hWnd) m_pClientCert->UpdateData(FALSE);
  }
  if (m_pServerCert) {
    m_pServerCert->m_UseServerCert = eap.UseServerCert;
    m_pServerCert->m_IntermediateCert = eap.IntermediateCert;
    m_pServerCert->m_NameRule = eap.NameRule;
    m_pServerCert->m_ServerName = eap.ServerName;
    // Refresh comes before the selection, and UpdateData last, so that the controls show the final
    // members.
    m_pServerCert->Refresh();
    m_pServerCert->SelectByHash(serverCert, serverCertLen);
    if (m_pServerCert->m_hWnd) m_pServerCert->UpdateData(FALSE);
  }
}

// Reads the controls into the members, then applies the rules of the chosen method. The rules are
// joined with &&, so the first one broken shows its message and ends the check: the user sees one
// message at a time.
BOOL CPage8021XDlg::ValidateCredentials() {
  if (!m_pCredentials) return TRUE;
  CPageNamePasswordDlg& c = *m_pCredentials;
  // Without this the rules would judge the values last loaded, not what is on screen.
  c.SyncData(TRUE);
  if (m_pClientCert && m_pClientCert->m_hWnd) m_pClientCert->UpdateData(TRUE);
  if (m_pServerCert && m_pServerCert->m_hWnd) m_pServerCert->UpdateData(TRUE);
  const CLangStrings& t = g_LangStrings;
  auto need = [](const CString& value, const CString& text) {
    if (!value.IsEmpty()) return true;
    ShowMessageBox(text);
    return false;
  };
  // Fails only when use of a client certificate is switched on and none is selected.
  auto clientRule = [&] {
    if (m_pClientCert && m_pClientCert->m_UseClientCert && m_pClientCert->m_SelectedHash.empty()) {
      ShowMessageBox(t.IDS_CHECKRULE5);
      return false;
    }
    return true;
  };
  // Applies only while the server certificate is to be checked; a server name is then required.
  auto serverRule = [&] {
    if (!m_pServerCert || !m_pServerCert->m_UseServerCert) return true;
    const CString& name = m_pServerCert->m_ServerName;
    if (name.IsEmpty()) {
      ShowMessageBox(t.IDS_SERVER_NAME_REQUIRED);
      return false;
    }
    // Rule 1 takes the name as a domain: its first dot may be neither the first nor the last
    // character. "corp" (Find gives -1), ".com" (0) and "corp." (4, with length 5) are refused,
    // while "corp.com" passes.
    if (m_pServerCert->m_NameRule == 1) {
      const int dot = name.Find('.');
      if (dot <= 0 || dot == name.GetLength() - 1) {
        ShowMessageBox("8021X - Server Identity has Invalid domain name!");
        return false;
      }
    }
    return true;
  };
  // Only mode 1 keeps a password in the profile. For LEAP and for PEAP with inner index 2, the
  // other modes need no name or password here.
  const bool staticMode = c.m_PasswordMode == 1;
  switch (m_Method) {
    case EAP_PEAP:
      if (m_PeapInner == 0)
        return need(c.m_UserId, t.IDS_IDREQUIRED) && need(c.m_TunnelId, t.IDS_TUNNELIDREQUIRED) &&
               need(c.m_TunnelPassword, t.IDS_TUNNELPWDREQUIRED) && serverRule();
      // With TLS inside the tunnel, the client certificate takes the place of the tunnel password.
      if (m_PeapInner == 1)
        return need(c.m_UserId, t.IDS_IDREQUIRED) && need(c.m_TunnelId, t.IDS_TUNNELIDREQUIRED) && clientRule() &&
               serverRule();
      if (m_PeapInner == 2)
        return (!staticMode ||
                (need(c.m_TunnelId, t.IDS_TUNNELIDREQUIRED) && need(c.m_TunnelPassword, t.IDS_TUNNELPWDREQUIRED))) &&
               serverRule();
      return TRUE;
    case EAP_TLS:
      return need(c.m_UserId, t.IDS_IDREQUIRED) && clientRule() && serverRule();
    case EAP_LEAP:
      return !staticMode || (need(c.m_UserId, t.IDS_IDREQUIRED) && need(c.m_Password, t.IDS_PWDREQUIRED));
    // The remaining methods, TTLS, EAP-FAST and MD5, pass without any of these rules.
    default:
      return TRUE;
  }
}

}  // namespace corvina

namespace corvina {

// The counterpart of LoadSettings. Each block runs only if its sub-page exists; otherwise the
// matching fields, flags and lengths are left untouched, so the caller must set them beforehand.
// Both certificate buffers must hold certMax bytes, and certMax must not be negative.
void CPage8021XDlg::ReadValues(_EAP_SETTINGS_DATA* eap, int* useSmartCard, BYTE* clientCert, int* clientCertLen,
                               BYTE* serverCert, int* serverCertLen, int certMax) {
  if (m_hWnd) UpdateData(TRUE);
  eap->EapMethod = m_Method;
  static const int kPeapTypes[3] = {26, 13, 6};
  // Both inner types are written whatever the method is, so a choice made under PEAP is kept while
  // another method is selected. Index 1 gives type 13 for PEAP, and for TTLS it gives 2.
  if (m_PeapInner >= 0 && m_PeapInner <= 2) eap->PeapInnerType = kPeapTypes[m_PeapInner];
  if (m_TtlsInner >= 0 && m_TtlsInner <= 4) eap->TtlsInnerMethod = m_TtlsInner + 1;
  eap->SessionResumption = m_SessionResumption;
  if (CPageNamePasswordDlg* c = m_pCredentials) {
    c->SyncData(TRUE);
    eap->UserId = c->m_UserId;
    eap->Password = c->m_Password;
    eap->TunnelId = c->m_TunnelId;
    eap->TunnelPassword = c->m_TunnelPassword;
    eap->Domain = c->m_Domain;
    eap->PasswordMode = c->m_PasswordMode;
  }
  // The selection's own copy of a certificate's identifier, cut to what the
  // caller holds.
  auto takeHash = [certMax](const std::vector<BYTE>& hash, BYTE* out, int* length) {
    *length = static_cast<int>(std::min<size_t>(hash.size(), static_cast<size_t>(certMax)));
    // The whole buffer is cleared first, so nothing old follows a shorter identifier: a 20-byte
    // hash with certMax 150 gives length 20 and 130 zero bytes behind it.
    std::memset(out, 0, static_cast<size_t>(certMax));
    if (*length) std::memcpy(out, hash.data(), static_cast<size_t>(*length));
  };
  if (CPageClientCertificationDlg* c = m_pClientCert) {
    eap->UseClientCert = c->m_UseClientCert;
    *useSmartCard = c->m_UseSmartCard;
    takeHash(c->m_SelectedHash, clientCert, clientCertLen);
  }
  if (CPageServerCertificationDlg* s = m_pServerCert) {
    eap->UseServerCert = s->m_UseServerCert;
    eap->IntermediateCert = s->m_IntermediateCert;
    eap->NameRule = s->m_NameRule;
    eap->ServerName = s->m_ServerName;
    takeHash(s->m_SelectedHash, serverCert, serverCertLen);
  }
  if (CPageEAPFastDlg* f = m_pEapFast) {
    // The page's controls are read only if it has a window; otherwise its members still hold what
    // was loaded.
    if (f->m_hWnd) f->UpdateData(TRUE);
    eap->ProvisionMode = f->m_ProvisionMode;
    eap->UsePac = f->m_UsePac;
    eap->PacFilePath = f->m_PacFilePath;
    // Written only while EAP-FAST is the method; for the others the record keeps the provisioning
    // type it came with.
    if (m_Method == EAP_FAST) eap->EapFastInnerType = f->m_InnerIndex == 2 ? 6 : f->m_InnerIndex == 1 ? 13 : 26;
  }
}

}  // namespace corvina
