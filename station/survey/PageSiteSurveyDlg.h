// The site survey page of the main window.
// Its list, buttons and commands come with its own work; for now it is the
// page with its template, placed and shown by the main window, and the
// state the main window's radio button resets.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

// The survey shows signal levels in dBm instead of percent.
extern int g_bShowDbm;

// Order of the list: the sort radios.
enum SurveySortOrder : int { SORT_BY_SSID = 0, SORT_BY_CHANNEL = 1, SORT_BY_SIGNAL = 2 };

class CPageSiteSurveyDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 144 };
  explicit CPageSiteSurveyDlg(CWnd* parent = nullptr);
  ~CPageSiteSurveyDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Forgets the network the user last picked and goes back to the first
  // sort order: after the radio comes back on, the old list means nothing.
  void ResetSelectionAndSort();

  int m_SortOrder = SORT_BY_SSID;
  // Byte copy of the entry last clicked, connected or added (empty: none).
  std::vector<BYTE> m_SelectedNetwork;
  // Security class of the selected network (ClassifySecurity's numbers).
  int m_SecurityClass = 0;
  // Set when the list must be rebuilt at the next tick that finds no scan
  // pending.
  int m_bRefillPending = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
