/*
 * Runs the profile editor: tab pages gather a wireless profile's settings, and OK checks them and
 * stores them as text keys. Showing the panel clears the collected values and opens the first tab,
 * so a stored profile has to be read in after that. Plain settings stay in the page objects, while
 * 802.1X, LEAP and certificate values pass through members of the dialog. One routine lists the
 * keys for writing and another for reading, each taking a callback, so the same code serves the
 * profile store, the registry and the check for storable secrets. The two routines must agree on
 * key names and number mappings.
 */
#include "station/profiles/ProfileEditorDlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/IhvWapiXml.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanConnector.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

// Ties a choice's index on the security page to the number stored in a profile. Both tables below
// use it, and their lookups run in either direction, so each column must stay free of duplicates.
struct AuthPair {
  int index;
  int stored;
};
// Index and stored number part ways after 4: index 5 is stored as 6 and index 7 as 5. Index 2 has
// no row, so it is written as 0, and a stored 2 reads back as -1.
const AuthPair kAuthTable[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 6}, {6, 7},
                               {7, 5}, {8, 256}, {9, 512}, {10, 10}, {11, 11}};
// The first two rows are crossed: index 0 is stored as 1 and index 1 as 0. A stored 0 therefore
// does not mean the first choice in the list.
const AuthPair kCipherTable[] = {{0, 1}, {1, 0}, {2, 4}, {3, 6}, {4, 256}, {5, 8}, {6, 10}};

// Gives two lowercase digits per byte, with leading zeros kept, so the bytes 0x0a 0xff become
// "0aff". HexToBytes can then take the text in pairs. A count of 0 gives an empty text.
CString Hex(const BYTE* bytes, int n) {
  std::string s;
  char two[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    s += two;
  }
  return CString(s.c_str());
}

// A certificate identifier from its stored length and hex text; a length
// beyond what the editor holds is cut to it.
int ReadCertId(const ProfileKeyReader& get, const char* lengthKey, const char* dataKey, BYTE (&out)[kCertIdMax]) {
  long n = strtol(get(lengthKey).GetString(), nullptr, 10);
  if (n < 0) n = 0;
  if (n > kCertIdMax) n = kCertIdMax;
  std::memset(out, 0, sizeof out);
  const CString text = get(dataKey);
  const long available = static_cast<long>(text.GetLength() / 2);
  // Decoding stops at the shorter of the stated length and the digits present. With a length of 20
  // and 16 digits, 8 bytes are decoded, the rest stay zero from the memset, and the result is
  // still 20, provided kCertIdMax allows it.
  HexToBytes(text.GetString(), out, static_cast<int>(n < available ? n : available));
  return static_cast<int>(n);
}

// Null until the hidden window exists, so callers test the result before they use it.
CCorvinaDlg* MainWindow() { return g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr; }

// The certificate-manager check named `name` on the module start-up loaded;
// null when there is none.
KvCertMgrCheckCertFn CertCheck(const char* name) {
  // OnOK takes null as "no check to run" and goes on, so an absent module or export does not stop
  // a save.
  if (!g_pHideDlg || !g_pHideDlg->m_hCertModule) return nullptr;
  return ExportAs<KvCertMgrCheckCertFn>(g_pHideDlg->m_hCertModule, name);
}

}  // namespace

// An index without a row yields 0, which is also the stored number of index 0.
int StoredAuthMode(int authIndex) {
  for (const AuthPair& p : kAuthTable)
    if (p.index == authIndex) return p.stored;
  return 0;
}
// The fallback 0 is the stored number of index 1, not of index 0, because of the crossed rows in
// the table.
int StoredCipherMode(int cipherIndex) {
  for (const AuthPair& p : kCipherTable)
    if (p.index == cipherIndex) return p.stored;
  return 0;
}
// The -1 for an unknown number tells ReadProfileKeys to leave the page's present choice alone. A
// missing key ends the same way, since its fallback of -2 is in neither table.
int AuthIndexOfStored(int authMode) {
  for (const AuthPair& p : kAuthTable)
    if (p.stored == authMode) return p.index;
  return -1;
}
int CipherIndexOfStored(int cipherMode) {
  for (const AuthPair& p : kCipherTable)
    if (p.stored == cipherMode) return p.index;
  return -1;
}

