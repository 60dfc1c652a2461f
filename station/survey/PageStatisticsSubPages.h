// The statistics page's two sub-pages: the transmit and receive frame
// counters as label = value rows. Passive: the page writes their texts.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageStatisticsTXDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 255 };
  // Values in member order: transmitted successfully, without retry, after
  // retries, ACK failures, RTS failures, RTS successes.
  static constexpr int kValueCount = 6;
  static const int kValueIds[kValueCount];

  explicit CPageStatisticsTXDlg(CWnd* parent = nullptr);
  ~CPageStatisticsTXDlg() override = default;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_Values[kValueCount];
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

class CPageStatisticsRXDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 256 };
  // Received successfully, CRC errors, dropped for lack of resources,
  // duplicates.
  static constexpr int kValueCount = 4;
  static const int kValueIds[kValueCount];

  explicit CPageStatisticsRXDlg(CWnd* parent = nullptr);
  ~CPageStatisticsRXDlg() override = default;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_Values[kValueCount];
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
