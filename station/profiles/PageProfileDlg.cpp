/*
 * Runs the profile page: a list of stored profiles, a details area and the buttons that act on the
 * chosen row. RefreshList rebuilds m_Items from the profile store and tells the list control how
 * many rows there are; the control then asks OnGetCellInfo for the content of a cell. ShowDetails
 * reads the chosen profile from the store again, since m_Items holds just what the rows need. A
 * timer runs MarkActiveRow, which compares the active profile with the live connection and sets
 * the row's marker. A row number is an index into m_Items and may mean another profile after
 * RefreshList.
 */
#include "station/profiles/PageProfileDlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/WpsCredentials.h"
#include "station/device/WscCredentials.h"
#include "station/profiles/ProfileActivation.h"
#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/profiles/PageText.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

constexpr UINT_PTR kMarkerTimer = 2;
constexpr UINT kMarkerPeriod = 3000;
constexpr UINT UM_ENABLE_UI = WM_USER + 7;
constexpr const char* kProfFilter = "PROF (*.prof)|*.prof||";

// The order must match the field array in DoDataExchange and the label arrays in OnInitDialog,
// which are paired with this one by index.
const int kDetailIds[11] = {1129, 1131, 1037, 1076, 1077, 1140, 1031, 1138, 1142, 1144, 1146};

CString ReadText(const char* section, const char* key) {
  char text[256] = {};
  ProfileGetString(g_AdapterInstanceId, ROLE_PROF, section, key, text, sizeof text);
  return CString(text);
}

CString Number(int n) {
  CString s;
  s.Format("%d", n);
  return s;
}

CCorvinaDlg* MainWindow() { return g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr; }

}  // namespace

BEGIN_MESSAGE_MAP(CPageProfileDlg, CResizeDlg)
ON_BN_CLICKED(IDC_PROF_ADD, &CPageProfileDlg::OnAdd)
ON_BN_CLICKED(IDC_PROF_EDIT, &CPageProfileDlg::OnEdit)
ON_BN_CLICKED(IDC_PROF_DELETE, &CPageProfileDlg::OnDelete)
ON_BN_CLICKED(IDC_PROF_ACTIVATE, &CPageProfileDlg::OnActivate)
ON_BN_CLICKED(IDC_PROF_IMPORT, &CPageProfileDlg::OnImport)
ON_BN_CLICKED(IDC_PROF_EXPORT, &CPageProfileDlg::OnExport)
ON_NOTIFY(NM_CLICK, IDC_PROFILE_LIST, &CPageProfileDlg::OnListClick)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CPageProfileDlg::OnGetCellInfo)
ON_MESSAGE(UM_ENABLE_UI, &CPageProfileDlg::OnEnableUi)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageProfileDlg::CPageProfileDlg(CWnd* parent) : CStationPage(IDD, parent) {
  const CLangStrings& t = g_LangStrings;
  m_NetworkTypeNames[0] = t.IDS_ADHOC;
  m_NetworkTypeNames[1] = t.IDS_INFRA;
  m_NetworkTypeNames[2] = t.IDS_AUTO;
  // The position is the stored AuthMode number, except that FillDetails moves 256 to 8 and 512 to
  // 9.
  const CString* auth[13] = {&t.IDS_OPENSYSTEM, &t.IDS_SHARED, &t.IDS_EMPTY, &t.IDS_WPA, &t.IDS_WPAPSK,
                             &t.IDS_WPANONE,    &t.IDS_WPA2,   &t.IDS_WPA2PSK, &t.IDS_WAPIPSK, &t.IDS_WAPICA,
                             &t.IDS_CCKM,       &t.IDS_CCX,    &t.IDS_LEAP};
  // The position is the stored CipherMode number, with 256 moved to 12 by FillDetails. A null
  // entry leaves the name empty, so such a cipher shows as blank text.
  const CString* cipher[13] = {&t.IDS_WEP, &t.IDS_NONE,    nullptr, nullptr,         &t.IDS_TKIP,
                               nullptr,    &t.IDS_AES,     nullptr, &t.IDS_TKIP_MFP, nullptr,
                               &t.IDS_AES_MFP, nullptr,    &t.IDS_SMS4};
  for (int i = 0; i < 13; ++i) {
    m_AuthNames[i] = *auth[i];
    if (cipher[i]) m_CipherNames[i] = *cipher[i];
  }
}

void CPageProfileDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROFILE_LIST, m_List);
  DDX_Control(dx, 1127, m_Separator);
  const int buttons[6] = {IDC_PROF_ADD, IDC_PROF_EDIT, IDC_PROF_DELETE, IDC_PROF_ACTIVATE, IDC_PROF_IMPORT,
                          IDC_PROF_EXPORT};
  for (int i = 0; i < 6; ++i) DDX_Control(dx, buttons[i], m_Buttons[i]);
  CString* details[11] = {&m_DetailName, &m_DetailSsid,    &m_DetailNetworkType, &m_DetailAuth,
                          &m_DetailEncryption, &m_Detail8021X, &m_DetailChannel,     &m_DetailPowerSave,
                          &m_DetailTxPower, &m_DetailRts,   &m_DetailFrag};
  for (int i = 0; i < 11; ++i) DDX_Text(dx, kDetailIds[i], *details[i]);
}

bool CPageProfileDlg::Allowed() const {
  return g_bAdministrator || (g_pHideDlg && g_pHideDlg->GetAllowStandardUserSetProfile() == 1);
}

// Returns a reference to the member or the global, not a copy, so the text changes when that
// variable does.
const CString& CPageProfileDlg::ActiveName() const { return Allowed() ? m_CurrentProfileName : g_UserCurProfile; }

BOOL CPageProfileDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  CreatePageFont(m_Font);

  m_Separator.SetWindowText(t.IDS_PROFILE_LIST);
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  if (m_Images.Create(167, 16, 24, RGB(255, 255, 255))) m_List.SetImageList(&m_Images, LVSIL_SMALL);
  RECT r = {};
  m_List.GetWindowRect(&r);
  // The columns are fractions of the list's width and add up to 0.93. A list 400 pixels wide gets
  // 16, 112, 208, 16 and 20, which leaves 28 uncovered.
  const double width = r.right - r.left;
  m_List.InsertColumn(0, "", LVCFMT_CENTER, static_cast<int>(width * 0.04));
  m_List.InsertColumn(1, "NAME", LVCFMT_LEFT, static_cast<int>(width * 0.28));
  m_List.InsertColumn(2, "SSID", LVCFMT_LEFT, static_cast<int>(width * 0.52));
  m_List.InsertColumn(3, "", LVCFMT_CENTER, static_cast<int>(width * 0.04));
  m_List.InsertColumn(4, "", LVCFMT_CENTER, static_cast<int>(width * 0.05));

  const CString* captions[6] = {&t.IDS_PROF_ADD,      &t.IDS_PROF_EDIT,   &t.IDS_PROF_DEL,
                                &t.IDS_PROF_ACTIVATE, &t.IDS_PROF_IMPORT, &t.IDS_PROF_EXPORT};
  for (int i = 0; i < 6; ++i) {
    m_Buttons[i].SetShade(2, 8, 10, 0, 0);
    m_Buttons[i].SetWindowText(*captions[i]);
    m_Buttons[i].SetFont(&m_Font, FALSE);
  }
  const int labels[11] = {1128, 1130, 1036, 1074, 1075, 1139, 1030, 1137, 1141, 1143, 1145};
  const CString* labelTexts[11] = {&t.IDS_PROF_PROFILE,         &t.IDS_PROF_SSID,     &t.IDS_PROF_NETTYPE,
                                   &t.IDS_PROF_AUTH,            &t.IDS_PROF_ENCRYP,   &t.IDS_PROF_USE8021X,
                                   &t.IDS_PROF_CHANNEL,         &t.IDS_PROF_POWER_SAVE_MODE,
                                   &t.IDS_PROF_TX_POWER,        &t.IDS_PROF_RTS_THRESHOLD,
                                   &t.IDS_PROF_FRAG_THRESHOLD};
  for (int i = 0; i < 11; ++i) {
    ShowControlText(this, labels[i], *labelTexts[i]);
    if (CWnd* c = GetDlgItem(labels[i])) c->SetFont(&m_Font, FALSE);
    if (CWnd* c = GetDlgItem(kDetailIds[i])) c->SetFont(&m_Font, FALSE);
  }
  char marker[8] = {};
  // Exactly "1" turns the marker on, and that is also the default; other text turns it off.
  ReadIniString("Advance", "ActiveProfileIcon", "1", marker);
  m_bShowMarker = std::strcmp(marker, "1") == 0 ? 1 : 0;

  RefreshList();
  // Activate is left out, so a user without rights to change profiles can still switch between
  // them.
  if (!Allowed()) {
    for (int id : {IDC_PROF_ADD, IDC_PROF_DELETE, IDC_PROF_EDIT, IDC_PROF_IMPORT, IDC_PROF_EXPORT})
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
  }
  m_TimerId = SetTimer(kMarkerTimer, kMarkerPeriod, nullptr);
  return TRUE;
}

