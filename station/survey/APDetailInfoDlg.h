// Lower panel 4: the details of one surveyed network in four tabs (General,
// WPS, CCX, 802.11n), filled from its scan entry each time it is shown.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/NdisTypes.h"
#include "station/shell/ResizeDlg.h"
#include "station/survey/HTTable.h"

namespace corvina {

struct BssIeFacts;
class CTabDialog;
class CPageGeneralDlg;
class CPageWPSStatusDlg;
class CPageCCXDlg;
class CPage80211nDlg;

class CAPDetailInfoDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 257 };
  enum Control : int {
    IDC_TAB_AREA = 1329,
    IDC_CLOSE = 1144,
    IDC_TAB_GENERAL = 1244,
    IDC_TAB_WPS = 1245,
    IDC_TAB_CCX = 1246,
    IDC_TAB_80211N = 1247,
  };
  static constexpr int kTabCount = 4;

  explicit CAPDetailInfoDlg(CWnd* parent = nullptr);
  ~CAPDetailInfoDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnClose();

  // The highest rate the network's supported MCS set allows at its width,
  // with the short guard interval of that width ("\n\n" and its label
  // first; no number when the table knows none of its MCS).
  CString HighestHtRateText(const BssIeFacts& facts) const;

  // The network shown: an entry inside the site survey's list copy, set by
  // the survey before it shows the panel.
  const NDIS_WLAN_BSSID_EX* m_pEntry = nullptr;
  CTabDialog* m_pTabDlg = nullptr;
  CShadeButtonST* m_pTabButtons[kTabCount] = {};
  CPageGeneralDlg* m_pGeneral = nullptr;
  CPageWPSStatusDlg* m_pWps = nullptr;
  CPageCCXDlg* m_pCcx = nullptr;
  CPage80211nDlg* m_p80211n = nullptr;
  CShadeButtonST m_BtnClose;
  CFont m_TabFont;
  CHTTable m_HtTable;

  DECLARE_MESSAGE_MAP()

 private:
  void Fill();
};

}  // namespace corvina
