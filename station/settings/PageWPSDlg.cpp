/*
 * Runs Wi-Fi Protected Setup by push button or PIN and keeps the credentials it yields. A button
 * handler clears the old state, sends the start requests to the driver and starts TIMER_STATUS,
 * whose tick turns status codes into text, bar positions and follow-up steps. Success reads the
 * credential table back, saves it and hands over to TIMER_CONNECT, which watches the connection
 * and queues it again while it is down. The role, PIN, band, channel and credential table are
 * process globals, so they must be set before a save or a start request. ResetAfterRun stops these
 * timers and therefore has to precede the call that starts them.
 */
#include "station/settings/PageWPSDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/BssIeParser.h"
#include "station/device/BssidList.h"
#include "station/device/DriverRequests.h"
#include "station/device/DwordText.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/PrivateOids.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanProfileManager.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/resources/SurveyDialogs.h"
#include "station/resources/WpsDialogs.h"
#include "station/settings/HtSettingFormat.h"
#include "station/settings/PageWPSProfile.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/APDetailInfoDlg.h"
#include "station/survey/LanguageFont.h"
#include "station/survey/SignalColors.h"

namespace corvina {

namespace {

// Values of g_WpsRunningKind. They decide whether a failed attempt may move on to another access
// point and whether ResetAfterRun may rebuild the access point list.
constexpr int kRunNone = 0;
constexpr int kRunPin = 1;
constexpr int kRunPbc = 2;

// Indexes into the IDB_SURVEY_IMAGES strip that m_Images loads; both lists draw from it, so a
// change to the bitmap's order has to be repeated here.
constexpr int IMG_LOCK = 5;
constexpr int IMG_CONNECTED = 6;
constexpr int IMG_CONNECTING = 7;

// One driver status code with its progress and its text. A bar of 0 empties the bar, while -1
// leaves it where the previous step put it.
struct StatusRow {
  DWORD code;
  int bar;  // -1: the bar stays
  const char* text;
};
// Codes 17 to 27 follow the enrollee's side of the exchange (it sends M1) and 34 to 43 the
// registrar's (it receives M1), so both climb through similar bar positions. Codes from 257 up are
// failures.
const StatusRow kStatusRows[] = {
    {0, 0, "WPS status is not used"},
    {1, -1, "WPS status is idled"},
    {2, 10, "Scanning AP"},
    {3, 15, "Begin associating to WPS AP"},
    {4, 20, "Associated to WPS AP"},
    {5, 25, "Sending EAPOL-Start"},
    {6, 30, "Sending EAP-Rsp(ID)"},
    {7, -1, "Sending EAP Response (ACK)"},
    {9, -1, "Receive EAP-Req (NACK)"},
    {15, 100, "Get WPS profile successfully."},
    {17, 35, "Receive EAPReq WPS_Start"},
    {18, 40, "Sending M1"},
    {19, 45, "Received M2"},
    {20, 50, "Received M2D"},
    {21, 60, "Sending M3"},
    {22, 65, "Received M4"},
    {23, 70, "Sending M5"},
    {24, 75, "Received M6"},
    {25, 80, "Sending M7"},
    {26, 85, "Received M8"},
    {27, 90, "Sending EAP Response (Done)"},
    {34, 40, "Received M1"},
    {35, 45, "Sending M2"},
    {36, 50, "Sending M2D"},
    {37, 60, "Sending M3"},
    {38, 65, "Sending M4"},
    {39, 70, "Received M5"},
    {40, 75, "Sending M6"},
    {41, 80, "Received M7"},
    {42, 85, "Sending M8"},
    {43, 90, "Received EAP Response (Done)"},
    {257, -1, "Too many PBC AP available"},
    {258, -1, "No PBC AP available"},
    {259, -1, "Received EAP-FAIL"},
    {260, -1, "Receive EAP with wrong NONCE"},
    {261, -1, "Receive EAP without integrity (Hmac mismatch)"},
    {262, -1, "Error PIN Code (R-Hash mismatch)"},
    {513, 0, "Invalid SSID in PIN mode"},
    {514, 0, "Receive EAP-Req with wrong WPS SMI Vendor Id"},
    {515, 0, "Receive EAP-Req with wrong WPS Vendor Type"},
    {516, 0, "WPS Eap process failed"},
};

// Returns nullptr for a code that is not in the table. OnStatusTick relies on that: it handles
// 517, which has no row here, and then shows just the prefix.
const StatusRow* FindStatus(DWORD code) {
  for (const StatusRow& r : kStatusRows)
    if (r.code == code) return &r;
  return nullptr;
}

// Column widths are fractions of the list's width: in a list 600 pixels wide the BSSID column at
// 0.25 gets 150. The sum stays below 1 so that the columns fit inside the frame. Widths, titles
// and formats are parallel arrays and share the column index with OnGetCellInfo.
constexpr double kApWidths[6] = {0.03, 0.23, 0.30, 0.25, 0.08, 0.05};
const char* const kApTitles[6] = {"", "ID", "SSID", "BSSID", "Channel", ""};
constexpr int kApFormats[6] = {LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_CENTER};
constexpr double kCredentialWidths[4] = {0.04, 0.52, 0.25, 0.15};
const char* const kCredentialTitles[4] = {"", "SSID", "BSSID", ""};
constexpr int kCredentialFormats[4] = {LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT};

// Caps the length at the 32 bytes an SSID can have, so a larger length field cannot read past the
// array. The text ends at the first zero byte, because the string is built from c_str().
CString SsidOf(const BYTE* bytes, ULONG length) {
  const ULONG n = std::min<ULONG>(length, 32);
  return CString(std::string(reinterpret_cast<const char*>(bytes), n).c_str());
}

// The table starts with a 4-byte count and the credentials follow back to back, so slot 2 begins
// at 4 + 2 * sizeof c. The slot is not checked here and the count is not changed: callers keep the
// slot below kWscCredentialSlots and write the count themselves.
void PutCredential(const _WSC_CREDENTIAL& c, int slot) {
  std::memcpy(WscCredentialTable.Raw + 4 + slot * sizeof c, &c, sizeof c);
}

// The count comes from a table that the driver also fills, so it is capped at the number of slots.
// Loops over the table use this value and so stay inside it.
ULONG CredentialCount() {
  const ULONG count = WscCredentialCount(WscCredentialTable);
  return std::min<ULONG>(count, kWscCredentialSlots);
}

// Null while the shell window object does not exist; callers test the result before they use it.
CWlanInterface* Wlan() { return g_pHideDlg ? &g_pHideDlg->m_Wlan : nullptr; }

// Administrators may always change profiles, a standard user when the shell's setting allows it.
// It gates the Delete and Import buttons.
bool MayChangeProfiles() {
  return g_bAdministrator || (g_pHideDlg && g_pHideDlg->GetAllowStandardUserSetProfile());
}

}  // namespace

// Takes the seven leading digits of a PIN without the check digit and returns the eighth. For
// 1234567 the sum from the right is 7*3 + 6 + 5*3 + 4 + 3*3 + 2 + 1*3 = 60, so the check digit is
// 0 and the PIN is 12345670. The outer modulo turns a result of 10 into 0.
int WscPinChecksum(DWORD v) {
  DWORD acc = 0;
  // d7 (the lowest digit) weighs 3, d6 weighs 1, alternately upwards.
  for (int weight = 3; v != 0; weight = 4 - weight) {
    acc += static_cast<DWORD>(weight) * (v % 10);
    v /= 10;
  }
  return static_cast<int>((10 - acc % 10) % 10);
}

// CRYPT_VERIFYCONTEXT opens the provider without a stored key container, which is enough for
// random bytes. The context is released whether or not the generation worked. On FALSE the caller
// must not use the buffer.
BOOL FillRandomBytes(BYTE* out, DWORD count) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return FALSE;
  const BOOL ok = CryptGenRandom(provider, count, out);
  CryptReleaseContext(provider, 0);
  return ok;
}

// Three random bytes are reduced to seven digits and the check digit is appended, so the result is
// at most 99999999 and fits a DWORD. It may have leading zeros: 42 as the seven digits is PIN
// 00000424, since 2*3 + 4 = 10 gives check digit 0... the display therefore pads to eight. On
// failure *pin keeps its old value.
BOOL GenerateWpsPin(DWORD* pin) {
  BYTE b[3] = {};
  if (!pin || !FillRandomBytes(b, sizeof b)) return FALSE;
  const DWORD v = ((static_cast<DWORD>(b[0]) << 16) | (static_cast<DWORD>(b[1]) << 8) | b[2]) % 10000000;
  *pin = v * 10 + static_cast<DWORD>(WscPinChecksum(v));
  return TRUE;
}

