// Lower panel 8: the PEAP credential prompt.
// Its controls and behaviour come with its own work; for now it is the page
// with its template, placed and shown by the main window.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPeapSettingDlg : public CStationPage<PAGE_EDGE_NONE, true> {
 public:
  enum { IDD = 165 };
  explicit CPeapSettingDlg(CWnd* parent = nullptr);
  ~CPeapSettingDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
