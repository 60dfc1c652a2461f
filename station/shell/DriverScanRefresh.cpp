// The site list refreshed from the driver's own BSSID list rather than from
// Native WiFi: the list is read into the result buffer (retried while the
// driver has nothing yet), networks on channels the wireless mode and
// country region do not allow are dropped, and the rest is merged into the
// site list as a Native WiFi scan would be.
#include <cstring>
#include <vector>

#include "station/device/DriverRequests.h"
#include "station/device/NdisTypes.h"
#include "station/device/Oids.h"
#include "station/settings/PageWPSDlg.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/ScanLists.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

namespace {

constexpr int kDriverListRetries = 3;
constexpr UINT kDriverListRetryMs = 1000;
// A miniport's elements begin with the fixed part of the beacon (timestamp,
// beacon interval, capability); the scan buffers hold the elements alone.
constexpr ULONG kFixedIesSize = 12;

void EnableControls(CWnd* page, std::initializer_list<int> ids, BOOL enable) {
  if (!page || !::IsWindow(page->m_hWnd)) return;
  for (int id : ids)
    if (CWnd* c = page->GetDlgItem(id)) c->EnableWindow(enable);
}

// The driver's list in the scan buffers' layout, optionally without the
// networks on channels that are not allowed; the count of entries kept.
ULONG DriverListToScanBuffer(const BYTE* answer, size_t size, BYTE* out, BOOL dropDisallowed) {
  std::memset(out, 0, kScanBufferSize);
  const AllowedChannels allowed;
  size_t used = 4;
  ULONG count = 0;
  for (const auto& [at, length] : ScanListEntries(answer, size)) {
    NDIS_WLAN_BSSID_EX e{};
    std::memcpy(&e, answer + at, kBssidExHeaderSize);
    if (e.IELength < kFixedIesSize || e.IELength > length - kBssidExHeaderSize) continue;
    if (dropDisallowed && !allowed.Allows(FrequencyToChannel(e.Configuration.DSConfig))) continue;
    const ULONG elements = e.IELength - kFixedIesSize;
    const ULONG entryLength = kBssidExHeaderSize + elements;
    if (entryLength > kScanBufferSize - used) break;
    e.Length = entryLength;
    e.IELength = elements;
    std::memcpy(out + used, &e, kBssidExHeaderSize);
    std::memcpy(out + used + kBssidExHeaderSize, answer + at + kBssidExHeaderSize + kFixedIesSize, elements);
    used += entryLength;
    ++count;
  }
  std::memcpy(out, &count, 4);
  return count;
}

}  // namespace

void CHideDlg::RefreshScanFromDriver() {
  CPageWPSDlg* wps = IsWpsPageOpen() ? m_pMainDlg->m_pWpsPage : nullptr;
  EnableControls(wps, {CPageWPSDlg::IDC_RESCAN, CPageWPSDlg::IDC_PBC, CPageWPSDlg::IDC_PIN}, FALSE);
  if (!g_pScanResult) return;

  std::vector<BYTE> answer(kScanBufferSize, 0);
  DWORD returned = 0;
  ULONG heard = 0;
  if (QueryOid(OID_802_11_BSSID_LIST, answer.data(), kScanBufferSize, &returned))
    heard = static_cast<ULONG>(ScanListEntries(answer.data(), returned).size());
  if (heard == 0 && m_ScanCounter < kDriverListRetries) {
    // The driver may still be scanning: look again shortly.
    ++m_ScanCounter;
    SetTimer(TIMER_SCAN_REFRESH, kDriverListRetryMs, nullptr);
    return;
  }
  m_ScanCounter = 0;
  DriverListToScanBuffer(answer.data(), heard ? returned : 0, g_pScanResult, TRUE);
  MergeResultIntoSiteList();

  if (IsMainDlgOpen())
    EnableControls(m_pMainDlg->m_pSiteSurveyPage,
                   {CPageSiteSurveyDlg::IDC_RESCAN, CPageSiteSurveyDlg::IDC_CONNECT, CPageSiteSurveyDlg::IDC_ADD_PROFILE},
                   FALSE);
  if (wps && ::IsWindow(wps->m_hWnd)) {
    EnableControls(wps, {CPageWPSDlg::IDC_RESCAN}, TRUE);
    EnableControls(wps, {CPageWPSDlg::IDC_PBC}, g_WpsConfigMode == 0);
    wps->RefreshApList();
    wps->UpdateButtons();
  }
}

void CHideDlg::RefreshPagesAfterDriverScan() {
  if (!IsMainDlgOpen()) return;
  if (CPageSiteSurveyDlg* survey = m_pMainDlg->m_pSiteSurveyPage; survey && ::IsWindow(survey->m_hWnd)) {
    survey->FillList();
    survey->UpdateButtons();
  }
  if (IsWpsPageOpen()) {
    m_pMainDlg->m_pWpsPage->RefreshApList();
    m_pMainDlg->m_pWpsPage->UpdateButtons();
  }
}

}  // namespace corvina