void CPageProfileDlg::EnableRowButtons(BOOL enable) {
  for (int id : {IDC_PROF_DELETE, IDC_PROF_EDIT, IDC_PROF_ACTIVATE, IDC_PROF_EXPORT})
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
}

void CPageProfileDlg::EmptyDetails() {
  for (CString* s : {&m_DetailName, &m_DetailSsid, &m_DetailNetworkType, &m_DetailAuth, &m_DetailEncryption,
                     &m_Detail8021X, &m_DetailChannel, &m_DetailPowerSave, &m_DetailTxPower, &m_DetailRts,
                     &m_DetailFrag})
    s->Empty();
}

// The count per page covers fully visible rows, so top + page also reaches a row cut off at the
// bottom edge. LVM_REDRAWITEMS only marks the rows; UpdateWindow makes them paint now.
void CPageProfileDlg::RedrawRows() {
  if (!m_List.m_hWnd) return;
  const int top = static_cast<int>(m_List.SendMessage(LVM_GETTOPINDEX));
  const int page = static_cast<int>(m_List.SendMessage(LVM_GETCOUNTPERPAGE));
  m_List.SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(top), static_cast<LPARAM>(top + page));
  m_List.UpdateWindow();
}

// The control's count goes to 0 together with m_Items, so it does not ask for rows that are gone
// while the store is being read.
void CPageProfileDlg::RefreshList() {
  m_Items.clear();
  if (m_List.m_hWnd) m_List.SetItemCount(0);
  char current[256] = {};
  ProfileGetString(g_AdapterInstanceId, ROLE_STA, "Config", "CurProfile", current, sizeof current);
  if (current[0]) m_CurrentProfileName = current;

  bool anyActive = false;
  // The store is read once for all its profiles: the list of a large store
  // is refreshed after every action of the page.
  static const std::vector<std::string> kListed = {"SSID", "AuthMode", "Use8021X", "CipherMode", "NetworkType",
                                                    "Channel"};
  for (const auto& [name, profile] :
       CProfileReader::ReadAll(GetProfileFileName(g_AdapterInstanceId, ROLE_PROF).c_str(), kListed)) {
    // The fallback stands for an empty value only. Text that is not a number goes through atoi and
    // gives 0, so a missing CipherMode reads as 1 but "abc" reads as 0.
    auto number = [&profile](const char* key, int fallback, bool* present = nullptr) {
      char text[256] = {};
      profile.Read(key, text, sizeof text);
      if (present) *present = text[0] != '\0';
      return text[0] ? atoi(text) : fallback;
    };
    _PROFILE_LIST_ITEM item;
    item.Name = name;
    {
      char ssid[256] = {};
      profile.Read("SSID", ssid, sizeof ssid);
      item.SSID = ssid;
    }
    int auth = number("AuthMode", 0);
    // These values serve the tests below and are not indexes into m_AuthNames; FillDetails uses a
    // different mapping for 256 and 512.
    if (auth == 256)
      auth = 9;
    else if (auth == 512)
      auth = 10;
    else if (auth < 0 || auth > 7)
      auth = 0;
    int use8021x = 0;
    if ((auth == 0 || auth == 1) && g_bWpaSupported) use8021x = number("Use8021X", 0);
    int cipher = number("CipherMode", 1);
    if (cipher == 256) cipher = 8;
    bool typePresent = false;
    const int networkType = number("NetworkType", 1, &typePresent);
    item.Channel = number("Channel", 0);
    // AuthMode 0, CipherMode 1 and Use8021X 0 count as open, and so does a profile with none of
    // these keys. AuthMode 0 with CipherMode 0 counts as secured.
    item.Secured = (auth == 0 && cipher == 1 && use8021x == 0) ? 0 : 1;
    item.Wapi = item.Secured == 1 && (auth == 9 || auth == 10) ? 1 : 0;
    // Only a stored 0 clears this; a missing type counts as infrastructure. OnGetCellInfo uses the
    // value as an image index, so it must stay 0 or 1.
    item.Infrastructure = typePresent && networkType == 0 ? 0 : 1;
    if (name.CompareNoCase(m_CurrentProfileName) == 0) anyActive = true;
    m_Items.push_back(item);
  }
  if (!m_Items.empty()) {
    // The remembered name is dropped when no listed profile bears it, compared without regard to
    // case.
    if (!anyActive) m_CurrentProfileName.Empty();
    if (Allowed())
      for (int id : {IDC_PROF_DELETE, IDC_PROF_EDIT, IDC_PROF_EXPORT})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(TRUE);
    if (CWnd* c = GetDlgItem(IDC_PROF_ACTIVATE)) c->EnableWindow(TRUE);
  } else {
    EnableRowButtons(FALSE);
  }
  if (m_List.m_hWnd) {
    // The list is not drawn half-counted: its drawing waits for the new count.
    const BOOL locked = m_List.LockWindowUpdate();
    m_List.SetItemCount(static_cast<int>(m_Items.size()));
    // Windows lets one window at a time hold this lock, so it is released only if this call
    // obtained it.
    if (locked) m_List.UnlockWindowUpdate();
    RedrawRows();
  }
}

