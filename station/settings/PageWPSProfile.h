// Lower panel 6: the WPS profile.
// Its controls and behaviour come with its own work; for now it is the page
// with its template, placed and shown by the main window.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageWPSProfile : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 247 };
  explicit CPageWPSProfile(CWnd* parent = nullptr);
  ~CPageWPSProfile() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