// Type 0 networks accept three pairs: open with no cipher, open with WEP, and WPA2-PSK with AES.
// For other pairs WriteProfileKeys stores open without encryption, so a true result changes what
// is saved instead of refusing it.
bool IsAdhocSecurityUnsupported(int networkType, int authIndex, int cipherIndex) {
  if (networkType != 0) return false;
  if (authIndex == AUTH_OPEN && (cipherIndex == CIPHER_NONE || cipherIndex == CIPHER_WEP)) return false;
  if (authIndex == AUTH_WPA2_PSK && cipherIndex == CIPHER_AES) return false;
  return true;
}

BEGIN_MESSAGE_MAP(CProfileEditorDlg, CResizeDlg)
ON_BN_CLICKED(IDC_EDITOR_OK, &CProfileEditorDlg::OnOkClicked)
ON_BN_CLICKED(IDC_EDITOR_CANCEL, &CProfileEditorDlg::OnCancelClicked)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CProfileEditorDlg::CProfileEditorDlg(CWnd* parent) : CStationPage(IDD, parent) { m_Tabs.profileEditor = 1; }

// The pages were created as children of m_pTabDlg, so they are deleted before it. Delete ignores a
// null pointer, which covers tabs that were not made.
CProfileEditorDlg::~CProfileEditorDlg() {
  for (CShadeButtonST*& b : m_pTabButtons) {
    delete b;
    b = nullptr;
  }
  delete m_pSystemConfig;
  delete m_pAuthEncry;
  delete m_p8021X;
  delete m_pWapi;
  delete m_pTabDlg;
}

void CProfileEditorDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_EDITOR_OK, m_OkButton);
  DDX_Control(dx, IDC_EDITOR_CANCEL, m_CancelButton);
}

// Tab creation is handed over as a callback because CreateTabs uses m_pTabDlg as the parent of its
// pages, so that dialog must exist by the time the callback runs.
BOOL CProfileEditorDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  return OpenEditorPanel(this, m_pTabDlg, m_Font, m_OkButton, m_CancelButton, [this] { return CreateTabs(); });
}

// Fills m_Tabs, the record through which pages and helpers find one another. The system page is
// built here; CreateSecurityTabs builds the other three from the record, so the tab dialog and the
// system page are entered in it first.
BOOL CProfileEditorDlg::CreateTabs() {
  const CLangStrings& t = g_LangStrings;
  auto button = [&](int slot, int id, const CString& caption) {
    return CreateTabButton(this, m_pTabDlg, slot, id, caption, &m_Font);
  };
  m_Tabs.tabDialog = m_pTabDlg;
  m_pSystemConfig = new CPageSystemConfigDlg(m_pTabDlg);
  m_pSystemConfig->m_pTabs = &m_Tabs;
  m_Tabs.sysConfig = m_pSystemConfig;
  if (!m_pSystemConfig->Create(CPageSystemConfigDlg::IDD, m_pTabDlg)) return FALSE;
  m_pTabButtons[0] = m_Tabs.sysConfigButton = button(1330, IDC_TAB_SYSCONFIG, t.IDS_TAB_SYSCONFIG);
  m_pTabDlg->AddPage(m_pSystemConfig, m_pTabButtons[0]);

  // The result is held back until the pointers are copied. Even if a later page fails, those
  // already made reach the members that the destructor deletes.
  const BOOL made = CreateSecurityTabs(this, m_Tabs, &m_Font);
  m_pAuthEncry = m_Tabs.auth;
  m_p8021X = m_Tabs.eap;
  m_pWapi = m_Tabs.wapi;
  m_pTabButtons[1] = m_Tabs.authButton;
  m_pTabButtons[2] = m_Tabs.eapButton;
  m_pTabButtons[3] = m_Tabs.wapiButton;
  return made;
}

// Keeps the credentials and certificates of the profile edited last from reaching the next one. It
// clears only the dialog's own members, not the controls on the pages.
void CProfileEditorDlg::ResetTransfer() {
  m_Use8021X = 0;
  m_Eap = _EAP_SETTINGS_DATA();
  m_ServerCertLen = 0;
  std::memset(m_ServerCert, 0, sizeof m_ServerCert);
  m_ClientCertLen = 0;
  std::memset(m_ClientCert, 0, sizeof m_ClientCert);
  m_UseSmartCard = 0;
  m_LeapUser.Empty();
  m_LeapPassword.Empty();
  m_LeapDomain.Empty();
  m_LeapCipher = 0;
  m_UserCertPath.Empty();
  m_ASCertPath.Empty();
}

void CProfileEditorDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  // Hiding the panel also sends this message and must not clear anything. On showing, the reset
  // wipes members that ReadProfileKeys fills, so values read before the panel is shown would be
  // lost.
  if (!show) return;
  ResetTransfer();
  ClickTabButton(m_Tabs.sysConfigButton);
}

// Open and shared authentication use 802.1X only when its box is ticked, whatever the network
// type. The four modes in the last line imply it, but only on network type 1. Before the pages
// exist the answer is false.
bool CProfileEditorDlg::Uses8021X() const {
  if (!m_pAuthEncry || !m_pSystemConfig) return false;
  const int a = m_pAuthEncry->m_AuthIndex;
  if ((a == AUTH_OPEN || a == AUTH_SHARED) && m_pAuthEncry->m_Use8021X) return true;
  return m_pSystemConfig->m_NetworkType == 1 && (a == AUTH_WPA || a == AUTH_WPA2 || a == AUTH_CCKM || a == AUTH_CCX);
}

// The buttons share the OnOK and OnCancel paths, which the framework also calls for the Enter and
// Escape keys.
void CProfileEditorDlg::OnOkClicked() { OnOK(); }
void CProfileEditorDlg::OnCancelClicked() { OnCancel(); }

// No base handler is called, so the dialog is not ended; the main window merely changes panels and
// the editor can be shown again.
void CProfileEditorDlg::OnCancel() { ShowMainPanel(PANEL_LINK_STATUS); }

