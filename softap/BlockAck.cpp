/*
 * Runs the page for the 802.11n settings and block-ack sessions, with its two dialogs for adding
 * and deleting sessions. The settings pass between the members, the driver and one packed registry
 * value, always by way of an _HT_SETTING. A timer polls the driver's session table and refills
 * both lists, and the addresses gathered there are what the delete dialog offers. The dialogs only
 * collect a choice; the page builds and sends the request once DoModal returns IDOK.
 */
#include "softap/BlockAck.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/ApRegistry.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

namespace {

constexpr UINT_PTR kSessionTimer = 1;

void AddSessionColumns(CListCtrl& list) {
  list.SetExtendedStyle(list.GetExtendedStyle() | 0x421);
  RECT rect = {};
  list.GetWindowRect(&rect);
  // Held as a double because the column widths are fractions of it: 33 percent for the address, 12
  // for TID 0 and 8 for each later TID.
  const double width = rect.right - rect.left;
  list.InsertColumn(0, g_UiStr.IDS_BLOCKACK_MAC, LVCFMT_LEFT, static_cast<int>(width * 0.33));
  list.InsertColumn(1, "TID=0", LVCFMT_LEFT, static_cast<int>(width * 0.12));
  // TID n sits in column n + 1, after the address; FillSessions writes by the same rule.
  for (int tid = 1; tid < 8; ++tid) {
    CString title;
    title.Format("%d", tid);
    list.InsertColumn(tid + 1, title, LVCFMT_LEFT, static_cast<int>(width * 0.08));
  }
}

// Fills one list from its half of the block-ack table.
void FillSessions(CListCtrl& list, std::vector<CString>& macs, const BYTE* entries, BYTE count) {
  // The list and the vector are emptied and filled together, so row r of the list is macs[r].
  list.DeleteAllItems();
  macs.clear();
  int rows = 0;
  // Used entries need not be adjacent, so the scan covers the 32 slots and stops early once count
  // rows are found. With slots 0 and 3 in use and a count of 2, they become rows 0 and 1.
  for (int i = 0; i < 32 && rows < count; ++i) {
    const BYTE* e = entries + corvina::kBaEntrySize * static_cast<size_t>(i);
    // An entry starts with the six address bytes. Byte 6 has one bit per TID and byte 8 + tid
    // holds that TID's size, so a mask of 0x05 shows sizes under TID 0 and 2 and "-" under the
    // others.
    const BYTE tids = e[6];
    if (tids == 0) continue;
    const CString mac = corvina::MacText(e);
    list.InsertItem(rows, mac);
    macs.push_back(mac);
    for (int tid = 0; tid < 8; ++tid) {
      CString size = "-";
      if (tids & (1 << tid)) size.Format("%d", e[8 + tid]);
      list.SetItemText(rows, tid + 1, size);
    }
    ++rows;
  }
}

void BssidColumn(CListCtrl& list) {
  RECT rect = {};
  list.GetWindowRect(&rect);
  list.InsertColumn(0, "BSSID", LVCFMT_LEFT, static_cast<int>((rect.right - rect.left) * 0.9));
}

// The numbers are added in order from 0, and the first is selected so that the combo starts with a
// valid choice.
void FillTids(CComboBox& combo) {
  for (int tid = 0; tid < 8; ++tid) {
    CString text;
    text.Format("%d", tid);
    combo.AddString(text);
  }
  combo.SetCurSel(0);
}

void SetDialogTexts(CDialog& dlg, const CString& title) {
  dlg.SetWindowText(title);
  dlg.SetDlgItemText(1265, g_UiStr.IDS_ADD_BLOCKACK_TID);
  dlg.SetDlgItemText(1266, g_UiStr.IDS_ADD_BLOCKACK_WINDOW_SIZE);
  dlg.SetDlgItemText(1267, g_UiStr.IDS_ADD_BLOCKACK_AVAIL_BSSID);
  dlg.SetDlgItemText(IDOK, g_UiStr.IDS_ADD_BLOCKACK_CONFIRM);
  dlg.SetDlgItemText(IDCANCEL, g_UiStr.IDS_ADD_BLOCKACK_CANCEL);
}

// The selected row's MAC and the TID combo's number; false (with the
// message) when no row is selected.
bool TakeSelection(CDialog& dlg, CListCtrl& list, CComboBox& tids, BYTE mac[6], int* tid) {
  // Starting from -1 makes the search include row 0; the result is -1 when no row is selected.
  const int row = static_cast<int>(list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0) {
    ::MessageBoxA(dlg.m_hWnd, g_UiStr.IDS_ADD_BLOCKACK_BSSID_ERR_MSG, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The address is parsed back from the text in column 0, so that column must hold nothing but the
  // address.
  corvina::MacTextToBytes(list.GetItemText(row, 0), mac);
  CString text;
  // With no selection in the combo, entry 0 is read instead of passing a negative index.
  tids.GetLBText(tids.GetCurSel() < 0 ? 0 : tids.GetCurSel(), text);
  *tid = atoi(text.GetString());
  return true;
}

// Preselects row 0 so that OK works without a click. An empty list has nothing to select, and
// TakeSelection then shows its message.
void SelectFirst(CListCtrl& list) {
  if (list.GetItemCount() == 0) return;
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  list.SendMessage(LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

BEGIN_MESSAGE_MAP(CBlockAck, CPropertyPage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CBlockAck::IDC_APPLY, &CBlockAck::OnApplyButton)
ON_BN_CLICKED(CBlockAck::IDC_AGGREGATION, &CBlockAck::OnOptionChange)
ON_BN_CLICKED(CBlockAck::IDC_AMSDU, &CBlockAck::OnOptionChange)
ON_BN_CLICKED(CBlockAck::IDC_MANUAL, &CBlockAck::OnOptionChange)
ON_BN_CLICKED(CBlockAck::IDC_AUTO, &CBlockAck::OnOptionChange)
ON_BN_CLICKED(CBlockAck::IDC_ADD, &CBlockAck::OnAddOriginator)
ON_BN_CLICKED(CBlockAck::IDC_ADD_RECIPIENT, &CBlockAck::OnAddRecipient)
ON_BN_CLICKED(CBlockAck::IDC_DELETE, &CBlockAck::OnDeleteOriginator)
ON_BN_CLICKED(CBlockAck::IDC_DELETE_RECIPIENT, &CBlockAck::OnDeleteRecipient)
ON_BN_CLICKED(CBlockAck::IDC_DELETE_ALL, &CBlockAck::OnDeleteAllOriginator)
ON_BN_CLICKED(CBlockAck::IDC_DELETE_ALL_RECIPIENT, &CBlockAck::OnDeleteAllRecipient)
END_MESSAGE_MAP()

CBlockAck::CBlockAck() : CPropertyPage(IDD_PAGE_BLOCK_ACK) {}

// m_Policy is 0 for the manual button, the first of its group, and UpdateControls relies on that.
// m_Window1 and m_Window2 have no control here and pass through the page unedited.
void CBlockAck::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_ORIGINATOR_LIST, m_Originators);
  DDX_Control(dx, IDC_RECIPIENT_LIST, m_Recipients);
  DDX_Radio(dx, IDC_MANUAL, m_Policy);
  DDX_Check(dx, IDC_AGGREGATION, m_Aggregation);
  DDX_CBString(dx, IDC_DENSITY, m_Density);
  DDX_Check(dx, IDC_AMSDU, m_Amsdu);
  DDX_Radio(dx, IDC_AMSDU_3839, m_AmsduSize);
  DDX_Radio(dx, IDC_SM_ENABLE, m_SmPowerSave);
}

// Built from the members, so edits count only after UpdateData(TRUE). The windows go in as
// m_Window2, then m_Window1; HtSettingToControls uses the same order, and changing just one of the
// two would swap them.
corvina::_HT_SETTING CBlockAck::ControlsToHtSetting() const {
  corvina::_HT_SETTING s = {};
  corvina::ControlsToHtSetting(&s, m_Window2, m_Window1, m_Aggregation, m_Policy, m_Density, m_Amsdu, m_AmsduSize,
                               m_SmPowerSave);
  return s;
}

void CBlockAck::HtSettingToControls(const corvina::_HT_SETTING& s) {
  // The conversion writes through int pointers, so the windows go through int copies and are
  // narrowed to bytes afterwards.
  int first = m_Window1, second = m_Window2;
  corvina::HtSettingToControls(s, &second, &first, &m_Aggregation, &m_Policy, &m_Density, &m_Amsdu, &m_AmsduSize,
                               &m_SmPowerSave);
  m_Window1 = static_cast<BYTE>(first);
  m_Window2 = static_cast<BYTE>(second);
}

BOOL CBlockAck::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // DDX_CBString selects the density by its text, so the entries "0" to "7" must exist before
  // UpdateData(FALSE) below.
  CComboBox* density = static_cast<CComboBox*>(GetDlgItem(IDC_DENSITY));
  for (int i = 0; i < 8; ++i) {
    CString text;
    text.Format("%d", i);
    density->AddString(text);
  }
  m_Originators.DeleteAllItems();
  m_Recipients.DeleteAllItems();
  SetDlgItemText(1263, g_UiStr.IDS_BLOCKACK_ORIGINATOR);
  SetDlgItemText(1264, g_UiStr.IDS_BLOCKACK_RECIPIENT);
  SetDlgItemText(IDC_MANUAL, g_UiStr.IDS_BLOCKACK_MANUAL);
  SetDlgItemText(IDC_AUTO, g_UiStr.IDS_BLOCKACK_AUTO);
  SetDlgItemText(IDC_ADD, g_UiStr.IDS_BLOCKACK_ADD);
  SetDlgItemText(IDC_ADD_RECIPIENT, g_UiStr.IDS_BLOCKACK_ADD);
  SetDlgItemText(IDC_DELETE, g_UiStr.IDS_BLOCKACK_DELETE);
  SetDlgItemText(IDC_DELETE_RECIPIENT, g_UiStr.IDS_BLOCKACK_DELETE);
  SetDlgItemText(IDC_DELETE_ALL, g_UiStr.IDS_BLOCKACK_DELETE_ALL);
  SetDlgItemText(IDC_DELETE_ALL_RECIPIENT, g_UiStr.IDS_BLOCKACK_DELETE_ALL);
  SetDlgItemText(IDC_APPLY, g_UiStr.IDS_BLOCKACK_CONFIRM);
  SetDlgItemText(1282, g_UiStr.IDS_BLOCKACK_DENSITY);
  AddSessionColumns(m_Originators);
  AddSessionColumns(m_Recipients);
  // The stored settings must be in the members before ApplyHtSettings, which sends whatever the
  // members hold.
  ReadBaCapability();
  // Once per sheet: a window made again when the sheet puts a page in
  // before this one sends nothing, the driver has the settings already.
  if (!m_bSettingsSent) ApplyHtSettings();
  m_bSettingsSent = true;
  UpdateControls();
  UpdateData(FALSE);
  // Polls once a second; OnTimer ignores the tick while another page is in front.
  SetTimer(kSessionTimer, 1000, nullptr);
  for (int id : {1254, int{IDC_AMSDU}, int{IDC_AMSDU_3839}, 1255, int{IDC_SM_ENABLE}, int{IDC_SM_STATIC}, int{IDC_SM_DYNAMIC}})
    GetDlgItem(id)->ShowWindow(SW_SHOW);
  return TRUE;
}

// Each time the page comes to the front, the driver's current settings replace the members,
// including edits that were not applied. If the query fails, the members stay and are shown again.
BOOL CBlockAck::OnSetActive() {
  BOOL result = CPropertyPage::OnSetActive();
  ReadHtSettings();
  UpdateControls();
  UpdateData(FALSE);
  return result;
}

void CBlockAck::ReadBaCapability() {
  HKEY key = nullptr;
  // Without the key or a usable value, the members keep what they held, and that is what the page
  // shows and sends.
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  BYTE data[128] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  // The type is tested because a value of another type could also fit the 128-byte buffer. A
  // REG_DWORD is four bytes, which memcpy takes over without relying on the buffer's alignment.
  if (RegQueryValueExA(key, "BACapability", nullptr, &type, data, &size) == ERROR_SUCCESS && type == REG_DWORD) {
    DWORD word = 0;
    std::memcpy(&word, data, 4);
    HtSettingToControls(corvina::UnpackBaCapability(word));
  }
  ApRegCloseKey(key);
}

void CBlockAck::ReadHtSettings() {
  corvina::_HT_SETTING s = {};
  DWORD returned = 0;
  if (QueryApOid(OID_KX_AP_HT_SETTING, &s, sizeof s, &returned)) HtSettingToControls(s);
}

// Sends the members, not the controls, so a caller acting on user edits needs UpdateData(TRUE)
// first, as OnApplyButton does.
void CBlockAck::ApplyHtSettings() {
  const corvina::_HT_SETTING s = ControlsToHtSetting();
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_HT_SETTING, &s, sizeof s, &returned, 3);
}

BOOL CBlockAck::WriteBaCapability() {
  HKEY key = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, 0xF003F, &key);
  // The same setting that goes to the driver is packed into one DWORD, the form ReadBaCapability
  // unpacks when the page is next created.
  const DWORD word = corvina::PackBaCapability(ControlsToHtSetting());
  const LSTATUS rc =
      ApRegSetValue(key, "BACapability", REG_DWORD, reinterpret_cast<const BYTE*>(&word), 4, g_AdapterClassKeyPath);
  ApRegCloseKey(key);
  return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

// Works from the members, so they must be current before the call. The size buttons follow m_Amsdu
// alone and do not depend on aggregation.
void CBlockAck::UpdateControls() {
  for (int id : {IDC_MANUAL, IDC_AUTO, IDC_DENSITY}) GetDlgItem(id)->EnableWindow(m_Aggregation);
  // Sessions are added and deleted by hand only with aggregation on and the manual policy, value
  // 0.
  const BOOL buttons = m_Aggregation && m_Policy == 0;
  for (int id : {IDC_ADD, IDC_DELETE, IDC_DELETE_ALL, IDC_ADD_RECIPIENT, IDC_DELETE_RECIPIENT, IDC_DELETE_ALL_RECIPIENT})
    GetDlgItem(id)->EnableWindow(buttons);
  GetDlgItem(IDC_AMSDU_3839)->EnableWindow(m_Amsdu);
  GetDlgItem(IDC_AMSDU_7935)->EnableWindow(m_Amsdu);
}

void CBlockAck::OnApplyButton() {
  UpdateData(TRUE);
  ApplyHtSettings();
  // The driver has the settings for now; the next start reads them back.
  if (!WriteBaCapability())
    ::MessageBoxA(m_hWnd, g_UiStr.IDS_REGISTRYFAIL, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
  UpdateControls();
}

// Only the enabled states change here; the driver and the registry wait for the Apply button.
void CBlockAck::OnOptionChange() {
  UpdateData(TRUE);
  UpdateControls();
}

void CBlockAck::RefreshSessions() {
  // Zeroed, so that an entry the driver does not fill has an empty TID mask and is skipped by
  // FillSessions.
  std::vector<BYTE> table(corvina::kBaTableSize, 0);
  DWORD returned = 0;
  // On a failed or empty answer the lists keep their last contents instead of going blank.
  if (!QueryApOid(OID_KX_AP_BA_TABLE, table.data(), static_cast<DWORD>(table.size()), &returned) || returned == 0)
    return;
  // The first 32 entries are the originators and the next 32 the recipients, each half with its
  // own count byte.
  FillSessions(m_Originators, m_OriginatorMacs, table.data(), table[corvina::kBaOriginatorCountOffset]);
  FillSessions(m_Recipients, m_RecipientMacs, table.data() + 32 * corvina::kBaEntrySize,
               table[corvina::kBaRecipientCountOffset]);
}

void CBlockAck::OnTimer(UINT_PTR id) {
  // The sheet is tested for null before its active page is asked for. A hidden page sends no
  // query, so its lists can be out of date until the first tick after it returns to the front.
  if (id == kSessionTimer && GetSheet() && GetSheet()->GetActivePage() == this) RefreshSessions();
}

void CBlockAck::OnDestroy() {
  // The timer is stopped while the window it belongs to still exists.
  KillTimer(kSessionTimer);
  CPropertyPage::OnDestroy();
}

void CBlockAck::AddSession(BYTE recipient) {
  CAddBlockAckDlg dlg(recipient, this);
  if (dlg.DoModal() != IDOK) return;
  corvina::_BA_SESSION_REQUEST request = {};
  request.Recipient = recipient;
  std::memcpy(request.PeerMac, dlg.m_Mac, 6);
  // The narrowing loses nothing: the TID comes from a combo of 0 to 7, and the dialog's OnOK
  // refuses a window size above 255.
  request.Tid = static_cast<BYTE>(dlg.m_Tid);
  request.WindowSize = static_cast<BYTE>(dlg.m_WindowSize);
  // Neither list is touched here. A new session appears when the next timer tick reads the table,
  // which goes by the same OID as this request.
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_BA_TABLE, &request, sizeof request, &returned, 3);
}

void CBlockAck::DeleteSession(BYTE recipient, bool oneTid) {
  // The choice comes from the addresses of the last poll, taken from the list that matches the
  // role.
  CDeleteBlockAckDlg dlg(recipient ? m_RecipientMacs : m_OriginatorMacs, oneTid, this);
  if (dlg.DoModal() != IDOK) return;
  corvina::_BA_SESSION_REQUEST request = {};
  request.Recipient = recipient;
  std::memcpy(request.PeerMac, dlg.m_Mac, 6);
  // With oneTid false the TID is sent as 0 and AllSessions as 1, whatever the hidden combo holds.
  request.Tid = static_cast<BYTE>(oneTid ? dlg.m_Tid : 0);
  request.AllSessions = oneTid ? 0 : 1;
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_BA_DELETE, &request, sizeof request, &returned, 3);
}

