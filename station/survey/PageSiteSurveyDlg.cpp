/*
 * Lists the networks found by a scan and starts connecting to one or adding it to a profile.
 * FillList sorts the shared g_pSiteList in place, copies it to the page's own buffer and builds
 * m_Rows, whose entries are offsets into that copy. The list control holds no texts: it asks for
 * each cell through OnGetItemInfo. A timer tick marks the connected row and then enables or
 * disables the buttons. m_bRefillPending links the two: it asks for a refill once no scan is
 * running, and keeps the controls disabled until then.
 */
#include "station/survey/PageSiteSurveyDlg.h"

#include <algorithm>
#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/BssIeParser.h"
#include "station/device/BssidList.h"
#include "station/device/OsHelpers.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/resources/SurveyDialogs.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "station/survey/LanguageFont.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/APDetailInfoDlg.h"

namespace corvina {

namespace {

// Fractions of the list's width, together 0.98. This array, the titles and the formats are indexed
// by the same column number and must keep the same order.
constexpr double kColumnWidths[kSurveyColumnCount] = {0.04, 0.27, 0.03, 0.04, 0.02, 0.03,
                                                       0.03, 0.03, 0.04, 0.08, 0.37};
const char* const kColumnTitles[kSurveyColumnCount] = {
    "Connected Icon", "SSID", "Network Type", "Channel", "a Icon", "b Icon",
    "g Icon",         "n Icon", "Security Icon", "", "Signal"};
constexpr int kColumnFormats[kSurveyColumnCount] = {LVCFMT_CENTER, LVCFMT_LEFT,   LVCFMT_CENTER, LVCFMT_LEFT,
                                                    LVCFMT_CENTER, LVCFMT_CENTER, LVCFMT_CENTER, LVCFMT_CENTER,
                                                    LVCFMT_CENTER, LVCFMT_CENTER, LVCFMT_CENTER};

// Copies the fixed part of an entry out of the byte buffer, where it may lie at an unaligned
// address. The information elements behind it are not included, so parsers get the raw entry
// instead.
NDIS_WLAN_BSSID_EX Header(const BYTE* entry) {
  NDIS_WLAN_BSSID_EX e{};
  std::memcpy(&e, entry, kBssidExHeaderSize);
  return e;
}

// Stops at the first zero byte, so a hidden network that sends zeros as its name gives an empty
// text.
CString SsidText(const NDIS_802_11_SSID& ssid) {
  const ULONG n = std::min<ULONG>(ssid.SsidLength, 32);
  const char* bytes = reinterpret_cast<const char*>(ssid.Ssid);
  return CString(std::string(bytes, strnlen(bytes, n)).c_str());
}

CString SecuritySummary(const BYTE* entry, size_t bytes) { return ParseBssIE(entry, bytes, kBssIeSecurity).c_str(); }

bool HasGOnlyRate(const NDIS_WLAN_BSSID_EX& e) {
  if (e.NetworkTypeInUse != 3) return false;
  for (BYTE rate : e.SupportedRates)
    if (rate == 0x8C || rate == 0x92 || rate >= 0x98) return true;
  return false;
}

}  // namespace

// The values are COLORREFs with blue in the high byte, so the steps run from blue through green
// and yellow to red. The limits belong to the lower step: 75 is green and 76 is blue.
COLORREF SurveySignalColor(int percent) {
  if (percent > 75) return 0xC87814;
  if (percent > 50) return 0x46F064;
  if (percent > 25) return 0x32E6FA;
  return 0x2828F0;
}

BEGIN_MESSAGE_MAP(CPageSiteSurveyDlg, CResizeDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CPageSiteSurveyDlg::IDC_RESCAN, &CPageSiteSurveyDlg::OnRescan)
ON_BN_CLICKED(CPageSiteSurveyDlg::IDC_CONNECT, &CPageSiteSurveyDlg::OnConnect)
ON_BN_CLICKED(CPageSiteSurveyDlg::IDC_ADD_PROFILE, &CPageSiteSurveyDlg::OnAddToProfile)
ON_CONTROL_RANGE(BN_CLICKED, CPageSiteSurveyDlg::IDC_SORT_SSID, CPageSiteSurveyDlg::IDC_SORT_SIGNAL,
                 &CPageSiteSurveyDlg::OnSortChange)
ON_BN_CLICKED(CPageSiteSurveyDlg::IDC_SHOW_DBM, &CPageSiteSurveyDlg::OnShowDbm)
ON_NOTIFY(NM_CLICK, CPageSiteSurveyDlg::IDC_LIST, &CPageSiteSurveyDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, CPageSiteSurveyDlg::IDC_LIST, &CPageSiteSurveyDlg::OnListDblClick)
ON_MESSAGE(UM_SCAN_READY, &CPageSiteSurveyDlg::OnScanReady)
ON_MESSAGE(UM_EAP_CONFIG_DONE, &CPageSiteSurveyDlg::OnEapConfigDone)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CPageSiteSurveyDlg::OnGetItemInfo)
END_MESSAGE_MAP()

