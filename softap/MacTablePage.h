// The Mac Table page: the stations associated with the access point, their
// association id, power-save state and (on later chips) transmit rate,
// refreshed every 2 s while the page is active.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/HtRateTable.h"

namespace belvane {

class CMacTablePage : public CPropertyPage {
 public:
  enum { IDC_STATION_LIST = 1106 };
  CMacTablePage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTimer(UINT_PTR id);
  // The fourth column's text of a station's transmit-setting word.
  CString RateText(WORD setting) const;

  CListCtrl m_List;
  CHTTable m_Rates;
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
