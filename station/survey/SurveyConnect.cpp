// Connecting to a surveyed network: the Connect command of the site survey
// page, the pending connection settings the security editor and hidden-SSID
// panels fill in, and the connect record built from them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/WlanConnector.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/SecurityEditorDlg.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

namespace {

// The EapMethod value that makes ConnectSelected hold the record back until the method's own
// dialog has ended.
constexpr int kEapFastMethod = 3;

// PSMode of the adapter's class key, read directly; 0 when it cannot be read.
int ReadClassKeyPsMode() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char text[32] = {};
  // The registry may return a string without its terminator. One byte of the zeroed buffer is held
  // back, so atoi finds an end; a value of more than 31 bytes fails the query and counts as 0.
  DWORD size = sizeof(text) - 1;
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExA(key, "PSMode", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? atoi(text) : 0;
}

// Bytes of a text into a fixed field without a terminator; the length is
// what fitted.
int CopyBytes(char* field, size_t width, const CString& text) {
  // With a width of 32, a text of 40 bytes is cut to 32 and 32 is returned. Callers store the
  // result, since the field alone does not show where the text ends.
  const size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), width);
  std::memcpy(field, static_cast<LPCSTR>(text), n);
  return static_cast<int>(n);
}

}  // namespace

// Clears the choices the panels made but leaves m_pPending alone; the record itself goes through
// ReleasePending or QueuePending.
void CPageSiteSurveyDlg::ResetPending() {
  m_AuthIndex = 0;
  m_CipherIndex = 0;
  m_bUse8021X = 0;
  m_TxKeyIndex = 0;
  std::fill(std::begin(m_WepKeyLength), std::end(m_WepKeyLength), 0);
  std::memset(m_WepKey, 0, sizeof m_WepKey);
  m_PreSharedKey.Empty();
  m_WapiPskFormat = 0;
  // Assigning a fresh structure wipes every EAP field, so the domain is carried across in a copy.
  const CString domain = m_Eap.Domain;  // the domain is kept
  m_Eap = _EAP_SETTINGS_DATA();
  m_Eap.Domain = domain;
  m_ServerCertLen = 0;
  m_ClientCertLen = 0;
  std::memset(m_ServerCertData, 0, 150);
  std::memset(m_ClientCertData, 0, 150);
  m_bSmartCard = 0;
  m_LeapUser.Empty();
  m_LeapPassword.Empty();
  m_LeapDomain.Empty();
  m_LeapCipher = 0;
  m_LeapCckm = 0;
  m_WapiUserCert.Empty();
  m_WapiAsCert.Empty();
}

// Frees a record the page still owns. OnConnect also calls this when there is none, so
// ReleaseConnectRecord must go on accepting null.
void CPageSiteSurveyDlg::ReleasePending() {
  ReleaseConnectRecord(m_pPending);
  m_pPending = nullptr;
}