CPageSiteSurveyDlg::CPageSiteSurveyDlg(CWnd* parent) : CStationPage(IDD, parent) {
  RegisterSurveyDialogs();
  // The buffer stays locked for the life of the page, so m_pListCopy can be used directly. If the
  // allocation fails the pointer is null, and FillList and RowEntry then give no rows.
  m_hListCopy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kScanBufferSize);
  m_pListCopy = m_hListCopy ? static_cast<BYTE*>(GlobalLock(m_hListCopy)) : nullptr;
  ResetPending();
}

CPageSiteSurveyDlg::~CPageSiteSurveyDlg() {
  ReleasePending();
  if (m_hListCopy) {
    GlobalUnlock(m_hListCopy);
    GlobalFree(m_hListCopy);
  }
}

void CPageSiteSurveyDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, m_List);
  DDX_Control(dx, IDC_SORT_SSID, m_SortButtons[0]);
  DDX_Control(dx, IDC_SORT_CHANNEL, m_SortButtons[1]);
  DDX_Control(dx, IDC_SORT_SIGNAL, m_SortButtons[2]);
  DDX_Control(dx, IDC_SHOW_DBM, m_ShowDbmButton);
  DDX_Control(dx, IDC_SEPARATOR, m_Separator);
  DDX_Control(dx, IDC_RESCAN, m_BtnRescan);
  DDX_Control(dx, IDC_CONNECT, m_BtnConnect);
  DDX_Control(dx, IDC_ADD_PROFILE, m_BtnAddProfile);
  // The radios and the check box are the button kit's: their checks live
  // in the kit, not in the button controls.
  if (dx->m_bSaveAndValidate) {
    // If no radio is checked, the earlier order stays.
    for (int i = 0; i < 3; ++i)
      if (m_SortButtons[i].GetCheck()) m_SortOrder = i;
    // This flag is global: the link status page reads it too when it picks its captions.
    g_bShowDbm = m_ShowDbmButton.GetCheck();
  } else {
    for (int i = 0; i < 3; ++i) m_SortButtons[i].SetCheck(i == m_SortOrder);
    m_ShowDbmButton.SetCheck(g_bShowDbm);
  }
}

