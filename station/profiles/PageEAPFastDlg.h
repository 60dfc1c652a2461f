// The EAP-FAST sub-page of the 802.1X tab. Its tab is never shown; it holds
// the four EAP-FAST values a profile stores.
#pragma once

#include "platform/Afx.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageEAPFastDlg : public CStationPage<PAGE_EDGE_FRAME, true> {
 public:
  enum { IDD = 275 };
  explicit CPageEAPFastDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_ProvisionMode = 1;  // ProvisionMode
  int m_UsePac = 1;         // UsePAC
  int m_InnerIndex = 0;     // 0 EAP-MSCHAP v2, 1 EAP-TLS, 2 Generic Token Card
  CString m_PacFilePath;    // PACFilePath

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
