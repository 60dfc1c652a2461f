// The add block-ack panel (lower panel 9): the user picks a peer the driver
// offers, a TID and a window size, and asks the driver for a block-ack
// session as originator or recipient.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/settings/HtSettingFormat.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

enum BlockAckControl : int {
  IDC_BA_TID_LABEL = 1309,
  IDC_BA_TID = 1310,
  IDC_BA_WINDOW = 4243,
  IDC_BA_PEERS = 4242,
  IDC_BA_OK = 1144,
  IDC_BA_CANCEL = 1145,
};

// Fills `list` with the peers the driver offers (OID_KX_AVAILABLE_BSSIDS),
// the current connection's BSSID first, and selects the first row.
void FillPeerList(CListCtrl& list);
// The TID of the combo's selected text.
int SelectedTid(CComboBox& combo);
// The page font, the texts, the shaded OK and Cancel buttons, the peer
// list's column and the TID items both panels start with.
void InitBlockAckPanel(CResizeDlg* panel, CListCtrl& list, CComboBox& tids, CShadeButtonST& ok,
                       CShadeButtonST& cancel, CFont& font);

class CAddBlockAckDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3242 };
  explicit CAddBlockAckDlg(CWnd* parent = nullptr);
  ~CAddBlockAckDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnBtnOk();
  afx_msg void OnBtnCancel();

  int m_Originator = 1;
  int m_Tid = 0;
  UINT m_WindowSize = 32;
  BYTE m_PeerMac[6] = {};
  CFont m_Font;
  CListCtrl m_Peers;
  CComboBox m_Tids;
  CShadeButtonST m_OkButton;
  CShadeButtonST m_CancelButton;
  CSmartEdit m_WindowEdit;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