// Gathers the current globals into one settings record and writes it with the credential table.
// Callers must have updated the PIN, role, band and channel globals beforehand. Without a shell
// window the profile manager is passed as null.
BOOL SaveWscProfilesNow(int deleteOld) {
  WpsRunSettings settings;
  settings.ConfigMode = g_WpsConfigMode;
  settings.ModeSetting = g_WpsModeSetting;
  settings.PinCode = g_WpsPinCode;
  settings.Channel = g_WpsChannel;
  CWlanInterface* wlan = Wlan();
  return WriteWscProfiles(deleteOld, g_AdapterInstanceId, WscCredentialTable, settings,
                          wlan ? wlan->ProfileManager() : nullptr);
}

BEGIN_MESSAGE_MAP(CPageWPSDlg, CResizeDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CPageWPSDlg::IDC_PBC, &CPageWPSDlg::OnBtnPbc)
ON_BN_CLICKED(CPageWPSDlg::IDC_PIN, &CPageWPSDlg::OnBtnPin)
ON_BN_CLICKED(CPageWPSDlg::IDC_RESCAN, &CPageWPSDlg::OnBtnRescan)
ON_BN_CLICKED(CPageWPSDlg::IDC_INFORMATION, &CPageWPSDlg::OnBtnInformation)
ON_BN_CLICKED(CPageWPSDlg::IDC_CONNECT, &CPageWPSDlg::OnBtnConnect)
ON_BN_CLICKED(CPageWPSDlg::IDC_ROTATE, &CPageWPSDlg::OnBtnRotate)
ON_BN_CLICKED(CPageWPSDlg::IDC_DISCONNECT, &CPageWPSDlg::OnBtnDisconnect)
ON_BN_CLICKED(CPageWPSDlg::IDC_DELETE, &CPageWPSDlg::OnBtnDelete)
ON_BN_CLICKED(CPageWPSDlg::IDC_PROFILE_DETAIL, &CPageWPSDlg::OnBtnProfileDetail)
ON_BN_CLICKED(CPageWPSDlg::IDC_IMPORT_PROFILE, &CPageWPSDlg::OnBtnImportProfile)
ON_BN_CLICKED(CPageWPSDlg::IDC_RENEW, &CPageWPSDlg::OnBtnRenew)
ON_BN_CLICKED(CPageWPSDlg::IDC_AUTO_CHECK, &CPageWPSDlg::OnAutoSelectClicked)
ON_CBN_SELCHANGE(CPageWPSDlg::IDC_CONFIG_COMBO, &CPageWPSDlg::OnSelchangeConfigMode)
ON_CBN_SELCHANGE(CPageWPSDlg::IDC_BAND_COMBO, &CPageWPSDlg::OnSelchangeBand)
ON_NOTIFY(NM_CLICK, CPageWPSDlg::IDC_AP_LIST, &CPageWPSDlg::OnListClick)
ON_NOTIFY(NM_CLICK, CPageWPSDlg::IDC_CREDENTIAL_LIST, &CPageWPSDlg::OnListClick)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CPageWPSDlg::OnGetCellInfo)
ON_MESSAGE(UM_SCAN_READY, &CPageWPSDlg::OnScanReady)
ON_MESSAGE(UM_SCAN_FAILED, &CPageWPSDlg::OnScanFailed)
ON_MESSAGE(CPageWPSDlg::UM_WSC_STORE_FAILED, &CPageWPSDlg::OnStoreFailed)
END_MESSAGE_MAP()

namespace {
// The order fixes which element of m_Buttons belongs to which control. The loops run over the
// first 11 entries; the final 0 is not a control.
const int kButtonIds[12] = {CPageWPSDlg::IDC_RESCAN,     CPageWPSDlg::IDC_INFORMATION,  CPageWPSDlg::IDC_RENEW,
                            CPageWPSDlg::IDC_PROFILE_DETAIL, CPageWPSDlg::IDC_CONNECT, CPageWPSDlg::IDC_ROTATE,
                            CPageWPSDlg::IDC_DISCONNECT, CPageWPSDlg::IDC_IMPORT_PROFILE, CPageWPSDlg::IDC_DELETE,
                            CPageWPSDlg::IDC_PIN,        CPageWPSDlg::IDC_PBC,          0};
}  // namespace

// The start time is set five seconds back so that OnScanReady, which ignores a result arriving one
// second after a push-button start, does not ignore one before any run has begun.
CPageWPSDlg::CPageWPSDlg(CWnd* parent) : CStationPage(IDD, parent) {
  RegisterWpsDialogs();
  m_PbcStartTime = static_cast<LONGLONG>(time(nullptr)) - 5;
}

// Releases the listed scan entries. The AP detail panel may hold a pointer into this block (see
// OnBtnInformation), so that pointer is dead from here on.
CPageWPSDlg::~CPageWPSDlg() {
  g_WpsPinApIndex = -1;
  g_WpsRunningKind = kRunNone;
  if (m_hListed) {
    GlobalUnlock(m_hListed);
    GlobalFree(m_hListed);
  }
}

void CPageWPSDlg::OnDestroy() {
  // The main window destroys its pages before it deletes them: the shell's
  // own duties come back here, while the page's window still exists. The
  // shell continues an unfinished WPS connection and watches the push
  // button again.
  if (g_pHideDlg && ::IsWindow(g_pHideDlg->m_hWnd)) {
    // Ten seconds, and only when WPS is in use and its connection is still being sought; otherwise
    // the shell has nothing to continue.
    if (g_bWscMode && g_bWscCycle) g_pHideDlg->SetTimer(TIMER_WPS_CONNECT, 10000, nullptr);
    // ResetAfterRun reaches child controls through GetDlgItem, so it must run before the base
    // class handles the destruction.
    ResetAfterRun();
    KillTimer(TIMER_BUTTON);
    g_pHideDlg->SetTimer(TIMER_PAGES, 1000, nullptr);
  }
  g_WpsPinApIndex = -1;
  g_WpsRunningKind = kRunNone;
  CResizeDlg::OnDestroy();
}

// The controls are attached before the text and check states are exchanged. UpdateData(FALSE)
// writes every member back, so a handler that wants to keep what the user entered calls
// UpdateData(TRUE) first.
void CPageWPSDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_AP_LIST, m_ApList);
  DDX_Control(dx, IDC_CREDENTIAL_LIST, m_CredentialList);
  DDX_Control(dx, IDC_PIN_EDIT, m_PinEdit);
  DDX_Control(dx, IDC_CONFIG_COMBO, m_ConfigCombo);
  DDX_Control(dx, IDC_BAND_COMBO, m_BandCombo);
  DDX_Control(dx, IDC_PROGRESS, m_Progress);
  DDX_Control(dx, IDC_ASSOCIATE_CHECK, m_AssociateCheck);
  DDX_Control(dx, IDC_PROBE_CHECK, m_ProbeCheck);
  DDX_Control(dx, IDC_AUTO_CHECK, m_AutoCheck);
  DDX_Control(dx, IDC_SEPARATOR_AP, m_SeparatorAp);
  DDX_Control(dx, IDC_SEPARATOR_PROFILE, m_SeparatorProfile);
  for (int i = 0; i < 11; ++i) DDX_Control(dx, kButtonIds[i], m_Buttons[i]);
  DDX_Text(dx, IDC_PIN_EDIT, m_PinText);
  DDX_Text(dx, IDC_STATUS, m_StatusText);
  // The check boxes are the button kit's: their state lives in the kit.
  if (dx->m_bSaveAndValidate) {
    m_bAssociateIe = m_AssociateCheck.GetCheck();
    m_bProbeIe = m_ProbeCheck.GetCheck();
    m_bAutoSelect = m_AutoCheck.GetCheck();
  } else {
    m_AssociateCheck.SetCheck(m_bAssociateIe);
    m_ProbeCheck.SetCheck(m_bProbeIe);
    m_AutoCheck.SetCheck(m_bAutoSelect);
  }
}

