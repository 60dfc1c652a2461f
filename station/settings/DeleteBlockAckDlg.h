// The delete block-ack panel (lower panel 10): the user picks a peer and,
// for one session, its TID, and asks the driver to end that session or
// every session with the peer.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CDeleteBlockAckDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3245 };
  explicit CDeleteBlockAckDlg(CWnd* parent = nullptr);
  ~CDeleteBlockAckDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnBtnOk();
  afx_msg void OnBtnCancel();

  int m_Originator = 1;
  int m_OneSession = 1;
  int m_AllSessions = 0;
  int m_Tid = 0;
  BYTE m_PeerMac[6] = {};
  CFont m_Font;
  CListCtrl m_Peers;
  CComboBox m_Tids;
  CShadeButtonST m_OkButton;
  CShadeButtonST m_CancelButton;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