CAddBlockAckDlg::CAddBlockAckDlg(BYTE recipient, CWnd* parent)
    : CDialog(IDD_ADD_BLOCK_ACK, parent), m_Recipient(recipient) {}

void CAddBlockAckDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, m_List);
  DDX_Control(dx, IDC_TID, m_TidCombo);
  DDX_Text(dx, IDC_WINDOW, m_WindowSize);
}

BOOL CAddBlockAckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDialogTexts(*this, g_UiStr.IDS_TAB_ADD_BLOCK_ACK);
  FillTids(m_TidCombo);
  BssidColumn(m_List);
  _AP_STATION_TABLE table;
  // If the query fails, the list stays empty and OK can only end in TakeSelection's message.
  if (QueryApStationTable(true, &table)) {
    const DWORD count = ApStationCount(table);
    for (DWORD i = 0; i < count; ++i)
      m_List.InsertItem(static_cast<int>(i), corvina::MacText(ApStationEntry(table, i, true).mac));
  }
  // Comes after the rows are inserted, since it does nothing on an empty list.
  SelectFirst(m_List);
  UpdateData(FALSE);
  return TRUE;
}

void CAddBlockAckDlg::OnOK() {
  // Each refusal returns without EndDialog, so the dialog stays open for another try.
  if (!UpdateData(TRUE)) return;
  // The request has one byte for the window size: a larger number would
  // reach the driver as some other size.
  if (m_WindowSize > 255) {
    ::MessageBoxA(m_hWnd,
                  m_Recipient ? g_UiStr.IDS_ADD_BLOCKACK_REC_WM_SIZE_ERR_MSG : g_UiStr.IDS_ADD_BLOCKACK_ORI_WM_SIZE_ERR_MSG,
                  g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Fills m_Mac and m_Tid before the dialog ends; AddSession reads them from the object after
  // DoModal has returned.
  if (!TakeSelection(*this, m_List, m_TidCombo, m_Mac, &m_Tid)) return;
  EndDialog(IDOK);
}

CDeleteBlockAckDlg::CDeleteBlockAckDlg(const std::vector<CString>& macs, bool withTid, CWnd* parent)
    : CDialog(IDD_DELETE_BLOCK_ACK, parent), m_Macs(macs), m_bWithTid(withTid) {}

void CDeleteBlockAckDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, CAddBlockAckDlg::IDC_LIST, m_List);
  DDX_Control(dx, CAddBlockAckDlg::IDC_TID, m_TidCombo);
}

BOOL CDeleteBlockAckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDialogTexts(*this, g_UiStr.IDS_TAB_DELETE_BLOCK_ACK);
  FillTids(m_TidCombo);
  // The combo is hidden, not left out: TakeSelection still reads a number from it, and
  // DeleteSession then ignores that number.
  if (!m_bWithTid) {
    GetDlgItem(CAddBlockAckDlg::IDC_TID)->ShowWindow(SW_HIDE);
    GetDlgItem(1265)->ShowWindow(SW_HIDE);
  }
  BssidColumn(m_List);
  // Rows are counted apart from the vector because all-zero addresses are skipped. A zero address
  // followed by a real one puts the real one in row 0.
  int row = 0;
  for (const CString& mac : m_Macs)
    if (mac != "00-00-00-00-00-00") m_List.InsertItem(row++, mac);
  SelectFirst(m_List);
  return TRUE;
}

// No UpdateData is needed, because this dialog exchanges only controls and TakeSelection reads
// them directly.
void CDeleteBlockAckDlg::OnOK() {
  if (!TakeSelection(*this, m_List, m_TidCombo, m_Mac, &m_Tid)) return;
  EndDialog(IDOK);
}

}  // namespace belvane