// Builds the page and takes over two of the shell's timers, which OnDestroy hands back. The PIN,
// the credential rows and the status members are filled in before UpdateData(FALSE) shows them,
// and the timers start last, when everything their ticks touch exists.
BOOL CPageWPSDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  SetWindowText("WPS");
  CreateLanguageFont(m_Font, 16);
  m_Images.Create(IDB_SURVEY_IMAGES, 16, 24, 0xFFFFFF);
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_SEPARATOR_AP, t.IDS_SEPARATOR_WPS_AP_LIST);
  ShowControlText(this, IDC_SEPARATOR_PROFILE, t.IDS_SEPARATOR_WPS_PROFILE_LIST);
  ShowControlText(this, IDC_RESCAN, t.IDS_SITESUR_RESCAN);
  ShowControlText(this, IDC_INFORMATION, t.IDS_WPS_INFO);
  ShowControlText(this, IDC_PIN_GROUP, t.IDS_PIN_CODE);
  ShowControlText(this, IDC_RENEW, t.IDS_WPS_RENEW);
  ShowControlText(this, IDC_CONFIG_GROUP, t.IDS_CONFIG_MODE);
  ShowControlText(this, IDC_PROFILE_DETAIL, t.IDS_WPS_DETAIL);
  ShowControlText(this, IDC_CONNECT, t.IDS_SITESUR_CONNECT);
  ShowControlText(this, IDC_ROTATE, t.IDS_WPS_ROTATE);
  ShowControlText(this, IDC_DISCONNECT, t.IDS_WPS_DISCONNECT);
  ShowControlText(this, IDC_IMPORT_PROFILE, t.IDS_IMPORT_PROFILE);
  ShowControlText(this, IDC_DELETE, t.IDS_PROF_DEL);
  ShowControlText(this, IDC_ASSOCIATE_LABEL, t.IDS_WPS_ASSOCIATE_IE);
  ShowControlText(this, IDC_PROBE_LABEL, t.IDS_WPS_PROBE_IE);
  ShowControlText(this, IDC_AUTO_LABEL, t.IDS_WPS_AUTO_SELECT);
  ShowControlText(this, IDC_BAND_LABEL, t.IDS_WIRELESS_MODE);
  ShowControl(this, IDC_PIN, nullptr);
  ShowControl(this, IDC_PBC, nullptr);
  for (int id : {IDC_AP_LIST, IDC_CREDENTIAL_LIST, IDC_PIN_EDIT, IDC_CONFIG_COMBO, IDC_BAND_COMBO, IDC_PROGRESS,
                 IDC_STATUS, IDC_ASSOCIATE_CHECK, IDC_PROBE_CHECK})
    ShowControl(this, id, nullptr);
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  for (int i = 0; i < 11; ++i) m_Buttons[i].SetShade(2, 8, 10, 0, 0);
  for (CButtonST* b : {&m_AssociateCheck, &m_ProbeCheck, &m_AutoCheck}) b->SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF);

  for (CQuickList* list : {&m_ApList, &m_CredentialList}) {
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list->SetImageList(&m_Images, LVSIL_SMALL);
  }
  RECT r = {};
  m_ApList.GetWindowRect(&r);
  for (int c = 0; c < 6; ++c)
    m_ApList.InsertColumn(c, kApTitles[c], kApFormats[c], static_cast<int>((r.right - r.left) * kApWidths[c]));
  m_CredentialList.GetWindowRect(&r);
  for (int c = 0; c < 4; ++c)
    m_CredentialList.InsertColumn(c, kCredentialTitles[c], kCredentialFormats[c],
                                  static_cast<int>((r.right - r.left) * kCredentialWidths[c]));

  // The row order is the meaning of g_WpsModeSetting: 0 keeps channels up to 14, 1 those above,
  // and 2 filters nothing (see RefreshApList). The strings must not be reordered on their own.
  m_BandCombo.ResetContent();
  m_BandCombo.AddString(t.IDS_WPS_BGFIRST);
  m_BandCombo.AddString(t.IDS_WPS_AFIRST);
  m_BandCombo.AddString(t.IDS_WPS_AUTO_PHY_MODE);
  m_BandCombo.SetCurSel(static_cast<int>(g_WpsModeSetting));
  // Row 0 is the enrollee and row 1 the registrar; g_WpsConfigMode holds the same numbers and is
  // compared with them throughout.
  m_ConfigCombo.ResetContent();
  m_ConfigCombo.AddString(t.IDS_ENROLLEE);
  m_ConfigCombo.AddString(t.IDS_REGISTRAR);
  m_ConfigCombo.SetCurSel(g_WpsConfigMode);
  // The band choice is shown only when the setting reads exactly "1"; the default "0" hides it.
  // The combo still holds the saved value while hidden, and RefreshApList reads it from there.
  char phy[256] = {};
  ReadIniString("Advance", "SupportPhyModeinWps", "0", phy, "ini");
  const int showBand = std::strcmp(phy, "1") == 0 ? SW_SHOW : SW_HIDE;
  for (int id : {IDC_BAND_LABEL, IDC_BAND_COMBO})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(showBand);
  for (int id : {IDC_AUTO_CHECK, IDC_AUTO_LABEL})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  m_Progress.SetRange(0, 100);
  m_Progress.SetText(t.IDS_PROGRESS);
  SetBarColor(m_Progress, 0x00FF00);

  // While this page exists it watches the adapter's button and the connection itself, so the
  // shell's timers for these are stopped to keep the two from acting at once.
  if (g_pHideDlg) {
    g_pHideDlg->KillTimer(TIMER_WPS_CONNECT);
    g_pHideDlg->KillTimer(TIMER_PAGES);
  }

  // One block of the scan buffer's size holds the raw entries behind the list rows. If the
  // allocation fails m_pListed stays null, the list stays empty, and the PIN and information
  // handlers return early.
  m_hListed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kScanBufferSize);
  m_pListed = m_hListed ? static_cast<BYTE*>(GlobalLock(m_hListed)) : nullptr;
  UpdateButtons();

  // A PIN is generated in either role. As enrollee it becomes the current PIN at once; as
  // registrar it waits in m_GeneratedPin until the user switches back.
  GenerateWpsPin(&m_GeneratedPin);
  if (g_WpsConfigMode == 0) {
    g_WpsPinCode = m_GeneratedPin;
    m_PinEdit.SetReadOnly(TRUE);
    GetDlgItem(IDC_RENEW)->EnableWindow(TRUE);
    GetDlgItem(IDC_PBC)->EnableWindow(TRUE);
  } else {
    m_PinEdit.SetReadOnly(FALSE);
    GetDlgItem(IDC_DELETE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_RENEW)->EnableWindow(FALSE);
    GetDlgItem(IDC_PBC)->EnableWindow(FALSE);
  }
  // Eight characters is the exact length ValidatePinEntry demands; the text below is padded with
  // zeros so that a smaller number also fills it.
  m_PinEdit.SetCharMask(0x01);
  m_PinEdit.SetLimitText(8);
  m_PinText.Format("%08d", static_cast<int>(g_WpsPinCode));
  FillCredentialList();
  UpdateData(FALSE);

  m_TickCounter = 1;
  // A WPS connection that was in use before the page opened is watched again: the first tick comes
  // after two seconds and marks the row as connected or connecting.
  if (g_bWscMode && CredentialCount() > 0) SetTimer(TIMER_CONNECT, 2000, nullptr);
  SetTimer(TIMER_BUTTON, 1000, nullptr);
  return TRUE;
}

// Looks for the focused row, not the selected one, and returns -1 when there is none or the list
// has no window yet. RefreshApList sets both states on row 0 so that a fresh list has a result
// here.
int CPageWPSDlg::FocusedRow(const CListCtrl& list) {
  if (!list.m_hWnd) return -1;
  const int count = list.GetItemCount();
  for (int i = 0; i < count; ++i)
    if (list.GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED) return i;
  return -1;
}

void CPageWPSDlg::RedrawLists() {
  for (CQuickList* list : {&m_ApList, &m_CredentialList})
    if (list->m_hWnd) list->RedrawItems(0, list->GetItemCount());
}

// Rebuilds m_ApRows and m_pListed from the last scan, keeping the access points that offer WPS in
// the chosen band. Row n of the list, element n of m_ApRows and entry n of m_pListed must describe
// the same access point, because OnBtnPin and OnBtnInformation use one index for all three.
// Returns FALSE only without a scan result or a buffer; an empty list still returns TRUE.
BOOL CPageWPSDlg::RefreshApList() {
  m_ApRows.clear();
  if (!g_pScanResult || !m_pListed) {
    if (m_pListed) std::memset(m_pListed, 0, kScanBufferSize);
    if (m_ApList.m_hWnd) m_ApList.SetItemCount(0);
    return FALSE;
  }
  // Works on a private copy of the scan buffer, so every entry offset below refers to that copy.
  std::vector<BYTE> copy(g_pScanResult, g_pScanResult + kScanBufferSize);
  std::memset(m_pListed, 0, kScanBufferSize);
  // The first 4 bytes of m_pListed are reserved for the entry count, which is known only after the
  // loop.
  size_t used = 4;
  ULONG listed = 0;
  for (const auto& [at, length] : BssidListEntries(copy.data(), copy.size())) {
    // The fixed part is copied into a local structure, so its fields are read from aligned memory
    // wherever the entry lies in the buffer. An entry too short for the information elements it
    // announces is skipped.
    NDIS_WLAN_BSSID_EX e{};
    std::memcpy(&e, copy.data() + at, kBssidExHeaderSize);
    if (length < e.IELength + kBssidExHeaderSize) continue;
    const BYTE* entry = copy.data() + at;
    CStringArray wps;
    SplitString(ParseBssIE(entry, length, kBssIeWps).c_str(), ";", wps);
    // Fewer than nine fields means the WPS element could not be split as expected, and "FALSE" in
    // the ninth field also rules the access point out.
    if (wps.GetSize() < 9 || wps[8] == "FALSE") continue;
    const int channel = FrequencyToChannel(e.Configuration.DSConfig);
    // Channel 14 is the highest in the 2.4 GHz band. With setting 0, channel 36 is dropped and 6
    // stays; with setting 1 it is the other way round. A frequency without a channel gives a
    // negative number: it passes setting 0 and shows an empty channel text.
    if (g_WpsModeSetting == 0 && channel > 14) continue;
    if (g_WpsModeSetting == 1 && channel <= 14) continue;
    _WPS_AP_ENTRY row;
    row.Ssid = SsidOf(e.Ssid.Ssid, e.Ssid.SsidLength);
    row.Bssid = MacText(e.MacAddress);
    if (channel >= 0) row.Channel.Format("%u", static_cast<unsigned>(channel));
    row.DevicePasswordId = wps[1] == "Unknown" ? CString() : wps[1];
    row.Secured = e.Privacy != 0 || ParseBssIE(entry, length, kBssIeSecurity) != "Unknown;None" ? 1 : 0;
    row.Rssi = e.Rssi;
    // Checked before either container grows, so rows and raw entries stay equal in number when the
    // buffer is full.
    if (used + length > kScanBufferSize) break;
    m_ApRows.push_back(row);
    std::memcpy(m_pListed + used, entry, length);
    used += length;
    ++listed;
  }
  std::memcpy(m_pListed, &listed, 4);
  if (m_ApList.m_hWnd) {
    m_ApList.SetItemCount(static_cast<int>(m_ApRows.size()));
    if (listed > 0) m_ApList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const int band = m_BandCombo.GetCurSel();
    if (band >= 0) g_WpsModeSetting = static_cast<DWORD>(band);
    RedrawLists();
  }
  return TRUE;
}

