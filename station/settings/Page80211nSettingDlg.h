// The 802.11n settings page of the main window: A-MSDU and its size, SM
// power save, MPDU aggregation with its density and the block-ack mode,
// kept in the driver's HT setting record and in the class key's
// BACapability word, and the block-ack sessions the driver reports, listed
// once a second. Its "+" and "-" buttons open the add and delete panels.
#pragma once

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/settings/HtSettingFormat.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

enum HtSettingControl : int {
  IDC_HT_MANUAL = 5242,
  IDC_HT_AUTO = 5243,
  IDC_HT_AGGREGATION = 4260,
  IDC_HT_DENSITY = 1281,
  IDC_HT_AMSDU = 3258,
  IDC_HT_AMSDU_3839 = 3262,
  IDC_HT_AMSDU_7935 = 3265,
  IDC_HT_SM_ENABLE = 4267,
  IDC_HT_SM_STATIC = 4266,
  IDC_HT_SM_DYNAMIC = 3268,
  IDC_HT_APPLY = 4259,
  IDC_HT_ORIGINATORS = 3257,
  IDC_HT_RECIPIENTS = 3256,
  IDC_HT_ADD_ORIGINATOR = 1133,
  IDC_HT_DELETE_ORIGINATOR = 1135,
  IDC_HT_DELETE_ALL_ORIGINATOR = 3248,
  IDC_HT_ADD_RECIPIENT = 3275,
  IDC_HT_DELETE_RECIPIENT = 3276,
  IDC_HT_DELETE_ALL_RECIPIENT = 1277,
};

class CPage80211nSettingDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 3243 };
  explicit CPage80211nSettingDlg(CWnd* parent = nullptr);
  ~CPage80211nSettingDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void LoadBaCapability();
  bool SaveBaCapability();
  void SendHtSetting();
  void QueryHtSetting();
  // 1: from the class key (the page's choice), 0: from the driver.
  void LoadHtSetting(int source);
  void UpdateHtControls();
  void RefreshBaLists();

  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnBtnApply();
  afx_msg void OnCheckClicked();
  afx_msg void OnModeClicked();
  afx_msg void OnAddOriginator();
  afx_msg void OnAddRecipient();
  afx_msg void OnDeleteOriginator();
  afx_msg void OnDeleteRecipient();
  afx_msg void OnDeleteAllOriginator();
  afx_msg void OnDeleteAllRecipient();
  afx_msg LRESULT OnGetCellInfo(WPARAM wParam, LPARAM lParam);

  int m_BlockAckMode = 1;
  BOOL m_Aggregation = 1;
  int m_FirstWindowSize = 32;
  int m_SecondWindowSize = 32;
  CString m_Density = "0";
  BOOL m_Amsdu = 1;
  int m_AmsduSize = 0;
  int m_SmPowerSave = 0;
  UINT_PTR m_TimerId = 0;
  // Rows of the two lists: the peer's MAC and, per TID, its window size or "-".
  std::vector<std::vector<CString>> m_Rows[2];
  CQuickList m_Lists[2];
  CFont m_Font;

 private:
  _HT_SETTING Values() const;
  void TakeValues(const _HT_SETTING& s);
  void OpenAddPanel(int originator);
  void OpenDeletePanel(int originator, int all);
  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
