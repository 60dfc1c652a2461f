// The 802.11n tab of the network detail panel: Property/Value rows of what
// the scanned network's elements say about 802.11n, from the 55 fields of
// its HT description.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

struct HtDetailRow {
  BYTE Header = 0;  // 1: a section heading, drawn bold, without a value
  CString Property;
  CString Value;
};

class CPage80211nDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 261 };
  enum Control : int { IDC_LIST = 1279 };
  static constexpr int kFieldCount = 55;

  explicit CPage80211nDlg(CWnd* parent = nullptr);
  ~CPage80211nDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Rebuilds the rows from the fields and refreshes the list.
  void FillHtRows();
  afx_msg LRESULT OnGetCellInfo(WPARAM wParam, LPARAM lParam);

  CString m_Fields[kFieldCount];
  std::vector<HtDetailRow> m_Rows;
  CQuickList m_List;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
