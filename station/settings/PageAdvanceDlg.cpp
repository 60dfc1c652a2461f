/*
 * Runs a settings page whose values live in members and move to and from the controls only through
 * SyncData. On creation the lists are filled first, then LoadSettings reads the adapter's class
 * key into the members, and OnBandChange adapts the rows, rates and channel width to the band.
 * Each time the page is shown the stored values are loaded again and a one-second timer starts
 * that follows the ini switch for the 802.11n group. Handlers read the controls before they change
 * a member and write them back afterwards, because a write replaces whatever the controls hold.
 */
#include "station/settings/PageAdvanceDlg.h"

#include <cstdlib>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/profiles/PageText.h"
#include "station/resources/SettingsDialogs.h"
#include "station/settings/WirelessModeText.h"
#include "station/shell/ChannelList.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

namespace {

constexpr UINT_PTR kHtTimer = 1;
constexpr const char* kTcpParameters = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

// The position in this list is the region number, since the list index is exchanged directly with
// m_Region24. ParseRegionSpan reads the channels after the first capital H, so no text may have an
// H before its "CH".
const char* const kNamed24[] = {"0: FCC, CH1-11",  "1: IC (Canada), CH1-11", "2: ETSI, CH1-13",
                                "3: SPAIN, CH10-11", "4: FRANCE, CH10-13",   "5: MKK, CH14",
                                "6: MKK1(TELEC), CH1-14", "7: ISRAEL, CH3-9"};
const char* const kGeneric24[] = {"0: CH1-11", "1: CH1-13", "2: CH10-11", "3: CH10-13",
                                  "4: CH14",   "5: CH1-14", "6: CH3-9",   "7: CH5-13"};
// Entries 0 to 8 are shared; FillRegionLists appends one of the two tails below, whose texts
// therefore go on from 9. The order must stay, because the index is the region number.
const char* const kFive[] = {
    "0: CH 36, 40, 44, 48, 52, 56, 60, 64,149,153,157,161,165",
    "1: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,120,124,128,132,136,140",
    "2: CH 36, 40, 44, 48, 52, 56, 60, 64",
    "3: CH 52, 56, 60, 64,149,153,157,161",
    "4: CH 149,153,157,161,165",
    "5: CH 149,153,157,161",
    "6: CH 36, 40, 44, 48",
    "7: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165,169,173",
    "8: CH 52, 56, 60, 64",
};
const char* const kFiveFirstVariantTail[] = {"9: CH 34, 38, 42, 46", "10: CH 34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64"};
const char* const kFiveSecondVariantTail[] = {
    "9: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,132,136,140,149,153,157,161,165",
    "10: CH 36, 40, 44, 48,149,153,157,161,165",
    "11: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,120,149,153,157,161",
    "12: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,120,124,128,132,136,140",
    "13: CH 52, 56, 60, 64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161",
    "14: CH 36, 40, 44, 48, 52, 56, 60, 64,100,104,108,112,116,136,140,149,153,157,161,165",
    "15: CH 149, 153, 157, 161, 165, 169, 173",
};
// The template's own 5 GHz items, kept for the families without a list.
const char* const kTemplateFive[] = {
    "0: CH 36,40,44,48,52,56,60,64,149,153,157,161,165",
    "1: CH 36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140",
    "2: CH 36,40,44,48,52,56,60,64",
    "3: CH 52,56,60,64,149,153,157,161",
    "4: CH 149,153,157,161,165",
    "5: CH 149,153,157,161",
    "6: CH 36,40,44,48",
    "7: CH 36,40,44,48,52,56,60,64,100,104,108,112,116,120,124,128,132,136,140,149,153,157,161,165",
    "8: CH 52, 56, 60, 64",
    "9: CH 34, 38, 42, 46",
    "10: CH 34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64",
};
// The choice is stored and matched by text rather than by index, so the gap between 15 and 32 does
// no harm. Automatic stands first because FillMcsList falls back to entry 0.
const int kMcsValues[18] = {MCS_AUTO, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 32};

// The 802.11n group the HT Setting switch shows (not the extension channel,
// not the rate label).
const int kHtGroup[] = {1262, 3281, 3282, 1263, 1283, 1264, 3283, 1274, 1288, 1275, 3269, 3273,
                        1265, 3274, 1266, 3270, 4275, 1267, 4276, 1268, 3271, 3277, 1269, 1278,
                        1270, 3272, 1279};

// An id without a control on the page is skipped silently, so callers can pass whole id groups.
void Show(CWnd* page, int id, bool show) {
  if (CWnd* c = page->GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
void Enable(CWnd* page, int id, bool on) {
  if (CWnd* c = page->GetDlgItem(id)) c->EnableWindow(on ? TRUE : FALSE);
}
bool IniIs(const char* key, const char* value) {
  char text[256] = {};
  ReadIniString("Advance", key, "0", text);
  return std::strcmp(text, value) == 0;
}
bool HtSettingShown() { return IniIs("HT Setting", "1"); }

// One byte is held back so that the zero-filled buffer stays terminated even when the registry
// value was stored without a final zero. On failure, which includes a value longer than 259 bytes,
// out keeps its old content.
bool ReadText(HKEY key, const char* name, CString& out) {
  char text[260] = {};
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
    return false;
  out = text;
  return true;
}
// Accepts a value of 4 to 64 bytes and takes its first four; a shorter or longer one counts as
// missing and leaves out untouched.
bool ReadDword(HKEY key, const char* name, DWORD* out) {
  BYTE data[64] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || size < 4) return false;
  std::memcpy(out, data, 4);
  return true;
}

}  // namespace

CString McsToText(int mcs) {
  if (mcs == MCS_AUTO) return g_LangStrings.IDS_AUTO;
  CString text;
  text.Format("%d", mcs);
  return text;
}

// Reverses McsToText. Automatic is recognised by comparing with the current language text, so the
// string must come from the same language as the list; other text that is not a number becomes 0.
int TextToMcs(const CString& text) {
  if (text == g_LangStrings.IDS_AUTO) return MCS_AUTO;
  return atoi(text.GetString());
}

BEGIN_MESSAGE_MAP(CPageAdvanceDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CBN_SELCHANGE(IDC_ADV_BAND, &CPageAdvanceDlg::OnBandChange)
ON_CBN_SELCHANGE(IDC_ADV_REGION24, &CPageAdvanceDlg::OnRegion24Change)
ON_CBN_SELCHANGE(IDC_ADV_MCS, &CPageAdvanceDlg::OnRateChoice)
ON_BN_CLICKED(IDC_ADV_BW_20, &CPageAdvanceDlg::OnRateChoice)
ON_BN_CLICKED(IDC_ADV_BW_AUTO, &CPageAdvanceDlg::OnRateChoice)
ON_BN_CLICKED(IDC_ADV_GI_LONG, &CPageAdvanceDlg::OnRateChoice)
ON_BN_CLICKED(IDC_ADV_GI_AUTO, &CPageAdvanceDlg::OnRateChoice)
ON_BN_CLICKED(IDC_ADV_HT_MM, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_HT_GF, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_HT_11B, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_HT_11G, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_STBC_NONE, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_STBC_AUTO, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_EXT_NONE, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_EXT_ABOVE, &CPageAdvanceDlg::OnHtChoice)
ON_BN_CLICKED(IDC_ADV_EXT_BELOW, &CPageAdvanceDlg::OnHtChoice)
ON_COMMAND(ID_BG_AUTO, &CPageAdvanceDlg::OnBgAuto)
ON_COMMAND(ID_BG_ON, &CPageAdvanceDlg::OnBgOn)
ON_COMMAND(ID_BG_OFF, &CPageAdvanceDlg::OnBgOff)
ON_BN_CLICKED(IDC_ADV_FAST_ROAMING, &CPageAdvanceDlg::OnFastRoaming)
ON_EN_CHANGE(IDC_ADV_THRESHOLD, &CPageAdvanceDlg::OnThresholdChange)
ON_BN_CLICKED(IDC_ADV_APPLY, &CPageAdvanceDlg::OnApply)
END_MESSAGE_MAP()

CPageAdvanceDlg::CPageAdvanceDlg(CWnd* parent) : CStationPage(IDD, parent) {
  // These defaults stay in force when the class key cannot be opened or lacks the matching value.
  m_BandText = g_LangStrings.IDS_PHY_24_5G;
  m_McsText = g_LangStrings.IDS_AUTO;
}

// The attachments come before the value transfers so that the list and edit members are usable
// afterwards. The MCS choice, the TX rate index and the B/G protection are not exchanged here:
// TakeMcsText, m_TxRateIndex and the menu handlers carry them.
void CPageAdvanceDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  m_bFirstFill = 1;
  DDX_Control(dx, IDC_ADV_BAND, m_BandList);
  DDX_Control(dx, IDC_ADV_TXRATE, m_TxRateList);
  DDX_Control(dx, IDC_ADV_REGION24, m_Region24List);
  DDX_Control(dx, IDC_ADV_REGION5, m_Region5List);
  DDX_Control(dx, IDC_ADV_MCS, m_McsList);
  DDX_Control(dx, IDC_ADV_REGION_SEPARATOR, m_RegionSeparator);
  DDX_Control(dx, IDC_ADV_HT_SEPARATOR, m_HtSeparator);
  DDX_Control(dx, IDC_ADV_BG_BUTTON, m_BgButton);
  DDX_Control(dx, IDC_ADV_THRESHOLD, m_ThresholdEdit);
  DDX_CBString(dx, IDC_ADV_BAND, m_BandText);
  DDX_Check(dx, IDC_ADV_TX_BURST, m_TxBurst);
  DDX_Check(dx, IDC_ADV_TCP_WINDOW, m_TcpWindow);
  DDX_Check(dx, IDC_ADV_FAST_ROAMING, m_FastRoaming);
  DDX_Check(dx, IDC_ADV_SHOW_AUTH, m_ShowAuthStatus);
  DDX_CBIndex(dx, IDC_ADV_REGION24, m_Region24);
  DDX_CBIndex(dx, IDC_ADV_REGION5, m_Region5);
  DDX_Radio(dx, IDC_ADV_STBC_NONE, m_Stbc);
  DDX_Radio(dx, IDC_ADV_BW_20, m_Bandwidth);
  DDX_Radio(dx, IDC_ADV_GI_LONG, m_GuardInterval);
  DDX_Radio(dx, IDC_ADV_HT_MM, m_HtMode);
  DDX_Radio(dx, IDC_ADV_EXT_NONE, m_ExtChannel);
  DDX_Text(dx, IDC_ADV_THRESHOLD, m_Threshold);
}

namespace {

// The entry of a region beyond the list: its bare number.
CString FixedRegionText(int region) {
  CString text;
  text.Format("%d", region);
  return text;
}

// A region below the entry count already has its entry. Otherwise the number is appended: with 8
// entries and region 31, the text "31" lands at index 8, so index and region differ and the entry
// has to be found by its text later.
void AddFixedRegionEntry(CComboBox& list, int region) {
  if (region < list.GetCount()) return;
  list.SetCurSel(list.AddString(FixedRegionText(region)));
}

// Selecting index 31 in a list of 9 entries fails and leaves no selection, which is the sign to
// look for the entry "31" by its text. If that is missing too, the list stays without a selection.
void SelectFixedRegionEntry(CComboBox& list, int region) {
  if (list.GetCurSel() < 0) list.SetCurSel(list.FindStringExact(-1, FixedRegionText(region)));
}

}  // namespace

BOOL CPageAdvanceDlg::SyncData(BOOL read) {
  const BOOL ok = UpdateData(read);
  if (!read) {
    // A region the driver fixed beyond the list stands as an entry of its
    // own number after the list.
    SelectFixedRegionEntry(m_Region24List, m_Region24);
    SelectFixedRegionEntry(m_Region5List, m_Region5);
    // The threshold can be edited only while fast roaming is on.
    Enable(this, IDC_ADV_THRESHOLD, m_FastRoaming != 0);
    const int at = m_BandList.FindString(-1, m_BandText);
    if (at >= 0) m_BandList.SetCurSel(at);
  }
  return ok;
}

BOOL CPageAdvanceDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  SetWindowText("Advance");
  CreatePageFont(m_Font);
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this,
               {{1212, &t.IDS_WIRELESS_MODE},
                {1208, &t.IDS_BGPROTECTION},
                {1054, &t.IDS_TXRATE},
                {1200, &t.IDS_ENABLE_TX_BURST},
                {1201, &t.IDS_ENABLE_TCP_WINDOW},
                {1202, &t.IDS_FAST_ROAMING},
                {1219, &t.IDS_FAST_ROAMING_DBM},
                {1227, &t.IDS_COUNTRY_REGION},
                {1239, &t.IDS_STATIC_COUNTRY_REGION_11BG},
                {1240, &t.IDS_STATIC_COUNTRY_REGION_11A},
                {1136, &t.IDS_APPLY}},
               &m_Font);
  // Windows does not copy a font given to a control, so m_Font is a member and lives as long as
  // the page.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  SyncData(FALSE);
  m_BgButton.SetMenu(IDR_BG_PROTECTION_MENU, m_hWnd);
  m_ThresholdEdit.SetCharMask(SE_SIGNED);
  Show(this, IDC_ADV_SHOW_AUTH, false);
  Show(this, IDC_ADV_SHOW_AUTH_LABEL, false);
  InitControls();
  return TRUE;
}