BOOL CPageSiteSurveyDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);

  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_SORT_LABEL, t.IDS_SITESUR_SORTBY);
  ShowControlText(this, IDC_SSID_LABEL, t.IDS_SITESUR_SSID);
  ShowControlText(this, IDC_CHANNEL_LABEL, t.IDS_SITESUR_CHANNEL);
  ShowControlText(this, IDC_SIGNAL_LABEL, t.IDS_SITESUR_SIGNAL);
  ShowControlText(this, IDC_SHOW_DBM_LABEL, t.IDS_SHOW_DBM);
  for (int id : {IDC_SORT_SSID, IDC_SORT_CHANNEL, IDC_SORT_SIGNAL, IDC_SHOW_DBM}) ShowControl(this, id, nullptr);
  ShowControlText(this, IDC_SEPARATOR, t.IDS_SITESUR_AP_LIST);
  ShowControlText(this, IDC_RESCAN, t.IDS_SITESUR_RESCAN);
  ShowControlText(this, IDC_CONNECT, t.IDS_SITESUR_CONNECT);
  ShowControlText(this, IDC_ADD_PROFILE, t.IDS_SITESUR_ADDPRO);
  for (CButtonST& b : m_SortButtons) b.SetIcon(IDI_RADIO_ON, IDI_RADIO_OFF);
  m_ShowDbmButton.SetIcon(IDI_CHECK_ON, IDI_CHECK_OFF);
  m_ShowDbmButton.SetColor(CButtonST::BTNST_COLOR_FG_IN, 0xFF0000);
  m_ShowDbmButton.SetColor(CButtonST::BTNST_COLOR_FG_OUT, 0x000000);
  for (int id : {IDC_SORT_LABEL, IDC_SORT_SSID, IDC_SORT_CHANNEL, IDC_SORT_SIGNAL, IDC_SHOW_DBM, IDC_SSID_LABEL,
                 IDC_CHANNEL_LABEL, IDC_SIGNAL_LABEL, IDC_SHOW_DBM_LABEL, IDC_SEPARATOR, IDC_LIST, IDC_RESCAN,
                 IDC_CONNECT, IDC_ADD_PROFILE})
    if (CWnd* c = GetDlgItem(id)) c->SetFont(&m_Font, FALSE);
  for (CShadeButtonST* b : {&m_BtnRescan, &m_BtnConnect, &m_BtnAddProfile}) b->SetShade(2, 8, 10, 0, 0);

  m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  m_Images.Create(IDB_SURVEY_IMAGES, 16, 24, 0xFFFFFF);
  m_List.SetImageList(&m_Images, LVSIL_SMALL);
  RECT r = {};
  m_List.GetWindowRect(&r);
  const int width = r.right - r.left;
  // The width is measured from the control at this point, so the columns do not follow a later
  // change of size.
  for (int c = 0; c < kSurveyColumnCount; ++c)
    m_List.InsertColumn(c, kColumnTitles[c], kColumnFormats[c], static_cast<int>(width * kColumnWidths[c]));
  UpdateData(FALSE);

  if (g_pHideDlg) {
    int softwareOn = 0, hardwareOn = 0;
    // Updates the shared flag just when the query succeeds; otherwise the last known state stands.
    if (g_pHideDlg->m_Wlan.GetRadioState(&softwareOn, &hardwareOn) == ERROR_SUCCESS) g_bRadioOn = softwareOn;
  }
  // Shows what earlier scans have found right away, then asks for a new scan whose results replace
  // it later.
  if (g_bRadioOn == 1) {
    MergeAndFill();
    OnRescan();
  }
  UpdateButtons();
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
  return TRUE;
}

void CPageSiteSurveyDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  CResizeDlg::OnDestroy();
}

// Mixed networks go to their WPA2 class, so "WPA-PSK+WPA2-PSK" counts as WPA2-PSK. UpdateButtons
// compares the result against a range, so the order of the SECURITY_ values matters as well.
int CPageSiteSurveyDlg::ClassifySecurity(const CString& auth) {
  if (auth == "WPA") return SECURITY_WPA;
  if (auth == "WPA-PSK") return SECURITY_WPA_PSK;
  if (auth == "WPA-NONE") return SECURITY_WPA_NONE;
  if (auth == "WPA2" || auth == "WPA+WPA2") return SECURITY_WPA2;
  if (auth == "WPA2-PSK" || auth == "WPA-PSK+WPA2-PSK") return SECURITY_WPA2_PSK;
  if (auth == "WAPI-PSK") return SECURITY_WAPI_PSK;
  if (auth == "WAPI-CA") return SECURITY_WAPI_CA;
  return SECURITY_OTHER;
}

// Merges first, because FillList takes its rows from the shared list.
void CPageSiteSurveyDlg::MergeAndFill() {
  if (g_pHideDlg) g_pHideDlg->MergeScanList();
  FillList();
}

LRESULT CPageSiteSurveyDlg::OnScanReady(WPARAM, LPARAM) {
  MergeAndFill();
  return 0;
}

