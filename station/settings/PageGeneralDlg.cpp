/*
 * Shows one network's details: text members reach their controls through the data exchange, while
 * the labels take their words from g_LangStrings when the dialog opens. The signal bar is driven
 * directly through m_Signal, which the exchange attaches to its control, so it cannot be used
 * before then.
 */
#include "station/settings/PageGeneralDlg.h"

#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/survey/LanguageFont.h"
#include "station/survey/SignalColors.h"

namespace corvina {

BEGIN_MESSAGE_MAP(CPageGeneralDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageGeneralDlg::CPageGeneralDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageGeneralDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_SIGNAL, m_Signal);
  DDX_Text(dx, IDC_SSID, m_Ssid);
  DDX_Text(dx, IDC_MAC, m_Mac);
  DDX_Text(dx, IDC_AUTH, m_Auth);
  DDX_Text(dx, IDC_ENCRY, m_Encry);
  DDX_Text(dx, IDC_CHANNEL, m_Channel);
  DDX_Text(dx, IDC_NETWORK_TYPE, m_NetworkType);
  DDX_Text(dx, IDC_BEACON, m_Beacon);
  DDX_Text(dx, IDC_RATES, m_Rates);
}

BOOL CPageGeneralDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, IDC_SSID_LABEL, t.IDS_SSID);
  ShowControlText(this, IDC_MAC_LABEL, t.IDS_MAC_ADDRESS);
  ShowControlText(this, IDC_AUTH_LABEL, t.IDS_AUTH_TYPE);
  ShowControlText(this, IDC_ENCRY_LABEL, t.IDS_ENCRY_TYPE);
  ShowControlText(this, IDC_CHANNEL_LABEL, t.IDS_CHANNEL);
  ShowControlText(this, IDC_NETWORK_TYPE_LABEL, t.IDS_NETWORK_TYPE);
  ShowControlText(this, IDC_BEACON_LABEL, t.IDS_BEACON_INTERVAL);
  m_Signal.SetText(t.IDS_SIGNAL_STRENGTH);
  SetBarColor(m_Signal, 0x00FF00);
  // The bar starts empty on a 0 to 100 scale, so a position of 50 fills half of it.
  m_Signal.SetRange(0, 100);
  m_Signal.SetPos(0);
  // FALSE skips a redraw for each control while the dialog is still being set up.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  return TRUE;
}

}  // namespace corvina
