/*
 * Runs the panel that asks the driver to end one block-ack session with a peer, or all of them.
 * Setup, peer list and TID reading come from the add panel's helpers, and the control ids are
 * shared with it as well. Each showing reloads the peers and adapts the TID controls to
 * m_AllSessions, so that member has to be set before the panel is shown. OK builds the request
 * from the selected row and returns to the link status panel.
 */
#include "station/settings/DeleteBlockAckDlg.h"

#include <cstring>

#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/settings/AddBlockAckDlg.h"
#include "station/settings/HtSettingFormat.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CDeleteBlockAckDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(IDC_BA_OK, &CDeleteBlockAckDlg::OnBtnOk)
ON_BN_CLICKED(IDC_BA_CANCEL, &CDeleteBlockAckDlg::OnBtnCancel)
END_MESSAGE_MAP()

CDeleteBlockAckDlg::CDeleteBlockAckDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CDeleteBlockAckDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_BA_PEERS, m_Peers);
  DDX_Control(dx, IDC_BA_TID, m_Tids);
  DDX_Control(dx, IDC_BA_OK, m_OkButton);
  DDX_Control(dx, IDC_BA_CANCEL, m_CancelButton);
}

BOOL CDeleteBlockAckDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  UpdateData(FALSE);
  InitBlockAckPanel(this, m_Peers, m_Tids, m_OkButton, m_CancelButton, m_Font);
  return TRUE;
}

void CDeleteBlockAckDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (!show) return;
  FillPeerList(m_Peers);
  // A TID has no meaning when every session ends, so the combo box and its label are hidden
  // together. They are shown again explicitly, because the same window may have been used for all
  // sessions before.
  for (int id : {int{IDC_BA_TID}, int{IDC_BA_TID_LABEL}})
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(m_AllSessions ? SW_HIDE : SW_SHOW);
}

void CDeleteBlockAckDlg::OnBtnOk() {
  const int row = m_Peers.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    ShowMessageBox(g_LangStrings.IDS_ADD_BLOCKACK_BSSID_ERR_MSG);
    return;
  }
  MacTextToBytes(m_Peers.GetItemText(row, 0), m_PeerMac);
  m_Tid = SelectedTid(m_Tids);
  // Starting from zero leaves the window size at 0, as a deletion sets none. The TID is filled in
  // even when its combo box is hidden; AllSessions tells the two kinds of request apart.
  _BA_SESSION_REQUEST request = {};
  request.Recipient = m_Originator ? 0 : 1;
  std::memcpy(request.PeerMac, m_PeerMac, 6);
  request.Tid = static_cast<BYTE>(m_Tid);
  request.AllSessions = static_cast<BYTE>(m_AllSessions ? 1 : 0);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_BLOCK_ACK_DELETE, &request, sizeof request, &returned, 3);
  ShowMainPanel(PANEL_LINK_STATUS);
}

void CDeleteBlockAckDlg::OnBtnCancel() { ShowMainPanel(PANEL_LINK_STATUS); }

}  // namespace corvina