// Checks run first and the write comes last, so every refusal returns with the stored profile
// untouched and the editor open. Both pages must exist, since they are dereferenced at once.
void CProfileEditorDlg::OnOK() {
  CPageSystemConfigDlg& sys = *m_pSystemConfig;
  CPageAuthEncryDlg& auth = *m_pAuthEncry;
  const CLangStrings& t = g_LangStrings;
  auto refuse = [](const CString& text, CShadeButtonST* tab) {
    ShowMessageBox(text);
    ClickTabButton(tab);
  };
  // Moves the controls' contents into the page's members; without it the tests below would judge
  // old values. The security page needs the same before its m_AuthIndex is read.
  sys.UpdateData(TRUE);
  // 256 is also the bound to which ReadProfileKeys raises a stored threshold. The test applies
  // even when fragmentation is switched off.
  if (sys.m_FragEdit < 256) {
    ShowMessageBox(t.IDS_SYSCONFIG_FRAG_SIZE_ERR);
    return;
  }
  auth.UpdateData(TRUE);
  // Trimming comes before the empty test, so a name of blanks alone is refused, and the trimmed
  // form is what gets compared and stored.
  sys.m_ProfileName.Trim();
  if (sys.m_ProfileName.IsEmpty()) return refuse(t.IDS_INPUTPROFILENAME, m_Tabs.sysConfigButton);
  if (!ProfileNameStorable(sys.m_ProfileName)) return refuse(t.IDS_PROFILE_NAME_NOT_STORABLE, m_Tabs.sysConfigButton);
  const bool wapiCert = auth.m_AuthIndex == AUTH_WAPI_CA;
  // A missing page gives an empty path, so the certificate tests below refuse it just like a path
  // left blank.
  const CString userPath = m_pWapi && m_pWapi->m_pUserPage ? m_pWapi->m_pUserPage->m_Path : CString();
  const CString asPath = m_pWapi && m_pWapi->m_pAsPage ? m_pWapi->m_pAsPage->m_Path : CString();
  auto refuseCert = [&](const CString& text, bool user) {
    ShowMessageBox(text);
    ClickTabButton(m_Tabs.wapiButton);
    if (m_pWapi) user ? m_pWapi->ClickUserTab() : m_pWapi->ClickAsTab();
  };
  if (wapiCert && userPath.IsEmpty()) return refuseCert(t.IDS_NO_USER_CERT, true);
  if (wapiCert && asPath.IsEmpty()) return refuseCert(t.IDS_NO_AS_CERT, false);
  if (sys.m_Ssid.IsEmpty()) return refuse(t.IDS_ADHOCINPUTSSID, m_Tabs.sysConfigButton);
  // A new profile, or an edit that renames its profile, may not take the
  // name of another stored profile (names match without case).
  const bool renamed = !m_bNewProfile && m_EditedName.CompareNoCase(sys.m_ProfileName) != 0;
  // Changing "Home" to "home" does not count as renamed, so the profile does not collide with
  // itself. Changing "Home" to "Work" does, and "Work" is looked up in the store.
  if ((m_bNewProfile == 1 || renamed) && ProfileExists(g_AdapterInstanceId, sys.m_ProfileName))
    return refuse(t.IDS_DUPLIPROF, m_Tabs.sysConfigButton);
  if (wapiCert) {
    // Only a result of 0 refuses the certificate. These checks follow the tests for empty paths,
    // so they receive a path with text in it.
    if (KvCertMgrCheckCertFn check = CertCheck("KvCertMgr_CheckSTACert"); check && check(userPath) == 0)
      return refuseCert(t.IDS_ILLEGAL_USER_CERT, true);
    if (KvCertMgrCheckCertFn check = CertCheck("KvCertMgr_CheckASCert"); check && check(asPath) == 0)
      return refuseCert(t.IDS_ILLEGAL_AS_CERT, false);
  }
  // The channel is not entered in this editor, so the user is sent to the main window's advanced
  // tab by a simulated click.
  if (sys.m_ChannelText.IsEmpty()) {
    ShowMessageBox(t.IDS_SYSCONFIG_NO_CHANN_4_ADHOC);
    if (CCorvinaDlg* main = MainWindow())
      if (CShadeButtonST* b = main->TabButton(IDC_TAB_ADVANCE)) b->SendMessage(BM_CLICK);
    return;
  }
  // The single-sign-on choices are stored for every profile: they are read
  // from the sub-page as the user left it.
  if (m_p8021X && m_p8021X->m_pSso && m_p8021X->m_pSso->m_hWnd) m_p8021X->m_pSso->UpdateData(TRUE);
  // Must follow auth.UpdateData, because the answer depends on the authentication choice and the
  // 802.1X box as they now stand.
  const bool eap = Uses8021X();
  if (eap && !m_p8021X->ValidateCredentials()) return;
  if (!auth.ValidateKeys()) return;
  const bool infraLeap = sys.m_NetworkType == 1 && auth.m_AuthIndex == AUTH_LEAP;
  if (infraLeap) {
    // Only the user name is trimmed; blanks in a password may be meant and are kept. The domain
    // may stay empty.
    auth.m_LeapUser.Trim();
    if (auth.m_LeapUser.IsEmpty() || auth.m_LeapPassword.IsEmpty()) {
      ShowMessageBox(t.IDS_CHECKRULE8);
      return;
    }
    // WriteProfileKeys takes LEAP values from these members and not from the page, so they must be
    // copied before either of the passes below.
    m_LeapUser = auth.m_LeapUser;
    m_LeapPassword = auth.m_LeapPassword;
    m_LeapDomain = auth.m_LeapDomain;
    m_LeapCipher = auth.m_LeapCipher;
  }
  m_Use8021X = auth.m_Use8021X;
  // Without 802.1X the m_Eap values are left as they were, so an edited profile keeps the settings
  // that were read from it. The certificate paths below follow the same rule.
  if (eap) Take8021XValues();
  if (g_bWapiSupported && sys.m_NetworkType == 1 && wapiCert) {
    m_UserCertPath = userPath;
    m_ASCertPath = asPath;
  }
  // While secrets are to be stored encrypted, one the transform cannot take
  // stops the save before anything of the profile is written.
  if (!WriteProfileKeys([](const char* key, const CString& value) { return ProfileValueStorable(key, value); })) {
    ShowMessageBox(t.IDS_SECRET_NOT_ENCRYPTED);
    return;
  }
  if (!WriteProfile()) {
    // The editor stays open with what the user typed.
    ShowMessageBox(t.IDS_PROFILE_NOT_SAVED);
    return;
  }
  ShowMainPanel(PANEL_LINK_STATUS);
  // The list is refreshed only after a successful save, so that it shows a new or renamed profile.
  if (CCorvinaDlg* main = MainWindow()) {
    main->ResetTabScroll();
    if (CShadeButtonST* b = main->TabButton(IDC_TAB_PROFILE)) b->SendMessage(BM_CLICK);
    if (main->m_pProfilePage) main->m_pProfilePage->RefreshList();
  }
}

void CProfileEditorDlg::ClearWapiCertificates() {
  if (m_pWapi) m_pWapi->ClearCertificates();
}

