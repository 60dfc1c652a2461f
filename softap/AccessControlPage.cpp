/*
 * Edits a policy and the station addresses it applies to, on top of the shared list page. m_Policy
 * is the index selected in the combo box and also the number stored and sent. It moves through
 * UpdateData: TRUE takes the user's choice before it is used, FALSE shows a loaded value. Policy 0
 * means off and disables the list controls.
 */
#include "softap/AccessControlPage.h"

#include <cstdlib>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/ApRegistry.h"
#include "softap/UiStr.h"
#include "softap/resources/BelvaneResources.h"

namespace belvane {

BEGIN_MESSAGE_MAP(CAccessControlPage, CMacListPage)
ON_CBN_SELCHANGE(CAccessControlPage::IDC_POLICY, &CAccessControlPage::OnPolicyChange)
ON_LBN_DBLCLK(CAccessControlPage::IDC_LIST, &CAccessControlPage::OnListDblClk)
ON_BN_CLICKED(CMacListPage::IDC_APPLY, &CAccessControlPage::ApplyList)
END_MESSAGE_MAP()

CAccessControlPage::CAccessControlPage() : CMacListPage(IDD_PAGE_ACCESS_CONTROL, IDC_LIST, 32) {}

void CAccessControlPage::DoDataExchange(CDataExchange* dx) {
  CMacListPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_POLICY, m_PolicyCombo);
  DDX_CBIndex(dx, IDC_POLICY, m_Policy);
}

BOOL CAccessControlPage::OnInitDialog() {
  CMacListPage::OnInitDialog();
  // The items must be in the combo box before LoadList runs, since its UpdateData(FALSE) can only
  // select an index that exists.
  m_PolicyCombo.AddString(g_UiStr.IDS_DISABLE);
  m_PolicyCombo.AddString(g_UiStr.IDS_ALLOWALL);
  m_PolicyCombo.AddString(g_UiStr.IDS_REJECTALL);
  PrepareList();
  LoadList();
  OnPolicyChange();
  SetDlgItemText(1195, g_UiStr.IDS_ACPOLICY);
  SetDlgItemText(1196, g_UiStr.IDS_ACLIST);
  SetDlgItemText(1191, g_UiStr.IDS_MACADDR);
  UpdateData(FALSE);
  return TRUE;
}

void CAccessControlPage::LoadList() {
  HKEY key = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, 0x20019, &key) == ERROR_SUCCESS) {
    char text[1024];
    // A value that cannot be read is passed over, so the policy keeps its default of 0 and the
    // list stays unfilled.
    if (ApRegReadText(key, "AccessControlPolicy", text, sizeof text) == ERROR_SUCCESS) m_Policy = atoi(text);
    if (ApRegReadText(key, "AccessControlList", text, sizeof text) == ERROR_SUCCESS) FillList(text, sizeof text);
    ApRegCloseKey(key);
  }
  UpdateData(FALSE);
}

void CAccessControlPage::OnPolicyChange() {
  UpdateData(TRUE);
  EnableListControls(m_Policy != 0);
}

void CAccessControlPage::ApplyList() {
  UpdateData(TRUE);
  // A policy without addresses falls back to off. The member, the combo box and the controls are
  // all changed, so that what is stored, sent and shown agrees.
  if (m_Policy != 0 && m_List.GetCount() == 0) {
    ::MessageBoxA(m_hWnd, g_UiStr.IDS_NOACLIST, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
    m_Policy = 0;
    EnableListControls(FALSE);
    m_PolicyCombo.SetCurSel(0);
    m_List.ResetContent();
  }
  const std::string apDefault = std::string(g_AdapterClassKeyPath) + "\\ApDefault";
  ApDefaultChange change;
  HKEY key = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, 0xF003F, &key);
  LSTATUS written = ApRegSetNumber(key, "AccessControlPolicy", m_Policy, apDefault.c_str());
  _AP_ACCESS_CONTROL_DATA record = {};
  BYTE macs[32][6] = {};
  int count = 0;
  const std::string list = ListValue(macs, &count);
  record.Policy = static_cast<DWORD>(m_Policy);
  record.Count = static_cast<DWORD>(count);
  if (m_Policy != 0)
    for (int i = 0; i < count; ++i) std::memcpy(record.Entries[i].Mac, macs[i], 6);
  written = StoreAndCopy(change, written, key, "AccessControlList", list);
  ApRegCloseKey(key);
  // A change that never reached the registry would be gone at the next start.
  if (written != ERROR_SUCCESS)
    ::MessageBoxA(m_hWnd, g_UiStr.IDS_REGISTRYFAIL, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
  // The driver gets either a policy with entries or zeros in both fields: policy 2 with count 0,
  // or policy 0 with count 5, is sent as 0 and 0.
  if (record.Policy == 0 || record.Count == 0) record.Policy = record.Count = 0;
  DWORD returned = 0;
  // Sent even when the registry write failed, so the message above does not mean that the driver
  // was left out.
  SetApOidWithRetry(OID_KX_AP_ACCESS_CONTROL, &record, sizeof record, &returned, 3);
}

}  // namespace belvane