// Only 0, 1 and 2 have a caption; another stored number leaves the button text as it was.
void CPageAdvanceDlg::SetBgCaption(int value) {
  const CLangStrings& t = g_LangStrings;
  if (value == 0) m_BgButton.SetWindowText(t.IDS_AUTO);
  if (value == 1) m_BgButton.SetWindowText(t.IDS_ON);
  if (value == 2) m_BgButton.SetWindowText(t.IDS_OFF);
}

// Mode codes 2 and 8 show the 5 GHz region alone, 3 and 5 show both, and the other codes show the
// 2.4 GHz region alone.
void CPageAdvanceDlg::ShowRegionRows(int code) {
  const bool five = code == 2 || code == 8 || code == 3 || code == 5;
  const bool two = !(code == 2 || code == 8);
  Show(this, IDC_ADV_REGION24_LABEL, two);
  Show(this, IDC_ADV_REGION24, two);
  // An adapter without the 5 GHz band never shows its region.
  Show(this, IDC_ADV_REGION5_LABEL, five && g_b5GHzSupported);
  Show(this, IDC_ADV_REGION5, five && g_b5GHzSupported);
}

// Completes SyncData(TRUE), which does not read the MCS list. Without a selection the previous
// text is kept.
void CPageAdvanceDlg::TakeMcsText() {
  const int at = m_McsList.GetCurSel();
  if (at >= 0) m_McsList.GetLBText(at, m_McsText);
}