// Rebuilds the rows from the table and sets the credential in use back to slot 0. A handler that
// wants another slot must set g_WscCredentialIndex after this call, and MarkSelected has to follow
// it as well, because the row states are new.
void CPageWPSDlg::FillCredentialList() {
  m_CredentialRows.clear();
  g_WscCredentialIndex = 0;
  const ULONG count = CredentialCount();
  for (ULONG i = 0; i < count; ++i) {
    const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, static_cast<int>(i));
    _WPS_CREDENTIAL_ROW row;
    row.Ssid = SsidOf(c.Ssid, c.SsidLength);
    // Open authentication (0x0001) together with no encryption (0x0001) is the one pair shown
    // without a lock.
    row.Secured = c.AuthType == 0x0001 && c.EncryType == 0x0001 ? 0 : 1;
    m_CredentialRows.push_back(row);
  }
  if (m_CredentialList.m_hWnd) {
    m_CredentialList.SetItemCount(static_cast<int>(m_CredentialRows.size()));
    RedrawLists();
  }
}

// The lists hold no text of their own: they ask for each cell while drawing, so changing the row
// vectors and redrawing is enough. The item index is checked against the vector because a list may
// still ask for a row that has just gone.
LRESULT CPageWPSDlg::OnGetCellInfo(WPARAM wParam, LPARAM lParam) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  if (!cell) return 0;
  auto image = [&](int id) {
    cell->m_image.m_imageID = id;
    cell->m_image.m_imageList = &m_Images;
  };
  // The asking list is recognised by object or by window handle, whichever the message carries. A
  // request that matches none of the three tests is answered from the access point rows.
  const bool credentials = cell->m_list == &m_CredentialList ||
                           reinterpret_cast<HWND>(lParam) == m_CredentialList.m_hWnd ||
                           (cell->m_list && cell->m_list->m_hWnd == m_CredentialList.m_hWnd);
  if (!credentials) {
    if (cell->m_item < 0 || cell->m_item >= static_cast<int>(m_ApRows.size())) return 0;
    const _WPS_AP_ENTRY& row = m_ApRows[static_cast<size_t>(cell->m_item)];
    switch (cell->m_subitem) {
      case 0: if (row.State == 1) image(IMG_CONNECTED); break;
      case 1: cell->m_text = "ID : " + row.DevicePasswordId; break;
      case 2: cell->m_text = row.Ssid; break;
      case 3: cell->m_text = row.Bssid; break;
      case 4: cell->m_text = row.Channel; break;
      case 5: if (row.Secured) image(IMG_LOCK); break;
      default: break;
    }
    return 0;
  }
  if (cell->m_item < 0 || cell->m_item >= static_cast<int>(m_CredentialRows.size())) return 0;
  const _WPS_CREDENTIAL_ROW& row = m_CredentialRows[static_cast<size_t>(cell->m_item)];
  // State 0 shows the connected image and 1 the connecting image; -1, which MarkSelected and
  // MarkCredentials set, shows neither.
  switch (cell->m_subitem) {
    case 0:
      if (row.State == 0) image(IMG_CONNECTED);
      if (row.State == 1) image(IMG_CONNECTING);
      break;
    case 1: cell->m_text = row.Ssid; break;
    case 2: cell->m_text = row.Second; break;
    case 3: if (row.Secured) image(IMG_LOCK); break;
    default: break;
  }
  return 0;
}

void CPageWPSDlg::OnListClick(NMHDR*, LRESULT* result) {
  UpdateButtons();
  if (result) *result = 0;
}

// Derives the enabled state from the focused rows and the credential count, so it is called after
// anything that changes them. PIN needs no focused row with automatic selection, because OnBtnPin
// then picks the row itself.
void CPageWPSDlg::UpdateButtons() {
  if (!m_hWnd) return;
  const bool ap = FocusedRow(m_ApList) >= 0;
  const bool credential = FocusedRow(m_CredentialList) >= 0;
  GetDlgItem(IDC_INFORMATION)->EnableWindow(ap);
  GetDlgItem(IDC_PIN)->EnableWindow(ap || m_bAutoSelect);
  GetDlgItem(IDC_PROFILE_DETAIL)->EnableWindow(credential);
  GetDlgItem(IDC_CONNECT)->EnableWindow(credential);
  GetDlgItem(IDC_DELETE)->EnableWindow(credential && MayChangeProfiles());
  GetDlgItem(IDC_ROTATE)->EnableWindow(CredentialCount() > 0);
}

void CPageWPSDlg::EnablePbc() { GetDlgItem(IDC_PBC)->EnableWindow(g_WpsConfigMode == 0); }

// Stops the polling and connection timers and frees the controls that StartStatusPoll locked. It
// also runs at the beginning of a new attempt, always before StartStatusPoll, whose timer it would
// otherwise kill.
void CPageWPSDlg::ResetAfterRun() {
  KillTimer(TIMER_UNUSED);
  KillTimer(TIMER_STATUS);
  KillTimer(TIMER_CONNECT);
  GetDlgItem(IDC_RESCAN)->EnableWindow(TRUE);
  GetDlgItem(IDC_BAND_COMBO)->EnableWindow(TRUE);
  if (g_WpsConfigMode == 0) GetDlgItem(IDC_PBC)->EnableWindow(TRUE);
  // During a PIN run g_WpsPinApIndex points into the list, and rebuilding it could put another
  // access point at that index. The list is therefore refreshed only for the other kinds, which is
  // why callers set g_WpsRunningKind first.
  if (g_WpsRunningKind != kRunPin) {
    RefreshApList();
    UpdateButtons();
  }
}

void CPageWPSDlg::RestoreControls(int zeroBar) {
  GetDlgItem(IDC_RESCAN)->EnableWindow(TRUE);
  GetDlgItem(IDC_BAND_COMBO)->EnableWindow(TRUE);
  if (zeroBar) SetBar(0);
  ResetAfterRun();
}

void CPageWPSDlg::SetBar(int position) { m_Progress.SetPos(position); }

// A COLORREF is 0x00BBGGRR, so the bar is green below 35, yellow from 35 and blue from 70. A
// position of 65 (M4 received) is still yellow, 70 is blue.
void CPageWPSDlg::ColourBar() {
  const int pos = m_Progress.GetPos();
  const COLORREF c = pos < 35 ? 0x00FF00 : pos < 70 ? 0x32E6FA : 0xFB0606;
  SetBarColor(m_Progress, c);
}

// Locks rescan and band for the length of the attempt and polls the driver five times a second.
// Call it last, after the start requests, so that the first tick asks about this attempt.
void CPageWPSDlg::StartStatusPoll() {
  g_bWscCycle = 1;
  m_TickCounter = 1;
  GetDlgItem(IDC_RESCAN)->EnableWindow(FALSE);
  GetDlgItem(IDC_BAND_COMBO)->EnableWindow(FALSE);
  SetBar(5);
  SetTimer(TIMER_STATUS, 200, nullptr);
}

void CPageWPSDlg::DeleteOwnNativeProfiles() {
  // Only the profiles this utility wrote: the user's own stay.
  if (CWlanInterface* wlan = Wlan())
    if (CWlanProfileManager* m = wlan->ProfileManager()) m->DeleteOwnProfiles();
}

void CPageWPSDlg::DisconnectAndDeleteProfiles() {
  if (CWlanInterface* wlan = Wlan()) wlan->Disconnect();
  DeleteOwnNativeProfiles();
}

void CPageWPSDlg::SetWpsMode() {
  DWORD mode = g_WpsModeSetting;
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_WPS_MODE, &mode, sizeof mode, &returned, 3);
}

