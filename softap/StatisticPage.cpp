/*
 * Shows the driver's frame counters and renews them from a timer that runs only between
 * OnSetActive and OnKillActive. OnInitDialog reads two settings that decide whether the RTS rows
 * are in use, and OnTimer and OnResetCounters obey the same two flags. A tick fetches one
 * statistics record, picks 64-bit counters out of it by byte offset, and asks separately for the
 * received and the dropped frames.
 */
#include "softap/StatisticPage.h"

#include <cstring>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"
#include "station/shell/IniReader.h"

namespace belvane {

namespace {

constexpr UINT_PTR kRefreshTimer = 1;

// Copies the bytes instead of casting the pointer, because a byte buffer need not be aligned for a
// 64-bit read. The offset plus 8 must stay within the record: the highest one used, 96, ends at
// byte 103 of 176.
ULONGLONG Counter(const BYTE* record, size_t offset) {
  ULONGLONG v = 0;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

CString Number(ULONGLONG v) {
  CString text;
  text.Format("%llu", v);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStatisticPage, CPropertyPage)
ON_WM_TIMER()
ON_BN_CLICKED(CStatisticPage::IDC_RESET, &CStatisticPage::OnResetCounters)
END_MESSAGE_MAP()

CStatisticPage::CStatisticPage() : CPropertyPage(IDD_PAGE_STATISTICS) {}

BOOL CStatisticPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  char value[256] = {};
  corvina::ReadIniString("Statistics", "RTSSuccessCount", "0", value);
  // Only the exact text 1 turns a row on; an absent entry yields the default 0 and leaves it off.
  m_bRtsSuccessShown = std::strcmp(value, "1") == 0;
  corvina::ReadIniString("Statistics", "RTSFailureCount", "0", value);
  m_bRtsFailureShown = std::strcmp(value, "1") == 0;
  SetDlgItemText(1178, g_UiStr.IDS_STA_TX);
  SetDlgItemText(1185, g_UiStr.IDS_STA_RX);
  SetDlgItemText(IDC_RESET, g_UiStr.IDS_STA_RESETCOUNTER);
  SetDlgItemText(1179, g_UiStr.IDS_STA_TXOK);
  SetDlgItemText(1180, g_UiStr.IDS_STA_TXOKNORETRY);
  SetDlgItemText(1181, g_UiStr.IDS_STA_TXOKRETRY);
  SetDlgItemText(1182, g_UiStr.IDS_STA_TXOKALLRETRY);
  SetDlgItemText(1186, g_UiStr.IDS_STA_RXOK);
  SetDlgItemText(1187, g_UiStr.IDS_STA_RXCRC);
  SetDlgItemText(1188, g_UiStr.IDS_STA_DROP);
  SetDlgItemText(1189, g_UiStr.IDS_STA_RXDUPLI);
  // A row whose counter the settings file does not ask for stays empty.
  SetDlgItemText(1183, m_bRtsSuccessShown ? g_UiStr.IDS_STA_RTSOK : CString());
  SetDlgItemText(1227, m_bRtsSuccessShown ? "=" : "");
  SetDlgItemText(1184, m_bRtsFailureShown ? g_UiStr.IDS_STA_RTSFAIL : CString());
  SetDlgItemText(1228, m_bRtsFailureShown ? "=" : "");
  return TRUE;
}

BOOL CStatisticPage::OnSetActive() {
  // The first figures appear 2 s after the page is opened, as a timer does not fire at its start.
  SetTimer(kRefreshTimer, 2000, nullptr);
  return CPropertyPage::OnSetActive();
}

BOOL CStatisticPage::OnKillActive() {
  KillTimer(kRefreshTimer);
  return CPropertyPage::OnKillActive();
}

void CStatisticPage::OnTimer(UINT_PTR) {
  BYTE stats[176] = {};
  DWORD returned = 0;
  QueryApOid(OID_802_11_STATISTICS, stats, sizeof stats, &returned);
  const ULONGLONG sent = Counter(stats, 8);
  const ULONGLONG retried = Counter(stats, 32);
  Show(IDC_TX_OK, Number(sent));
  Show(IDC_TX_ALL_RETRY, Number(Counter(stats, 24)));
  Show(IDC_TX_RETRY, Number(retried));
  if (m_bRtsSuccessShown) Show(IDC_RTS_OK, Number(Counter(stats, 48)));
  if (m_bRtsFailureShown) Show(IDC_RTS_FAIL, Number(Counter(stats, 56)));
  // Derived, not read from the record: 1000 sent with 50 of them retried shows 950.
  Show(IDC_TX_NO_RETRY, Number(sent - retried));
  Show(IDC_RX_CRC, Number(Counter(stats, 96)));
  Show(IDC_RX_DUPLICATE, Number(Counter(stats, 72)));
  DWORD received = 0;
  QueryApOid(OID_GEN_RCV_OK, &received, sizeof received, &returned);
  Show(IDC_RX_OK, Number(received));
  DWORD dropped = 0;
  QueryApOid(OID_GEN_RCV_NO_BUFFER, &dropped, sizeof dropped, &returned);
  Show(IDC_RX_DROPPED, Number(dropped));
}

void CStatisticPage::OnResetCounters() {
  // The zeros are written at once, so that the old figures do not stand until the next tick.
  for (int id : {IDC_TX_OK, IDC_TX_ALL_RETRY, IDC_TX_RETRY, IDC_TX_NO_RETRY, IDC_RX_OK, IDC_RX_CRC, IDC_RX_DROPPED,
                 IDC_RX_DUPLICATE})
    Show(id, "0");
  if (m_bRtsSuccessShown) Show(IDC_RTS_OK, "0");
  if (m_bRtsFailureShown) Show(IDC_RTS_FAIL, "0");
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_RESET_COUNTERS, nullptr, 0, &returned, 3);
}

}  // namespace belvane
