// The "11n Setting" page: MPDU aggregation and its policy, density, A-MSDU
// and SM power save, kept in BACapability and the driver, and the
// block-ack agreements the access point holds, with the dialogs that add
// and delete them.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApControls.h"
#include "station/settings/HtSettingFormat.h"

namespace belvane {

class CBlockAck : public CPropertyPage {
 public:
  enum {
    IDC_MANUAL = 1242, IDC_AUTO = 1243, IDC_AGGREGATION = 1260, IDC_DENSITY = 1281, IDC_AMSDU = 1258,
    IDC_AMSDU_3839 = 1262, IDC_AMSDU_7935 = 6265, IDC_SM_ENABLE = 6267, IDC_SM_STATIC = 6216,
    IDC_SM_DYNAMIC = 6268, IDC_ORIGINATOR_LIST = 1257, IDC_RECIPIENT_LIST = 1256, IDC_ADD = 1136,
    IDC_DELETE = 1137, IDC_DELETE_ALL = 1248, IDC_ADD_RECIPIENT = 1275, IDC_DELETE_RECIPIENT = 1276,
    IDC_DELETE_ALL_RECIPIENT = 1277, IDC_APPLY = 1259,
  };
  CBlockAck();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  corvina::_HT_SETTING ControlsToHtSetting() const;
  void HtSettingToControls(const corvina::_HT_SETTING& s);
  void ReadBaCapability();
  void ReadHtSettings();
  void ApplyHtSettings();
  BOOL WriteBaCapability();
  void UpdateControls();
  void RefreshSessions();

  afx_msg void OnApplyButton();
  afx_msg void OnOptionChange();
  afx_msg void OnAddOriginator() { AddSession(0); }
  afx_msg void OnAddRecipient() { AddSession(1); }
  afx_msg void OnDeleteOriginator() { DeleteSession(0, true); }
  afx_msg void OnDeleteRecipient() { DeleteSession(1, true); }
  afx_msg void OnDeleteAllOriginator() { DeleteSession(0, false); }
  afx_msg void OnDeleteAllRecipient() { DeleteSession(1, false); }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

  int m_Policy = 1;  // 0 Manual, 1 Auto
  BOOL m_Aggregation = TRUE;
  CString m_Density = "0";
  BOOL m_Amsdu = TRUE;
  int m_AmsduSize = 0;
  int m_SmPowerSave = 0;  // 0 SM enable, 1 static, 2 dynamic
  BYTE m_Window1 = 32;
  BYTE m_Window2 = 32;
  CNoHScrollListCtrl m_Originators;
  CNoHScrollListCtrl m_Recipients;
  std::vector<CString> m_OriginatorMacs;
  std::vector<CString> m_RecipientMacs;

 private:
  void AddSession(BYTE recipient);
  void DeleteSession(BYTE recipient, bool oneTid);
  // The stored settings went to the driver at the page's first showing in
  // this sheet.
  bool m_bSettingsSent = false;
  DECLARE_MESSAGE_MAP()
};

// "Add MPDU Aggregation": a station of the MAC table, a TID and a window
// size.
class CAddBlockAckDlg : public CDialog {
 public:
  enum { IDC_TID = 6259, IDC_WINDOW = 6243, IDC_LIST = 6242 };
  explicit CAddBlockAckDlg(BYTE recipient, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  BYTE m_Recipient;
  UINT m_WindowSize = 32;
  int m_Tid = 0;
  BYTE m_Mac[6] = {};
  CListCtrl m_List;
  CComboBox m_TidCombo;
};

// "Delete MPDU Aggregation": one of the listed peers, with or without a TID.
class CDeleteBlockAckDlg : public CDialog {
 public:
  explicit CDeleteBlockAckDlg(const std::vector<CString>& macs, bool withTid, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  std::vector<CString> m_Macs;
  bool m_bWithTid;
  int m_Tid = 0;
  BYTE m_Mac[6] = {};
  CListCtrl m_List;
  CComboBox m_TidCombo;
};

}  // namespace belvane