// Hands the page the paths that ReadProfileKeys put in the members, so it belongs after a read.
// That routine updates the system and security pages but not this one.
void CProfileEditorDlg::LoadWapiCertificates() {
  if (m_pWapi) m_pWapi->LoadCertificates(m_UserCertPath, m_ASCertPath);
}

// Both certificate buffers hold kCertIdMax bytes, so one limit serves for the two. The caller
// makes sure that the 802.1X page exists.
void CProfileEditorDlg::Take8021XValues() {
  m_p8021X->ReadValues(&m_Eap, &m_UseSmartCard, m_ClientCert, &m_ClientCertLen, m_ServerCert, &m_ServerCertLen,
                       kCertIdMax);
}

int CProfileEditorDlg::WriteProfile() {
  const CString name = m_pSystemConfig->m_ProfileName;
  ProfileValues values;
  // The callback only gathers the pairs and reports success each time, so the result of the pass
  // says nothing and is not tested.
  WriteProfileKeys([&values](const char* key, const CString& value) {
    values.emplace_back(key, value.str());
    return true;
  });
  // The whole profile in one write: a full disk leaves the stored profile
  // as it was, and a profile the store could not take does not pass for
  // saved. An edit that changes only the case of the name renames it.
  if (!SaveProfile(g_AdapterInstanceId, name, m_bNewProfile == 1 ? 1 : 0, values)) return 0;
  // Set only after the save succeeded. A further OK then compares against the name now in the
  // store, not the one first opened.
  m_EditedName = name;
  StartEapFastEdit();
  return 1;
}

// Sends the same keys to the registry one at a time instead of in a single write. A failed key
// makes the result 0, but the others are still written.
int CProfileEditorDlg::WriteRegistryProfile() {
  CRegistryProfile profile(m_pSystemConfig->m_ProfileName, true);
  if (!profile.IsOpen()) return 0;
  return WriteProfileKeys(profile.Writer()) ? 1 : 0;
}

// When the key cannot be opened, it returns before the pages are touched, so they keep their
// present values.
int CProfileEditorDlg::ReadRegistryProfile() {
  const CRegistryProfile profile(m_pSystemConfig->m_ProfileName, false);
  if (!profile.IsOpen()) return 0;
  ReadProfileKeys(profile.Reader());
  return 1;
}

// The namespace prefix is needed: without it the name would find this member and the call would
// recurse without end.
int CProfileEditorDlg::FindRegistryProfile(const CString& name) { return corvina::FindRegistryProfile(name); }