// Empties the table in memory, the stored BSSID and the channel, but saves nothing: callers follow
// it with SaveWscProfilesNow once the new content is complete.
void CPageWPSDlg::ClearCredentials() {
  if (m_CredentialList.m_hWnd) m_CredentialList.SetItemCount(0);
  m_CredentialRows.clear();
  std::memset(&WscCredentialTable, 0, sizeof WscCredentialTable);
  std::memset(g_WpsBssid, 0, sizeof g_WpsBssid);
  g_WpsChannel = 1;
}

// A negative withAutoSelect leaves the automatic-selection request out, as the push-button run
// does; 0 and 1 are sent as they are. The credential table goes along with every start, so changes
// to it must be made before this call.
void CPageWPSDlg::SendRunRequests(const _WPS_START_DATA& start, int withAutoSelect) {
  DWORD returned = 0;
  if (withAutoSelect >= 0) {
    DWORD automatic = static_cast<DWORD>(withAutoSelect);
    SetOidWithRetry(OID_KX_WPS_PIN_AUTO_SELECT, &automatic, sizeof automatic, &returned, 3);
  }
  SetOidWithRetry(OID_KX_WPS_START, &start, sizeof start, &returned, 3);
  SetOidWithRetry(OID_KX_WPS_SET_PROFILE_TABLE, &WscCredentialTable, sizeof WscCredentialTable, &returned, 3);
  DWORD flag = static_cast<DWORD>(m_bAssociateIe);
  SetOidWithRetry(OID_KX_WPS_FLAG_2B, &flag, sizeof flag, &returned, 3);
  flag = static_cast<DWORD>(m_bProbeIe);
  SetOidWithRetry(OID_KX_WPS_FLAG_2C, &flag, sizeof flag, &returned, 3);
}

// UpdateData(TRUE) comes first so that the check boxes survive the UpdateData(FALSE) below and
// reach the driver. The running kind is set before ResetAfterRun, which can then refresh the list
// even if a PIN run was under way.
void CPageWPSDlg::OnBtnPbc() {
  UpdateData(TRUE);
  g_bWscDone = 0;
  g_WpsRunningKind = kRunPbc;
  g_bWscMode = 1;
  ResetAfterRun();
  m_PbcStartTime = static_cast<LONGLONG>(time(nullptr));
  DisconnectAndDeleteProfiles();
  SetWpsMode();
  // An enrollee is about to receive new credentials, so the old ones are dropped and the emptied
  // table is saved. A registrar keeps its table, since that is what it hands out.
  if (g_WpsConfigMode == 0) {
    ClearCredentials();
    ReportStore(SaveWscProfilesNow(1));
    FillCredentialList();
  }
  m_StatusText = "Start PBC connection";
  UpdateData(FALSE);
  UpdateButtons();
  EnablePbc();
  _WPS_START_DATA start{};
  start.Mode = kPbcMode;
  // The driver's role is 2 for the registrar and 1 for the enrollee, unlike g_WpsConfigMode, which
  // uses 1 and 0.
  start.Role = g_WpsConfigMode == 1 ? 2 : 1;
  SendRunRequests(start, -1);
  StartStatusPoll();
}

// Returns the first row at or after g_WpsPinApIndex whose device password ID is not 0x0004, the ID
// for push button, or -1. With the IDs 0x0004, 0x0000, 0x0004, OnBtnPin first raises the index
// from -1 to 0 and gets row 1; the next attempt raises it to 2 and gets -1, which leads to a
// rescan.
int CPageWPSDlg::NextAutomaticRow() {
  for (int row = std::max(g_WpsPinApIndex, 0); row < static_cast<int>(m_ApRows.size()); ++row)
    if ("ID : " + m_ApRows[static_cast<size_t>(row)].DevicePasswordId != "ID : 0x0004") return row;
  return -1;
}

// Serves the button and also each further attempt of an automatic run, called from
// PinContinuation, OnStatusTick and TIMER_AUTO_NEXT. It must therefore work from the members and
// globals alone and may be entered while an earlier attempt is still being polled.
void CPageWPSDlg::OnBtnPin() {
  UpdateData(TRUE);
  // The entry is checked before anything is changed: a refused PIN leaves
  // the connection and the profiles as they are.
  if (!ValidatePinEntry()) return;
  g_bWscDone = 0;
  g_WpsRunningKind = kRunPin;
  if (m_bAutoSelect) {
    ++g_WpsPinApIndex;
    // The two-minute limit covers the whole automatic run and is started once; the five-second
    // timer below covers a single attempt and is started afresh for each one.
    if (!m_bAutoTimersRunning) {
      SetTimer(TIMER_AUTO_END, 120000, nullptr);
      m_bAutoTimersRunning = 1;
    }
    KillTimer(TIMER_AUTO_NEXT);
    SetTimer(TIMER_AUTO_NEXT, 5000, nullptr);
    g_WpsPinApIndex = NextAutomaticRow();
    if (g_WpsPinApIndex < 0) {
      KillTimer(TIMER_AUTO_NEXT);
      m_StatusText = g_LangStrings.IDS_RESCANNING;
      UpdateData(FALSE);
      OnBtnRescan();
      return;
    }
  } else {
    g_WpsPinApIndex = FocusedRow(m_ApList);
  }
  // No access point chosen: nothing is disconnected or deleted.
  if (g_WpsPinApIndex < 0 || !m_pListed) return;
  // The entries are offsets into m_pListed. They stay valid below because the running kind is PIN,
  // so ResetAfterRun does not rebuild the list.
  const auto entries = BssidListEntries(m_pListed, kScanBufferSize);
  if (g_WpsPinApIndex >= static_cast<int>(entries.size())) return;
  g_bWscMode = 1;
  ResetAfterRun();
  DisconnectAndDeleteProfiles();
  SetWpsMode();
  if (g_WpsConfigMode == 0) {
    ClearCredentials();
    ReportStore(SaveWscProfilesNow(1));
    FillCredentialList();
  }
  NDIS_WLAN_BSSID_EX e{};
  std::memcpy(&e, m_pListed + entries[static_cast<size_t>(g_WpsPinApIndex)].first, kBssidExHeaderSize);
  _WPS_START_DATA start{};
  start.Mode = kPinMode;
  char pin[16];
  // The driver takes eight digits without a terminating zero. The modulo guarantees that the text
  // is no longer than that, and the padding fills it up: 1234 is sent as 00001234.
  std::snprintf(pin, sizeof pin, "%08u", static_cast<unsigned>(g_WpsPinCode % 100000000u));
  std::memcpy(start.Pin, pin, 8);
  start.Ssid.SsidLength = std::min<ULONG>(e.Ssid.SsidLength, 32);
  std::memcpy(start.Ssid.Ssid, e.Ssid.Ssid, 32);
  std::memcpy(start.Bssid, e.MacAddress, 6);
  const int channel = FrequencyToChannel(e.Configuration.DSConfig);
  start.Channel = static_cast<BYTE>(channel > 0 ? channel : 0);
  start.Role = g_WpsConfigMode == 1 ? 2 : 1;
  m_StatusText.Format("Start PIN connection - %s",
                      static_cast<LPCSTR>(m_ApRows[static_cast<size_t>(g_WpsPinApIndex)].Ssid));
  UpdateData(FALSE);
  // The registrar's first credential is put back with a key length of 0 when it is an open
  // network, so no leftover key is sent along. This has to happen before SendRunRequests passes on
  // the table.
  if (g_WpsConfigMode == 1) {
    _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, 0);
    if (c.AuthType == 0x0001 && c.EncryType == 0x0001) {
      c.KeyLength = 0;
      PutCredential(c, 0);
    }
  }
  SendRunRequests(start, m_bAutoSelect ? 1 : 0);
  StartStatusPoll();
}

// Accepts exactly eight characters whose last digit matches the checksum of the other seven:
// 12345670 passes, 12345678 does not. An accepted PIN becomes g_WpsPinCode and is saved here, so
// OnBtnPin can use the global from then on.
BOOL CPageWPSDlg::ValidatePinEntry() {
  if (m_PinText.GetLength() != 8) {
    m_PinEdit.SetFocus();
    if (!m_Info.m_hWnd) m_Info.Create(this);
    m_Info.ShowInfo(&m_PinEdit, "Invaild Pin Code");
    return FALSE;
  }
  const DWORD n = DwordFromText(m_PinText);
  if (static_cast<int>(n % 10) != WscPinChecksum(n / 10)) {
    ShowMessageBox("Pin Code error");
    m_PinEdit.SetFocus();
    return FALSE;
  }
  g_WpsPinCode = n;
  ReportStore(SaveWscProfilesNow(0));
  return TRUE;
}