// Codes 7 and 9 depend on the 2.4 GHz permission and code 8 on the 5 GHz one; other codes, 5 and 6
// among them, get 1 without a look at either flag.
int CPageAdvanceDlg::Is40MHzAllowed(int code) {
  if ((code == 9 || code == 7) && !g_bHt40Allowed24G) return 0;
  if (code == 8 && !g_bHt40Allowed5G) return 0;
  return 1;
}

// The order matters: region lists must be filled before LoadSettings selects in them, and
// FillMcsList needs the MCS text that LoadSettings reads.
void CPageAdvanceDlg::InitControls() {
  m_RateTable.BuildTables();
  m_TxRateList.ResetContent();
  m_BandList.ResetContent();
  const CLangStrings& t = g_LangStrings;
  m_BandList.AddString(t.IDS_PHY_24G);
  if (g_b5GHzSupported) {
    m_BandList.AddString(t.IDS_PHY_5G);
    m_BandList.AddString(t.IDS_PHY_24_5G);
  }
  if (!g_bHtSettingSupported)
    for (int id : kHtGroup) Show(this, id, false);
  SetDlgItemText(IDC_ADV_SHOW_AUTH_LABEL, t.IDS_SHOW_AUTH_STATUS);
  FillRegionLists();

  // Without the hide dialog the region rows count as not shown and stay disabled.
  const int showRegion = g_pHideDlg ? g_pHideDlg->m_bShowCountryRegion : 0;
  Enable(this, IDC_ADV_REGION_SEPARATOR, showRegion && (g_bBgRegionSettable || g_bARegionSettable));
  Enable(this, IDC_ADV_REGION24_LABEL, showRegion && g_bBgRegionSettable);
  Enable(this, IDC_ADV_REGION24, showRegion && g_bBgRegionSettable);
  Enable(this, IDC_ADV_REGION5_LABEL, showRegion && g_bARegionSettable);
  Enable(this, IDC_ADV_REGION5, showRegion && g_bARegionSettable);
  if (!g_b5GHzSupported) {
    Show(this, IDC_ADV_REGION5_LABEL, false);
    Show(this, IDC_ADV_REGION5, false);
  }
  if (g_OsKind < OS_KIND_WIN2000) {
    Enable(this, IDC_ADV_TCP_WINDOW, false);
    Enable(this, IDC_ADV_TCP_WINDOW_LABEL, false);
  }
  LoadSettings();
  // A region the driver fixed beyond its list gets an entry of its own
  // number after the list, so that the page shows it and the apply sends
  // it: the 5 GHz list as well as the 2.4 GHz one.
  if (!g_bBgRegionSettable) AddFixedRegionEntry(m_Region24List, m_Region24);
  if (!g_bARegionSettable) AddFixedRegionEntry(m_Region5List, m_Region5);
  SetBgCaption(m_BgProtection);
  FillMcsList();
  SyncData(FALSE);
  // OnBandChange starts by reading the controls, so the loaded members have to be written to them
  // just before this call or they would be lost.
  OnBandChange();
  SyncData(FALSE);
  m_bFirstFill = 0;
  // Recorded last, once the lists are complete and the selections have settled, as the state that
  // later changes are compared with.
  g_AppliedRegion24Index = m_Region24List.GetCurSel();
  g_AppliedRegion5Index = m_Region5List.GetCurSel();
  g_AppliedBandIndex = m_BandList.GetCurSel();
}

