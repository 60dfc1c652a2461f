/*
 * Runs the WMM, power save and direct link switches and the list of direct links. Showing the page
 * loads the switches from the adapter's class key and the category boxes from the driver, then
 * starts a one-second timer that refreshes the list. A click on a box takes the form into the
 * members, sends the new state to the driver and stores it in the class key; changes other than
 * the main power save box also reconnect the network. Clicks on the list leave the chosen row and
 * address in globals, which the tear-down button reads.
 */
#include "station/settings/PageWMMDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/profiles/PageText.h"
#include "station/settings/HtSettingFormat.h"
#include "station/settings/SavedConnection.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

namespace {

constexpr UINT_PTR kDlsTimer = 1;
constexpr DWORD kOidApsdQuery = 0xFF71012A;
constexpr DWORD kOidDlsLinkQuery = 0xFF710132;
constexpr int kRescanButton = 1015;
const int kMacIds[6] = {1253, 1258, 1260, 1261, 1262, 1263};
// The power-save group and the direct-link group with their labels.
const int kPowerSaveGroup[] = {1227, 1228, 1229, 1230, 1231, 1232, 1233, 1234};
const int kDlsGroup[] = {1267, 1252, 1253, 1258, 1260, 1261, 1262, 1263, 1254, 1255, 1269, 1256, 1268};

void Enable(CWnd* page, int id, bool on) {
  if (CWnd* c = page->GetDlgItem(id)) c->EnableWindow(on ? TRUE : FALSE);
}

DWORD QueryApsd() {
  DWORD bitmap = 0;
  DWORD returned = 0;
  QueryOid(kOidApsdQuery, &bitmap, sizeof bitmap, &returned);
  return bitmap;
}

// Opens the class key for writing through the hidden window; false when it
// does not open.
bool OpenClassKey(HKEY* key) {
  *key = nullptr;
  // The null test runs first, so a true result also promises that g_pHideDlg is set; WriteFlag and
  // SaveDlsMac rely on that. The caller closes the key.
  return g_pHideDlg &&
         g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS;
}

// Stores the flag as decimal text, with a length that leaves out the final zero: 1 goes out as "1"
// with size 1. ReadQosCapabilities reads it back with atoi.
bool WriteFlag(HKEY key, const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return g_pHideDlg->RegSetValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text)), g_AdapterClassKey, HKEY_LOCAL_MACHINE,
                                 FALSE) == ERROR_SUCCESS;
}

// Writes each flag; true when the class key took them all.
bool WriteFlags(std::initializer_list<std::pair<const char*, int>> flags) {
  HKEY key = nullptr;
  if (!OpenClassKey(&key)) return false;
  bool stored = true;
  // WriteFlag stands before the && so that the later flags are still written after one fails.
  for (const auto& [name, value] : flags) stored = WriteFlag(key, name, value) && stored;
  if (key) RegCloseKey(key);
  return stored;
}


}  // namespace

// Sends only the parts whose Send field is 1, so a caller can change one setting and leave the
// others alone.
void SendWmmSettings(const WMM_SETTINGS& s) {
  DWORD returned = 0;
  if (s.SendApsd == 1) SetOidWithRetry(OID_KX_APSD, &s.Apsd, sizeof s.Apsd, &returned, 3);
  if (s.SendDls == 1) SetOidWithRetry(OID_KX_DLS, &s.Dls, sizeof s.Dls, &returned, 3);
  if (s.SendWmm == 1) SetOidWithRetry(OID_KX_WMM, &s.Wmm, sizeof s.Wmm, &returned, 3);
}

// The first three arguments choose what is written, the last three give the values: (0, 0, 1, 0,
// 0, 1) writes WMMCapable as 1 and touches nothing else. Returns 0 when the key does not open or
// any chosen write fails.
int SaveWmmSettings(int saveApsd, int saveDls, int saveWmm, int apsd, int dls, int wmm) {
  HKEY key = nullptr;
  if (!OpenClassKey(&key)) return 0;
  bool stored = true;
  if (saveApsd == 1) stored = WriteFlag(key, "APSDCapable", apsd == 1 ? 1 : 0) && stored;
  if (saveDls == 1) stored = WriteFlag(key, "DLSCapable", dls == 1 ? 1 : 0) && stored;
  if (saveWmm == 1) stored = WriteFlag(key, "WMMCapable", wmm == 1 ? 1 : 0) && stored;
  if (key) RegCloseKey(key);
  return stored ? 1 : 0;
}