// Drops the old rows before anything else, since their offsets refer to the buffer that is about
// to be overwritten. It does not mark the connected row; RefreshConnected does that.
void CPageSiteSurveyDlg::FillList() {
  m_Rows.clear();
  SortSiteList(m_SortOrder);
  if (m_List.m_hWnd) m_List.DeleteAllItems();
  if (!m_pListCopy) return;
  // Rows refer to this copy, so a later merge into the shared list cannot move entries under rows
  // that are already shown.
  if (g_pSiteList)
    std::memcpy(m_pListCopy, g_pSiteList, kScanBufferSize);
  else
    std::memset(m_pListCopy, 0, kScanBufferSize);

  for (const auto& [at, length] : BssidListEntries(m_pListCopy, kScanBufferSize)) {
    const NDIS_WLAN_BSSID_EX e = Header(m_pListCopy + at);
    if (length < kBssidExHeaderSize + e.IELength) continue;  // malformed: no row
    const BYTE* entry = m_pListCopy + at;
    SurveyRow row;
    row.Entry = at;
    row.Ssid = SsidText(e.Ssid);
    const int channel = FrequencyToChannel(e.Configuration.DSConfig);
    // A frequency that maps to no channel leaves the text blank.
    if (channel >= 0) row.Channel.Format("%u", static_cast<unsigned>(channel));
    row.GOnly = HasGOnlyRate(e) ? 1 : 0;

    CStringArray ht;
    SplitString(ParseBssIE(entry, length, kBssIeHt).c_str(), ";", ht);
    CStringArray wps;
    SplitString(ParseBssIE(entry, length, kBssIeWps).c_str(), ";", wps);
    // Field 54 of the HT answer and field 8 of the WPS answer are read next, so both lists must be
    // at least that long. A shorter answer ends the fill, and the rows built so far stay.
    if (ht.GetSize() < 55 || wps.GetSize() < 9) break;
    row.Ht = ht[54] == "TRUE" ? 1 : 0;
    row.Wps = wps[8] == "TRUE" ? 1 : 0;
    const CString summary = SecuritySummary(entry, length);
    // A network counts as secured if either its privacy flag or its information elements say so.
    // The condition applies to the whole "or", not just to its second half.
    row.Secured = e.Privacy != 0 || summary != "Unknown;None" ? 1 : 0;
    if (row.Secured) row.WapiKind = summary == "WAPI-PSK;SMS4" ? 1 : summary == "WAPI-CA;SMS4" ? 2 : 0;
    row.Infrastructure = static_cast<int>(e.InfrastructureMode);
    row.NetworkType = static_cast<int>(e.NetworkTypeInUse);
    // The remainder keeps the sign, so -65 stays -65, and the result lies between -100 and 100.
    row.Signal = e.Rssi % 101;
    m_Rows.push_back(row);
  }
  if (!m_List.m_hWnd) return;
  SetRedraw(FALSE);
  // The rows must be complete by now: once the control has a count, it may ask for any of their
  // cells.
  m_List.SetItemCount(static_cast<int>(m_Rows.size()));
  SetRedraw(TRUE);
  RedrawVisibleRows();
}

void CPageSiteSurveyDlg::RedrawVisibleRows() {
  if (!m_List.m_hWnd) return;
  const int top = m_List.GetTopIndex();
  m_List.RedrawItems(top, top + m_List.GetCountPerPage());
}

// The pointer leads into m_pListCopy and is good until the next FillList. SelectRow makes a copy
// for anything that must last longer.
const NDIS_WLAN_BSSID_EX* CPageSiteSurveyDlg::RowEntry(int row) const {
  if (row < 0 || row >= static_cast<int>(m_Rows.size()) || !m_pListCopy) return nullptr;
  return reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(m_pListCopy + m_Rows[static_cast<size_t>(row)].Entry);
}

// Answers the list's request for one cell by filling the structure passed in wParam. A case that
// sets nothing leaves the cell without an icon or text of its own.
LRESULT CPageSiteSurveyDlg::OnGetItemInfo(WPARAM wParam, LPARAM) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  if (!cell) return 0;
  // Brings m_SortOrder and g_bShowDbm in line with the radios and the check box before the signal
  // column reads the flag.
  UpdateData(TRUE);
  cell->m_textStyle.m_bold = 0;
  cell->m_textStyle.m_italic = 0;
  // The control's count and m_Rows can differ for a moment, so the index is checked before it is
  // used.
  if (cell->m_item < 0 || cell->m_item >= static_cast<int>(m_Rows.size())) return 0;
  const SurveyRow& row = m_Rows[static_cast<size_t>(cell->m_item)];
  auto image = [&](int id) {
    cell->m_image.m_imageID = id;
    cell->m_image.m_imageList = &m_Images;
    cell->m_image.m_noSelection = 0;
  };
  const int percent = RssiToPercent(row.Signal);
  switch (cell->m_subitem) {
    case COL_CONNECTED:
      if (row.Connected) image(IMG_CONNECTED);
      break;
    case COL_SSID:
      cell->m_text = row.Ssid;
      break;
    case COL_NETWORK_TYPE:
      // The infrastructure mode serves directly as the index of the icon in the image list.
      image(row.Infrastructure);
      break;
    case COL_CHANNEL:
      cell->m_text = row.Channel;
      break;
    case COL_BAND_A:
      // Network types follow NDIS: 0 is FH, 1 is DS, 2 is 5 GHz OFDM and 3 is 2.4 GHz OFDM. A type
      // 3 network gets both the b and the g icon, unless a basic OFDM rate shuts 802.11b stations
      // out.
      if (row.NetworkType == 2) image(IMG_BAND_A);
      break;
    case COL_BAND_B:
      if (!row.GOnly && (row.NetworkType == 0 || row.NetworkType == 1 || row.NetworkType == 3)) image(IMG_BAND_B);
      break;
    case COL_BAND_G:
      if (row.NetworkType == 3) image(IMG_BAND_G);
      break;
    case COL_BAND_N:
      if (row.Ht) image(IMG_HT);
      break;
    case COL_SECURITY:
      // One icon has to stand for several properties, so WAPI comes before WPS and WPS before the
      // plain secured mark.
      if (row.WapiKind > 0)
        image(IMG_WAPI);
      else if (row.Wps)
        image(IMG_WPS);
      else if (row.Secured)
        image(IMG_SECURED);
      break;
    case COL_SIGNAL_TEXT:
      if (g_bShowDbm)
        cell->m_text.Format("%d dBm", row.Signal);
      else
        cell->m_text.Format("%d%%", percent);
      break;
    case COL_SIGNAL_BAR:
      cell->m_progressBar.m_maxvalue = 100;
      cell->m_progressBar.m_value = percent;
      cell->m_progressBar.m_edge = 3;
      cell->m_progressBar.m_fillColor = SurveySignalColor(percent);
      break;
    default:
      break;
  }
  return 0;
}

