// The statistics page of the main window: the adapter's frame counters in a
// transmit and a receive sub-page, refreshed every 2 seconds while the page
// is visible, and Reset Counter.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CTabDialog;
class CPageStatisticsTXDlg;
class CPageStatisticsRXDlg;

class CPageStatisticsDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 146 };
  enum Control : int { IDC_TAB_AREA = 1329, IDC_RESET = 1315, IDC_TAB_TX = 1242, IDC_TAB_RX = 1243 };
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT kRefreshMs = 2000;

  explicit CPageStatisticsDlg(CWnd* parent = nullptr);
  ~CPageStatisticsDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnResetCounter();

  CTabDialog* m_pTabDlg = nullptr;
  CShadeButtonST* m_pTabButtons[2] = {};
  CPageStatisticsTXDlg* m_pTx = nullptr;
  CPageStatisticsRXDlg* m_pRx = nullptr;
  CShadeButtonST m_BtnReset;
  CFont m_TabFont;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
