/*
 * Runs the panel that asks the driver for a block-ack session, and holds the helpers it shares
 * with the delete panel. Opening the dialog binds the controls and sets up what stays constant;
 * each showing reloads the peers from the driver. OK validates the window size, turns the selected
 * row back into address bytes, sends the request and returns to the link status panel. The
 * controls have to be bound before InitBlockAckPanel or FillPeerList touches them.
 */
#include "station/settings/AddBlockAckDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/profiles/PageText.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

// Equals the length of the Entry array in _AVAILABLE_BSSID_TABLE; the two have to change together.
constexpr int kMaxPeers = 32;

}  // namespace

// The list is emptied before the query, so when the driver does not answer it stays empty with no
// row selected, and OK then asks for a peer.
void FillPeerList(CListCtrl& list) {
  list.DeleteAllItems();
  _AVAILABLE_BSSID_TABLE table = {};
  DWORD returned = 0;
  if (!QueryOid(OID_KX_AVAILABLE_BSSIDS, &table, sizeof table, &returned)) return;
  std::vector<const BYTE*> peers;
  // The count comes from the driver and is capped: a count of 40 still reads 32 entries. The
  // vector holds pointers into `table`, so the table has to outlive it.
  for (DWORD i = 0; i < table.Count && i < kMaxPeers; ++i) peers.push_back(table.Entry[i].MacAddress);
  // The current connection's peer comes first; the others keep the
  // driver's order.
  auto current = std::find_if(peers.begin(), peers.end(), [](const BYTE* p) { return std::memcmp(p, g_CurrentBssid, 6) == 0; });
  static const BYTE kNone[6] = {};
  // Moves one element to the front and keeps the order of the rest: with peers A, B, C and C
  // current, the result is C, A, B. A zero current BSSID is left out, as it would match an unused
  // entry.
  if (current != peers.end() && std::memcmp(g_CurrentBssid, kNone, 6) != 0) std::rotate(peers.begin(), current, current + 1);
  int row = 0;
  for (const BYTE* p : peers) {
    // Entries with a zero address are skipped without using up a row number, so the rows stay
    // consecutive.
    if (std::memcmp(p, kNone, 6) == 0) continue;
    list.InsertItem(row++, MacText(p));
  }
  if (row > 0) list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// With nothing selected the text stays empty and atoi returns 0, so the result is then TID 0.
int SelectedTid(CComboBox& combo) {
  CString text;
  const int at = combo.GetCurSel();
  if (at >= 0) combo.GetLBText(at, text);
  return atoi(text.GetString());
}

void InitBlockAckPanel(CResizeDlg* panel, CListCtrl& list, CComboBox& tids, CShadeButtonST& ok,
                       CShadeButtonST& cancel, CFont& font) {
  // The font comes first because the texts and buttons below use it. The controls do not own it,
  // so the caller has to keep it alive as long as they exist.
  CreatePageFont(font);
  const CLangStrings& t = g_LangStrings;
  SetPageTexts(panel,
               {{1309, &t.IDS_ADD_BLOCKACK_TID},
                {3266, &t.IDS_ADD_BLOCKACK_WINDOW_SIZE},
                {1311, &t.IDS_ADD_BLOCKACK_AVAIL_BSSID},
                {1144, &t.IDS_ADD_BLOCKACK_CONFIRM},
                {1145, &t.IDS_ADD_BLOCKACK_CANCEL}},
               &font);
  for (CShadeButtonST* button : {&ok, &cancel}) {
    button->SetShade(2, 8, 10, 0, 0);
    button->SetFont(&font);
  }
  list.DeleteAllItems();
  CRect r;
  list.GetWindowRect(&r);
  // Multiplying first matters in whole numbers: a width of 200 gives 180, whereas 9 / 10 on its
  // own would be 0.
  list.InsertColumn(0, "BSSID", LVCFMT_LEFT, r.Width() * 9 / 10);
  tids.ResetContent();
  for (int tid = 0; tid < 8; ++tid) {
    CString text;
    text.Format("%d", tid);
    tids.AddString(text);
  }
  tids.SetCurSel(0);
}

BEGIN_MESSAGE_MAP(CAddBlockAckDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_BA_OK, &CAddBlockAckDlg::OnBtnOk)
ON_BN_CLICKED(IDC_BA_CANCEL, &CAddBlockAckDlg::OnBtnCancel)
END_MESSAGE_MAP()

CAddBlockAckDlg::CAddBlockAckDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CAddBlockAckDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_BA_PEERS, m_Peers);
  DDX_Control(dx, IDC_BA_TID, m_Tids);
  DDX_Control(dx, IDC_BA_OK, m_OkButton);
  DDX_Control(dx, IDC_BA_CANCEL, m_CancelButton);
  DDX_Control(dx, IDC_BA_WINDOW, m_WindowEdit);
  DDX_Text(dx, IDC_BA_WINDOW, m_WindowSize);
  // The request carries the window size in one byte: a larger value would
  // reach the driver cut to its low byte, so it is refused with the same
  // prompt as any other text that is no window size.
  if (dx->m_bSaveAndValidate && m_WindowSize > 255) {
    AfxMessageBox(AFX_IDP_PARSE_UINT_TEXT, MB_ICONEXCLAMATION);
    // Fail leaves the exchange by an exception, UpdateData(TRUE) returns FALSE, and OnBtnOk stops
    // before it sends anything.
    dx->Fail();
  }
}

BOOL CAddBlockAckDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  UpdateData(FALSE);
  InitBlockAckPanel(this, m_Peers, m_Tids, m_OkButton, m_CancelButton, m_Font);
  return TRUE;
}

void CAddBlockAckDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (show) FillPeerList(m_Peers);
}

void CAddBlockAckDlg::OnBtnOk() {
  if (!UpdateData(TRUE)) return;
  const int row = m_Peers.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    ShowMessageBox(g_LangStrings.IDS_ADD_BLOCKACK_BSSID_ERR_MSG);
    return;
  }
  m_Tid = SelectedTid(m_Tids);
  MacTextToBytes(m_Peers.GetItemText(row, 0), m_PeerMac);
  _BA_SESSION_REQUEST request = {};
  // The field has the opposite sense of m_Originator: 1 there becomes 0 here.
  request.Recipient = m_Originator ? 0 : 1;
  std::memcpy(request.PeerMac, m_PeerMac, 6);
  request.Tid = static_cast<BYTE>(m_Tid);
  // The cast loses nothing, since the exchange has already refused values above 255.
  request.WindowSize = static_cast<BYTE>(m_WindowSize);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_BLOCK_ACK, &request, sizeof request, &returned, 3);
  ShowMainPanel(PANEL_LINK_STATUS);
}

void CAddBlockAckDlg::OnBtnCancel() { ShowMainPanel(PANEL_LINK_STATUS); }

}  // namespace corvina