// The refresh runs first because it can change the rows, the radio flag and m_bRefillPending, and
// UpdateButtons decides by these.
void CPageSiteSurveyDlg::OnTimer(UINT_PTR) {
  RefreshConnected();
  UpdateButtons();
}

// Carries out a pending refill, follows a change of the radio switch and moves the connected mark.
// While a refill waits for a running scan it returns early and leaves the list as it stands.
void CPageSiteSurveyDlg::RefreshConnected() {
  if (m_bRefillPending) {
    if (g_bScanPending) return;
    FillList();
    m_bRefillPending = 0;
  }
  CWlanInterface* wlan = g_pHideDlg ? &g_pHideDlg->m_Wlan : nullptr;
  int connected = 0;
  if (wlan) wlan->IsConnected(&connected);
  int softwareOn = 0, hardwareOn = 0;
  // Acts just on a change against the last known state. g_pHideDlg needs no check in here, as wlan
  // was taken from it.
  if (wlan && wlan->GetRadioState(&softwareOn, &hardwareOn) == ERROR_SUCCESS && softwareOn != g_bRadioOn) {
    CCorvinaDlg* main = g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
    if (main && main->m_pRadioButton)
      main->m_pRadioButton->SetBitmaps(softwareOn ? IDB_RADIO_ON : IDB_RADIO_OFF, kStripTransparent);
    MergeAndFill();
    g_bRadioOn = softwareOn;
  }

  int mark = -1;
  static const BYTE kZero[6] = {};
  if (connected && g_bRadioOn && std::memcmp(g_CurrentBssid, kZero, 6) != 0 && wlan) {
    int channel = -1;
    int infrastructure = 1;
    wlan->GetChannel(&channel);
    wlan->IsInfrastructure(&infrastructure);
    m_bRefillPending = 0;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
      const NDIS_WLAN_BSSID_EX e = Header(m_pListCopy + m_Rows[i].Entry);
      // One access point address can appear in several rows. A row with the right BSSID and mode
      // becomes the provisional mark, and the search ends when the channel and SSID fit as well.
      // Without such a row, the last provisional one keeps the mark.
      if (std::memcmp(e.MacAddress, g_CurrentBssid, 6) != 0 ||
          static_cast<int>(e.InfrastructureMode) != infrastructure)
        continue;
      mark = static_cast<int>(i);
      if (FrequencyToChannel(e.Configuration.DSConfig) != channel) continue;
      const CString cell = m_Rows[i].Ssid;
      const size_t currentLength = std::min<ULONG>(g_CurrentSsid.SsidLength, 32);
      // If either name is empty, as with a hidden network, BSSID, mode and channel are enough.
      if (currentLength == 0 || cell.IsEmpty()) break;
      // The same bytes over the longer of the two, the shorter padded with
      // zeros.
      BYTE a[32] = {}, b[32] = {};
      std::memcpy(a, static_cast<LPCSTR>(cell), std::min<size_t>(cell.GetLength(), 32));
      std::memcpy(b, g_CurrentSsid.Ssid, currentLength);
      // Comparing over the longer length keeps a prefix from matching: "abc" against "abcd"
      // compares four bytes, a zero against 'd'.
      const size_t n = std::max<size_t>(std::min<size_t>(cell.GetLength(), 32), currentLength);
      if (std::memcmp(a, b, n) == 0) break;
    }
  }
  if (!g_bRadioOn) {
    m_Rows.clear();
    if (m_List.m_hWnd) m_List.SetItemCount(0);
  }
  // Clears the old marks before setting the new one, so at most one row is connected. The link
  // status page relies on this when it takes the first marked row.
  for (SurveyRow& row : m_Rows) row.Connected = 0;
  if (mark >= 0 && mark < static_cast<int>(m_Rows.size()) && connected) m_Rows[static_cast<size_t>(mark)].Connected = 1;
  RedrawVisibleRows();
}

