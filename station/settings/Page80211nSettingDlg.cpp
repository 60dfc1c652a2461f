/*
 * Edits the adapter's 802.11n settings and lists its block-ack sessions. The member variables are
 * the hub: the registry word, the driver's record and the dialog controls are each converted to or
 * from them, so UpdateData has to run before user input is sent and after loaded values are taken.
 * Showing the page loads the stored word, sends it to the driver and starts a one-second timer
 * that rebuilds both session lists; hiding the page stops the timer. Index 0 means originator and
 * 1 recipient in the list and row arrays alike.
 */
#include "station/settings/Page80211nSettingDlg.h"

#include <cstring>

#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/profiles/PageText.h"
#include "station/settings/AddBlockAckDlg.h"
#include "station/settings/DeleteBlockAckDlg.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

constexpr UINT_PTR kSessionTimer = 1;
constexpr DWORD kOidBlockAckTable = 0xFF0C0025;
const int kSessionButtons[] = {IDC_HT_ADD_ORIGINATOR,    IDC_HT_DELETE_ORIGINATOR, IDC_HT_DELETE_ALL_ORIGINATOR,
                               IDC_HT_ADD_RECIPIENT, IDC_HT_DELETE_RECIPIENT,  IDC_HT_DELETE_ALL_RECIPIENT};

// A control that the dialog lacks is skipped.
void Enable(CWnd* page, int id, bool on) {
  if (CWnd* c = page->GetDlgItem(id)) c->EnableWindow(on ? TRUE : FALSE);
}

// The address takes 14/30 of the width and the eight TID columns 1/15 each, which adds up to the
// whole: 600 pixels give 280 + 8 * 40. TID n stands in column n + 1, the same index its text has
// in a row of m_Rows.
void AddSessionColumns(CQuickList& list) {
  CRect r;
  list.GetWindowRect(&r);
  const int width = r.Width();
  list.InsertColumn(0, "MAC Address", LVCFMT_CENTER, width * 14 / 30);
  for (int tid = 0; tid < 8; ++tid) {
    char name[12];
    std::snprintf(name, sizeof name, "%d", tid);
    list.InsertColumn(tid + 1, name, LVCFMT_CENTER, width / 15);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CPage80211nSettingDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_HT_APPLY, &CPage80211nSettingDlg::OnBtnApply)
ON_BN_CLICKED(IDC_HT_AGGREGATION, &CPage80211nSettingDlg::OnCheckClicked)
ON_BN_CLICKED(IDC_HT_AMSDU, &CPage80211nSettingDlg::OnCheckClicked)
ON_BN_CLICKED(IDC_HT_MANUAL, &CPage80211nSettingDlg::OnModeClicked)
ON_BN_CLICKED(IDC_HT_AUTO, &CPage80211nSettingDlg::OnModeClicked)
ON_BN_CLICKED(IDC_HT_ADD_ORIGINATOR, &CPage80211nSettingDlg::OnAddOriginator)
ON_BN_CLICKED(IDC_HT_ADD_RECIPIENT, &CPage80211nSettingDlg::OnAddRecipient)
ON_BN_CLICKED(IDC_HT_DELETE_ORIGINATOR, &CPage80211nSettingDlg::OnDeleteOriginator)
ON_BN_CLICKED(IDC_HT_DELETE_RECIPIENT, &CPage80211nSettingDlg::OnDeleteRecipient)
ON_BN_CLICKED(IDC_HT_DELETE_ALL_ORIGINATOR, &CPage80211nSettingDlg::OnDeleteAllOriginator)
ON_BN_CLICKED(IDC_HT_DELETE_ALL_RECIPIENT, &CPage80211nSettingDlg::OnDeleteAllRecipient)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, &CPage80211nSettingDlg::OnGetCellInfo)
END_MESSAGE_MAP()

CPage80211nSettingDlg::CPage80211nSettingDlg(CWnd* parent) : CStationPage(IDD, parent) {}