void CPageAdvanceDlg::FillRegionLists() {
  const int family = g_ChipKind;
  const bool known = g_bUsbAdapter || g_bPciAdapter;
  DWORD region = 0;
  DWORD returned = 0;
  QueryOid(OID_KX_COUNTRY_REGION, &region, sizeof region, &returned);
  // Turns the driver's highest region number into an entry count, limited to the list length. For
  // a list of 8, a highest number of 5 gives 6 entries (0 to 5), 9 is limited to 8, and 0 means no
  // limit was given and keeps all 8.
  auto cut = [](int whole, DWORD highest) { return highest == 0 || static_cast<int>(highest) + 1 > whole ? whole : static_cast<int>(highest) + 1; };
  const int count24 = cut(8, (region >> 16) & 0xFF);

  // These chip kinds get the full lists; the driver's limits are not applied to them.
  if (known && (family == 0 || family == 1)) {
    m_Region24List.ResetContent();
    for (const char* text : kNamed24) m_Region24List.AddString(text);
    m_Region5List.ResetContent();
    for (const char* text : kFive) m_Region5List.AddString(text);
    return;
  }
  if (known && family >= 4 && family <= 10) {
    m_Region24List.ResetContent();
    for (int i = 0; i < count24; ++i) m_Region24List.AddString(kGeneric24[i]);
    std::vector<const char*> five(std::begin(kFive), std::end(kFive));
    // Kinds 4 and 5 end up with 11 entries, kinds 6 to 10 with 16. The two replaced texts differ
    // from the shared ones only in spacing, so numbers and channels stay the same.
    if (family <= 5) {
      five[4] = "4:  CH 149,153,157,161,165";
      five[5] = "5:  CH 149,153,157,161";
      five.insert(five.end(), std::begin(kFiveFirstVariantTail), std::end(kFiveFirstVariantTail));
    } else {
      five.insert(five.end(), std::begin(kFiveSecondVariantTail), std::end(kFiveSecondVariantTail));
    }
    // The limit for 5 GHz sits in the top byte and is applied after the tail is added: a value of
    // 13 keeps 14 of 16 entries.
    const int count5 = cut(static_cast<int>(five.size()), (region >> 24) & 0xFF);
    m_Region5List.ResetContent();
    for (int i = 0; i < count5; ++i) m_Region5List.AddString(five[i]);
    return;
  }
  // Families without lists of their own keep the template's items.
  m_Region24List.ResetContent();
  for (const char* text : kGeneric24) m_Region24List.AddString(text);
  m_Region5List.ResetContent();
  for (const char* text : kTemplateFive) m_Region5List.AddString(text);
}

