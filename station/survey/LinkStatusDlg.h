// Lower panel 0: link status. While it is visible it polls the driver and
// Native WiFi every 2 seconds and shows the connection, the link quality,
// the signal of up to three receive chains, the noise, the transmit and
// receive rates and throughputs with their histories, and the 802.11n
// transmit parameters.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/OwnControls.h"
#include "station/shell/ResizeDlg.h"
#include "station/survey/HTTable.h"

namespace corvina {

// Throughput histories in Mbit/s, oldest first.
constexpr int kThroughputHistory = 29;
// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct LinkStatusDlgGlobals {
  static constexpr char kProgram[] = "Corvina";
  double g_TxHistory_[kThroughputHistory] = {};
  double g_RxHistory_[kThroughputHistory] = {};
};
AFX_PROCESS_GLOBAL(LinkStatusDlgGlobals, g_TxHistory)
AFX_PROCESS_GLOBAL(LinkStatusDlgGlobals, g_RxHistory)
#define g_TxHistory g_TxHistory_()
#define g_RxHistory g_RxHistory_()

// The rate of a rate word (bits 0-6 MCS, 7 40 MHz, 8 short GI, 14-15 PHY
// mode) in Mbit/s; 0 when it has none.
double DecodeRateWord(DWORD word, const CHTTable& table);
// "%.3f Mbps" at 1 Mbit/s and above, else "%.3f Kbps" of the rate in kbit/s.
CString ThroughputText(double mbps);

class CLinkStatusDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 170 };
  enum Control : int {
    IDC_STATUS = 1027,
    IDC_PEER_NAME = 1044,
    IDC_EXTRA = 1029,
    IDC_CHANNEL = 1031,
    IDC_AUTH = 1033,
    IDC_ENCRY = 1035,
    IDC_NETWORK_TYPE = 1037,
    IDC_IP = 1039,
    IDC_MASK = 1041,
    IDC_GATEWAY = 1043,
    IDC_TX_RATE = 1058,
    IDC_TX_THROUGHPUT = 1059,
    IDC_RX_RATE = 1060,
    IDC_RX_THROUGHPUT = 1061,
    IDC_QUALITY = 1049,
    IDC_STRENGTH0 = 1050,
    IDC_STRENGTH1 = 1062,
    IDC_STRENGTH2 = 1063,
    IDC_NOISE = 1051,
    IDC_TX_HISTOGRAM = 1139,
    IDC_RX_HISTOGRAM = 1140,
    IDC_HT_SEPARATOR = 1274,
    IDC_HT_BW = 3286,
    IDC_HT_GI = 3285,
    IDC_HT_STBC = 3287,
    IDC_HT_MCS = 1288,
    IDC_HT_SNR0 = 1289,
    IDC_HT_SNR1 = 1290,
  };
  static constexpr UINT_PTR kPollTimer = 1;
  static constexpr UINT kPollMs = 2000;

  explicit CLinkStatusDlg(CWnd* parent = nullptr);
  ~CLinkStatusDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

  // The statistics page's Reset Counter: the next throughput step measures
  // from 0.
  void ResetByteCounts() {
    m_PrevTxBytes = 0;
    m_PrevRxBytes = 0;
  }

  CString m_Status;
  CString m_PeerName;
  CString m_Extra;
  CString m_Channel;
  CString m_Auth;
  CString m_Encry;
  CString m_NetworkType;
  CString m_Ip;
  CString m_Mask;
  CString m_Gateway;
  CString m_TxRate;
  CString m_TxThroughput;
  CString m_RxRate;
  CString m_RxThroughput;
  CString m_TxMaxText;
  CString m_RxMaxText;

  BYTE m_Mac[6] = {};
  DWORD m_PrevTxBytes = 0;
  DWORD m_PrevRxBytes = 0;
  int m_bFirstSample = 1;
  int m_Quality = 0;
  int m_Strength0 = 0;
  double m_TxMax = 0;
  double m_RxMax = 0;
  int m_bHtNa = 0;
  CHTTable m_HtTable;

  CProgressCtrlX m_Bars[5];  // quality, chains 0 to 2, noise
  CHistogramStatic m_TxHistogram;
  CHistogramStatic m_RxHistogram;
  CSeparator m_Separators[3];
  CFont m_Font;

  DECLARE_MESSAGE_MAP()

 private:
  void NotConnected(bool legacy, bool queryOk, bool radioOff);
  void SetHtValues(const char* bw, const char* gi, const char* stbc, const CString& mcs);
  void SetHtNotAvailable();
  void ShowThroughput(double mbps, double* history, double* maximum, CString* maxText, CHistogramStatic& histogram);
  void SetBar(int index, int percent, COLORREF color, const CString& caption);
  void ReadIpAddresses();
};

}  // namespace corvina