// Decides what follows a PIN attempt that ended. An automatic run whose index is still in the list
// tries the next row; another PIN run forgets its row; other kinds are left alone. Stopping the
// timer first matters when OnBtnPin refuses the entry and returns before it restarts that timer.
void CPageWPSDlg::PinContinuation(bool stopAutoTimerFirst) {
  const bool inList = g_WpsPinApIndex >= 0 && g_WpsPinApIndex < static_cast<int>(m_ApRows.size());
  if (g_WpsRunningKind == kRunPin && m_bAutoSelect && inList) {
    if (stopAutoTimerFirst) KillTimer(TIMER_AUTO_NEXT);
    OnBtnPin();
  } else if (g_WpsRunningKind == kRunPin) {
    g_WpsPinApIndex = -1;
  }
}

// Reads one status from the driver and acts on it. A failed query changes nothing and the next
// tick asks again. The upper four bits are masked off the code, and the kPinMode bit among the
// status bits selects the prefix.
void CPageWPSDlg::OnStatusTick() {
  DWORD status = 0;
  DWORD returned = 0;
  if (!QueryOid(OID_KX_WPS_STATUS, &status, sizeof status, &returned)) return;
  const DWORD code = status & 0x0FFFFFFF;
  const StatusRow* row = FindStatus(code);
  CString text = (status & kPinMode) ? "PIN - " : "PBC - ";
  if (row) text += row->text;
  // Set to false when a new attempt has just been started, because OnBtnPin has written its own
  // status line and the old text would overwrite it.
  bool showText = true;
  const bool inList = g_WpsPinApIndex >= 0 && g_WpsPinApIndex < static_cast<int>(m_ApRows.size());
  auto continuation = [&](bool stopFirst) {
    if (g_WpsRunningKind == kRunPin && m_bAutoSelect && inList) showText = false;
    PinContinuation(stopFirst);
  };
  // Code 15 is left out because its case sets the bar itself after the controls are restored.
  if (row && row->bar >= 0 && code != 15) SetBar(row->bar);
  switch (code) {
    // The run is over, so polling stops. The text is written before the continuation, which may
    // start another attempt with a text of its own, and the return skips the second write below.
    case 0:
      if (showText) {
        m_StatusText = text;
        UpdateData(FALSE);
      }
      KillTimer(TIMER_STATUS);
      RestoreControls(1);
      continuation(true);
      return;
    case 1: case 262:
      continuation(true);
      break;
    case 259: case 261:
      continuation(false);
      break;
    // A wrong nonce repeats the PIN attempt even without automatic selection. In that case
    // OnBtnPin takes the focused row again; with automatic selection it advances.
    case 260:
      if (g_WpsRunningKind == kRunPin && inList) {
        KillTimer(TIMER_AUTO_NEXT);
        showText = false;
        OnBtnPin();
      } else {
        continuation(true);
      }
      break;
    case 513: case 514: case 515:
      RestoreControls(1);
      continuation(true);
      break;
    case 516:
      RestoreControls(1);
      // An automatic run still has other access points to try, so WPS is stopped only for a single
      // attempt. StopWps empties the status text, but the failure text is written after the switch
      // and stays visible.
      if (!m_bAutoSelect) StopWps();
      continuation(true);
      break;
    case 517:
      if (g_WpsRunningKind == kRunPin && m_bAutoSelect && inList) {
        showText = false;
        KillTimer(TIMER_AUTO_NEXT);
        RestoreControls(1);
        OnBtnPin();
      } else {
        continuation(true);
      }
      break;
    // The row index and the running kind are cleared first, so the refresh inside RestoreControls
    // is allowed. RestoreControls also kills TIMER_CONNECT and so has to come before the SetTimer
    // at the end of this case.
    case 15: {
      KillTimer(TIMER_AUTO_END);
      KillTimer(TIMER_AUTO_NEXT);
      g_WpsPinApIndex = -1;
      g_bWscDone = 1;
      g_WpsRunningKind = kRunNone;
      m_bAutoTimersRunning = 0;
      RefreshApList();
      UpdateButtons();
      RestoreControls(0);
      SetBar(100);
      // The table and the channel are read before saving, because SaveWscProfilesNow takes both
      // from the globals.
      QueryOid(OID_KX_WPS_PROFILE_TABLE, &WscCredentialTable, sizeof WscCredentialTable, &returned);
      DWORD channel = 0;
      if (QueryOid(OID_KX_WPS_CHANNEL, &channel, sizeof channel, &returned))
        g_WpsChannel = static_cast<int>(channel);
      // The credential still joins the network now; the user hears that
      // it will not be there after a restart.
      const BOOL profilesSaved = SaveWscProfilesNow(1);
      // Rebuilding the rows makes slot 0 the credential in use, and MarkSelected then shows that
      // row as connecting.
      FillCredentialList();
      MarkSelected(1);
      // SaveSettingsNow stands first in the condition so that it runs even when saving the
      // profiles failed.
      ReportStore(SaveSettingsNow() && profilesSaved);
      if (CredentialCount() > 0) {
        m_TickCounter = 1;
        QueueConnect();
        SetTimer(TIMER_CONNECT, 2000, nullptr);
      }
      break;
    }
    default:
      break;
  }
  // A code the table does not list shows its prefix alone.
  if (showText) {
    m_StatusText = text;
    UpdateData(FALSE);
  }
}

void CPageWPSDlg::QueueConnect() { QueueProfileConnect(); }

BOOL CPageWPSDlg::SaveSettingsNow() { return SaveWscSettings(g_AdapterInstanceId, g_bWscMode, g_WpsChannel); }

// Reports a failed save at most once per user action. The message is posted, not shown here, so
// the box opens after the current handler has finished its work instead of in the middle of it. If
// posting fails the flag stays clear and a later failure can still be reported.
void CPageWPSDlg::ReportStore(BOOL saved) {
  if (saved || m_bStoreFailureReported || !m_hWnd) return;
  m_bStoreFailureReported = PostMessage(UM_WSC_STORE_FAILED, 0, 0) != FALSE;
}

// A button click or a combo choice begins a new action, so a failed save may be reported again.
// Timer ticks do not come through here, so the retries of an automatic run do not open a box each
// time.
BOOL CPageWPSDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD code = HIWORD(wParam);
  if (code == BN_CLICKED || code == CBN_SELCHANGE) m_bStoreFailureReported = false;
  return CStationPage::OnCommand(wParam, lParam);
}

LRESULT CPageWPSDlg::OnStoreFailed(WPARAM, LPARAM) {
  ShowMessageBox(g_LangStrings.IDS_WSC_NOT_SAVED);
  return 0;
}

void CPageWPSDlg::MarkCredentials(int state) {
  for (_WPS_CREDENTIAL_ROW& row : m_CredentialRows) row.State = state;
  RedrawLists();
}

// Gives the credential in use the state and clears the mark on the others. An index outside the
// rows clears them all.
void CPageWPSDlg::MarkSelected(int state) {
  for (size_t i = 0; i < m_CredentialRows.size(); ++i)
    m_CredentialRows[i].State = static_cast<int>(i) == g_WscCredentialIndex ? state : -1;
  RedrawLists();
}

// Compares the wish to be connected with the interface every two seconds. The timer keeps running
// once connected, so a lost connection is noticed and shown as connecting again. It stops when no
// credential is left.
void CPageWPSDlg::OnConnectTick() {
  if (CredentialCount() == 0) {
    m_TickCounter = 1;
    KillTimer(TIMER_CONNECT);
    return;
  }
  CWlanInterface* wlan = Wlan();
  if (wlan && IsWpsConnected(*wlan, g_WscCredentialIndex) && g_bWscMode) {
    MarkSelected(0);
    GetDlgItem(IDC_RESCAN)->EnableWindow(TRUE);
    GetDlgItem(IDC_BAND_COMBO)->EnableWindow(TRUE);
    g_bWscCycle = 0;
  } else {
    MarkSelected(1);
    // WPS is not in use: the page is emptied and the counter stands still, so no connection is
    // queued.
    if (!g_bWscMode) {
      m_StatusText.Empty();
      UpdateData(FALSE);
      SetBar(0);
      return;
    }
    g_bWscCycle = 1;
    // The counter starts at 1 and rises once per tick, so the connection is queued again on the
    // fifth tick, about ten seconds after the start, and then every ten seconds while it is down.
    if (m_TickCounter % 5 == 0) QueueConnect();
  }
  ++m_TickCounter;
}