BEGIN_MESSAGE_MAP(CPageWMMDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_WMM_ENABLE, &CPageWMMDlg::OnWmmClicked)
ON_BN_CLICKED(IDC_WMM_POWER_SAVE, &CPageWMMDlg::OnPowerSaveClicked)
ON_BN_CLICKED(IDC_WMM_AC_BK, &CPageWMMDlg::OnAccessCategoryClicked)
ON_BN_CLICKED(IDC_WMM_AC_BE, &CPageWMMDlg::OnAccessCategoryClicked)
ON_BN_CLICKED(IDC_WMM_AC_VI, &CPageWMMDlg::OnAccessCategoryClicked)
ON_BN_CLICKED(IDC_WMM_AC_VO, &CPageWMMDlg::OnAccessCategoryClicked)
ON_BN_CLICKED(IDC_WMM_DLS, &CPageWMMDlg::OnDlsClicked)
ON_BN_CLICKED(IDC_WMM_SETUP, &CPageWMMDlg::OnBtnSetup)
ON_BN_CLICKED(IDC_WMM_TEAR_DOWN, &CPageWMMDlg::OnBtnTearDown)
ON_NOTIFY(NM_CLICK, IDC_WMM_LINKS, &CPageWMMDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_WMM_LINKS, &CPageWMMDlg::OnListDblClick)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CPageWMMDlg::OnGetCellInfo)
END_MESSAGE_MAP()

CPageWMMDlg::CPageWMMDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageWMMDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_WMM_LINKS, m_List);
  DDX_Control(dx, IDC_WMM_TIMEOUT, m_TimeoutEdit);
  for (int i = 0; i < 6; ++i) DDX_Control(dx, kMacIds[i], m_MacEdits[i]);
  DDX_Check(dx, IDC_WMM_ENABLE, m_Wmm);
  DDX_Check(dx, IDC_WMM_POWER_SAVE, m_PowerSave);
  DDX_Check(dx, IDC_WMM_DLS, m_Dls);
  DDX_Check(dx, IDC_WMM_AC_BE, m_Be);
  DDX_Check(dx, IDC_WMM_AC_BK, m_Bk);
  DDX_Check(dx, IDC_WMM_AC_VI, m_Vi);
  DDX_Check(dx, IDC_WMM_AC_VO, m_Vo);
  DDX_Text(dx, IDC_WMM_STATUS, m_WmmStatus);
  DDX_Text(dx, IDC_WMM_PS_STATUS, m_PowerSaveStatus);
  DDX_Text(dx, IDC_WMM_DL_STATUS, m_DlsStatus);
  for (int i = 0; i < 6; ++i) DDX_Text(dx, kMacIds[i], m_Mac[i]);
  DDX_Text(dx, IDC_WMM_TIMEOUT, m_Timeout);
}

BOOL CPageWMMDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreatePageFont(m_Font);
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this,
               {{1235, &t.IDS_WMM_SETUP_STATUS},
                {1239, &t.IDS_POWER_SAVE_STATUS},
                {1241, &t.IDS_DL},
                {1224, &t.IDS_WMM_Enable},
                {1225, &t.IDS_POWER_SAVE},
                {1228, &t.IDS_WMM_AC_BK},
                {1230, &t.IDS_WMM_AC_BE},
                {1232, &t.IDS_WMM_AC_VI},
                {1234, &t.IDS_WMM_AC_VO},
                {1226, &t.IDS_DLS_ENABLE},
                {1252, &t.IDS_MAC_ADDRESS},
                {1254, &t.IDS_TIMEOUT_VALUE},
                {1269, &t.IDS_SECOND},
                {1256, &t.IDS_APPLY},
                {1268, &t.IDS_TEAR_DOWN}},
               &m_Font);
  UpdateData(FALSE);
  for (CSmartEdit& e : m_MacEdits) {
    e.SetCharMask(SE_HEX);
    e.LimitText(2);
  }
  m_TimeoutEdit.SetCharMask(SE_DECIMAL);
  // Five digits still allow 99999, so OnBtnSetup checks the upper limit itself.
  m_TimeoutEdit.LimitText(5);
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  CRect r;
  m_List.GetWindowRect(&r);
  m_List.InsertColumn(0, "MAC Address", LVCFMT_CENTER, r.Width() * 3 / 10);
  m_List.InsertColumn(1, "Timeout", LVCFMT_CENTER, r.Width() * 7 / 10);
  return TRUE;
}