// Allocates a fresh record for the focused row, then takes one of three ways: the hidden-SSID
// panel, the security editor, or ConnectSelected at once. In the first two the record waits in
// m_pPending. A return after the allocation leaves it there too, and the next Connect that gets as
// far as ReleasePending frees it.
void CPageSiteSurveyDlg::OnConnect() {
  g_ConnectOrigin = 0;
  g_bConnectFromSurvey = 1;
  m_SecurityClass = 0;
  m_bHidden = 0;
  // The EAP-FAST method's dialog is still open for the pending record.
  if (m_pEapConfig) return;
  const int row = FocusedRow();
  if (row < 0) {
    ShowMessageBox(g_LangStrings.IDS_NOSELECTEDITEM);
    return;
  }
  if (m_Rows.empty()) return;
  // The button's enabled state decides whether to go on, so it is brought up to date before it is
  // read.
  UpdateButtons();
  if (CWnd* button = GetDlgItem(IDC_CONNECT); !button || !button->IsWindowEnabled()) return;

  if (!SelectRow(row)) return;
  // The previous record never reached the queue (its panel was left with
  // Cancel): it is still the page's to release.
  ReleasePending();
  m_pPending = AllocConnectRecord();
  if (!m_pPending) return;
  // The pair 0 and 1 stands for no security chosen. ConnectSelected looks for exactly this pair to
  // find choices that mapped to nothing, so both places must change together.
  m_WorkingAuth = 0;
  m_WorkingCipher = 1;
  m_bUse8021X = 0;
  if (!ReadSelectedSecurity()) return;

  // This is a range test: a class inserted between SECURITY_WPA and SECURITY_WPA2_PSK would be
  // refused here as well.
  if (!g_bWpaSupported && m_SecurityClass >= SECURITY_WPA && m_SecurityClass <= SECURITY_WPA2_PSK) return;
  NDIS_WLAN_BSSID_EX e{};
  std::memcpy(&e, m_SelectedNetwork.data(), kBssidExHeaderSize);
  if (e.InfrastructureMode == 0 && m_SecurityClass == SECURITY_WAPI_PSK) return;
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  // An access point that hides its name reports an empty SSID. This is tested before m_bSecured,
  // so a hidden network goes to the name panel even when it is secured, and m_bHidden later makes
  // ConnectSelected use m_Ssid instead of the scanned name.
  if (e.InfrastructureMode == 1 && e.Ssid.SsidLength == 0) {
    m_bHidden = 1;
    ShowMainPanel(PANEL_HIDDEN_SSID);
    g_bExpanded = 0;
    if (main) main->OnBtnMore();
  } else if (m_bSecured) {
    ShowSecurityEditor();
  } else {
    ConnectSelected();
  }
}

void CPageSiteSurveyDlg::ShowSecurityEditor() {
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  // The editor opens on what the chosen network asks for.
  auto* editor = main ? dynamic_cast<CSecurityEditorDlg*>(main->Panel(PANEL_SECURITY_EDITOR)) : nullptr;
  if (editor && editor->m_hWnd) {
    NDIS_WLAN_BSSID_EX e{};
    // An entry shorter than the header leaves e zeroed, so the editor is then preset as for
    // InfrastructureMode 0, an ad hoc network.
    if (m_SelectedNetwork.size() >= kBssidExHeaderSize) std::memcpy(&e, m_SelectedNetwork.data(), kBssidExHeaderSize);
    if (CPageAuthEncryDlg* auth = editor->m_pAuthEncry) {
      auth->m_HostFlag = 0;
      auth->PresetFromNetworkSecurity(static_cast<int>(e.InfrastructureMode), m_SecurityClass, m_CipherText);
    }
    if (CPage8021XDlg* eap = editor->m_p8021X) {
      eap->m_HostFlag = 0;
      eap->ResetSettings();
    }
    if (editor->m_pWapi) editor->m_pWapi->ClearCertificates();
  }
  ShowMainPanel(PANEL_SECURITY_EDITOR);
  g_bExpanded = 0;
  if (main) main->OnBtnMore();
}

