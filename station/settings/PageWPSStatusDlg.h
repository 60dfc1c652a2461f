// The WPS tab of the network detail panel: the scanned network's security
// and the attributes of its WPS element, as ten label and value pairs.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageWPSStatusDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 259 };
  static constexpr int kValueCount = 10;
  // Value controls in member order, and their labels.
  static const int kValueIds[kValueCount];
  static const int kLabelIds[kValueCount];

  explicit CPageWPSStatusDlg(CWnd* parent = nullptr);
  ~CPageWPSStatusDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Authentication, encryption, config methods, device password ID,
  // selected registrar, state, version, AP setup locked, UUID-E, RF bands.
  CString m_Values[kValueCount];
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