// Copies the stored settings into the members and then into the controls. Most values missing from
// the key leave their member unchanged, and if the class key cannot be opened nothing after that
// point is touched.
void CPageAdvanceDlg::LoadSettings() {
  if (g_OsKind >= OS_KIND_WIN2000 && g_pHideDlg) {
    REGSAM access = KEY_READ;
    if (g_OsKind >= OS_KIND_XP64 && g_bWow64) access |= KEY_WOW64_64KEY;
    HKEY key = nullptr;
    if (g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, kTcpParameters, 0, access, &key) != ERROR_SUCCESS || !key) {
      m_TcpWindow = 0;
    } else {
      DWORD size = 0;
      // Only the presence of the value counts, so no data is requested; its number plays no part.
      m_TcpWindow = RegQueryValueExA(key, "TCPWindowSize", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
      RegCloseKey(key);
    }
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  CString text;
  // The stored number goes to text, is fitted, and only then becomes the mode code, so
  // g_WirelessMode agrees with the band text the page shows. The 40 MHz check below relies on that
  // code.
  if (ReadText(key, "WirelessMode", text)) WirelessModeToBandText(m_BandText, atoi(text.GetString()));
  FitWirelessModeName(m_BandText);
  g_WirelessMode = BandTextToWirelessMode(m_BandText);
  ShowRegionRows(g_WirelessMode);

  DWORD word = 0;
  if (g_bHtSettingSupported && ReadDword(key, "TransmitSetting", &word)) {
    // Unpacks the packed word. For 0x1A10, bits 11 and 12 are set, giving bandwidth 1 and guard
    // interval 1, bit 13 is clear, and bits 4 to 10 hold 33, which is automatic MCS.
    m_Bandwidth = (word >> 11) & 1;
    if (!Is40MHzAllowed(g_WirelessMode)) m_Bandwidth = 0;
    m_GuardInterval = (word >> 12) & 1;
    m_Stbc = (word >> 13) & 1;
    m_McsText = McsToText((word >> 4) & 0x7F);
    m_ExtChannel = (word >> 17) & 3;
    // Bit 20 decides where the mode is read. When set, bits 19 and 20 together give 2 or 3, so
    // 0x100000 is 2 and 0x180000 is 3; when clear, bit 16 alone gives 0 or 1.
    m_HtMode = (word & (1u << 20)) ? (word >> 19) & 3 : (word >> 16) & 1;
    g_HtSettingWord = word;
  }
  if (ReadText(key, "TXBurst", text)) m_TxBurst = atoi(text.GetString());
  if (ReadText(key, "BGProtection", text)) {
    m_BgProtection = atoi(text.GetString());
    SetBgCaption(m_BgProtection);
  }
  if (g_bBgRegionSettable) {
    if (ReadText(key, "CountryRegion", text)) m_Region24 = atoi(text.GetString()) & 0x7F;
  } else {
    // A region that cannot be set comes from the driver's word instead of the key: the low seven
    // bits of its first byte for 2.4 GHz and of its second byte for 5 GHz. For 0x8A85 that is 5
    // and 10.
    m_Region24 = static_cast<int>(g_DriverCountryRegion & 0x7F);
  }
  if (g_bARegionSettable) {
    if (ReadText(key, "CountryRegionABand", text)) m_Region5 = atoi(text.GetString()) & 0x7F;
  } else {
    m_Region5 = static_cast<int>((g_DriverCountryRegion >> 8) & 0x7F);
  }
  if (ReadText(key, "TransRate", text)) {
    m_TxRateIndex = std::max(0, atoi(text.GetString()));
    // On the first load the rate list is still empty, so this selects nothing; the index is kept
    // in the member and OnBandChange selects it after filling the list.
    m_TxRateList.SetCurSel(m_TxRateIndex);
  }
  // Unlike the values above, a missing entry resets this one to 0.
  m_ShowAuthStatus = ReadText(key, "ShowAuthStatus", text) ? atoi(text.GetString()) : 0;
  if (ReadDword(key, "CCX2Control", &word)) {
    // Bit 5 is the switch and the second byte holds the threshold without its sign. 0x4620 gives
    // fast roaming on and -70. Results from -90 to -40 are kept; a byte of 100 gives -100 and is
    // replaced by -70.
    m_FastRoaming = (word >> 5) & 1;
    m_Threshold = -static_cast<int>((word >> 8) & 0xFF);
    if (m_Threshold < -90 || m_Threshold > -40) m_Threshold = -70;
  }
  RegCloseKey(key);
  SyncData(FALSE);
}

// Selects by text. A stored MCS that the list does not offer, such as 20, falls back to the first
// entry, and m_McsText is updated with it so that member and list agree.
void CPageAdvanceDlg::FillMcsList() {
  m_McsList.ResetContent();
  for (int v : kMcsValues) m_McsList.AddString(McsToText(v));
  const int at = m_McsList.FindStringExact(-1, m_McsText);
  if (at >= 0) {
    m_McsList.SetCurSel(at);
  } else {
    m_McsList.SetCurSel(0);
    m_McsList.GetLBText(0, m_McsText);
  }
}

void CPageAdvanceDlg::ShowHtControls(int show, int code) {
  Show(this, IDC_ADV_TXRATE_LABEL, false);
  Show(this, IDC_ADV_TXRATE, false);
  // The B/G row is hidden only on adapters with 802.11n settings whose ini switch is not "1";
  // adapters without those settings keep it.
  const bool bg = !(IniIs("BgProtection", "1") == false && g_bHtSettingSupported);
  Show(this, IDC_ADV_BG_LABEL, bg);
  Show(this, IDC_ADV_BG_BUTTON, bg);
  for (int id : kHtGroup) Show(this, id, show == 1);
  const bool allowed = Is40MHzAllowed(code) != 0;
  if (show == 1) {
    for (int id : kHtGroup) Enable(this, id, true);
    // Has to follow the loop, which enables the whole group including this button.
    Enable(this, IDC_ADV_BW_AUTO, allowed);
    if (!allowed) m_Bandwidth = 0;
  }
}

// Uses the members, not the controls, so they must be read first. A combination without a rate in
// the table shows as not available.
void CPageAdvanceDlg::UpdateTxRateLabel() {
  double rate = 0;
  CString text = "Tx Rate: Not Available";
  if (m_RateTable.GetDataRate(m_Bandwidth, m_GuardInterval, TextToMcs(m_McsText), &rate))
    text.Format("Tx Rate: %.2f Mbps", rate);
  SetDlgItemText(IDC_ADV_PHY_RATE, text);
}

// Takes the numbers around the dash after the first capital H: "0: FCC, CH1-11" gives 1 and 11.
// Without a dash both ends are the same, so "5: MKK, CH14" gives 14 and 14, and an empty text
// gives 0 and 0.
void CPageAdvanceDlg::ParseRegionSpan(const CString& text, int* first, int* last) {
  std::string s = text.GetString();
  const size_t h = s.find('H');
  if (h != std::string::npos) s = s.substr(h + 1);
  const size_t dash = s.find('-'), lastDash = s.rfind('-');
  *first = atoi(dash == std::string::npos ? s.c_str() : s.substr(0, dash).c_str());
  *last = atoi(lastDash == std::string::npos ? s.c_str() : s.substr(lastDash + 1).c_str());
}

void CPageAdvanceDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  // Loading again on each showing replaces edits that were not stored.
  LoadSettings();
  SyncData(FALSE);
  // Setting a timer under the same id replaces the running one, so repeated showing does not add
  // timers. It runs until OnDestroy.
  SetTimer(kHtTimer, 1000, nullptr);
}