// Turns the choices into the working pair and the record's credentials, fills in the common
// fields, then queues the record or holds it for the EAP-FAST dialog. The credential blocks do not
// exclude one another: AUTH_SHARED with 802.1X fills the EAP fields first and then takes the WEP
// branch for its keys.
void CPageSiteSurveyDlg::ConnectSelected() {
  _STATION_PROFILE* r = m_pPending;
  if (!r || m_SelectedNetwork.size() < kBssidExHeaderSize) return;
  NDIS_WLAN_BSSID_EX e{};
  std::memcpy(&e, m_SelectedNetwork.data(), kBssidExHeaderSize);
  const bool infra = e.InfrastructureMode == 1;
  const int a = m_AuthIndex;
  const int c = m_CipherIndex;

  // For an open network the whole mapping is skipped, so choices left over in a and c have no
  // effect and the pair stays as OnConnect set it.
  const bool open = e.Privacy == 0 && m_SecurityClass == SECURITY_OTHER;
  if (!open) {
    // WPA and WPA2 need an infrastructure network here, while open and shared need m_bUse8021X in
    // either mode.
    if (g_bWpaSupported && ((infra && (a == AUTH_WPA || a == AUTH_WPA2)) ||
                            ((a == AUTH_OPEN || a == AUTH_SHARED) && m_bUse8021X))) {
      r->Use8021X = 1;
      r->AuthenProtocol = m_Eap.EapMethod;
      r->TunnelProtocol = m_Eap.PeapInnerType;
      r->ProvisioningTunnel = m_Eap.EapFastInnerType;
      r->TtlsTunnelProtocol = m_Eap.TtlsInnerMethod;
      r->SessionResumption = m_Eap.SessionResumption;
      SetRecordText(r->ID, m_Eap.UserId);
      SetRecordText(r->Password, m_Eap.Password);
      SetRecordText(r->TunnelID, m_Eap.TunnelId);
      SetRecordText(r->TunnelPassword, m_Eap.TunnelPassword);
      r->PasswordMode = m_Eap.PasswordMode;
      r->UseClientCert = m_Eap.UseClientCert;
      r->UseSmartCard = m_bSmartCard;
      // The clamp comes before the cast: a length of -1 becomes 0, where a bare cast to size_t
      // would make it enormous.
      if (r->UseClientCert) SetRecordCertData(&r->ClientCertLen, r->ClientCertData, m_ClientCertData,
                                              static_cast<size_t>(std::clamp(m_ClientCertLen, 0, kCertDataMax)));
      r->UseServerCert = m_Eap.UseServerCert;
      if (r->UseServerCert) {
        r->IntermediateCert = m_Eap.IntermediateCert;
        r->NameRule = m_Eap.NameRule;
        SetRecordText(r->ServerName, m_Eap.ServerName);
        SetRecordCertData(&r->ServerCertLen, r->ServerCertData, m_ServerCertData,
                          static_cast<size_t>(std::clamp(m_ServerCertLen, 0, kCertDataMax)));
      }
      // Open or shared with 802.1X matches neither branch. With AUTH_OPEN and CIPHER_NONE the pair
      // therefore stays 0 and 1, and Use8021X is what keeps the record from being refused below.
      if (infra && a == AUTH_WPA) {
        m_WorkingAuth = 3;
        if (c == CIPHER_TKIP) m_WorkingCipher = 4;
        if (c == CIPHER_AES) m_WorkingCipher = 6;
      } else if (infra && a == AUTH_WPA2) {
        m_WorkingAuth = 6;
        if (c == CIPHER_TKIP) m_WorkingCipher = 4;
        if (c == CIPHER_AES) m_WorkingCipher = 6;
        if (c == CIPHER_TKIP_MFP) m_WorkingCipher = 8;
        if (c == CIPHER_AES_MFP) m_WorkingCipher = 10;
      }
      r->UsePAC = m_Eap.UsePac;
      r->ProvisionMode = m_Eap.ProvisionMode;
      r->ProvisioningTunnel = m_Eap.EapFastInnerType;
      SetRecordText(r->PACFilePath, m_Eap.PacFilePath);
    }
    if (infra && a == AUTH_WAPI_CA) {
      m_WorkingAuth = 512;
      if (c == CIPHER_SMS4) m_WorkingCipher = 256;
      SetRecordText(r->UserCertPath, m_WapiUserCert);
      SetRecordText(r->ASCertPath, m_WapiAsCert);
    }
    if (infra && a == AUTH_LEAP) {
      // LEAP cipher 1 gives the pair 3 and 4, the same as WPA with TKIP above; 2 gives 6 and 6, as
      // WPA2 with AES; other values give 0 and 0.
      m_WorkingAuth = m_LeapCipher == 1 ? 3 : m_LeapCipher == 2 ? 6 : 0;
      m_WorkingCipher = m_LeapCipher == 1 ? 4 : m_LeapCipher == 2 ? 6 : 0;
      r->LeapCckm = m_LeapCckm;
      r->LeapEnabled = 1;
      r->LeapUserNameLength = CopyBytes(r->LeapUserName, sizeof r->LeapUserName, m_LeapUser);
      r->LeapPasswordLength = CopyBytes(r->LeapPassword, sizeof r->LeapPassword, m_LeapPassword);
      r->LeapDomainNameLength = CopyBytes(r->LeapDomainName, sizeof r->LeapDomainName, m_LeapDomain);
    } else if ((infra && a == AUTH_WPA_PSK) || a == AUTH_WPA2_PSK || a == AUTH_WAPI_PSK) {
      if (a == AUTH_WAPI_PSK) {
        m_WorkingAuth = 256;
        r->WAPIPSK_KEYTYPE = m_WapiPskFormat;
      } else {
        m_WorkingAuth = a == AUTH_WPA2_PSK ? 7 : 4;
      }
      r->WPAPSKLength = CopyBytes(r->WPAPSK, sizeof r->WPAPSK, m_PreSharedKey);
      if (c == CIPHER_TKIP) m_WorkingCipher = 4;
      if (c == CIPHER_AES) m_WorkingCipher = 6;
      if (c == CIPHER_SMS4) m_WorkingCipher = 256;
    } else if (a == AUTH_SHARED || (a == AUTH_OPEN && c == CIPHER_WEP)) {
      m_WorkingAuth = a;
      if (c == CIPHER_NONE) m_WorkingCipher = 1;
      if (c == CIPHER_WEP) m_WorkingCipher = 0;
      for (int slot = 0; slot < kWepKeySlots; ++slot) {
        const int length = m_WepKeyLength[slot];
        // WEP keys are 5 or 13 bytes long; a slot of another length, such as an empty one, is left
        // out of the record.
        if (length != 5 && length != 13) continue;
        // The top bit marks the transmit key: slot 2 gives 0x80000002 when it is m_TxKeyIndex and
        // plain 2 otherwise.
        const ULONG index = static_cast<ULONG>(slot) | (m_TxKeyIndex == slot ? 0x80000000u : 0u);
        int size = 0;
        NDIS_802_11_KEY* block = AllocKeyBlock(index, m_WepKey[slot], static_cast<ULONG>(length), &size);
        if (!block) continue;
        WepKeyBlock(*r, slot) = block;
        WepKeyBlockSize(*r, slot) = size;
      }
    }
  }

  // A secured network that the choices left without any security would be
  // joined unsecured (WPA on an ad hoc entry, WPA-None, CCKM, 802.1X without
  // WPA support): refused rather than connected as something the user did
  // not choose.
  const bool choseOpen = a == AUTH_OPEN && c == CIPHER_NONE && !m_bUse8021X;
  // For example, AUTH_WPA_PSK on an ad hoc entry matches no branch above, so the pair is still 0
  // and 1 and the record is dropped. A further call then returns at the top until OnConnect
  // allocates a new one.
  if (!open && !choseOpen && m_WorkingAuth == 0 && m_WorkingCipher == 1 && !r->Use8021X && !r->LeapEnabled) {
    ReleasePending();
    ShowMessageBox(g_LangStrings.IDS_INVALID_PARAMETER);
    return;
  }

  r->AuthMode = m_WorkingAuth;
  r->CipherMode = m_WorkingCipher;
  r->Filled = 1;
  r->ConnectNow = 1;
  if (!m_bHidden) m_Ssid = e.Ssid;
  // An ad hoc or hidden network is recorded by name alone. For a named infrastructure entry the
  // address of the chosen access point is recorded as well.
  if (e.InfrastructureMode == 0) {
    r->SSID = m_bHidden ? m_Ssid : e.Ssid;
    r->LockBssid = 0;
  } else if (m_bHidden) {
    r->SSID = m_Ssid;
    r->LockBssid = 0;
  } else {
    r->SSID = e.Ssid;
    std::memcpy(r->Bssid, e.MacAddress, 6);
    r->LockBssid = 1;
  }
  r->AdapterSettingsValid = 0;
  r->ACPowerCam = 0;
  r->TXPower = 0;
  r->ProfilePSMode = ReadClassKeyPsMode();
  r->RtsThresh = 2347;
  r->FragThresh = 0;
  r->PreambleType = 2;
  r->NetworkType = static_cast<int>(e.InfrastructureMode);
  r->Channel = static_cast<int>(e.Configuration.DSConfig);

  // WPA is judged here by the network's class, but open and shared by the user's choice.
  const bool eapFast = (m_SecurityClass == SECURITY_WPA || m_SecurityClass == SECURITY_WPA2 ||
                        ((a == AUTH_OPEN || a == AUTH_SHARED) && m_bUse8021X)) &&
                       m_Eap.EapMethod == kEapFastMethod;
  if (eapFast && g_pHideDlg) {
    // The record waits for the method's dialog; UM_EAP_CONFIG_DONE queues it.
    ::PostMessageA(g_pHideDlg->m_hWnd, UM_ENABLE_UI, 0, 0);
    // While m_pEapConfig is set, OnConnect returns early and so cannot release the waiting record.
    // The disabling message is posted before the thread starts, so a re-enabling one posted
    // afterwards comes behind it in the queue.
    m_pEapConfig = StartEapConfigUiThread(g_pHideDlg->m_hWnd, &g_pHideDlg->m_hEapFastModule);
    if (!m_pEapConfig) {
      // No dialog: connected without its configuration, as when cancelled.
      ::PostMessageA(g_pHideDlg->m_hWnd, UM_ENABLE_UI, 1, 0);
      QueuePending();
    }
  } else {
    QueuePending();
  }
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
  g_bWscMode = 0;
  g_bConnectFromSurvey = 1;
}