// The two window sizes have no control here, so they pass unchanged from the last load to the next
// send. A radio member holds the button's position in its group: m_BlockAckMode is 0 for
// IDC_HT_MANUAL.
void CPage80211nSettingDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_HT_ORIGINATORS, m_Lists[0]);
  DDX_Control(dx, IDC_HT_RECIPIENTS, m_Lists[1]);
  DDX_Radio(dx, IDC_HT_MANUAL, m_BlockAckMode);
  DDX_Check(dx, IDC_HT_AGGREGATION, m_Aggregation);
  DDX_CBString(dx, IDC_HT_DENSITY, m_Density);
  DDX_Check(dx, IDC_HT_AMSDU, m_Amsdu);
  DDX_Radio(dx, IDC_HT_AMSDU_3839, m_AmsduSize);
  DDX_Radio(dx, IDC_HT_SM_ENABLE, m_SmPowerSave);
}

BOOL CPage80211nSettingDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreatePageFont(m_Font);
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(this,
               {{1291, &t.IDS_BLOCKACK_MANUAL},
                {1292, &t.IDS_BLOCKACK_AUTO},
                {1282, &t.IDS_BLOCKACK_DENSITY},
                {4259, &t.IDS_APPLY},
                {1295, &t.IDS_BLOCKACK_ORIGINATOR},
                {1297, &t.IDS_MAC_ADDR},
                {1298, &t.IDS_BLOCKACK_RECIPIENT},
                {1299, &t.IDS_MAC_ADDR}},
               &m_Font);
  CComboBox* density = static_cast<CComboBox*>(GetDlgItem(IDC_HT_DENSITY));
  // The entries must exist before the UpdateData below, because DDX_CBString finds the density by
  // its text, "0" to "7", and not by an index.
  for (int i = 0; i < 8; ++i) {
    CString text;
    text.Format("%d", i);
    density->AddString(text);
  }
  UpdateData(FALSE);
  for (CQuickList& list : m_Lists) {
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    AddSessionColumns(list);
  }
  return TRUE;
}

// Builds the record from the members, not from the controls: what the user has just typed or
// clicked is missing until UpdateData(TRUE) has run.
_HT_SETTING CPage80211nSettingDlg::Values() const {
  _HT_SETTING s = {};
  ControlsToHtSetting(&s, m_SecondWindowSize, m_FirstWindowSize, m_Aggregation, m_BlockAckMode, m_Density, m_Amsdu,
                      m_AmsduSize, m_SmPowerSave);
  return s;
}

// Changes the members only; the caller has to put them on the screen with UpdateData(FALSE).
void CPage80211nSettingDlg::TakeValues(const _HT_SETTING& s) {
  HtSettingToControls(s, &m_SecondWindowSize, &m_FirstWindowSize, &m_Aggregation, &m_BlockAckMode, &m_Density,
                      &m_Amsdu, &m_AmsduSize, &m_SmPowerSave);
}

// Just showing the page already sends settings to the driver, without Apply. When no stored word
// can be read, the members keep their present values and those are sent.
void CPage80211nSettingDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) {
    KillTimer(kSessionTimer);
    return;
  }
  // The sessions of an earlier showing are dropped at once, so they are not seen until the first
  // timer tick a second later.
  for (int side = 0; side < 2; ++side) {
    m_Rows[side].clear();
    m_Lists[side].SetItemCount(0);
  }
  LoadHtSetting(1);
  SendHtSetting();
  // Works from the members, so it may run before UpdateData puts them into the controls.
  UpdateHtControls();
  UpdateData(FALSE);
  m_TimerId = SetTimer(kSessionTimer, 1000, nullptr);
}

void CPage80211nSettingDlg::LoadHtSetting(int source) {
  if (source == 1)
    LoadBaCapability();
  else
    QueryHtSetting();
}

// Each failure leaves the members as they were: no main dialog, no key, no value, or a value that
// is not exactly four bytes long.
void CPage80211nSettingDlg::LoadBaCapability() {
  HKEY key = nullptr;
  if (!g_pHideDlg || g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS ||
      !key)
    return;
  DWORD word = 0;
  DWORD size = sizeof word;
  DWORD type = 0;
  if (RegQueryValueExA(key, "BACapability", nullptr, &type, reinterpret_cast<BYTE*>(&word), &size) == ERROR_SUCCESS &&
      size == sizeof word)
    TakeValues(UnpackBaCapability(word));
  RegCloseKey(key);
}

