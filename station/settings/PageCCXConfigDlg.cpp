/*
 * Edits the CCX feature bits of the adapter, issues admission-control commands and starts
 * diagnostic tests on a chosen profile. The members mirror the stored CCX2Control word:
 * LoadSettings unpacks it, the click handlers adjust the members, and BuildCcx2Control packs them
 * again for both the registry and the driver. Handlers read the controls with SyncData(TRUE),
 * change members, then write back with SyncData(FALSE), which also recomputes which controls are
 * enabled. Diagnostic progress arrives as window messages and is passed on to the authentication
 * status panel; a failed channel connection stops the test.
 */
#include "station/settings/PageCCXConfigDlg.h"

#include <cstring>
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/DwordText.h"
#include "station/device/Oids.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanProfileManager.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/resources/CcxDialogs.h"
#include "station/resources/SurveyDialogs.h"
#include "station/settings/PageCACDlg.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/AuthenStatusDlg.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

namespace {

// Layout of the CCX2Control word: bits 0 to 7 are switches, bits 8 to 15 a constant, bits 16 to 25
// the measurement limit, and bits 26 to 28 further switches. Bits 29 to 31 have no control here
// and are carried over from the stored word.
constexpr DWORD kBitCcx = 1u << 0;
constexpr DWORD kBitLeapCckm = 1u << 1;
constexpr DWORD kBitRadioMeasure = 1u << 2;
constexpr DWORD kBitNonServing = 1u << 3;
constexpr DWORD kBitCac = 1u << 4;
// No control on this page sets this bit; BuildCcx2Control copies it from the stored word so that
// applying the page does not lose it.
constexpr DWORD kBitFastRoaming = 1u << 5;
constexpr DWORD kBitNetworkEap = 1u << 6;
constexpr DWORD kBitRotate = 1u << 7;
constexpr DWORD kBitMfp = 1u << 26;
constexpr DWORD kBitRfRoam = 1u << 27;
constexpr DWORD kBitVoiceRate = 1u << 28;
// Written into bits 8 to 15 as 0x4600 on every build, replacing whatever the stored word held
// there.
constexpr DWORD kOwnedByAdvancedPage = 70u << 8;
constexpr DWORD kDiagnosticConnectOid = 0xFFF10162;

// Indexed by m_Mfp, which OnMfp derives from the menu command, so the order must follow the
// ID_MFP_ values.
const char* const kMfpTexts[3] = {"None", "Optional", "Required"};

// Check boxes in the order of m_Checks.
const int kCheckIds[9] = {CPageCCXConfigDlg::IDC_CCX,         CPageCCXConfigDlg::IDC_LEAP_CCKM,
                          CPageCCXConfigDlg::IDC_RADIO_MEASURE, CPageCCXConfigDlg::IDC_NON_SERVING,
                          CPageCCXConfigDlg::IDC_NETWORK_EAP, CPageCCXConfigDlg::IDC_CAC_ENABLE,
                          CPageCCXConfigDlg::IDC_ROTATE,      CPageCCXConfigDlg::IDC_RF_ROAM,
                          CPageCCXConfigDlg::IDC_VOICE_RATE};

// Null while the main window is closed; a non-null result also implies that g_pHideDlg exists,
// which ReportStatus relies on.
CCorvinaDlg* MainWindow() { return g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr; }

}  // namespace

BEGIN_MESSAGE_MAP(CPageCCXConfigDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_CCX, &CPageCCXConfigDlg::OnCcxEnable)
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_RADIO_MEASURE, &CPageCCXConfigDlg::OnRadioMeasure)
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_NON_SERVING, &CPageCCXConfigDlg::OnNonServing)
ON_EN_CHANGE(CPageCCXConfigDlg::IDC_LIMIT, &CPageCCXConfigDlg::OnLimitChange)
ON_COMMAND_RANGE(CPageCCXConfigDlg::ID_MFP_NONE, CPageCCXConfigDlg::ID_MFP_REQUIRED, &CPageCCXConfigDlg::OnMfp)
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_APPLY, &CPageCCXConfigDlg::OnApply)
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_CAC_APPLY, &CPageCCXConfigDlg::OnCacApply)
ON_CBN_SELCHANGE(CPageCCXConfigDlg::IDC_PROFILE_LIST, &CPageCCXConfigDlg::OnProfileChange)
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_START, &CPageCCXConfigDlg::OnStart)
ON_BN_CLICKED(CPageCCXConfigDlg::IDC_DIAGNOSTIC_CONNECT, &CPageCCXConfigDlg::OnDiagnosticConnect)
ON_MESSAGE(UM_CCX_EVENT, &CPageCCXConfigDlg::OnChannelConnect)
ON_MESSAGE(UM_CCX_EVENT + 1, &CPageCCXConfigDlg::OnTestFinished)
ON_MESSAGE(UM_CCX_EVENT + 2, &CPageCCXConfigDlg::OnDiagnosticMessage)
ON_MESSAGE(UM_CCX_EVENT + 3, &CPageCCXConfigDlg::OnTestNotRun)
END_MESSAGE_MAP()