// Decides which controls can be used, from the radio, the AutoConfig service, a pending refill and
// the selected network's security. It also notices the end of the quiet window after a connect.
void CPageSiteSurveyDlg::UpdateButtons() {
  const int quiet = IsInConnectQuietWindow() ? 1 : 0;
  if (quiet) m_bRefillPending = 0;
  // True just once, on the first call after the quiet window closes, so a single scan is
  // requested. That is why m_bPrevQuiet may be updated only after this test.
  if (m_bPrevQuiet == 1 && quiet == 0) {
    m_bRefillPending = 1;
    if (g_pHideDlg) g_pHideDlg->RequestScan();
  }
  m_bPrevQuiet = quiet;

  const int service = g_pHideDlg ? g_pHideDlg->m_Wlan.IsAutoConfigAvailable() : 0;
  if (service == 0) MergeAndFill();

  // The service answer is compared with 1, so a result other than 0 or 1 disables the controls as
  // well.
  const BOOL controls = g_bRadioOn && !m_bRefillPending && service == 1;
  for (int id : {IDC_RESCAN, IDC_SORT_SSID, IDC_SORT_CHANNEL, IDC_SORT_SIGNAL, IDC_SHOW_DBM, IDC_SORT_LABEL,
                 IDC_SSID_LABEL, IDC_CHANNEL_LABEL, IDC_SIGNAL_LABEL, IDC_SHOW_DBM_LABEL, IDC_SEPARATOR})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(controls);

  bool connect = service == 1 && !m_bRefillPending && g_bRadioOn && !m_Rows.empty() &&
                 m_SecurityClass != SECURITY_WPA_NONE;
  // The WPA to WPA2-PSK classes are tested as a range; WPA and WAPI each need support of their
  // own.
  if (m_SecurityClass >= SECURITY_WPA && m_SecurityClass <= SECURITY_WPA2_PSK && !g_bWpaSupported) connect = false;
  if ((m_SecurityClass == SECURITY_WAPI_PSK || m_SecurityClass == SECURITY_WAPI_CA) && !g_bWapiSupported)
    connect = false;
  // Adding a profile asks for more than connecting does: administrator rights or the setting that
  // lets standard users change profiles.
  const bool allowed = g_bAdministrator || (g_pHideDlg && g_pHideDlg->GetAllowStandardUserSetProfile());
  if (CWnd* c = GetDlgItem(IDC_CONNECT)) c->EnableWindow(connect);
  if (CWnd* c = GetDlgItem(IDC_ADD_PROFILE)) c->EnableWindow(connect && allowed);
}

