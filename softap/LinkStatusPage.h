// A page of the property sheet: the link as the driver reports it (status
// line, channel, rates and throughput, link quality, up to three signals,
// noise, transmit power and the 802.11n values). The sheet constructs it
// with its other pages but does not add it; a sheet that adds it gets a
// page that refreshes every 2 s while it is the active page.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/HtRateTable.h"

namespace belvane {

class CLinkStatusPage : public CPropertyPage {
 public:
  enum {
    IDC_DBM = 1109,
    IDC_STATUS = 1041,
    IDC_EXTRA = 1293,
    IDC_CHANNEL = 1042,
    IDC_TX_RATE = 1043,
    IDC_RX_RATE = 1302,
    IDC_TX_THROUGHPUT = 1008,
    IDC_RX_THROUGHPUT = 1009,
    IDC_BW = 1318,
    IDC_GI = 1317,
    IDC_MCS = 1320,
    IDC_SNR0 = 1323,
    IDC_SNR1 = 1324,
  };

  CLinkStatusPage();
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnReconnect() {}
  afx_msg void OnReauthenticate() {}

  // The rate in Mbit/s of the transmit-setting word the OID answers (0 when
  // it has none); the transmit OID also fills the 802.11n labels.
  void ReadRate(DWORD oid, double* rate);
  void ShowHtInfo(BOOL blank, DWORD word);
  void ResetHtInfo();

  CHTTable m_Rates;
  CProgressCtrl m_QualityBar;
  CProgressCtrl m_SignalBar;
  CProgressCtrl m_Signal2Bar;
  CProgressCtrl m_Signal3Bar;
  CProgressCtrl m_NoiseBar;
  CString m_Status, m_ExtraInfo, m_Channel, m_TxRate, m_RxRate, m_TxThroughput, m_RxThroughput;
  CString m_QualityWord, m_QualityPercent;
  CString m_SignalWord[3], m_SignalText[3];
  CString m_NoiseWord, m_NoiseText;
  CString m_Snr0 = "SNR0:", m_Snr1 = "SNR1:";
  int m_DbmFormat = 0;
  struct StatusText {
    DWORD code;
    CString text;
  };
  StatusText m_StatusTexts[11];
  DWORD m_PrevTx = 0;
  DWORD m_PrevRx = 0;
  int m_PrevQuality = 0;
  bool m_Rssi1Available = false;
  bool m_Rssi2Available = false;

 private:
  void ClearValues();
  void ShowSignalRows();
  RECT m_NoiseRow[4] = {};
  RECT m_Signal2Row[4] = {};
  RECT m_Signal3Row[4] = {};
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