CPageCCXConfigDlg::CPageCCXConfigDlg(CWnd* parent) : CStationPage(IDD, parent) { RegisterCcxDialogs(); }

void CPageCCXConfigDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  // The check boxes must be attached before the loops below read or set them.
  for (int i = 0; i < 9; ++i) DDX_Control(dx, kCheckIds[i], m_Checks[i]);
  DDX_Control(dx, IDC_LIMIT, m_LimitEdit);
  DDX_Control(dx, IDC_MFP, m_MfpButton);
  DDX_Control(dx, IDC_CAC_LIST, m_CacList);
  DDX_Control(dx, IDC_PROFILE_LIST, m_ProfileList);
  DDX_Control(dx, IDC_APPLY, m_ApplyButton);
  DDX_Control(dx, IDC_CAC_APPLY, m_CacApplyButton);
  DDX_Control(dx, IDC_DIAGNOSTIC_CONNECT, m_DiagnosticConnectButton);
  DDX_Control(dx, IDC_START, m_StartButton);
  // The order must match kCheckIds, where network EAP comes before CAC; a swap would silently
  // store one switch as another.
  int* const members[9] = {&m_bCcx, &m_bLeapCckm, &m_bRadioMeasure, &m_bNonServing, &m_bNetworkEap,
                           &m_bCac, &m_bRotateProfile, &m_bRfRoam, &m_bVoiceRate};
  if (dx->m_bSaveAndValidate) {
    for (int i = 0; i < 9; ++i) *members[i] = m_Checks[i].GetCheck();
    CString text;
    GetDlgItemText(IDC_LIMIT, text);
    // The range is not checked here, so a click on a check box can still sync while the edit holds
    // a number that is too large. OnApply refuses it.
    m_Limit = DwordFromText(text);
  } else {
    for (int i = 0; i < 9; ++i) m_Checks[i].SetCheck(*members[i]);
    CString text;
    text.Format("%u", static_cast<unsigned>(m_Limit));
    CString shown;
    GetDlgItemText(IDC_LIMIT, shown);
    // Setting the text sends EN_CHANGE and resets the caret, so the edit is written only when its
    // text really differs.
    if (shown != text) SetDlgItemText(IDC_LIMIT, text);
  }
  DDX_Text(dx, IDC_NAME, m_ShownName);
  DDX_Text(dx, IDC_SSID, m_ShownSsid);
  DDX_Text(dx, IDC_CAPABILITY, m_ShownCapability);
}