// Bit 0 is the power save switch itself and is set in any case; the categories follow from bit 1
// up. AC_BE and AC_VO ticked give 0x01 + 0x02 + 0x10 = 0x13. OnShowWindow decodes the same bits.
DWORD CPageWMMDlg::ApsdBitmapFromFlags() const {
  return 1u | (m_Be ? 0x02u : 0) | (m_Bk ? 0x04u : 0) | (m_Vi ? 0x08u : 0) | (m_Vo ? 0x10u : 0);
}

CString CPageWMMDlg::PowerSaveText() const {
  CString text = g_LangStrings.IDS_ENABLED;
  if (m_Be) text += ":AC_BE";
  if (m_Bk) text += ":AC_BK";
  if (m_Vi) text += ":AC_VI";
  if (m_Vo) text += ":AC_VO";
  return text;
}

void CPageWMMDlg::EnablePowerSaveGroup(bool on) {
  for (int id : kPowerSaveGroup) Enable(this, id, on);
}

void CPageWMMDlg::EnableDlsGroup(bool on) {
  for (int id : kDlsGroup) Enable(this, id, on);
}

// Changes only the status members and the enabled state of controls; the caller shows the texts
// with UpdateData(FALSE). With WMM off, power save and direct link are greyed whatever their own
// flags say. With WMM on, the power save text is left for the caller to set.
void CPageWMMDlg::UpdateQosControls() {
  const CLangStrings& t = g_LangStrings;
  if (m_Wmm) {
    m_WmmStatus = t.IDS_ENABLED;
    for (int id : {1277, 1225, 1250, 1226}) Enable(this, id, true);
    EnablePowerSaveGroup(m_PowerSave != 0);
    m_DlsStatus = m_Dls ? t.IDS_ENABLED : t.IDS_DISABLED;
    EnableDlsGroup(m_Dls != 0);
  } else {
    m_WmmStatus = t.IDS_DISABLED;
    m_PowerSaveStatus = t.IDS_DISABLED;
    m_DlsStatus = t.IDS_DISABLED;
    for (int id : {1277, 1225, 1250, 1226}) Enable(this, id, false);
    EnablePowerSaveGroup(false);
    EnableDlsGroup(false);
  }
}

void CPageWMMDlg::ReadQosCapabilities() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  const struct {
    const char* name;
    BOOL* flag;
  } values[] = {{"WMMCapable", &m_Wmm}, {"APSDCapable", &m_PowerSave}, {"DLSCapable", &m_Dls}};
  for (const auto& v : values) {
    char text[32] = {};
    // One byte is held back, so the zero-filled buffer stays terminated even if the stored text
    // has no final zero. A missing or longer value fails to read and leaves its flag as it was.
    DWORD size = sizeof text - 1;
    if (RegQueryValueExA(key, v.name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS)
      *v.flag = atoi(text);
  }
  RegCloseKey(key);
}

void CPageWMMDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) {
    KillTimer(kDlsTimer);
    return;
  }
  ReadQosCapabilities();
  // The categories follow what the driver answers: a category it turned off
  // (power save goes with WMM) shows off.
  DWORD bitmap = 0;
  DWORD returned = 0;
  // An answer of 0x0B, for example, ticks AC_BE (0x02) and AC_VI (0x08). Without an answer the
  // boxes keep their state.
  if (QueryOid(kOidApsdQuery, &bitmap, sizeof bitmap, &returned)) {
    m_Be = (bitmap & 0x02) != 0;
    m_Bk = (bitmap & 0x04) != 0;
    m_Vi = (bitmap & 0x08) != 0;
    m_Vo = (bitmap & 0x10) != 0;
  }
  UpdateQosControls();
  m_PowerSaveStatus = m_PowerSave == 1 ? PowerSaveText() : g_LangStrings.IDS_DISABLED;
  UpdateData(FALSE);
  LoadDlsMac();
  m_TimerId = SetTimer(kDlsTimer, 1000, nullptr);
}

void CPageWMMDlg::OnTimer(UINT_PTR id) {
  if (id != kDlsTimer) return;
  // Stopping and restarting the timer makes the full second count from the end of the driver
  // query, however long that took.
  KillTimer(kDlsTimer);
  RefreshDlsList();
  m_TimerId = SetTimer(kDlsTimer, 1000, nullptr);
}