// Reads the ini switch again on each tick, so the 802.11n group appears or disappears while the
// page is open. The four codes are the same ones OnBandChange tests and must be kept in step with
// it.
void CPageAdvanceDlg::OnTimer(UINT_PTR id) {
  if (id != kHtTimer) return;
  const int code = BandTextToWirelessMode(m_BandText);
  if (code == 5 || code == 6 || code == 8 || code == 9) ShowHtControls(HtSettingShown() ? 1 : 0, code);
}

void CPageAdvanceDlg::OnDestroy() {
  KillTimer(kHtTimer);
  CResizeDlg::OnDestroy();
}

void CPageAdvanceDlg::OnBandChange() {
  SyncData(TRUE);
  TakeMcsText();
  m_TxRateList.ResetContent();
  // Hides the group first; only the codes tested further down bring it back.
  ShowHtControls(0, 0);
  const int code = BandTextToWirelessMode(m_BandText);
  ShowRegionRows(code);
  const CLangStrings& t = g_LangStrings;
  if (code == 2) {
    for (const CString* s : {&t.IDS_AUTO, &t.IDS_6MBPS, &t.IDS_9MBPS, &t.IDS_12MBPS, &t.IDS_18MBPS, &t.IDS_24MBPS,
                             &t.IDS_36MBPS, &t.IDS_48MBPS, &t.IDS_54MBPS})
      m_TxRateList.AddString(*s);
    m_BgProtection = 0;
    // This band's list has 9 entries against 13 for the others, so an index of 9 to 12 carried
    // over has no entry here and becomes automatic.
    if (m_TxRateIndex > 8) m_TxRateIndex = 0;
  } else {
    for (const CString* s : {&t.IDS_AUTO, &t.IDS_1MBPS, &t.IDS_2MBPS, &t.IDS_55MBPS, &t.IDS_11MBPS, &t.IDS_6MBPS,
                             &t.IDS_9MBPS, &t.IDS_12MBPS, &t.IDS_18MBPS, &t.IDS_24MBPS, &t.IDS_36MBPS, &t.IDS_48MBPS,
                             &t.IDS_54MBPS})
      m_TxRateList.AddString(*s);
  }
  if (code == 5 || code == 6 || code == 8 || code == 9) {
    UpdateTxRateLabel();
    ShowHtControls(HtSettingShown() ? 1 : 0, code);
  }
  m_TxRateList.SetCurSel(m_TxRateIndex);
  // Needed before the next call, which begins by reading the controls back into the members.
  SyncData(FALSE);
  OnRegion24Change();
}