BOOL CPageCCXConfigDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  SetWindowText("CCX Config");
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_CCX_LABEL, t.IDS_CCX20);
  ShowControlText(this, IDC_RADIO_MEASURE_LABEL, t.IDS_RADIO_MEASURE);
  ShowControlText(this, IDC_NON_SERVING_LABEL, t.IDS_NON_SERVING_CHANNEL_MEASURE);
  ShowControlText(this, IDC_LIMIT_LABEL, t.IDS_CCX_MEASURE_TIME_UNIT);
  ShowControlText(this, IDC_NETWORK_EAP_LABEL, t.IDS_NETWORKEAP);
  ShowControlText(this, IDC_CAC_ENABLE_LABEL, t.IDS_ENABLE_CAC);
  ShowControlText(this, IDC_RF_ROAM_LABEL, t.IDS_RF_ROAM_ENABLE);
  ShowControlText(this, IDC_APPLY, t.IDS_APPLY);
  ShowControlText(this, IDC_CAC_LABEL, t.IDS_CAC);
  ShowControlText(this, IDC_CAC_APPLY, t.IDS_CAC_APPLY);
  ShowControlText(this, IDC_DIAGNOSTIC_LABEL, t.IDS_PROF_DIAGNOSTIC);
  ShowControlText(this, IDC_PROFILE_LABEL, t.IDS_CCX_SELECT_PROFILE);
  ShowControlText(this, IDC_START, t.IDS_PROF_DIAGNOSTIC_CONNECT);
  ShowControlText(this, IDC_INFO_GROUP, t.IDS_STATIC_PROFILE_INFORMATION);
  ShowControlText(this, IDC_NAME_LABEL, t.IDS_STATIC_PROFILENAME);
  ShowControlText(this, IDC_SSID_LABEL, t.IDS_SSID);
  ShowControlText(this, IDC_CAPABILITY_LABEL, t.IDS_PROF_DIAGNOSTIC_CAP_HEADER);
  for (int id : {IDC_CCX, IDC_RADIO_MEASURE, IDC_NON_SERVING, IDC_LIMIT, IDC_NETWORK_EAP, IDC_CAC_ENABLE, IDC_RF_ROAM,
                 IDC_CAC_LIST, IDC_PROFILE_LIST, IDC_NAME, IDC_SSID, IDC_CAPABILITY})
    ShowControl(this, id, nullptr);
  // Windows keep only the handle of the font, so m_Font has to live as long as the controls.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  for (CButtonST& b : m_Checks) b.SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF);
  for (CShadeButtonST* b : {&m_ApplyButton, &m_CacApplyButton, &m_DiagnosticConnectButton, &m_StartButton})
    b->SetShade(2, 8, 10, 0, 0);
  m_LimitEdit.SetCharMask(0x01);
  m_MfpButton.SetMenu(IDM_CCX_MFP, m_hWnd);
  m_CacList.ResetContent();
  // The "TSPEC only" mode of the CAC page is left out, so positions here are one lower than the
  // mode numbers; OnCacApply adds the one back.
  for (const char* s : {"ADDTS(Directly send TS)", "DELTS", "RESET"}) m_CacList.AddString(s);
  m_CacList.SetCurSel(0);
  // Hidden check boxes still take part in the data exchange, so bits such as voice rate are loaded
  // and written back unchanged unless the user switches CCX itself.
  for (int id : {IDC_VOICE_RATE, IDC_VOICE_RATE_LABEL, IDC_ROTATE, IDC_ROTATE_LABEL, IDC_MFP, IDC_MFP_LABEL,
                 IDC_DIAGNOSTIC_CONNECT, IDC_LEAP_CCKM, IDC_LEAP_CCKM_LABEL})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
  LoadSettings();
  // Opening the page already sends a word to the driver. It has to come after LoadSettings: with
  // the member defaults, CCX would be sent as off.
  SendSettings();
  FillProfileList();
  m_MfpButton.SetWindowText(kMfpTexts[m_Mfp >= 0 && m_Mfp < 3 ? m_Mfp : 0]);
  return TRUE;
}

void CPageCCXConfigDlg::OnDestroy() {
  // The button is destroyed and the timer killed while this window still has its handle. Killing a
  // timer that was never started does no harm.
  if (m_MfpButton.m_hWnd) m_MfpButton.DestroyWindow();
  KillTimer(kTestTimer);
  CResizeDlg::OnDestroy();
}

void CPageCCXConfigDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  // Each time the page is shown the stored word is read again, which drops edits that were not
  // applied and picks up changes made elsewhere.
  LoadSettings();
  FillProfileList();
  // LoadSettings returns before its own sync when the class key cannot be opened, so the controls
  // are refreshed here in any case.
  SyncData(FALSE);
}

void CPageCCXConfigDlg::SyncData(BOOL save) {
  UpdateData(save);
  // The enable rules depend on the members, which a handler may still change after reading the
  // controls; they are therefore applied only on the way back to the screen.
  if (!save) ApplyEnableRules();
}