// Names every key of a profile and passes its text to `write`. OnOK runs it once to test the
// values and again through WriteProfile to collect them, so it must not change the pages or
// members.
bool CProfileEditorDlg::WriteProfileKeys(const ProfileKeyWriter& write) {
  CPageSystemConfigDlg& sys = *m_pSystemConfig;
  CPageAuthEncryDlg& auth = *m_pAuthEncry;
  bool ok = true;
  // The write stands left of && so that it happens even after an earlier failure. With the
  // operands swapped, the first failure would skip all later keys.
  auto put = [&](const char* key, const CString& value) { ok = write(key, value) && ok; };
  auto num = [&](const char* key, int value) {
    CString s;
    s.Format("%d", value);
    put(key, s);
  };
  const bool unsupported = IsAdhocSecurityUnsupported(sys.m_NetworkType, auth.m_AuthIndex, auth.m_CipherIndex);
  const bool infraLeap = sys.m_NetworkType == 1 && auth.m_AuthIndex == AUTH_LEAP;
  put("SSID", sys.m_Ssid);
  put("Channel", sys.m_ChannelText);
  num("NetworkType", sys.m_NetworkType ? 1 : 0);
  // The page's 0 is stored as 2 and any other choice as 0. Reading reverses this: 2 gives 0 again,
  // and 0 gives 1.
  num("PreambleType", sys.m_Preamble == 0 ? 2 : 0);
  num("ACPowerCam", sys.m_ACPowerCam);
  num("ProfilePSMode", sys.m_PowerSaveMode);
  num("TXPower", sys.m_TxPower);
  num("UseRts", sys.m_UseRts);
  // With the option off, the upper limit is stored in place of the slider's position. The fragment
  // threshold below works alike with 2346.
  num("RtsThresh", sys.m_UseRts == 1 ? sys.m_RtsSlider : 2347);
  num("UseFrag", sys.m_UseFrag);
  num("FragThresh", sys.m_UseFrag == 1 ? sys.m_FragSlider : 2346);
  num("SSOInfoInProf", m_p8021X && m_p8021X->m_pSso ? m_p8021X->m_pSso->Bits() : 0);
  num("UseDiagnostic", sys.m_UseDiagnostic);
  if (sys.m_UseDiagnostic) put("DiagnosticSSID", sys.m_DiagnosticSsid);
  // The pair 0 and 1 written for an unsupported choice reads back as index 0 in both tables.
  num("AuthMode", unsupported ? 0 : StoredAuthMode(auth.m_AuthIndex));
  num("CipherMode", unsupported ? 1 : StoredCipherMode(auth.m_CipherIndex));
  num("LeapEnabled", auth.m_LeapMode);
  // Outside LEAP these keys are written empty, not left out, so a profile moved to another mode
  // keeps no old LEAP credentials.
  put("LeapUserName", infraLeap ? m_LeapUser : CString());
  put("LeapPassword", infraLeap ? m_LeapPassword : CString());
  put("LeapDomainName", infraLeap ? m_LeapDomain : CString());
  num("LeapEncryType", infraLeap ? m_LeapCipher : 0);
  put("WPAPSK", auth.m_Psk);
  num("WAPIPSK_KEYTYPE", auth.m_PskFormat);
  // Stored counting from 1: the page's index 0 becomes 1 and index 3 becomes 4.
  num("WEPKeyUse", auth.m_WepKeyIndex + 1);
  for (int n = 0; n < 4; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "WEPKey%dType", n + 1);
    num(key, auth.m_KeyFormat[n] == 1 ? 1 : 0);
  }
  for (int n = 0; n < 4; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "WEPKey%d", n + 1);
    const CString& text = auth.m_Keys[n];
    // Format 1 is text stored as typed. Otherwise the characters are turned into hex: the five
    // characters "abcde" are stored as "6162636465", and thirteen characters give 26 digits.
    if (auth.m_KeyFormat[n] == 1) {
      put(key, text);
    } else if (text.GetLength() == 5 || text.GetLength() == 13) {
      put(key, Hex(reinterpret_cast<const BYTE*>(text.GetString()), text.GetLength()));
    } else {
      // An ASCII text of any other length is no key: nothing is stored
      // rather than a block the driver cannot use.
      put(key, CString());
    }
  }
  num("Use8021X", m_Use8021X);
  num("AuthenProtocol", m_Eap.EapMethod);
  // One key serves two fields, and the method written just before it decides which. The reader has
  // to know AuthenProtocol before it can place this value.
  num("TunnelProtocol", m_Eap.EapMethod == 2 ? m_Eap.TtlsInnerMethod : m_Eap.PeapInnerType);
  num("ProvisioningTunnel", m_Eap.EapFastInnerType);
  put("ID", m_Eap.UserId);
  put("Password", m_Eap.Password);
  put("DomainName", m_Eap.Domain);
  put("TunnelID", m_Eap.TunnelId);
  put("TunnelPassword", m_Eap.TunnelPassword);
  num("SessionResumption", m_Eap.SessionResumption);
  num("PasswordMode", m_Eap.PasswordMode);
  num("UseClientCert", m_Eap.UseClientCert);
  num("UseSmartCard", m_UseSmartCard);
  num("UseServerCert", m_Eap.UseServerCert);
  num("UsePAC", m_Eap.UsePac);
  num("ProvisionMode", m_Eap.ProvisionMode);
  put("PACFilePath", m_Eap.PacFilePath);
  num("ClientCertLen", m_ClientCertLen);
  // The text has two digits for each byte counted in ClientCertLen, which lets ReadCertId match
  // the two keys again. The server certificate is stored the same way.
  put("ClientCertData", Hex(m_ClientCert, m_ClientCertLen));
  num("ServerCertLen", m_ServerCertLen);
  put("ServerCertData", Hex(m_ServerCert, m_ServerCertLen));
  put("ServerName", m_Eap.ServerName);
  num("NameRule", m_Eap.NameRule);
  num("IntermediateCert", m_Eap.IntermediateCert);
  put("UserCertPath", m_UserCertPath);
  put("ASCertPath", m_ASCertPath);
  return ok;
}

