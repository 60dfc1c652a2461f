// The Statistics page: the driver's transmit and receive counters,
// refreshed every 2 s while the page is active, and their reset.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace belvane {

class CStatisticPage : public CPropertyPage {
 public:
  enum {
    IDC_RESET = 1084,
    IDC_TX_OK = 1074,
    IDC_TX_NO_RETRY = 1075,
    IDC_TX_RETRY = 1076,
    IDC_RX_DUPLICATE = 1077,
    IDC_RX_DROPPED = 1078,
    IDC_RX_CRC = 1079,
    IDC_RX_OK = 1080,
    IDC_RTS_FAIL = 1081,
    IDC_RTS_OK = 1082,
    IDC_TX_ALL_RETRY = 1083,
  };
  CStatisticPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnResetCounters();

  BOOL m_bRtsSuccessShown = FALSE;
  BOOL m_bRtsFailureShown = FALSE;

 private:
  void Show(int id, const CString& text) { SetDlgItemText(id, text); }
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