void CPageCCXConfigDlg::ApplyEnableRules() {
  const BOOL on = m_bCcx ? TRUE : FALSE;
  for (int id : {IDC_LEAP_CCKM, IDC_LEAP_CCKM_LABEL, IDC_RADIO_MEASURE, IDC_RADIO_MEASURE_LABEL, IDC_NETWORK_EAP,
                 IDC_NETWORK_EAP_LABEL, IDC_CAC_ENABLE, IDC_CAC_ENABLE_LABEL, IDC_ROTATE, IDC_ROTATE_LABEL, IDC_MFP,
                 IDC_MFP_LABEL, IDC_RF_ROAM, IDC_RF_ROAM_LABEL, IDC_DIAGNOSTIC_LABEL, IDC_DIAGNOSTIC_CONNECT,
                 IDC_START, IDC_PROFILE_LABEL, IDC_PROFILE_LIST, IDC_INFO_GROUP, IDC_NAME_LABEL, IDC_NAME,
                 IDC_SSID_LABEL, IDC_SSID, IDC_CAPABILITY_LABEL, IDC_CAPABILITY, IDC_VOICE_RATE,
                 IDC_VOICE_RATE_LABEL})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on);
  // The switches form a chain: non-serving measurement needs CCX and radio measurement, and the
  // limit needs both of these plus non-serving measurement. With non-serving off, the limit is
  // greyed even though CCX is on.
  const BOOL nonServing = on && m_bRadioMeasure;
  for (int id : {IDC_NON_SERVING, IDC_NON_SERVING_LABEL})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(nonServing);
  const BOOL limit = nonServing && m_bNonServing;
  for (int id : {IDC_LIMIT, IDC_LIMIT_LABEL})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(limit);
  // A test under way keeps its start button disabled until it stops.
  if (m_bDiagnosticRunning)
    if (CWnd* c = GetDlgItem(IDC_START)) c->EnableWindow(FALSE);
}