// Does nothing unless the profile both uses 802.1X and has EAP-FAST as its method. WriteProfile
// calls it after the save, so the name given to the thread is that of a stored profile.
void CProfileEditorDlg::StartEapFastEdit() {
  if (!g_pHideDlg || !m_p8021X || !Uses8021X() || m_p8021X->m_Method != EAP_FAST) return;
  ::PostMessageA(g_pHideDlg->m_hWnd, UM_ENABLE_UI, 0, 0);
  StartEapConfigEditThread(g_pHideDlg->m_hWnd, m_pSystemConfig->m_ProfileName, g_AdapterInstanceId,
                           &g_pHideDlg->m_hEapFastModule);
}

// The caller sets m_ProfileName first, since it selects the section. Missing keys count as
// defaults and not as a failure, hence the fixed result of 1.
int CProfileEditorDlg::ReadProfile() {
  // The section is read once for all its keys.
  const CProfileReader profile(g_AdapterInstanceId, ROLE_PROF, m_pSystemConfig->m_ProfileName);
  ReadProfileKeys([&profile](const char* key) {
    // The zeroed buffer makes a key that fills in nothing come back as empty text, which the
    // numeric reads turn into their fallback.
    char text[256] = {};
    profile.Read(key, text, sizeof text);
    return CString(text);
  });
  return 1;
}