void CPageWMMDlg::OnDestroy() {
  CResizeDlg::OnDestroy();
  KillTimer(kDlsTimer);
}

// Turning WMM off also turns off power save and direct link, in the members, the class key and the
// driver alike. Turning it on stores only WMMCapable but sends all three settings.
void CPageWMMDlg::OnWmmClicked() {
  UpdateData(TRUE);
  const CLangStrings& t = g_LangStrings;
  int stored = 1;
  if (m_Wmm) {
    m_WmmStatus = t.IDS_ENABLED;
    for (int id : {1277, 1225, 1250, 1226}) Enable(this, id, true);
  } else {
    m_Dls = 0;
    m_PowerSave = 0;
    m_Timeout = "60";
    UpdateQosControls();
  }
  DWORD bitmap = QueryApsd();
  if (!m_Wmm) {
    // 0x7E drops the power save bit and keeps the category bits: 0x1F becomes 0x1E.
    bitmap &= 0x7E;
    stored = SaveWmmSettings(1, 1, 1, 0, 0, 0);
  } else {
    if (!m_PowerSave) bitmap &= 0x7E;
    stored = SaveWmmSettings(0, 0, 1, 0, 0, 1);
  }
  UpdateData(FALSE);
  SendWmmSettings({1, 1, 1, bitmap, static_cast<DWORD>(m_Dls), static_cast<BYTE>(m_Wmm)});
  ReconnectCurrentNetwork(0);
  // Works like a press of the survey page's button, as a zero high word in WM_COMMAND means
  // BN_CLICKED. Posting lets this handler finish first.
  if (g_pHideDlg && g_pHideDlg->IsMainDlgOpen() && g_bRadioOn && g_pHideDlg->m_pMainDlg->m_pSiteSurveyPage)
    g_pHideDlg->m_pMainDlg->m_pSiteSurveyPage->PostMessage(WM_COMMAND, kRescanButton);
  if (!stored) ReportAdapterSettingsNotStored();
}

// Changes bit 0 of what the driver answers and keeps the category bits: 0x12 becomes 0x13 when
// ticked, and 0x13 becomes 0x12 when cleared. The network is not reconnected here.
void CPageWMMDlg::OnPowerSaveClicked() {
  UpdateData(TRUE);
  DWORD bitmap = QueryApsd();
  if (m_PowerSave) {
    bitmap |= 1;
    m_PowerSaveStatus = g_LangStrings.IDS_ENABLED;
  } else {
    bitmap &= 0x7E;
    m_PowerSaveStatus = g_LangStrings.IDS_DISABLED;
  }
  EnablePowerSaveGroup(m_PowerSave != 0);
  UpdateData(FALSE);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_APSD, &bitmap, sizeof bitmap, &returned, 3);
  if (!WriteFlags({{"APSDCapable", m_PowerSave}})) ReportAdapterSettingsNotStored();
}

void CPageWMMDlg::OnAccessCategoryClicked() {
  UpdateData(TRUE);
  const DWORD bitmap = ApsdBitmapFromFlags();
  m_PowerSaveStatus = PowerSaveText();
  UpdateData(FALSE);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_APSD, &bitmap, sizeof bitmap, &returned, 3);
  const bool stored =
      WriteFlags({{"APSDAC_BE", m_Be}, {"APSDAC_BK", m_Bk}, {"APSDAC_VI", m_Vi}, {"APSDAC_VO", m_Vo}});
  // The categories are agreed at association: associate again.
  BYTE ssid[36] = {};
  // The SSID has to be read before the disassociation, because afterwards there is no current
  // network to ask for. Setting it again starts the new association. The 36 bytes are a four-byte
  // length and up to 32 bytes of name.
  QueryOid(OID_802_11_SSID, ssid, sizeof ssid, &returned);
  SetOidWithRetry(OID_802_11_DISASSOCIATE, nullptr, 0, &returned, 3);
  SetOidWithRetry(OID_802_11_SSID, ssid, sizeof ssid, &returned, 3);
  DWORD ccx = 0;
  ReadCcx2Control(&ccx);
  // The first argument is 0 only when a profile exists and locks the BSSID; with no profile it is
  // 1.
  SetCcx2Control(g_pCurrentProfile && g_pCurrentProfile->LockBssid == 1 ? 0 : 1, ccx);
  if (g_pHideDlg) g_pHideDlg->RequestScan();
  if (!stored) ReportAdapterSettingsNotStored();
}