// Chooses the channel width from the region, overriding the current choice. It also runs at the
// end of each band change.
void CPageAdvanceDlg::OnRegion24Change() {
  SyncData(TRUE);
  TakeMcsText();
  int first = 0, last = 0;
  CString text;
  const int at = m_Region24List.GetCurSel();
  if (at >= 0) m_Region24List.GetLBText(at, text);
  ParseRegionSpan(text, &first, &last);
  if (!Is40MHzAllowed(g_WirelessMode))
    m_Bandwidth = 0;
  else
    m_Bandwidth = last - first >= 4 ? 1 : 0;
  SyncData(FALSE);
}

void CPageAdvanceDlg::OnRateChoice() {
  SyncData(TRUE);
  TakeMcsText();
  UpdateTxRateLabel();
}

// These choices do not enter the rate calculation, so the label needs no update.
void CPageAdvanceDlg::OnHtChoice() { SyncData(TRUE); }

// The menu choice lives in m_BgProtection and the caption alone, so each of the three handlers
// must set both.
void CPageAdvanceDlg::OnBgAuto() {
  m_BgProtection = 0;
  SetBgCaption(0);
}
void CPageAdvanceDlg::OnBgOn() {
  m_BgProtection = 1;
  SetBgCaption(1);
}
void CPageAdvanceDlg::OnBgOff() {
  m_BgProtection = 2;
  SetBgCaption(2);
}

void CPageAdvanceDlg::OnFastRoaming() {
  SyncData(TRUE);
  // Switching fast roaming off puts the default threshold back; the write that follows also
  // disables the edit.
  if (!m_FastRoaming) m_Threshold = -70;
  SyncData(FALSE);
}

// An emptied field is set to 0. Writing that text raises this notification again, but the length
// is then no longer zero and the nested call returns at once. The window check covers
// notifications that arrive before the edit is attached.
void CPageAdvanceDlg::OnThresholdChange() {
  if (!m_ThresholdEdit.m_hWnd || m_ThresholdEdit.GetWindowTextLength() != 0) return;
  m_Threshold = 0;
  SyncData(FALSE);
}

}  // namespace corvina