// Without the key or a full four-byte value, the members keep what they held, which on first
// opening means the defaults of the class. For example, 0x00FA460D gives CCX, radio measurement
// and non-serving on, with a limit of 250.
void CPageCCXConfigDlg::LoadSettings() {
  HKEY key = nullptr;
  if (!g_pHideDlg || g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  if (g_pHideDlg->RegQueryValue(key, "CCX2Control", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size, FALSE) ==
          ERROR_SUCCESS &&
      size >= 4) {
    m_bCcx = (value & kBitCcx) ? 1 : 0;
    m_bLeapCckm = (value & kBitLeapCckm) ? 1 : 0;
    m_bRadioMeasure = (value & kBitRadioMeasure) ? 1 : 0;
    m_bNonServing = (value & kBitNonServing) ? 1 : 0;
    // The mask stops below bit 26, so the MFP and roaming bits do not leak into the limit.
    m_Limit = (value >> 16) & 0x3FF;
    m_bNetworkEap = (value & kBitNetworkEap) ? 1 : 0;
    m_bCac = (value & kBitCac) ? 1 : 0;
    m_bRotateProfile = (value & kBitRotate) ? 1 : 0;
    m_bRfRoam = (value & kBitRfRoam) ? 1 : 0;
    m_Mfp = (value & kBitMfp) ? 1 : 0;
    m_bVoiceRate = (value & kBitVoiceRate) ? 1 : 0;
    // The hidden window keeps its own copy of the rotation switch, updated on load here and again
    // in SaveSettings.
    g_pHideDlg->m_bProfileRotation = m_bRotateProfile;
  }
  RegCloseKey(key);
  SyncData(FALSE);
}

// Builds the whole word from the members, taking from the stored one only bits this page must not
// lose. Feeding the result back in yields the same word, so SaveSettings and a following
// SendSettings agree.
DWORD CPageCCXConfigDlg::BuildCcx2Control(DWORD stored) const {
  // With CCX off the other switches are dropped and the limit is fixed at 0xFA, that is 250; a
  // stored 0 becomes 0x00FA4600. Bits 28 to 31 survive, so here the voice-rate bit comes from the
  // stored word.
  if (!m_bCcx) return (stored & (kBitFastRoaming | 0xF0000000u)) | kOwnedByAdvancedPage | (0xFAu << 16);
  // Bit 28 is not carried over in this branch, because m_bVoiceRate decides it below; otherwise it
  // could never be cleared.
  DWORD word = stored & (kBitFastRoaming | 0xE0000000u);
  word |= kBitCcx;
  if (m_bLeapCckm) word |= kBitLeapCckm;
  if (m_bRadioMeasure) word |= kBitRadioMeasure;
  // Non-serving measurement is written only along with radio measurement, the same dependency that
  // ApplyEnableRules shows on screen.
  if (m_bRadioMeasure && m_bNonServing) word |= kBitNonServing;
  if (m_bCac) word |= kBitCac;
  if (m_bNetworkEap) word |= kBitNetworkEap;
  if (m_bRotateProfile) word |= kBitRotate;
  word |= kOwnedByAdvancedPage;
  // Without the mask a limit of 1024 would spill into bit 26 and switch on MFP.
  word |= (m_Limit & 0x3FF) << 16;
  if (m_Mfp & 1) word |= kBitMfp;
  if (m_bRfRoam) word |= kBitRfRoam;
  if (m_bVoiceRate) word |= kBitVoiceRate;
  return word;
}

bool CPageCCXConfigDlg::SaveSettings() {
  // Starting at 0 means that a read which leaves the variable untouched contributes no
  // carried-over bits.
  DWORD stored = 0;
  ReadCcx2Control(&stored);
  const DWORD word = BuildCcx2Control(stored);
  // The running rotation state follows the page even if the registry write below fails.
  if (g_pHideDlg) g_pHideDlg->m_bProfileRotation = (word & kBitRotate) ? 1 : 0;
  HKEY key = nullptr;
  if (!g_pHideDlg ||
      g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  const LSTATUS written = g_pHideDlg->RegSetValue(key, "CCX2Control", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word),
                                                  sizeof word, g_AdapterClassKey, HKEY_LOCAL_MACHINE, FALSE);
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

void CPageCCXConfigDlg::SendSettings() {
  DWORD stored = 0;
  ReadCcx2Control(&stored);
  // The flag is 0 only when a current profile exists and its LockBssid is 1; having no profile
  // gives 1.
  const int keep = g_pCurrentProfile && g_pCurrentProfile->LockBssid == 1 ? 0 : 1;
  SetCcx2Control(keep, BuildCcx2Control(stored));
}

// Switching CCX in either direction resets the dependent switches, so no earlier choice comes back
// unseen. Turning it on starts with both measurements enabled, turning it off restores the limit
// of 250. Nothing is stored or sent until OnApply.
void CPageCCXConfigDlg::OnCcxEnable() {
  SyncData(TRUE);
  m_bLeapCckm = m_bNetworkEap = m_bCac = m_bRotateProfile = m_bRfRoam = m_bVoiceRate = 0;
  m_Mfp = 0;
  if (m_bCcx) {
    m_bRadioMeasure = 1;
    m_bNonServing = 1;
  } else {
    m_bRadioMeasure = 0;
    m_bNonServing = 0;
    m_Limit = 250;
  }
  SyncData(FALSE);
}

// Turning radio measurement off takes non-serving measurement with it and puts the limit back to
// 250; turning it on leaves the other two alone.
void CPageCCXConfigDlg::OnRadioMeasure() {
  SyncData(TRUE);
  if (!m_bRadioMeasure) {
    m_bNonServing = 0;
    m_Limit = 250;
  }
  SyncData(FALSE);
}

void CPageCCXConfigDlg::OnNonServing() {
  SyncData(TRUE);
  if (!m_bNonServing) m_Limit = 250;
  SyncData(FALSE);
}

void CPageCCXConfigDlg::OnLimitChange() {
  // EN_CHANGE can arrive before the edit is attached, hence the handle test. An emptied edit is
  // refilled with "0"; the EN_CHANGE this causes finds one character and returns, which ends the
  // recursion.
  if (!m_LimitEdit.m_hWnd || m_LimitEdit.GetWindowTextLength() != 0) return;
  m_Limit = 0;
  SyncData(FALSE);
}

void CPageCCXConfigDlg::OnMfp(UINT id) {
  // The message map passes only the three consecutive MFP commands, so the result is 0 to 2 and
  // fits kMfpTexts.
  m_Mfp = static_cast<int>(id - ID_MFP_NONE);
  m_MfpButton.SetWindowText(kMfpTexts[m_Mfp]);
}

void CPageCCXConfigDlg::OnApply() {
  SyncData(TRUE);
  // The limit lives in 10 bits of the word: a larger one would be stored
  // as another limit.
  if (m_Limit > kMaxLimit) {
    ShowMessageBox(g_LangStrings.IDS_INVALID_MEASURE_TIME);
    return;
  }
  const bool stored = SaveSettings();
  // The driver gets the settings even when they could not be stored, so they still take effect
  // now; the user is told afterwards.
  SendSettings();
  if (!stored) ReportAdapterSettingsNotStored();
}

void CPageCCXConfigDlg::OnCacApply() {
  _CAC_TSPEC_DATA request{};
  // Shifts the list position to the mode number: "DELTS" is entry 1 here and mode 2 in the record.
  // Apart from the dialog token, the rest of the record stays zero.
  request.SettingMode = static_cast<WORD>(m_CacList.GetCurSel() + 1);
  request.DialogToken = 1;
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_CCX_TSPEC, &request, sizeof request, &returned, 3);
}

void CPageCCXConfigDlg::FillProfileList() {
  m_Rows.clear();
  m_ProfileList.ResetContent();
  std::vector<CString> names;
  ListProfileNames(g_AdapterInstanceId, &names);
  CWlanProfileManager* manager = g_pHideDlg ? g_pHideDlg->m_Wlan.ProfileManager() : nullptr;
  for (const CString& name : names) {
    CcxDiagnosticRow row;
    // The row and the list show at most 32 characters, while the profile lookup below uses the
    // full name.
    row.Name = name.Left(32);
    char ssid[256] = {};
    ProfileGetString(g_AdapterInstanceId, ROLE_PROF, name, "SSID", ssid, sizeof ssid);
    row.Ssid = ssid;
    // Without a profile manager, each row counts as "NO", and StartDiagnosticTest refuses to run.
    row.Capability = manager && manager->GetDiagnosticsXml(row.Ssid) ? "YES" : "NO";
    m_Rows.push_back(row);
    m_ProfileList.AddString(row.Name);
  }
  // On an empty list this selects nothing, GetCurSel returns -1 and ShowRow clears the three
  // fields.
  m_ProfileList.SetCurSel(0);
  ShowRow(m_ProfileList.GetCurSel());
}

void CPageCCXConfigDlg::ShowRow(int index) {
  if (index >= 0 && index < static_cast<int>(m_Rows.size())) {
    m_ShownName = m_Rows[static_cast<size_t>(index)].Name;
    m_ShownSsid = m_Rows[static_cast<size_t>(index)].Ssid;
    m_ShownCapability = m_Rows[static_cast<size_t>(index)].Capability;
  } else {
    m_ShownName.Empty();
    m_ShownSsid.Empty();
    m_ShownCapability.Empty();
  }
  // The members are kept as well as the controls, because the next SyncData(FALSE) writes these
  // fields from the members.
  SetDlgItemText(IDC_NAME, m_ShownName);
  SetDlgItemText(IDC_SSID, m_ShownSsid);
  SetDlgItemText(IDC_CAPABILITY, m_ShownCapability);
}

void CPageCCXConfigDlg::OnProfileChange() {
  CString text;
  const int sel = m_ProfileList.GetCurSel();
  if (sel >= 0) m_ProfileList.GetLBText(sel, text);
  int found = -1;
  for (size_t i = 0; i < m_Rows.size(); ++i)
    if (m_Rows[i].Name == text) found = static_cast<int>(i);
  ShowRow(sel >= 0 ? found : -1);
}

void CPageCCXConfigDlg::OnStart() { StartDiagnosticTest(); }

// Each precondition has its own message, and nothing changes until all are met: a selection, a
// profile known to the manager, and diagnostics enabled for it. Only then is the run marked as
// active.
void CPageCCXConfigDlg::StartDiagnosticTest() {
  const int sel = m_ProfileList.GetCurSel();
  if (sel < 0) {
    ShowMessageBox("Please select a profile");
    return;
  }
  CString text;
  m_ProfileList.GetLBText(sel, text);
  const CcxDiagnosticRow* row = nullptr;
  for (const CcxDiagnosticRow& r : m_Rows)
    if (r.Name == text) row = &r;
  if (!row) return;
  CWlanProfileManager* manager = g_pHideDlg ? g_pHideDlg->m_Wlan.ProfileManager() : nullptr;
  // The manager is asked by SSID, not by the profile name shown in the list.
  if (!manager || !manager->ProfileExists(row->Ssid)) {
    ShowMessageBox("Please activate the profile before diagnosing");
    return;
  }
  if (row->Capability == "NO") {
    ShowMessageBox("Please enable diagnostic function");
    return;
  }
  // The row pointer leads into m_Rows, which FillProfileList clears; the copy does not depend on
  // it.
  const CString ssid = row->Ssid;
  // From here on ApplyEnableRules keeps the start button disabled, even if the page is shown again
  // or CCX is switched during the run.
  m_bDiagnosticRunning = 1;
  GetDlgItem(IDC_START)->EnableWindow(FALSE);
  m_TickCount = 0;
  m_TestTimerId = SetTimer(kTestTimer, 30000, nullptr);
  // g_pHideDlg needs no test here, since a non-null manager could only have come from it.
  if (CIhvControl* ihv = g_pHideDlg->m_Wlan.IhvControl()) ihv->SetDiagChannelSsid(ssid);
  ReportStatus("Test Started");
}

// Calling this with no test running is harmless: the timer and the IHV request are skipped, and
// only the flag and the button are reset. The button comes back only if CCX is on, as in
// ApplyEnableRules.
void CPageCCXConfigDlg::StopDiagnosticTest() {
  if (m_bDiagnosticRunning) {
    KillTimer(kTestTimer);
    if (g_pHideDlg)
      if (CIhvControl* ihv = g_pHideDlg->m_Wlan.IhvControl()) ihv->RequestDiagStatus();
  }
  m_bDiagnosticRunning = 0;
  if (m_hWnd)
    if (CWnd* start = GetDlgItem(IDC_START)) start->EnableWindow(m_bCcx ? TRUE : FALSE);
}

// Brings the status panel to the front as well as adding the line. With the main window closed the
// text is dropped.
void CPageCCXConfigDlg::ReportStatus(const char* text) {
  CCorvinaDlg* main = MainWindow();
  if (!main) return;
  if (auto* panel = static_cast<CAuthenStatusDlg*>(main->Panel(PANEL_AUTHEN_STATUS))) panel->AddStatus(text);
  g_pHideDlg->ShowMainPage(PANEL_AUTHEN_STATUS);
  g_bExpanded = 0;
  main->OnBtnMore();
}

LRESULT CPageCCXConfigDlg::OnChannelConnect(WPARAM, LPARAM lParam) {
  // A non-zero lParam means the channel was reached and the test goes on; zero ends it and frees
  // the start button.
  if (lParam) {
    ReportStatus("Connect to the Diagnostic Channel successfully");
  } else {
    ReportStatus("Could not connect to the Diagnostic Channel. Please try again later");
    StopDiagnosticTest();
  }
  return 0;
}

LRESULT CPageCCXConfigDlg::OnTestFinished(WPARAM, LPARAM) {
  ReportStatus("Test finished");
  return 0;
}

LRESULT CPageCCXConfigDlg::OnDiagnosticMessage(WPARAM wParam, LPARAM) {
  char text[241] = {};
  GetDiagServMessage(static_cast<DWORD>(wParam), text);
  // The last byte is forced to zero, so the text ends within the buffer even if all 240 characters
  // were filled.
  text[240] = '\0';
  ReportStatus(text);
  return 0;
}

LRESULT CPageCCXConfigDlg::OnTestNotRun(WPARAM, LPARAM) {
  ReportStatus("The test could not be run");
  return 0;
}

void CPageCCXConfigDlg::OnDiagnosticConnect() { ConnectDiagnosticChannel(); }

// Asks the driver for the diagnostic channel, then removes traces of the previous profile from the
// active configuration and the class key. Each step runs whether or not the one before succeeded.
void CPageCCXConfigDlg::ConnectDiagnosticChannel() {
  BYTE one = 1;
  DWORD returned = 0;
  SetOidWithRetry(kDiagnosticConnectOid, &one, sizeof one, &returned, 3);
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
  // A configuration left naming the old profile would bring it back at the
  // next start, and the class key its SSID: the user hears of either.
  const bool cleared = CPageProfileDlg::ClearActiveConfig() != FALSE;
  bool ssidStored = false;
  HKEY key = nullptr;
  if (g_pHideDlg &&
      g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    static const char kSsid[] = "Diagnostic Channel";
    ssidStored = g_pHideDlg->RegSetValue(key, "SSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(kSsid),
                                         sizeof kSsid - 1, g_AdapterClassKey, HKEY_LOCAL_MACHINE,
                                         FALSE) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
  }
  // Both outcomes are reported only after the key is closed, and separately, since either can fail
  // without the other.
  if (!cleared) ShowMessageBox(g_LangStrings.IDS_ACTIVE_CONFIG_NOT_CLEARED);
  if (!ssidStored) ReportAdapterSettingsNotStored();
}

}  // namespace corvina
