// The General tab of the network detail panel: the scanned network's SSID,
// MAC address, security, channel, network type, beacon interval, supported
// rates and signal. Passive: the panel writes its texts and shows them.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

class CPageGeneralDlg : public CStationPage<PAGE_EDGE_TOP_LINE, true> {
 public:
  enum { IDD = 258 };
  enum Control : int {
    IDC_SSID_LABEL = 1130,
    IDC_SSID = 1131,
    IDC_MAC_LABEL = 1217,
    IDC_MAC = 1132,
    IDC_AUTH_LABEL = 1206,
    IDC_AUTH = 1216,
    IDC_ENCRY_LABEL = 1218,
    IDC_ENCRY = 1219,
    IDC_CHANNEL_LABEL = 1030,
    IDC_CHANNEL = 1031,
    IDC_NETWORK_TYPE_LABEL = 1036,
    IDC_NETWORK_TYPE = 1037,
    IDC_BEACON_LABEL = 1277,
    IDC_BEACON = 1278,
    IDC_SIGNAL = 1221,
    IDC_RATES_GROUP = 1222,
    IDC_RATES = 1223,
  };

  explicit CPageGeneralDlg(CWnd* parent = nullptr);
  ~CPageGeneralDlg() override = default;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_Ssid;
  CString m_Mac;
  CString m_Auth;
  CString m_Encry;
  CString m_Channel;
  CString m_NetworkType;
  CString m_Beacon;
  CString m_Rates;
  CProgressCtrlX m_Signal;
  CFont m_Font;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