void CPageWMMDlg::OnDlsClicked() {
  UpdateData(TRUE);
  m_DlsStatus = m_Dls ? g_LangStrings.IDS_ENABLED : g_LangStrings.IDS_DISABLED;
  EnableDlsGroup(m_Dls != 0);
  UpdateData(FALSE);
  const bool stored = WriteFlags({{"DLSCapable", m_Dls}});
  const DWORD dls = static_cast<DWORD>(m_Dls);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_DLS, &dls, sizeof dls, &returned, 3);
  ReconnectCurrentNetwork(1);
  if (!stored) ReportAdapterSettingsNotStored();
}

// The connection is recorded before Disconnect, since RestoreConnection works from that record.
// With securedOnly at 1, a cipher outside the four listed returns early and the link stays up.
void CPageWMMDlg::ReconnectCurrentNetwork(int securedOnly) {
  if (!g_pHideDlg) return;
  CWlanInterface& wlan = g_pHideDlg->m_Wlan;
  SAVED_CONNECTION saved;
  SaveConnection(wlan, &saved);
  if (!saved.Connected) return;
  if (securedOnly == 1) {
    const unsigned cipher = static_cast<unsigned>(saved.CipherAlgorithm);
    if (cipher != 2 && cipher != 4 && cipher != 0x80000001u && cipher != 0x80000002u) return;
  }
  wlan.Disconnect();
  RestoreConnection(wlan, saved, 0, 0);
}