// Ends the wait for a dialog first, even when there is nothing to queue, so that OnConnect is let
// through again. Without g_pHideDlg the record stays with the page for a later ReleasePending.
void CPageSiteSurveyDlg::QueuePending() {
  _STATION_PROFILE* record = m_pPending;
  m_pEapConfig.reset();
  if (!record || !g_pHideDlg) return;
  // The queue owns the record and its blocks from here on.
  m_pPending = nullptr;
  // m_pPending is already null here, so the page does not touch the record again, whatever
  // AddAction returns.
  if (g_pHideDlg->AddAction(ACTION_CONNECT, record)) g_pHideDlg->ActionExec();
}

// Adds the dialog's result to the waiting record and queues it. The acquire load of answered comes
// before the blob is read, so that what the dialog's thread wrote before setting the flag is
// visible here.
LRESULT CPageSiteSurveyDlg::OnEapConfigDone(WPARAM, LPARAM) {
  // Only this page's own dialog, once answered: a page made after another
  // one went hears that one's dialog end too.
  if (!m_pEapConfig || !m_pEapConfig->answered.load(std::memory_order_acquire)) return 0;
  // This refers into m_pEapConfig, which QueuePending destroys, so the bytes must be copied into
  // the record before that call.
  const std::vector<BYTE>& blob = m_pEapConfig->blob;
  // An empty blob skips the copy, and the record is still queued, without a configuration.
  if (_STATION_PROFILE* r = m_pPending; r && !blob.empty()) {
    FreeEapBlob(r->EapConfigBlob);
    r->EapConfigBlob = AllocEapBlob(blob.size());
    // The length follows the allocation: if that failed, it is 0 and agrees with the null pointer.
    r->EapConfigBlobLen = r->EapConfigBlob ? static_cast<int>(blob.size()) : 0;
    if (r->EapConfigBlob) std::memcpy(r->EapConfigBlob, blob.data(), blob.size());
  }
  QueuePending();
  return 0;
}

}  // namespace corvina
