/*
 * Lets the user switch WDS on or off and edit the peer list, on top of the list handling in
 * CMacListPage. LoadList fills the page from the ApDefault key, and the two radio handlers only
 * change which controls are enabled. A new choice is neither stored nor sent before ApplyList,
 * which writes the registry first and then hands the driver one record. m_Policy ties these steps
 * together.
 */
#include "softap/WdsPage.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/ApRecords.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

BEGIN_MESSAGE_MAP(CWdsPage, CMacListPage)
ON_BN_CLICKED(CWdsPage::IDC_ENABLE, &CWdsPage::OnEnable)
ON_BN_CLICKED(CWdsPage::IDC_DISABLE, &CWdsPage::OnDisable)
ON_LBN_DBLCLK(CWdsPage::IDC_LIST, &CWdsPage::OnListDblClk)
ON_BN_CLICKED(CMacListPage::IDC_APPLY, &CWdsPage::ApplyList)
END_MESSAGE_MAP()

CWdsPage::CWdsPage() : CMacListPage(IDD_PAGE_WDS, IDC_LIST, 3) {}

void CWdsPage::DoDataExchange(CDataExchange* dx) {
  CMacListPage::DoDataExchange(dx);
  // The index counts from the Enable button, which opens the radio group in the dialog template;
  // Disable is 1.
  DDX_Radio(dx, IDC_ENABLE, m_Policy);
}

BOOL CWdsPage::OnInitDialog() {
  CMacListPage::OnInitDialog();
  PrepareList();
  LoadList();
  // Has to follow LoadList, which sets the policy tested here.
  EnableListControls(m_Policy == 0);
  SetDlgItemText(1190, g_UiStr.IDS_WDSPOLICY);
  SetDlgItemText(1191, g_UiStr.IDS_WDSMACADDR);
  SetDlgItemText(1192, g_UiStr.IDS_WDSAPLIST);
  SetDlgItemText(1193, g_UiStr.IDS_WDSNOTE1);
  SetDlgItemText(1194, g_UiStr.IDS_WDSNOTE2);
  SetDlgItemText(IDC_ENABLE, g_UiStr.IDS_ENABLE);
  SetDlgItemText(IDC_DISABLE, g_UiStr.IDS_DISABLE);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CWdsPage::OnSetActive() {
  EnableListControls(m_Policy == 0);
  return CMacListPage::OnSetActive();
}

void CWdsPage::ReportAddress(const CString& problem, int check) {
  if (check == 4) {
    ::MessageBoxA(m_hWnd, problem, AfxGetAppName(), MB_OK);
    return;
  }
  ::MessageBoxA(m_hWnd, problem, g_UiStr.IDS_BELVANEMSG, MB_OK | (check == 3 ? MB_ICONEXCLAMATION : MB_ICONHAND));
}

void CWdsPage::LoadList() {
  const std::string apDefault = std::string(g_AdapterClassKeyPath) + "\\ApDefault";
  HKEY key = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, 0x20019, &key) == ERROR_SUCCESS && key) {
    char text[1024];
    // Despite its name the value holds the radio index: 0 is on, and any other number is taken as
    // 1, off. When it is absent the member keeps its initial 1.
    if (ApRegReadText(key, "WdsEnable", text, sizeof text) == ERROR_SUCCESS) m_Policy = atoi(text) == 0 ? 0 : 1;
    if (ApRegReadText(key, "WdsList", text, sizeof text) == ERROR_SUCCESS) FillList(text, sizeof text);
  }
  ApRegCloseKey(key);
  // The page shows ApDefault; the class key is brought in line with it, and
  // a class key left behind is not passed over in silence.
  if (key && CopySubKeyOverClassKey("ApDefault") == SubKeyCopy::kFailed)
    ::MessageBoxA(m_hWnd, g_UiStr.IDS_REGISTRYFAIL, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
  UpdateData(FALSE);
}

void CWdsPage::OnEnable() {
  // Brings the clicked radio button into m_Policy, which ListIsOn reads.
  UpdateData(TRUE);
  EnableListControls(TRUE);
}

void CWdsPage::OnDisable() {
  UpdateData(TRUE);
  EnableListControls(FALSE);
}

void CWdsPage::ApplyList() {
  UpdateData(TRUE);
  const std::string apDefault = std::string(g_AdapterClassKeyPath) + "\\ApDefault";
  ApDefaultChange change;
  HKEY key = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, 0xF003F, &key);
  LSTATUS written = ApRegSetNumber(key, "WdsEnable", m_Policy, apDefault.c_str());
  _AP_WDS_DATA record = {};
  int count = 0;
  // One call gives the registry text and fills the peers and their count for the driver, so both
  // get the same list.
  const std::string list = ListValue(record.Peers, &count);
  record.PeerCount = static_cast<DWORD>(count);
  written = StoreAndCopy(change, written, key, "WdsList", list);
  ApRegCloseKey(key);
  if (written != ERROR_SUCCESS)
    ::MessageBoxA(m_hWnd, g_UiStr.IDS_REGISTRYFAIL, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);

  // With WDS off the driver gets no peers, although the list has just been stored, so the
  // addresses are still there when WDS is turned on again.
  if (m_Policy == 1) {
    record.PeerCount = 0;
    std::memset(record.Peers, 0, sizeof record.Peers);
    record.KeyLength = 0;
  } else if (g_AppliedAuthMode == 4 || g_AppliedAuthMode == 7 || g_AppliedAuthMode == 9) {
    ApWdsLinkKey(g_WpaPassphrase, record.Key);
    record.KeyLength = 32;
  }
  DWORD returned = 0;
  SetApOidWithRetry(OID_KX_AP_WDS, &record, sizeof record, &returned, 3);
}

}  // namespace belvane