// Cuts twelve digits into six pairs: in "001122AABBCC" the fourth pair starts at position 6 and is
// AA. Shorter text blanks all six. SetDlgItemText writes just these edits, so the other controls
// are not touched.
void CPageWMMDlg::LoadDlsMac() {
  char text[64] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD size = sizeof text - 1;
    if (RegQueryValueExA(key, "WMMMacAddr", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
      text[0] = 0;
    RegCloseKey(key);
  }
  const std::string digits = text;
  for (int i = 0; i < 6; ++i)
    m_Mac[i] = digits.size() >= 12 ? CString(digits.substr(2 * i, 2).c_str()) : CString();
  for (int i = 0; i < 6; ++i) SetDlgItemText(kMacIds[i], m_Mac[i]);
}

// Writes twelve hexadecimal digits without separators, the form LoadDlsMac cuts apart again.
bool CPageWMMDlg::SaveDlsMac(const BYTE mac[6]) {
  HKEY key = nullptr;
  if (!OpenClassKey(&key)) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  const LSTATUS rc = g_pHideDlg->RegSetValue(key, "WMMMacAddr", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                             static_cast<DWORD>(std::strlen(text)), g_AdapterClassKey,
                                             HKEY_LOCAL_MACHINE, FALSE);
  if (key) RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Refuses an address that is incomplete, all zeros, all ones, the adapter's own or a group
// address, and only then stores it and asks the driver for the link.
void CPageWMMDlg::OnBtnSetup() {
  UpdateData(TRUE);
  const CLangStrings& t = g_LangStrings;
  for (const CString& part : m_Mac)
    if (part.GetLength() != 2) {
      ShowMessageBox(t.IDS_INVALIDMACADDR);
      return;
    }
  BYTE mac[6];
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<BYTE>(strtoul(m_Mac[i].GetString(), nullptr, 16));
  static const BYTE kZero[6] = {0, 0, 0, 0, 0, 0};
  static const BYTE kOnes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  if (std::memcmp(mac, kZero, 6) == 0 || std::memcmp(mac, kOnes, 6) == 0) {
    ShowMessageBox(t.IDS_INVALIDMACADDR);
    return;
  }
  // Cleared so that an address left from an earlier click is not compared if the query brings
  // nothing.
  std::memset(m_AdapterMac, 0, sizeof m_AdapterMac);
  DWORD returned = 0;
  QueryOid(OID_802_3_CURRENT_ADDRESS, m_AdapterMac, sizeof m_AdapterMac, &returned);
  if (std::memcmp(mac, m_AdapterMac, 6) == 0) {
    ShowMessageBox(t.IDS_INVALIDMACADDR);
    return;
  }
  // The lowest bit of the first byte marks a group address: 01 is refused, 02 passes.
  if (mac[0] & 1) {
    ShowMessageBox(t.IDS_NOTACCEPTB);
    return;
  }
  if (!SaveDlsMac(mac)) ReportAdapterSettingsNotStored();
  const long timeout = atol(m_Timeout.GetString());
  // The driver record holds the timeout in 16 bits, where 70000 would wrap to 4464. The address
  // has already been stored by now and stays stored if the timeout is refused.
  if (timeout > 65535) {
    ShowMessageBox(t.IDS_INVALIDTIMEOUT);
    return;
  }
  _DLS_LINK link = {};
  link.Timeout = static_cast<WORD>(timeout);
  std::memcpy(link.Mac, mac, 6);
  link.InUse = 1;
  SetOidWithRetry(OID_KX_DLS_LINK, &link, sizeof link, &returned, 3);
}

void CPageWMMDlg::OnBtnTearDown() {
  if (g_SelectedDlsRow < 0) {
    ShowMessageBox(g_LangStrings.IDS_NOSELECTEDITEM);
    return;
  }
  _DLS_LINK links[4] = {};
  DWORD returned = 0;
  QueryOid(kOidDlsLinkQuery, links, sizeof links, &returned);
  // Matches by address rather than row number, because the timer rebuilds the rows about every
  // second and a link may have moved. The loop ends at the first match; without one nothing is
  // sent.
  for (_DLS_LINK& link : links) {
    if (link.InUse != 1 || MacText(link.Mac) != g_SelectedDlsMac) continue;
    link.InUse = 0;
    SetOidWithRetry(OID_KX_DLS_LINK, &link, sizeof link, &returned, 3);
    return;
  }
}

void CPageWMMDlg::OnListClick(NMHDR*, LRESULT* result) {
  // The index is -1 when no row has the focus, which OnBtnTearDown reads as no selection. The
  // address is copied out because m_Rows may be rebuilt before the button is pressed.
  g_SelectedDlsRow = m_List.GetNextItem(-1, LVNI_FOCUSED);
  if (g_SelectedDlsRow >= 0 && g_SelectedDlsRow < static_cast<int>(m_Rows.size()))
    g_SelectedDlsMac = m_Rows[static_cast<size_t>(g_SelectedDlsRow)].Mac;
  if (result) *result = 0;
}

void CPageWMMDlg::OnListDblClick(NMHDR*, LRESULT* result) {
  g_SelectedDlsRow = m_List.GetNextItem(-1, LVNI_FOCUSED);
  if (g_SelectedDlsRow >= 0 && g_SelectedDlsRow < static_cast<int>(m_Rows.size())) {
    const DlsRow& row = m_Rows[static_cast<size_t>(g_SelectedDlsRow)];
    m_Timeout.Format("%d", row.Timeout);
    const std::string mac = row.Mac.GetString();
    // Assumes two digits and one separator per byte, so the third pair starts at position 6.
    for (int i = 0; i < 6; ++i) m_Mac[i] = CString(mac.substr(3 * i, 2).c_str());
    UpdateData(FALSE);
  }
  if (result) *result = 0;
}

void CPageWMMDlg::RefreshDlsList() {
  _DLS_LINK links[4] = {};
  DWORD returned = 0;
  QueryOid(kOidDlsLinkQuery, links, sizeof links, &returned);
  m_Rows.clear();
  // Lists only links in use whose State is 2, four at the most. Entries left at zero are skipped.
  for (const _DLS_LINK& link : links)
    if (link.InUse == 1 && link.State == 2) m_Rows.push_back({MacText(link.Mac), link.Timeout});
  if (m_List.m_hWnd) {
    // The list is given only a count; OnGetCellInfo supplies the text from m_Rows when a cell is
    // asked for, so the rows are replaced before the count.
    m_List.SetItemCount(static_cast<int>(m_Rows.size()));
    m_List.Invalidate();
  }
}

LRESULT CPageWMMDlg::OnGetCellInfo(WPARAM wParam, LPARAM) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  // A request may carry a row that the last refresh removed; the cell is then left as it is.
  if (!cell || cell->m_item < 0 || cell->m_item >= static_cast<int>(m_Rows.size())) return 0;
  const DlsRow& row = m_Rows[static_cast<size_t>(cell->m_item)];
  if (cell->m_subitem == 0) cell->m_text = row.Mac;
  if (cell->m_subitem == 1) cell->m_text.Format("%d", row.Timeout);
  return 0;
}

}  // namespace corvina