// Dispatches the page's timers. The lines after the switch run on every tick, so with TIMER_BUTTON
// the Import and Rotate buttons and the bar's colour are brought up to date at least about once a
// second while messages flow.
void CPageWPSDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_STATUS:
      OnStatusTick();
      break;
    case TIMER_CONNECT:
      OnConnectTick();
      break;
    case TIMER_BUTTON: {
      DWORD pressed = 0;
      DWORD returned = 0;
      if (QueryOid(OID_KX_WPS_HW_BUTTON, &pressed, sizeof pressed, &returned) && pressed != 0)
        OnHardwareButton();
      break;
    }
    // The two minutes of an automatic run are over. The running kind is cleared before
    // RestoreControls so that the list, kept still during the run, is refreshed; OnBtnDisconnect
    // then stops the remaining timer and the connection.
    case TIMER_AUTO_END:
      KillTimer(TIMER_AUTO_END);
      g_WpsRunningKind = kRunNone;
      g_WpsPinApIndex = -1;
      m_bAutoTimersRunning = 0;
      RestoreControls(1);
      OnBtnDisconnect();
      break;
    case TIMER_AUTO_NEXT: {
      // Starts at 0, so a missing interface counts as not connected and the next access point is
      // tried.
      int connected = 0;
      if (CWlanInterface* wlan = Wlan()) wlan->IsConnected(&connected);
      if (!connected) {
        RestoreControls(1);
        OnBtnPin();
      }
      break;
    }
    default:
      break;
  }
  const BOOL credentials = CredentialCount() > 0;
  GetDlgItem(IDC_IMPORT_PROFILE)->EnableWindow(credentials && MayChangeProfiles());
  GetDlgItem(IDC_ROTATE)->EnableWindow(credentials);
  ColourBar();
}

// Prepares the page like OnBtnPbc but sends no start requests; it only resets the state and begins
// to poll. It is not a command message, so OnCommand has not cleared the report flag.
void CPageWPSDlg::OnHardwareButton() {
  m_bStoreFailureReported = false;  // the adapter's button begins an action
  UpdateData(TRUE);
  g_bWscDone = 0;
  g_bWscMode = 1;
  ResetAfterRun();
  ClearCredentials();
  DisconnectAndDeleteProfiles();
  ReportStore(SaveWscProfilesNow(1));
  FillCredentialList();
  m_StatusText = "Start PBC connection";
  UpdateData(FALSE);
  UpdateButtons();
  EnablePbc();
  StartStatusPoll();
}

// Joins the network of the focused credential. g_bWscCycle is 0 here, whereas OnBtnRotate sets it
// to 1. ResetAfterRun stops an older connection timer before ConnectWithCredentials starts it
// anew.
void CPageWPSDlg::OnBtnConnect() {
  DeleteOwnNativeProfiles();
  g_bWscCycle = 0;
  m_TickCounter = 1;
  ResetAfterRun();
  const int row = FocusedRow(m_CredentialList);
  if (row < 0) return;
  g_WscCredentialIndex = row;
  ConnectWithCredentials();
}

// Needs no focused row: it connects with g_WscCredentialIndex as it stands.
void CPageWPSDlg::OnBtnRotate() {
  DeleteOwnNativeProfiles();
  g_bWscCycle = 1;
  m_TickCounter = 1;
  ConnectWithCredentials();
}

// g_bWscMode is set before the settings are saved, so the stored state says that WPS is in use. An
// empty table queues nothing and starts no timer.
void CPageWPSDlg::ConnectWithCredentials() {
  g_bWscMode = 1;
  MarkSelected(1);
  ReportStore(SaveSettingsNow());
  if (CredentialCount() > 0) {
    QueueConnect();
    SetTimer(TIMER_CONNECT, 2000, nullptr);
  }
}

// Ends WPS use and stores that fact, because SaveSettingsNow runs after g_bWscMode is cleared. The
// running kind and the automatic-run timers are left alone; OnBtnDisconnect clears those before it
// calls this.
void CPageWPSDlg::StopWps() {
  RestoreControls(1);
  g_bWscCycle = 0;
  g_bWscMode = 0;
  ReportStore(SaveSettingsNow());
  if (CWlanInterface* wlan = Wlan()) wlan->Disconnect();
  CPrivateOidAccess().SendDisconnectRequest();
  m_StatusText.Empty();
  UpdateData(FALSE);
  MarkCredentials(-1);
}

void CPageWPSDlg::OnBtnDisconnect() {
  g_WpsRunningKind = kRunNone;
  KillTimer(TIMER_AUTO_NEXT);
  KillTimer(TIMER_AUTO_END);
  g_WpsPinApIndex = -1;
  m_bAutoTimersRunning = 0;
  StopWps();
  DeleteOwnNativeProfiles();
  m_StatusText.Empty();
  UpdateData(FALSE);
  MarkCredentials(-1);
}

// Removes one credential and closes the gap. The credential that is connected is disconnected
// first, and its system profile is deleted only if this utility wrote it.
void CPageWPSDlg::OnBtnDelete() {
  const int index = FocusedRow(m_CredentialList);
  const ULONG count = CredentialCount();
  if (index < 0 || static_cast<ULONG>(index) >= count) return;
  // A cycle flag of 0 with the mode at 1 means that OnConnectTick found the connection up or
  // OnBtnConnect chose this row.
  if (g_bWscCycle == 0 && g_bWscMode == 1 && index == g_WscCredentialIndex) {
    StopWps();
    const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, index);
    // One byte more than the longest SSID keeps the text terminated; the wide buffer of 40 has
    // room for it too.
    char ssid[33] = {};
    std::memcpy(ssid, c.Ssid, std::min<ULONG>(c.SsidLength, 32));
    WCHAR wide[40] = {};
    AnsiToWide(ssid, wide, 40);
    if (CWlanInterface* wlan = Wlan())
      if (CWlanProfileManager* m = wlan->ProfileManager())
        if (m->IsOwnProfile(wide)) m->DeleteProfile(wide);
  }
  // With three credentials and index 1, slot 2 moves to slot 1, slot 2 is cleared and the count
  // becomes 2. The count is at least 1 here because of the range check above, so count - 1 cannot
  // wrap around.
  for (ULONG i = static_cast<ULONG>(index); i + 1 < count; ++i)
    PutCredential(WscCredentialAt(WscCredentialTable, static_cast<int>(i + 1)), static_cast<int>(i));
  PutCredential(_WSC_CREDENTIAL{}, static_cast<int>(count - 1));
  const ULONG left = count - 1;
  std::memcpy(WscCredentialTable.Raw, &left, 4);
  if (left == 0) {
    m_StatusText.Empty();
    UpdateData(FALSE);
    SetBar(0);
    std::memset(g_WpsBssid, 0, sizeof g_WpsBssid);
    g_WpsChannel = 1;
  }
  ReportStore(SaveWscProfilesNow(0));
  FillCredentialList();
  UpdateButtons();
}

// Needs the open main window and a focused credential. In registrar mode slot 0 is shown whichever
// row has the focus.
void CPageWPSDlg::OnBtnProfileDetail() {
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  auto* panel = main ? static_cast<CPageWPSProfile*>(main->Panel(PANEL_WPS_PROFILE)) : nullptr;
  if (!panel) return;
  const int row = FocusedRow(m_CredentialList);
  if (row < 0) return;
  panel->ShowCredential(g_WpsConfigMode == 1 ? 0 : row);
  g_pHideDlg->ShowMainPage(PANEL_WPS_PROFILE);
  g_bExpanded = 0;
  main->OnBtnMore();
}

// Feeds each credential through the profile editor's own pages and confirms it with OnOK, so an
// imported profile takes the same path as one typed in. All three main panels must exist before
// the loop starts.
void CPageWPSDlg::OnBtnImportProfile() {
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  auto* editor = main ? static_cast<CProfileEditorDlg*>(main->Panel(PANEL_PROFILE_EDITOR)) : nullptr;
  if (!editor || !editor->m_pSystemConfig || !editor->m_pAuthEncry) return;
  const ULONG count = CredentialCount();
  for (ULONG i = 0; i < count; ++i) {
    const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, static_cast<int>(i));
    CPageSystemConfigDlg* system = editor->m_pSystemConfig;
    CPageAuthEncryDlg* security = editor->m_pAuthEncry;
    // Every page is reset for each credential; otherwise a key or certificate from the previous
    // one could end up in the next profile.
    system->InitForNewProfile();
    security->ResetSettings();
    if (editor->m_p8021X) editor->m_p8021X->ResetSettings();
    if (editor->m_pWapi) editor->m_pWapi->ClearCertificates();
    char ssid[33] = {};
    std::memcpy(ssid, c.Ssid, std::min<ULONG>(c.SsidLength, 32));
    system->m_Ssid = ssid;
    system->UpdateData(FALSE);
    // Translates the WPS authentication types into the editor's list positions. 0x0022 combines
    // 0x0002 and 0x0020 and uses the position of 0x0002. An unknown type leaves the position that
    // ResetSettings gave.
    switch (c.AuthType) {
      case 0x0001: security->m_AuthIndex = 0; break;
      case 0x0004: security->m_AuthIndex = 1; break;
      case 0x0008: security->m_AuthIndex = 3; break;
      case 0x0002: case 0x0022: security->m_AuthIndex = 4; break;
      case 0x0010: security->m_AuthIndex = 5; break;
      case 0x0020: security->m_AuthIndex = 6; break;
      default: break;
    }
    switch (c.EncryType) {
      case 0x0001: security->m_CipherIndex = 0; break;
      case 0x0002: security->m_CipherIndex = 1; break;
      // 0x000C is 0x0004 and 0x0008 together and is imported with the position of 0x0004.
      case 0x0004: case 0x000C: security->m_CipherIndex = 2; break;
      case 0x0008: security->m_CipherIndex = 3; break;
      default: break;
    }
    const CString key(std::string(reinterpret_cast<const char*>(c.Key), std::min<ULONG>(c.KeyLength, 64)).c_str());
    // The pre-shared-key types take the key as a passphrase or hex key; WEP puts it into one of
    // four slots. Other combinations import no key.
    if (c.AuthType == 0x0002 || c.AuthType == 0x0020 || c.AuthType == 0x0022) {
      security->m_Psk = key;
    } else if ((c.AuthType == 0x0001 || c.AuthType == 0x0004) && c.EncryType == 0x0002) {
      security->m_WepKeyIndex = static_cast<int>(c.KeyIndex);
      for (int slot = 0; slot < 4; ++slot) {
        if (static_cast<ULONG>(slot) != c.KeyIndex) continue;
        // WEP keys of 10 or 26 characters are hexadecimal digits for 5 or 13 bytes and get format
        // 1; other lengths get format 0.
        security->m_KeyFormat[slot] = c.KeyLength == 10 || c.KeyLength == 26 ? 1 : 0;
        security->m_Keys[slot] = key;
      }
    }
    security->UpdateData(FALSE);
    editor->OnOK();
  }
}