// Answers the list's request by filling the item data that wParam points to. Rows outside m_Items
// are left unfilled, which protects against a request made with an outdated count.
LRESULT CPageProfileDlg::OnGetCellInfo(WPARAM wParam, LPARAM) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  if (!cell || cell->m_item < 0 || cell->m_item >= static_cast<int>(m_Items.size())) return 0;
  const _PROFILE_LIST_ITEM& item = m_Items[static_cast<size_t>(cell->m_item)];
  switch (cell->m_subitem) {
    case 0:
      // State 0 is the active profile in use, 1 the active profile not in use, and -1 shows no
      // image.
      if (item.State == 0) cell->m_image.m_imageID = 6;
      if (item.State == 1) cell->m_image.m_imageID = 7;
      break;
    case 1:
      cell->m_text = item.Name;
      break;
    case 2:
      cell->m_text = item.SSID;
      break;
    case 3:
      if (item.Wapi == 1)
        cell->m_image.m_imageID = 10;
      else if (item.Secured == 1)
        cell->m_image.m_imageID = 5;
      break;
    case 4:
      cell->m_image.m_imageID = item.Infrastructure;
      break;
    default:
      break;
  }
  // A negative image number means the cell has no picture, so the image list is attached only when
  // one was chosen.
  if (cell->m_image.m_imageID >= 0) cell->m_image.m_imageList = &m_Images;
  return 0;
}

// Finds the first row bearing the active name, then decides between state 0 and 1. State 1 is the
// starting assumption, and it stays unless the live connection matches the profile.
void CPageProfileDlg::MarkActiveRow() {
  const CString& active = ActiveName();
  if (active.IsEmpty()) return;
  int row = -1;
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i].Name.CompareNoCase(active) == 0) {
      row = static_cast<int>(i);
      break;
    }
  if (row < 0) return;
  const _PROFILE_LIST_ITEM& item = m_Items[static_cast<size_t>(row)];
  int state = 1;
  if (g_pHideDlg) {
    CWlanInterface& wlan = g_pHideDlg->m_Wlan;
    int connected = 0;
    wlan.IsConnected(&connected);
    BYTE bssid[6] = {};
    wlan.GetCurrentBssid(bssid);
    static const BYTE kZero[6] = {};
    // A connection counts here only with a nonzero BSSID, when it was started from a profile and
    // not in WSC mode.
    if (connected == 1 && std::memcmp(bssid, kZero, 6) != 0 && g_bConnectFromProfile && !g_bWscMode) {
      NDIS_802_11_SSID ssid = {};
      wlan.GetCurrentSsid(&ssid);
      // The SSID is a byte array with its own length and no closing zero. The length is capped at
      // the array's 32 bytes before the copy.
      const size_t n = ssid.SsidLength <= 32 ? ssid.SsidLength : 32;
      const CString current(std::string(reinterpret_cast<const char*>(ssid.Ssid), n).c_str());
      // A profile without a stored SSID skips this comparison and is judged by its type alone.
      if (!item.SSID.IsEmpty() && item.SSID != current) {
        state = 1;
      } else if (item.Infrastructure) {
        state = 0;
      } else {
        int channel = 0;
        wlan.GetChannel(&channel);
        // An ad hoc profile must also match the channel: stored 6 with the interface on 11 gives
        // state 1.
        state = item.Channel == channel ? 0 : 1;
      }
    }
  }
  if (!m_bShowMarker) return;
  // Clearing all rows first leaves a single marker after the active profile has changed.
  for (_PROFILE_LIST_ITEM& i : m_Items) i.State = -1;
  m_Items[static_cast<size_t>(row)].State = state;
  RedrawRows();
}

void CPageProfileDlg::OnTimer(UINT_PTR id) {
  if (id == kMarkerTimer) MarkActiveRow();
}

void CPageProfileDlg::OnDestroy() {
  if (m_TimerId) KillTimer(m_TimerId);
  m_TimerId = 0;
  CResizeDlg::OnDestroy();
}