void CPage80211nSettingDlg::QueryHtSetting() {
  _HT_SETTING s = {};
  DWORD returned = 0;
  // The driver is asked with bit 23 of the request code cleared, while SendHtSetting uses the code
  // as it is defined.
  if (QueryOid(OID_KX_HT_SETTINGS & ~0x00800000u, &s, sizeof s, &returned)) TakeValues(s);
}

void CPage80211nSettingDlg::SendHtSetting() {
  const _HT_SETTING s = Values();
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_HT_SETTINGS, &s, sizeof s, &returned, 3);
}

// False when there is no main dialog, the key does not open or the write fails; OnBtnApply turns
// that into a message.
bool CPage80211nSettingDlg::SaveBaCapability() {
  HKEY key = nullptr;
  if (!g_pHideDlg ||
      g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  const DWORD word = PackBaCapability(Values());
  const LSTATUS rc = g_pHideDlg->RegSetValue(key, "BACapability", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word),
                                             sizeof word, g_AdapterClassKey, HKEY_LOCAL_MACHINE, FALSE);
  if (key) RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

void CPage80211nSettingDlg::UpdateHtControls() {
  const bool aggregation = m_Aggregation != 0;
  for (int id : {int{IDC_HT_MANUAL}, int{IDC_HT_AUTO}, int{IDC_HT_DENSITY}}) Enable(this, id, aggregation);
  // Sessions can be edited by hand only with aggregation on and the manual mode chosen: with
  // aggregation on and mode 1 all six buttons are disabled.
  for (int id : kSessionButtons) Enable(this, id, aggregation && m_BlockAckMode == 0);
  Enable(this, IDC_HT_AMSDU_3839, m_Amsdu != 0);
  Enable(this, IDC_HT_AMSDU_7935, m_Amsdu != 0);
}

// The controls are read first, as both the send and the save build on the members. The driver gets
// the settings before the registry is tried, so a failed save still leaves them in force and is
// reported last.
void CPage80211nSettingDlg::OnBtnApply() {
  UpdateData(TRUE);
  SendHtSetting();
  const bool stored = SaveBaCapability();
  UpdateHtControls();
  if (!stored) ReportAdapterSettingsNotStored();
}

void CPage80211nSettingDlg::OnCheckClicked() {
  UpdateData(TRUE);
  UpdateHtControls();
}

// Takes the choice into the member and nothing more. The session buttons follow at the next
// UpdateHtControls, which Apply runs after the driver has been sent the mode.
void CPage80211nSettingDlg::OnModeClicked() { UpdateData(TRUE); }

// Reads the driver's whole table in one request and rebuilds both lists. The table begins with 32
// originator entries, followed by 32 recipient entries, and has one count byte for each side.
void CPage80211nSettingDlg::RefreshBaLists() {
  std::vector<BYTE> table(kBaTableSize, 0);
  DWORD returned = 0;
  QueryOid(kOidBlockAckTable, table.data(), static_cast<DWORD>(table.size()), &returned);
  // No bytes returned means no answer: the lists keep showing the previous sessions instead of
  // going blank.
  if (returned == 0) return;
  for (int side = 0; side < 2; ++side) {
    CQuickList& list = m_Lists[side];
    std::vector<std::vector<CString>>& rows = m_Rows[side];
    rows.clear();
    // The list is set to zero rows while its rows are rebuilt, so it does not ask for one that is
    // gone.
    list.SetItemCount(0);
    const int count = table[side == 0 ? kBaOriginatorCountOffset : kBaRecipientCountOffset];
    if (count == 0) continue;
    for (int i = 0; i < 32; ++i) {
      _BA_TABLE_ENTRY e;
      // Recipient entry 3 is entry 1 * 32 + 3 = 35 of the table. The entry is copied out because a
      // byte buffer promises no alignment for the structure.
      std::memcpy(&e, &table[(static_cast<size_t>(side) * 32 + static_cast<size_t>(i)) * kBaEntrySize], sizeof e);
      const BYTE tids = e.TidBitmap;
      // An entry without any TID is unused. Unused ones may lie between used ones, so the loop
      // goes on instead of stopping here.
      if (tids == 0) continue;
      std::vector<CString> row(9);
      const BYTE* mac = e.PeerMac;
      row[0] = MacText(mac);
      // A bitmap of 0x05 puts window sizes into the columns of TID 0 and 2 and "-" into the other
      // six.
      for (int tid = 0; tid < 8; ++tid) {
        if (tids & (1u << tid))
          row[static_cast<size_t>(tid) + 1].Format("%d", e.WindowSize[tid]);
        else
          row[static_cast<size_t>(tid) + 1] = "-";
      }
      rows.push_back(row);
      // The count says how many entries the driver uses: the list shows
      // them once all are read.
      if (static_cast<int>(rows.size()) == count) {
        list.SetItemCount(count);
        list.Invalidate();
        break;
      }
    }
  }
}

void CPage80211nSettingDlg::OnTimer(UINT_PTR id) {
  if (id == kSessionTimer) RefreshBaLists();
}

// Needed when the page is destroyed while still visible; after a hide the timer is already gone.
void CPage80211nSettingDlg::OnDestroy() {
  CResizeDlg::OnDestroy();
  KillTimer(kSessionTimer);
}

// Both lists send the same message, so the sender's address decides which rows are read. Columns 0
// to 8 are accepted, as each row has nine texts.
LRESULT CPage80211nSettingDlg::OnGetCellInfo(WPARAM wParam, LPARAM) {
  auto* cell = reinterpret_cast<CQuickList::CListItemData*>(wParam);
  if (!cell || !cell->m_list) return 0;
  const int side = cell->m_list == &m_Lists[0] ? 0 : 1;
  const auto& rows = m_Rows[side];
  if (cell->m_item < 0 || cell->m_item >= static_cast<int>(rows.size()) || cell->m_subitem < 0 || cell->m_subitem > 8)
    return 0;
  cell->m_text = rows[static_cast<size_t>(cell->m_item)][static_cast<size_t>(cell->m_subitem)];
  return 0;
}

void CPage80211nSettingDlg::OpenAddPanel(int originator) {
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  if (!main) return;
  // The side is set before the panel is shown, so the panel has it from the start.
  if (auto* add = dynamic_cast<CAddBlockAckDlg*>(main->Panel(PANEL_ADD_BLOCK_ACK))) add->m_Originator = originator;
  g_pHideDlg->ShowMainPage(PANEL_ADD_BLOCK_ACK);
  // Cleared first so that OnBtnMore starts from 0, whatever state the window was in.
  g_bExpanded = 0;
  main->OnBtnMore();
}

// The two session flags are opposites: all = 1 gives m_OneSession 0 and m_AllSessions 1.
void CPage80211nSettingDlg::OpenDeletePanel(int originator, int all) {
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  if (!main) return;
  if (auto* del = dynamic_cast<CDeleteBlockAckDlg*>(main->Panel(PANEL_DELETE_BLOCK_ACK))) {
    del->m_Originator = originator;
    del->m_OneSession = all ? 0 : 1;
    del->m_AllSessions = all ? 1 : 0;
  }
  g_pHideDlg->ShowMainPage(PANEL_DELETE_BLOCK_ACK);
  g_bExpanded = 0;
  main->OnBtnMore();
}

void CPage80211nSettingDlg::OnAddOriginator() { OpenAddPanel(1); }
void CPage80211nSettingDlg::OnAddRecipient() { OpenAddPanel(0); }
void CPage80211nSettingDlg::OnDeleteOriginator() { OpenDeletePanel(1, 0); }
void CPage80211nSettingDlg::OnDeleteRecipient() { OpenDeletePanel(0, 0); }
void CPage80211nSettingDlg::OnDeleteAllOriginator() { OpenDeletePanel(1, 1); }
void CPage80211nSettingDlg::OnDeleteAllRecipient() { OpenDeletePanel(0, 1); }

}  // namespace corvina
