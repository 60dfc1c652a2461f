/*
 * Shows the adapter's transmit and receive counters on two tabbed sub-pages and clears them on
 * request. While the page is visible, a timer reads one statistics record, turns its fields into
 * text in each sub-page's values, and has UpdateData(FALSE) push that text to the controls. Both
 * sub-pages must exist before a tick or a reset can fill them, so the handlers test the pointers
 * first. A reset blanks the shown values, then asks the driver to clear its counters.
 */
#include "station/survey/PageStatisticsDlg.h"

#include <algorithm>
#include <cstring>

#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/resources/SurveyDialogs.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/TabDialog.h"
#include "station/survey/LanguageFont.h"
#include "station/survey/LinkStatusDlg.h"
#include "station/survey/PageStatisticsSubPages.h"

namespace corvina {

namespace {


// Copies the eight bytes out, so the offset need not be aligned; the caller must keep offset + 8
// within the record.
ULONGLONG Counter(const BYTE* record, size_t offset) {
  ULONGLONG value = 0;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

CString Count(ULONGLONG value) {
  CString text;
  text.Format("%lld", static_cast<long long>(value));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageStatisticsDlg, CResizeDlg)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CPageStatisticsDlg::IDC_RESET, &CPageStatisticsDlg::OnResetCounter)
END_MESSAGE_MAP()

CPageStatisticsDlg::CPageStatisticsDlg(CWnd* parent) : CStationPage(IDD, parent) { RegisterSurveyDialogs(); }

// The sub-pages and tab buttons go before the tab dialog that hosts them.
CPageStatisticsDlg::~CPageStatisticsDlg() {
  DestroyAndDelete(reinterpret_cast<CWnd*>(m_pTx));
  DestroyAndDelete(reinterpret_cast<CWnd*>(m_pRx));
  for (CShadeButtonST*& b : m_pTabButtons) {
    DestroyAndDelete(b);
    b = nullptr;
  }
  DestroyAndDelete(m_pTabDlg);
}

void CPageStatisticsDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_RESET, m_BtnReset);
}

BOOL CPageStatisticsDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  // The font must exist before BuildOver, which is given its address for the tabs.
  CreateLanguageFont(m_TabFont, g_bSmallScreen ? 16 : 20);
  m_pTx = new CPageStatisticsTXDlg(m_pTabDlg);
  m_pRx = new CPageStatisticsRXDlg(m_pTabDlg);
  const CTabDialog::StripPage strip[2] = {
      {m_pTx, CPageStatisticsTXDlg::IDD, 1338, g_LangStrings.IDS_STA_TX},
      {m_pRx, CPageStatisticsRXDlg::IDD, 1339, g_LangStrings.IDS_STA_RX},
  };
  const auto look = [](CShadeButtonST& b) {
    b.SetShade(4, 8, 40, 5, 0);
    b.SetColor(CButtonST::BTNST_COLOR_BK_IN, 0xB4B4B4);
    b.SetColor(CButtonST::BTNST_COLOR_FG_IN, 0xFF00);
  };
  if (!CTabDialog::BuildOver(this, IDC_TAB_AREA, 0, strip, 2, IDC_TAB_TX, &m_TabFont, look, &m_pTabDlg,
                             m_pTabButtons))
    return FALSE;
  ShowControlText(this, IDC_RESET, g_LangStrings.IDS_STA_RESETCOUNTER);
  m_BtnReset.SetShade(2, 8, 10, 0, 0);
  return TRUE;
}

// The timer runs only while the page is shown, so the first refresh comes one full period after
// showing.
void CPageStatisticsDlg::OnShowWindow(BOOL show, UINT status) {
  CResizeDlg::OnShowWindow(show, status);
  if (show)
    SetTimer(kRefreshTimer, kRefreshMs, nullptr);
  else
    KillTimer(kRefreshTimer);
}

void CPageStatisticsDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  CResizeDlg::OnDestroy();
}

void CPageStatisticsDlg::OnTimer(UINT_PTR) {
  if (!m_pTx || !m_pRx) return;
  // Zeroed first, so without g_pHideDlg the record's counters read as 0.
  BYTE record[200] = {};
  ULONGLONG received = 0;
  if (g_pHideDlg) g_pHideDlg->m_Wlan.QueryStatistics(record, &received);
  const ULONGLONG sent = Counter(record, 8);
  const ULONGLONG afterRetries = Counter(record, 32);
  m_pTx->m_Values[0] = Count(sent);
  // The record gives a total and the part that needed retries; 100 sent with 8 after retries shows
  // 92 here.
  m_pTx->m_Values[1] = Count(sent - afterRetries);
  m_pTx->m_Values[2] = Count(afterRetries);
  m_pTx->m_Values[3] = Count(Counter(record, 24));
  m_pTx->m_Values[4] = Count(Counter(record, 56));
  m_pTx->m_Values[5] = Count(Counter(record, 48));
  m_pTx->UpdateData(FALSE);

  DWORD dropped = 0;
  DWORD returned = 0;
  // A failed query shows 0, not whatever was left in the buffer.
  if (!QueryOid(OID_GEN_RCV_NO_BUFFER, &dropped, sizeof dropped, &returned)) dropped = 0;
  // Only the low 32 bits are shown, so the figure returns to 0 after 4294967295.
  m_pRx->m_Values[0].Format("%u", static_cast<unsigned>(received & 0xFFFFFFFFu));
  m_pRx->m_Values[1] = Count(Counter(record, 96));
  m_pRx->m_Values[2].Format("%u", static_cast<unsigned>(dropped));
  m_pRx->m_Values[3] = Count(Counter(record, 72));
  m_pRx->UpdateData(FALSE);
}

void CPageStatisticsDlg::OnResetCounter() {
  if (m_pTx && m_pRx) {
    // The zeros appear at once instead of waiting for the next tick, which reads the driver again.
    for (CString& v : m_pTx->m_Values) v = "0";
    for (CString& v : m_pRx->m_Values) v = "0";
    m_pTx->UpdateData(FALSE);
    m_pRx->UpdateData(FALSE);
  }
  SetOidWithRetry(OID_KX_RESET_COUNTERS, nullptr, 0, nullptr, 3);
  // The link status panel keeps its own byte counts, reachable only while the main window is open.
  CCorvinaDlg* main = g_pHideDlg && g_pHideDlg->IsMainDlgOpen() ? g_pHideDlg->m_pMainDlg : nullptr;
  if (main)
    if (auto* link = static_cast<CLinkStatusDlg*>(main->Panel(PANEL_LINK_STATUS))) link->ResetByteCounts();
}

}  // namespace corvina