// wParam 1 enables the buttons and any other value disables them. The flag is kept so that a click
// on a row in the meantime does not enable the row buttons again through ShowDetails.
LRESULT CPageProfileDlg::OnEnableUi(WPARAM wParam, LPARAM) {
  m_bUiDisabled = wParam == 1 ? 0 : 1;
  for (CShadeButtonST& b : m_Buttons)
    if (b.m_hWnd) b.EnableWindow(wParam == 1 ? TRUE : FALSE);
  return 0;
}

// With no selection, a list of exactly one profile yields row 0. Otherwise the result is -1, and
// the user is told only when `tell` is true, so callers must check for a negative row.
int CPageProfileDlg::SelectedRow(bool tell) {
  int row = m_List.m_hWnd ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row >= 0) return row;
  if (m_Items.size() == 1) return 0;
  if (tell) ShowMessageBox(g_LangStrings.IDS_NOSELECTEDITEM);
  return -1;
}

void CPageProfileDlg::OnListClick(NMHDR*, LRESULT* result) {
  ShowDetails();
  if (result) *result = 0;
}

void CPageProfileDlg::ShowDetails() {
  const int row = SelectedRow(false);
  if (row < 0 || row >= static_cast<int>(m_Items.size())) {
    EnableRowButtons(FALSE);
    EmptyDetails();
    UpdateData(FALSE);
    return;
  }
  if (!m_bUiDisabled) EnableRowButtons(TRUE);
  char current[256] = {};
  ProfileGetString(g_AdapterInstanceId, ROLE_STA, "Config", "CurProfile", current, sizeof current);
  if (current[0]) m_CurrentProfileName = current;

  const CString name = m_Items[static_cast<size_t>(row)].Name;
  const CProfileReader profile(g_AdapterInstanceId, ROLE_PROF, name);
  FillDetails(name, [&profile](const char* key) {
    char text[256] = {};
    profile.Read(key, text, sizeof text);
    return CString(text);
  });
  // This has to follow EnableRowButtons(TRUE) above, which would otherwise leave delete, edit and
  // export enabled for a user who may not use them.
  if (!Allowed())
    for (int id : {IDC_PROF_DELETE, IDC_PROF_EDIT, IDC_PROF_EXPORT})
      if (CWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
  UpdateData(FALSE);
}

// Takes its values through `get`, so it does not depend on where the profile is stored. It fills
// only the fields; the caller must run UpdateData(FALSE) to show them.
void CPageProfileDlg::FillDetails(const CString& name, const ProfileKeyReader& get) {
  auto Int = [&get](const char* key, int fallback, bool* present = nullptr) {
    const CString text = get(key);
    if (present) *present = !text.IsEmpty();
    return text.IsEmpty() ? fallback : atoi(text.GetString());
  };
  EmptyDetails();
  m_DetailName = name;
  m_DetailSsid = get("SSID");
  bool present = false;
  // A missing type leaves the type text empty but counts as 0 below, so the channel shows its
  // stored number and power save shows "n/a".
  const int networkType = Int("NetworkType", 0, &present);
  if (present && networkType >= 0 && networkType <= 2) m_DetailNetworkType = m_NetworkTypeNames[networkType];
  int auth = Int("AuthMode", 0, &present);
  const int leap = Int("LeapEnabled", 0);
  if (present) {
    // After this step the number lies between 0 and 11, within the 13 names. The LEAP text comes
    // from LeapEnabled when the number is 0.
    if (auth == 256)
      auth = 8;
    else if (auth == 512)
      auth = 9;
    else if (auth < 0 || auth > 11)
      auth = 0;
    m_DetailAuth = auth == 0 && leap ? g_LangStrings.IDS_LEAP : m_AuthNames[auth];
  }
  // With LEAP on, the cipher comes from LeapEncryType and CipherMode is ignored. The -1 fallback
  // keeps a missing key out of the table's range.
  if (leap) {
    static const char* const kLeapCiphers[3] = {"WEP", "WPA-TKIP", "WPA2-AES"};
    const int c = Int("LeapEncryType", -1, &present);
    if (present && c >= 0 && c <= 2) m_DetailEncryption = kLeapCiphers[c];
  } else {
    int cipher = Int("CipherMode", 0, &present);
    if (cipher == 256) cipher = 12;
    if (present && cipher >= 0 && cipher <= 12) m_DetailEncryption = m_CipherNames[cipher];
  }
  const int use8021x = Int("Use8021X", 0, &present);
  if (present) m_Detail8021X = use8021x ? "YES" : "NO";
  const CString channel = get("Channel");
  if (networkType == 1)
    m_DetailChannel = g_LangStrings.IDS_AUTO;
  else if (!channel.IsEmpty())
    m_DetailChannel = Number(atoi(channel.GetString()));
  const int ps = Int("ProfilePSMode", 0, &present);
  if (networkType == 0)
    m_DetailPowerSave = "n/a";
  else if (present)
    m_DetailPowerSave = ps == 0 ? g_LangStrings.IDS_SYS_CAM : g_LangStrings.IDS_SYS_PSM;
  static const char* const kTxPower[7] = {"Auto", "100%", "75 %", "50 %", "25 %", "10 %", "Lowest"};
  const int tx = Int("TXPower", -1, &present);
  if (present && tx >= 0 && tx <= 6) m_DetailTxPower = kTxPower[tx];
  // The threshold counts only while its switch is exactly 1: UseRts 1 with RtsThresh 500 shows
  // "500", and UseRts 0 shows "n/a" whatever is stored.
  m_DetailRts = Int("UseRts", 0) == 1 ? Number(Int("RtsThresh", 0)) : CString("n/a");
  m_DetailFrag = Int("UseFrag", 0) == 1 ? Number(Int("FragThresh", 0)) : CString("n/a");
}

namespace {

// Returns null without a main window or panel. The cast relies on that panel number holding a
// CProfileEditorDlg.
CProfileEditorDlg* Editor() {
  CCorvinaDlg* main = MainWindow();
  return main ? static_cast<CProfileEditorDlg*>(main->Panel(PANEL_PROFILE_EDITOR)) : nullptr;
}

// Shows the prepared editor in the opened lower area.
void ShowEditor() {
  ShowMainPanel(PANEL_PROFILE_EDITOR);
  // Cleared first so that OnBtnMore starts from the same value whether or not the area was already
  // open.
  g_bExpanded = 0;
  if (CCorvinaDlg* main = MainWindow()) main->OnBtnMore();
}

}  // namespace

// The editor is reused, so the pages are reset before it is shown; otherwise values of the profile
// edited last could appear in the new one.
void CPageProfileDlg::OnAdd() {
  CProfileEditorDlg* editor = Editor();
  if (!editor || !editor->m_pSystemConfig) return;
  editor->m_pAuthEncry->m_HostFlag = 1;
  editor->m_pSystemConfig->InitForNewProfile();
  editor->m_pAuthEncry->ResetSettings();
  if (editor->m_p8021X) editor->m_p8021X->ResetSettings();
  editor->ClearWapiCertificates();
  editor->m_bNewProfile = 1;
  editor->m_EditedName.Empty();
  ShowEditor();
}

void CPageProfileDlg::OnEdit() {
  const int row = SelectedRow(true);
  CProfileEditorDlg* editor = Editor();
  if (row < 0 || !editor || !editor->m_pSystemConfig) return;
  // ReadProfile takes no name, so it is set here first. The pages are loaded after that call
  // because they are handed the editor's own fields, such as m_Eap and the certificates.
  editor->m_pSystemConfig->m_ProfileName = m_Items[static_cast<size_t>(row)].Name;
  editor->m_pAuthEncry->m_HostFlag = 1;
  editor->ReadProfile();
  editor->m_pSystemConfig->LoadProfile();
  editor->m_pAuthEncry->RefreshFromFields();
  if (editor->m_p8021X)
    editor->m_p8021X->LoadSettings(editor->m_Eap, editor->m_ClientCert, editor->m_ClientCertLen, editor->m_ServerCert,
                                   editor->m_ServerCertLen, editor->m_UseSmartCard);
  editor->LoadWapiCertificates();
  editor->m_bNewProfile = 0;
  ShowEditor();
}

void CPageProfileDlg::OnActivate() {
  if (!g_bRadioOn) return;
  const int row = SelectedRow(true);
  if (row < 0) return;
  // The name and SSID are set before ActivateProfile, which is given only the row number.
  m_CurrentProfileName = m_Items[static_cast<size_t>(row)].Name;
  m_CurrentSsid = m_Items[static_cast<size_t>(row)].SSID;
  ActivateProfile(row);
}

void CPageProfileDlg::OnDelete() {
  const int row = SelectedRow(true);
  if (row < 0) return;
  CCorvinaDlg* main = MainWindow();
  if (main) {
    CResizeDlg* editor = main->Panel(PANEL_PROFILE_EDITOR);
    // The editor may be showing the profile that is about to go. It is left before the question
    // below, so it stays closed even if the user then declines.
    if (editor && editor->m_hWnd && editor->IsWindowVisible()) ShowMainPanel(PANEL_LINK_STATUS);
  }
  // A copy, because RefreshList rebuilds m_Items while the name and SSID are still needed
  // afterwards.
  const _PROFILE_LIST_ITEM item = m_Items[static_cast<size_t>(row)];
  const bool active = item.Name.CompareNoCase(ActiveName()) == 0;
  // Both tests are taken before the deletion changes the active name and the connection flag, and
  // they steer the steps that follow.
  const bool disconnects = active && g_bConnectFromProfile;
  if (disconnects && ShowMessageBox(g_LangStrings.IDS_DELCURRENTPROF) != 1) return;
  // The active configuration is made neutral in the same step that takes
  // the profile and its blob: when the store refuses any of it, the profile
  // stays listed, active and connected as it was.
  if (!DeleteStoredProfile(g_AdapterInstanceId, item.Name, disconnects ? NeutralConfig() : ProfileValues{})) {
    ShowMessageBox(g_LangStrings.IDS_PROFILE_NOT_DELETED);
    return;
  }
  if (disconnects) {
    g_bConnectFromProfile = 0;
    g_ConnectOrigin = 0;
    m_CurrentProfileName.Empty();
  }
  // The Native WiFi profile of that SSID may still serve another profile,
  // the WPS connection or a network joined from the survey.
  if (g_pHideDlg && g_pHideDlg->m_Wlan.ProfileManager()) {
    CWlanProfileManager* manager = g_pHideDlg->m_Wlan.ProfileManager();
    bool keep = g_bConnectFromSurvey == 1;
    // If the active profile "Home" and the deleted "Home2" share an SSID, the Native WiFi profile
    // is kept, since removing it would affect "Home" too.
    if (!active && !ActiveName().IsEmpty()) {
      const CString activeSsid = ReadText(ActiveName(), "SSID");
      if (!activeSsid.IsEmpty() && activeSsid.CompareNoCase(item.SSID) == 0) keep = true;
    }
    if (g_bWscMode == 1) {
      const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, g_WscCredentialIndex);
      const size_t n = c.SsidLength <= 32 ? c.SsidLength : 32;
      if (item.SSID == CString(std::string(reinterpret_cast<const char*>(c.Ssid), n).c_str())) keep = true;
    }
    if (!keep && manager->ProfileExists(item.SSID)) {
      WCHAR wide[257] = {};
      AnsiToWide(item.SSID, wide, 257);
      manager->DeleteProfile(wide);
    }
  }
  RefreshList();

  // After the refresh this row number belongs to the profile that moved up into the gap. It takes
  // over only if the deleted one was active, the SSID is the same and it has a stored ActiveTime.
  if (g_bWscMode == 0 && active && row < static_cast<int>(m_Items.size()) &&
      m_Items[static_cast<size_t>(row)].SSID == item.SSID) {
    const CString next = m_Items[static_cast<size_t>(row)].Name;
    if (!ReadText(next, "ActiveTime").IsEmpty()) {
      m_CurrentProfileName = next;
      ActivateProfile(row);
    }
  }
  if (m_Items.empty()) {
    EnableRowButtons(FALSE);
    EmptyDetails();
    UpdateData(FALSE);
    return;
  }
  // Deleting row 4 of five leaves rows 0 to 3, so row 3 is selected; deleting row 1 selects the
  // new row 1.
  const int select = row < static_cast<int>(m_Items.size()) ? row : static_cast<int>(m_Items.size()) - 1;
  m_List.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ShowDetails();
}