// The buttons stay disabled until OnScanReady or OnScanFailed answers, so no run begins on a list
// that is about to change.
void CPageWPSDlg::OnBtnRescan() {
  for (int id : {IDC_RESCAN, IDC_INFORMATION, IDC_PIN, IDC_PBC, IDC_PROFILE_DETAIL, IDC_CONNECT, IDC_ROTATE})
    GetDlgItem(id)->EnableWindow(FALSE);
  if (g_pHideDlg) g_pHideDlg->RequestScan();
}

LRESULT CPageWPSDlg::OnScanReady(WPARAM, LPARAM) {
  GetDlgItem(IDC_RESCAN)->EnableWindow(TRUE);
  EnablePbc();
  // A result that arrives right after a push-button start belongs to the
  // scan before it: the list stays as it was.
  const LONGLONG since = static_cast<LONGLONG>(time(nullptr)) - m_PbcStartTime;
  // During an automatic run the list is kept as well, because g_WpsPinApIndex must go on pointing
  // at the same access points.
  if (!m_bAutoTimersRunning && since != 1) RefreshApList();
  UpdateButtons();
  return 0;
}

LRESULT CPageWPSDlg::OnScanFailed(WPARAM, LPARAM) {
  GetDlgItem(IDC_RESCAN)->EnableWindow(TRUE);
  EnablePbc();
  UpdateButtons();
  return 0;
}

void CPageWPSDlg::OnBtnInformation() {
  const int row = FocusedRow(m_ApList);
  if (row < 0) {
    ShowMessageBox(g_LangStrings.IDS_NOSELECTEDITEM);
    return;
  }
  if (!m_pListed) return;
  const auto entries = BssidListEntries(m_pListed, kScanBufferSize);
  if (entries.empty() || row >= static_cast<int>(entries.size())) return;
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  auto* detail = main ? static_cast<CAPDetailInfoDlg*>(main->Panel(PANEL_AP_DETAIL)) : nullptr;
  if (!detail) return;
  if (detail->IsWindowVisible()) detail->ShowWindow(SW_HIDE);
  // The panel borrows a pointer into m_pListed and owns nothing. RefreshApList overwrites that
  // block in place, so the entry behind the pointer can change with the next scan.
  detail->m_pEntry = reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(m_pListed + entries[static_cast<size_t>(row)].first);
  g_pHideDlg->ShowMainPage(PANEL_AP_DETAIL);
  // The tab buttons belong to the panel's tab strip, which switches the
  // tabs: the button itself is clicked, as a user would.
  if (CShadeButtonST* wpsTab = detail->m_pTabButtons[1])
    if (wpsTab->m_hWnd) wpsTab->SendMessage(BM_CLICK);
  g_bExpanded = 0;
  main->OnBtnMore();
}

// The new setting is stored first because the driver request and the save both read it from the
// global.
void CPageWPSDlg::OnSelchangeBand() {
  const int sel = m_BandCombo.GetCurSel();
  if (sel >= 0) g_WpsModeSetting = static_cast<DWORD>(sel);
  OnBtnRescan();
  SetWpsMode();
  ReportStore(SaveWscProfilesNow(0));
}

// If the generator fails, m_GeneratedPin keeps the previous PIN and that one is shown and saved
// again.
void CPageWPSDlg::OnBtnRenew() {
  UpdateData(TRUE);
  GenerateWpsPin(&m_GeneratedPin);
  g_WpsPinCode = m_GeneratedPin;
  m_PinText.Format("%08d", static_cast<int>(g_WpsPinCode));
  ReportStore(SaveWscProfilesNow(0));
  UpdateData(FALSE);
}

// Fetches the new check state before UpdateButtons, which enables PIN without a focused row when
// automatic selection is on.
void CPageWPSDlg::OnAutoSelectClicked() {
  UpdateData(TRUE);
  UpdateButtons();
}

// Changes the role. The disconnect runs while the old role is still set, and the credentials are
// cleared because the registrar's own network and the enrollee's received ones share one table.
// Choosing the current role again does nothing.
void CPageWPSDlg::OnSelchangeConfigMode() {
  const int sel = m_ConfigCombo.GetCurSel();
  if (sel < 0 || sel == g_WpsConfigMode) return;
  OnBtnDisconnect();
  g_WscCredentialIndex = 0;
  g_WpsConfigMode = sel;
  ClearCredentials();
  if (sel == 1) {
    MakeRegistrarCredential();
    ReportStore(SaveWscProfilesNow(0));
    FillCredentialList();
    // A registrar enters the PIN of the other device, so the field opens for typing and generating
    // one is disabled.
    m_PinEdit.SetReadOnly(FALSE);
    GetDlgItem(IDC_DELETE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_RENEW)->EnableWindow(FALSE);
    GetDlgItem(IDC_PBC)->EnableWindow(FALSE);
  } else {
    m_PinEdit.SetReadOnly(TRUE);
    // Brings back the PIN generated for this page, replacing whatever was typed as registrar; it
    // is set before the save so that the stored PIN matches the one shown.
    g_WpsPinCode = m_GeneratedPin;
    ReportStore(SaveWscProfilesNow(0));
    FillCredentialList();
    m_PinText.Format("%08d", static_cast<int>(g_WpsPinCode));
    UpdateData(FALSE);
    GetDlgItem(IDC_DELETE)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_RENEW)->EnableWindow(TRUE);
    GetDlgItem(IDC_PBC)->EnableWindow(TRUE);
  }
  UpdateButtons();
}

// Creates the single credential a registrar hands out: a network name derived from the adapter's
// address and a random 64-digit key. Saving is left to the caller.
void CPageWPSDlg::MakeRegistrarCredential() {
  std::memset(m_AdapterMac, 0, sizeof m_AdapterMac);
  DWORD returned = 0;
  QueryOid(OID_802_3_CURRENT_ADDRESS, m_AdapterMac, sizeof m_AdapterMac, &returned);
  const ULONG one = 1;
  std::memcpy(WscCredentialTable.Raw, &one, 4);
  _WSC_CREDENTIAL c{};
  char ssid[16];
  // Seven letters and six hex digits make the 13 characters set below: an address ending in
  // AA:BB:CC gives ExRegNWAABBCC. If the address cannot be read, the zeroed array gives
  // ExRegNW000000.
  std::snprintf(ssid, sizeof ssid, "ExRegNW%02X%02X%02X", m_AdapterMac[3], m_AdapterMac[4], m_AdapterMac[5]);
  c.SsidLength = 13;
  std::memcpy(c.Ssid, ssid, 13);
  c.AuthType = 0x0020;
  c.EncryType = 0x0008;
  c.KeyIndex = 1;
  c.KeyLength = 64;
  BYTE secret[32] = {};
  if (!FillRandomBytes(secret, sizeof secret)) {
    // Without the generator there is no key to hand out: no credential.
    std::memset(&WscCredentialTable, 0, sizeof WscCredentialTable);
    return;
  }
  static const char kHex[] = "0123456789ABCDEF";
  // Each byte becomes two hex digits, high half first: 0xA7 is stored as A and 7. The 32 bytes
  // thus fill all 64 characters of KeyLength, with no terminating zero.
  for (int i = 0; i < 32; ++i) {
    c.Key[2 * i] = static_cast<BYTE>(kHex[secret[i] >> 4]);
    c.Key[2 * i + 1] = static_cast<BYTE>(kHex[secret[i] & 0x0F]);
  }
  // The writes go through a volatile pointer because the array is not read again, and an ordinary
  // memset could be optimised away, leaving the key's bytes on the stack.
  volatile BYTE* wipe = secret;
  for (size_t i = 0; i < sizeof secret; ++i) wipe[i] = 0;
  PutCredential(c, 0);
}

}  // namespace corvina