// Takes each key's text from `get` and limits many of the numbers, since a stored value may be
// absent or out of range. Order matters where one key decides how another is read.
void CProfileEditorDlg::ReadProfileKeys(const ProfileKeyReader& get) {
  CPageSystemConfigDlg& sys = *m_pSystemConfig;
  CPageAuthEncryDlg& auth = *m_pAuthEncry;
  // Remembers the name as opened; OnOK compares with it to recognise a rename.
  m_EditedName = sys.m_ProfileName;
  // Only empty text gives the fallback. Text that does not start with a number goes through atoi
  // and gives 0.
  auto num = [&](const char* key, int fallback) {
    const CString s = get(key);
    return s.IsEmpty() ? fallback : atoi(s.GetString());
  };
  sys.m_Ssid = get("SSID");
  sys.m_NetworkType = num("NetworkType", sys.m_NetworkType) ? 1 : 0;
  auth.m_Infrastructure = sys.m_NetworkType;
  const CString channel = get("Channel");
  sys.m_ChannelText.Empty();
  // Passing through a number tidies the text, so "06" becomes "6". An absent channel stays empty,
  // which OnOK refuses.
  if (!channel.IsEmpty()) sys.m_ChannelText.Format("%d", atoi(channel.GetString()));
  sys.m_PowerSaveMode = num("ProfilePSMode", 0) >= 1 ? 1 : 0;
  sys.m_TxPower = num("TXPower", 0);
  sys.m_ACPowerCam = num("ACPowerCam", 0);
  sys.m_Preamble = num("PreambleType", 2) == 0 ? 1 : 0;
  sys.m_UseRts = 0;
  sys.m_RtsSlider = sys.m_RtsEdit = 2347;
  sys.m_UseRts = num("UseRts", 0) ? 1 : 0;
  if (sys.m_UseRts) {
    int v = num("RtsThresh", 2347);
    // Keeps the value within 0 to 2347: a stored 3000 becomes 2347 and -5 becomes 0. Slider and
    // edit field are set together so that they agree.
    v = v < 0 ? 0 : v > 2347 ? 2347 : v;
    sys.m_RtsSlider = sys.m_RtsEdit = v;
  }
  sys.m_UseFrag = 0;
  sys.m_FragSlider = sys.m_FragEdit = 2346;
  sys.m_UseFrag = num("UseFrag", 0) ? 1 : 0;
  if (sys.m_UseFrag) {
    int v = num("FragThresh", 2346);
    // The lower bound here is 256, so a stored 100 becomes 256 and passes the size test in OnOK.
    v = v < 256 ? 256 : v > 2346 ? 2346 : v;
    sys.m_FragSlider = sys.m_FragEdit = v;
  }
  // The mask keeps the three lowest bits, so a stored 13 is taken as 5.
  if (m_p8021X && m_p8021X->m_pSso) m_p8021X->m_pSso->SetBits(num("SSOInfoInProf", 0) & 7);
  sys.m_DiagnosticSsid.Empty();
  sys.m_UseDiagnostic = num("UseDiagnostic", 0) ? 1 : 0;
  if (sys.m_UseDiagnostic) sys.m_DiagnosticSsid = get("DiagnosticSSID");

  const int authIndex = AuthIndexOfStored(num("AuthMode", -2));
  if (authIndex >= 0) auth.m_AuthIndex = authIndex;
  const int leap = num("LeapEnabled", 0);
  auth.m_LeapMode = leap;
  // LeapEnabled outranks AuthMode: the index found above is replaced, and the page's cipher choice
  // is left as it is.
  if (leap) {
    auth.m_AuthIndex = AUTH_LEAP;
  } else {
    const int cipherIndex = CipherIndexOfStored(num("CipherMode", -2));
    if (cipherIndex >= 0) auth.m_CipherIndex = cipherIndex;
  }
  auth.m_LeapUser = get("LeapUserName");
  auth.m_LeapDomain = get("LeapDomainName");
  auth.m_LeapPassword = get("LeapPassword");
  auth.m_LeapCipher = num("LeapEncryType", 0);
  const int keyUse = num("WEPKeyUse", 1) - 1;
  // A stored 3 selects index 2. A number outside 1 to 4, such as 9, falls back to the first key.
  auth.m_WepKeyIndex = keyUse >= 0 && keyUse <= 3 ? keyUse : 0;
  // The formats are read before the keys because they decide whether a key's text is taken as it
  // stands or decoded from hex.
  for (int n = 0; n < 4; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "WEPKey%dType", n + 1);
    auth.m_KeyFormat[n] = num(key, 1) ? 1 : 0;
  }
  auth.m_PskFormat = num("WAPIPSK_KEYTYPE", 0) ? 1 : 0;
  auth.m_Psk = get("WPAPSK");
  for (int n = 0; n < 4; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "WEPKey%d", n + 1);
    const CString stored = get(key);
    if (auth.m_KeyFormat[n] == 1) {
      auth.m_Keys[n] = stored;
    } else if (stored.GetLength() == 10 || stored.GetLength() == 26) {
      // 26 digits decode to exactly 13 bytes, the larger of the two lengths let through, so the
      // buffer is never overrun.
      BYTE bytes[13] = {};
      HexToBytes(stored, bytes, stored.GetLength() / 2);
      auth.m_Keys[n] = CString(std::string(reinterpret_cast<const char*>(bytes),
                                           static_cast<size_t>(stored.GetLength() / 2)).c_str());
    }
  }
  // Goes to the page and not to m_Use8021X, which OnOK fills from the page when the user saves.
  auth.m_Use8021X = num("Use8021X", 0) ? 1 : 0;
  m_Eap.EapMethod = num("AuthenProtocol", 0);
  if (m_Eap.EapMethod == 2)
    m_Eap.TtlsInnerMethod = num("TunnelProtocol", m_Eap.TtlsInnerMethod);
  else
    m_Eap.PeapInnerType = num("TunnelProtocol", m_Eap.PeapInnerType);
  m_Eap.EapFastInnerType = num("ProvisioningTunnel", m_Eap.EapFastInnerType);
  m_Eap.UserId = get("ID");
  m_Eap.Password = get("Password");
  m_Eap.Domain = get("DomainName");
  m_Eap.TunnelId = get("TunnelID");
  m_Eap.TunnelPassword = get("TunnelPassword");
  m_Eap.SessionResumption = num("SessionResumption", 0);
  m_Eap.PasswordMode = num("PasswordMode", 1);
  m_Eap.UseClientCert = num("UseClientCert", 0);
  m_UseSmartCard = num("UseSmartCard", 0);
  m_Eap.UseServerCert = num("UseServerCert", 0);
  m_Eap.UsePac = num("UsePAC", 0);
  m_Eap.ProvisionMode = num("ProvisionMode", 1);
  m_Eap.PacFilePath = get("PACFilePath");
  m_ClientCertLen = ReadCertId(get, "ClientCertLen", "ClientCertData", m_ClientCert);
  m_ServerCertLen = ReadCertId(get, "ServerCertLen", "ServerCertData", m_ServerCert);
  m_Eap.ServerName = get("ServerName");
  m_Eap.NameRule = num("NameRule", 0);
  m_Eap.IntermediateCert = num("IntermediateCert", 0);
  m_UserCertPath = get("UserCertPath");
  m_ASCertPath = get("ASCertPath");
  // UpdateData needs an existing window. Without one the members still hold the values just read.
  if (sys.m_hWnd) sys.UpdateData(FALSE);
  if (auth.m_hWnd) auth.UpdateData(FALSE);
}

}  // namespace corvina