void CPageProfileDlg::OnImport() {
  CFileDialog dialog(TRUE, "prof", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kProfFilter, this);
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  // Nothing of a refused profile is stored: the list stays as it is.
  if (const CString* failure = ImportFailureText(ImportProfileFile(g_AdapterInstanceId, path)))
    ShowMessageBox(*failure);
  else
    RefreshList();
}

// Null means success. Other results point into g_LangStrings, so the caller must not free them,
// and an unlisted code gets the general "not stored" text.
const CString* ImportFailureText(int result) {
  const CLangStrings& t = g_LangStrings;
  switch (result) {
    case 0:
      return nullptr;
    case 1:
      return &t.IDS_IM_EXPORT_PROFILE_MORE_THAN_ONE;
    case 2:
      return &t.IDS_IM_EXPORT_PROFILE_NO_PROFILE;
    case 3:
      return &t.IDS_IM_EXPORT_PROFILE_PROFILE_EXIST;
    case kImportNameRefused:
      return &t.IDS_PROFILE_NAME_NOT_STORABLE;
    default:
      return &t.IDS_IM_EXPORT_PROFILE_NOT_STORED;
  }
}

// Returns TRUE only once the finished file bears the target name. Failures are reported here, so a
// caller need not show a message of its own.
BOOL ExportProfileTo(const CString& name, const CString& path, bool askBeforeOverwrite) {
  HANDLE existing = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    CloseHandle(existing);
    if (!askBeforeOverwrite) {
      ShowMessageBox(g_LangStrings.IDS_IM_EXPORT_EXPORT_FILE_EXIST);
      return FALSE;
    }
    if (AfxMessageBox(g_LangStrings.IDS_IM_EXPORT_EXPORT_FILE_EXIST, MB_OKCANCEL) != IDOK) return FALSE;
  }
  // The handle is already closed; its value merely records whether the target could be opened.
  const bool existed = existing != INVALID_HANDLE_VALUE;
  if (!ProfileSecretsExportable(g_AdapterInstanceId, name)) {
    ShowMessageBox(g_LangStrings.IDS_SECRET_NOT_ENCRYPTED);
    return FALSE;
  }
  // Opened without emptying it: the old file stays until the new one is whole.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // OPEN_ALWAYS creates an empty file if there was none, so this tests whether the target can be
  // written before any profile data is copied.
  if (file == INVALID_HANDLE_VALUE) {
    ShowMessageBox(g_LangStrings.IDS_IM_EXPORT_PROFILE_OPEN_FILE_FAIL);
    return FALSE;
  }
  CloseHandle(file);
  // The profile is written key by key, so it goes into a file beside the
  // target that takes the target's name only once every key is in: a full
  // disk leaves no half profile and keeps a file the user chose to replace.
  const CString beside = path + ".new";
  // Keys left by an earlier attempt would otherwise remain among the newly written ones.
  DeleteFileA(beside);
  if (!CopyProfileSection(g_AdapterInstanceId, name, beside) ||
      !MoveFileExA(beside, path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(beside);
    // Removes the empty file created by the test above, but leaves a file that was found at the
    // start.
    if (!existed) DeleteFileA(path);
    ShowMessageBox(g_LangStrings.IDS_IM_EXPORT_PROFILE_OPEN_FILE_FAIL);
    return FALSE;
  }
  return TRUE;
}

