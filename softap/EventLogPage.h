// The Event Log page: the access-point events the hidden window collects,
// listed once each with their local time, newest 100 rows at most.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CEventLogPage : public CPropertyPage {
 public:
  enum { IDC_EVENT_LIST = 1107, IDC_CLEAR = 1108 };
  CEventLogPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClear();

  CListCtrl m_List;

 private:
  // Appends the events of g_ApEventLog not listed yet.
  void ListNewEvents();
  // The page's window was made before in this sheet.
  bool m_bListedBefore = false;
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