// Reorders the shared scan list and its last-seen times together, as the two are matched by
// position. Takes at most kSiteListMaxEntries entries, the size of the times array, and works out
// the order as indexes before any entry is moved.
void CPageSiteSurveyDlg::SortSiteList(int order) {
  if (!g_pSiteList) return;
  const auto entries = BssidListEntries(g_pSiteList, kScanBufferSize);
  if (entries.empty()) return;
  const size_t n = std::min<size_t>(entries.size(), kSiteListMaxEntries);

  // One key per entry, then a stable order by key: equal keys keep their
  // entry order. The SSID order compares without case; an SSID that sorts
  // equal takes the first entry not yet placed with exactly that text.
  std::vector<size_t> placed(n);
  for (size_t i = 0; i < n; ++i) placed[i] = i;
  if (order == SORT_BY_SSID) {
    CSortStringArray texts;
    for (size_t i = 0; i < n; ++i) texts.Add(SsidText(Header(g_pSiteList + entries[i].first).Ssid));
    CSortStringArray sorted;
    for (INT_PTR i = 0; i < texts.GetSize(); ++i) sorted.Add(texts[i]);
    sorted.Sort();
    // Keeps entries with equal names apart. For "b", "a", "b" the sorted texts are "a", "b", "b"
    // and placed becomes 1, 0, 2; without the flags, both "b" slots would take entry 0 and entry 2
    // would be lost.
    std::vector<bool> taken(n, false);
    for (INT_PTR s = 0; s < sorted.GetSize(); ++s) {
      for (size_t i = 0; i < n; ++i) {
        if (taken[i] || texts[static_cast<INT_PTR>(i)] != sorted[s]) continue;
        taken[i] = true;
        placed[static_cast<size_t>(s)] = i;
        break;
      }
    }
  } else {
    // A frequency outside the channel table sorts last by channel: every
    // entry keeps its place in the list.
    auto key = [&](size_t i) -> long long {
      const NDIS_WLAN_BSSID_EX e = Header(g_pSiteList + entries[i].first);
      if (order == SORT_BY_CHANNEL) {
        const int channel = FrequencyToChannel(e.Configuration.DSConfig);
        return channel < 0 ? 0x7FFFFFFFLL : channel;
      }
      // The sort is ascending, so the sign is turned: -40 becomes 40 and comes before -70, which
      // becomes 70.
      return -static_cast<long long>(e.Rssi);  // strongest first
    };
    std::stable_sort(placed.begin(), placed.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  }

  std::vector<BYTE> sorted(kScanBufferSize, 0);
  FILETIME seen[kSiteListMaxEntries] = {};
  // The list begins with a four-byte count, and the entries follow one after another at their own
  // lengths. The count is written after the loop.
  size_t used = 4;
  for (size_t slot = 0; slot < n; ++slot) {
    const auto& [at, length] = entries[placed[slot]];
    std::memcpy(sorted.data() + used, g_pSiteList + at, length);
    used += length;
    seen[slot] = g_SiteLastSeen[placed[slot]];
  }
  const ULONG count = static_cast<ULONG>(n);
  std::memcpy(sorted.data(), &count, 4);
  // Replaces the whole buffer, so the zeroed rest also wipes what lay behind the last entry.
  std::memcpy(g_pSiteList, sorted.data(), kScanBufferSize);
  std::memset(g_SiteLastSeen, 0, sizeof g_SiteLastSeen);
  std::memcpy(g_SiteLastSeen, seen, sizeof seen);
}

int CPageSiteSurveyDlg::FocusedRow() const {
  if (!m_List.m_hWnd) return -1;
  const int count = m_List.GetItemCount();
  for (int i = 0; i < count; ++i)
    if (m_List.GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED) return i;
  return -1;
}

// Copies the row's entry into m_SelectedNetwork, so the choice outlives the next FillList. An
// entry begins with its own length, which sets how many bytes are taken. Returns false, with the
// old selection kept, if there is no such row.
bool CPageSiteSurveyDlg::SelectRow(int row) {
  const NDIS_WLAN_BSSID_EX* entry = RowEntry(row);
  if (!entry) return false;
  ULONG length = 0;
  std::memcpy(&length, entry, 4);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(entry);
  m_SelectedNetwork.assign(bytes, bytes + length);
  return true;
}

// Works on the copy made by SelectRow, so that must run first. A summary such as "WAPI-PSK;SMS4"
// is split into the authentication and cipher texts; with fewer than two fields it returns false
// and leaves the earlier values.
bool CPageSiteSurveyDlg::ReadSelectedSecurity() {
  if (m_SelectedNetwork.size() < kBssidExHeaderSize) return false;
  CStringArray fields;
  SplitString(SecuritySummary(m_SelectedNetwork.data(), m_SelectedNetwork.size()), ";", fields);
  if (fields.GetSize() < 2) return false;
  m_AuthText = fields[0];
  m_CipherText = fields[1];
  const NDIS_WLAN_BSSID_EX e = Header(m_SelectedNetwork.data());
  m_bSecured = e.Privacy != 0 || m_AuthText + ";" + m_CipherText != "Unknown;None" ? 1 : 0;
  m_SecurityClass = ClassifySecurity(m_AuthText);
  return true;
}

void CPageSiteSurveyDlg::OnRescan() {
  // Set before the button update, so the controls go grey at once and stay so until
  // RefreshConnected has refilled the list.
  m_bRefillPending = 1;
  if (g_pHideDlg) g_pHideDlg->RequestScan();
  UpdateButtons();
}

// The order is the distance of the radio's ID from IDC_SORT_SSID, so the three IDs must be
// consecutive and follow the SORT_BY_ values.
void CPageSiteSurveyDlg::OnSortChange(UINT id) {
  // A click on a radio checks it and no other, also when it was checked.
  m_SortOrder = static_cast<int>(id) - IDC_SORT_SSID;
  UpdateData(FALSE);
  // Asks for no scan: the next timer tick calls FillList, which sorts the present list in the new
  // order.
  m_bRefillPending = 1;
}

void CPageSiteSurveyDlg::OnShowDbm() {
  // Takes the new check into g_bShowDbm before the redraw, during which the signal cells read it.
  UpdateData(TRUE);
  RedrawVisibleRows();
}

// Stores the clicked network and its security class, then updates the buttons at once, since the
// class decides whether Connect and Add to Profile are available.
void CPageSiteSurveyDlg::OnListClick(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  const int row = FocusedRow();
  if (row < 0 || m_Rows.empty() || !SelectRow(row)) return;
  ReadSelectedSecurity();
  UpdateButtons();
}

void CPageSiteSurveyDlg::OnListDblClick(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  const int row = FocusedRow();
  if (row < 0) {
    ShowMessageBox(g_LangStrings.IDS_NOSELECTEDITEM);
    return;
  }
  const NDIS_WLAN_BSSID_EX* entry = RowEntry(row);
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  if (!entry || !main) return;
  auto* detail = static_cast<CAPDetailInfoDlg*>(main->Panel(PANEL_AP_DETAIL));
  if (!detail) return;
  // Hidden first, so that showing it again reads the new entry.
  if (detail->IsWindowVisible()) detail->ShowWindow(SW_HIDE);
  // The detail panel borrows the entry; the page's list copy still owns it.
  detail->m_pEntry = entry;
  ShowMainPanel(PANEL_AP_DETAIL);
  g_bExpanded = 0;
  main->OnBtnMore();
}

// Reads the selection again from the focused row instead of relying on an earlier click, then
// fills the profile editor before its panel is shown.
void CPageSiteSurveyDlg::OnAddToProfile() {
  const int row = FocusedRow();
  if (row < 0) {
    ShowMessageBox(g_LangStrings.IDS_NOSELECTEDITEM);
    return;
  }
  if (m_Rows.empty() || !SelectRow(row) || !ReadSelectedSecurity()) return;
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  if (!main) return;
  // A new profile prepared with what the chosen network asks for.
  auto* editor = dynamic_cast<CProfileEditorDlg*>(main->Panel(PANEL_PROFILE_EDITOR));
  // The sub-pages are preset just when the editor window exists, and each is checked on its own
  // because it may be missing. The panel is opened in either case.
  if (editor && editor->m_hWnd && m_SelectedNetwork.size() >= kBssidExHeaderSize) {
    NDIS_WLAN_BSSID_EX e{};
    std::memcpy(&e, m_SelectedNetwork.data(), kBssidExHeaderSize);
    if (editor->m_pAuthEncry) editor->m_pAuthEncry->m_HostFlag = 1;
    if (editor->m_pSystemConfig) editor->m_pSystemConfig->InitFromNetwork(e);
    if (editor->m_pAuthEncry)
      editor->m_pAuthEncry->PresetFromNetwork(static_cast<int>(e.InfrastructureMode), e.Privacy ? 1 : 0,
                                              m_SecurityClass, m_CipherText);
    if (editor->m_p8021X) {
      editor->m_p8021X->m_HostFlag = 1;
      editor->m_p8021X->ResetSettings();
    }
    editor->ClearWapiCertificates();
    // Marks the profile as new and clears the edited name, so that no name from an earlier edit
    // carries over.
    editor->m_bNewProfile = 1;
    editor->m_EditedName.Empty();
  }
  ShowMainPanel(PANEL_PROFILE_EDITOR);
  g_bExpanded = 0;
  main->OnBtnMore();
}

void CPageSiteSurveyDlg::ResetSelectionAndSort() {
  m_SelectedNetwork.clear();
  m_SecurityClass = 0;
  m_SortOrder = SORT_BY_SSID;
}

}  // namespace corvina