void CPageProfileDlg::OnExport() {
  const int row = SelectedRow(true);
  if (row < 0) return;
  CFileDialog dialog(FALSE, "prof", nullptr, OFN_HIDEREADONLY, kProfFilter, this);
  if (dialog.DoModal() != IDOK) return;
  ExportProfileTo(m_Items[static_cast<size_t>(row)].Name, dialog.GetPathName(), true);
}

namespace {

// The decimal number at the start of `text` as strtol reads it (leading
// blanks, a sign, digits), as its digits without leading zeros; empty for
// none, zero or a negative number. Kept as text, a stored name's number of
// any length neither overflows nor wraps.
std::string LeadingNumber(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  while (*text == '0') ++text;
  std::string digits;
  while (std::isdigit(static_cast<unsigned char>(*text))) digits += *text++;
  return negative ? std::string() : digits;
}

// Works because LeadingNumber strips leading zeros: the longer text is the larger number, so "10"
// beats "9". Equal lengths compare digit by digit, and empty text is the smallest.
bool Larger(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() > b.size() : a > b;
}

// Carries from the right: "199" becomes "190", then "100", then "200". If all digits are 9, as in
// "99", the loop ends with "00" and a 1 is put in front. Empty text gives "1".
std::string PlusOne(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

}  // namespace

// Offers one more than the largest number in use and does not fill gaps. With the word "PROF" and
// the names PROF1, prof7 and PROFhome, the result is PROF8; with no matching name it is PROF1. It
// looks only at m_Items, so the list must be current.
void CPageProfileDlg::NextDefaultProfileName(CString& name) const {
  const CString prefix = g_LangStrings.IDS_PROF;
  CString upperPrefix = prefix;
  upperPrefix.MakeUpper();
  std::string largest;
  for (const _PROFILE_LIST_ITEM& item : m_Items) {
    CString upper = item.Name;
    upper.MakeUpper();
    if (upperPrefix.IsEmpty() || upper.Find(upperPrefix) != 0) continue;
    // The number follows the language's own word, whatever its length.
    const std::string n = LeadingNumber(upper.Mid(upperPrefix.GetLength()));
    if (Larger(n, largest)) largest = n;
  }
  name.Format("%s%s", prefix.GetString(), PlusOne(largest).c_str());
  // Removes blanks that the language's word may bring at its start.
  name.Trim();
}

}  // namespace corvina
