/*
 * Keeps a list of station or peer addresses in a list box, which is the working copy that every
 * operation reads and changes. Typed addresses pass CheckAddress before OnAdd or OnModify puts
 * them in with hyphens; a double click lays an edit and two buttons over the entry and locks the
 * other controls until OnCancelEdit releases them. FillList loads the box from a stored
 * multi-string, ListValue turns it back into one, and StoreAndCopy writes that to the registry. A
 * derived page supplies the list's control id, the limit and its policy controls.
 */
#include "softap/MacListPage.h"

#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"

namespace belvane {

// Puts a hyphen before each even position except the first. Length and digits are not checked, so
// "ABC" becomes "AB-C".
CString FormatMacEntry(const CString& digits) {
  CString text;
  for (int i = 0; i < digits.GetLength(); ++i) {
    if (i > 0 && i % 2 == 0) text += '-';
    text += digits[i];
  }
  return text;
}

BEGIN_MESSAGE_MAP(CMacListPage, CPropertyPage)
ON_BN_CLICKED(CMacListPage::IDC_ADD, &CMacListPage::OnAdd)
ON_BN_CLICKED(CMacListPage::IDC_DELETE, &CMacListPage::OnDelete)
ON_BN_CLICKED(CMacListPage::IDC_REMOVE_ALL, &CMacListPage::OnRemoveAll)
ON_BN_CLICKED(CMacListPage::IDC_MODIFY, &CMacListPage::OnModify)
ON_BN_CLICKED(CMacListPage::IDC_CANCEL_EDIT, &CMacListPage::OnCancelEdit)
END_MESSAGE_MAP()

void CMacListPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The list's control id comes from the constructor, because each page has its own.
  DDX_Control(dx, m_ListId, m_List);
  DDX_Control(dx, IDC_MAC_EDIT, m_MacEdit);
  DDX_Control(dx, IDC_INPLACE_EDIT, m_InPlaceEdit);
  DDX_Text(dx, IDC_MAC_EDIT, m_MacText);
  // MFC expects a DDV call right after the DDX call of the same control. 12 characters are the
  // digits of one address without hyphens.
  DDV_MaxChars(dx, m_MacText, 12);
  DDX_Text(dx, IDC_INPLACE_EDIT, m_InPlaceText);
  DDV_MaxChars(dx, m_InPlaceText, 12);
}

// The controls must be attached before this runs. List rows become half as high again, 16 pixels
// to 24 for example, and the in-place edit and its buttons take their height from the row.
void CMacListPage::PrepareList() {
  const int height = static_cast<int>(m_List.SendMessage(LB_GETITEMHEIGHT, 0));
  m_List.SendMessage(LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(height * 3 / 2));
  m_MacEdit.SetCharMask(0x40);
  m_InPlaceEdit.SetCharMask(0x40);
  SetDlgItemText(IDC_ADD, g_UiStr.IDS_ADD);
  SetDlgItemText(IDC_DELETE, g_UiStr.IDS_DELETE);
  SetDlgItemText(IDC_REMOVE_ALL, g_UiStr.IDS_REMOVEALL);
  SetDlgItemText(IDC_MODIFY, g_UiStr.IDS_MODIFY);
  SetDlgItemText(IDC_CANCEL_EDIT, g_UiStr.IDS_CANCEL);
  SetDlgItemText(IDC_APPLY, g_UiStr.IDS_APPLY);
}

// Adds to what the box already holds; it does not clear it. Each length is measured only up to the
// end of the value, so a last string without a terminator is not read past its end.
void CMacListPage::FillList(const char* multiString, size_t size) {
  // At most the list's own limit is loaded, whatever the value holds.
  for (const char* p = multiString; p < multiString + size && *p && m_List.GetCount() < m_Limit;
       p += strnlen(p, static_cast<size_t>(multiString + size - p)) + 1) {
    CString entry = FormatMacEntry(CString(p, static_cast<int>(strnlen(p, static_cast<size_t>(multiString + size - p)))));
    // Duplicates are skipped without using up the limit, since the loop counts the entries in the
    // box.
    if (m_List.FindStringExact(-1, entry) == LB_ERR) m_List.AddString(entry);
  }
}

void CMacListPage::EnableListControls(BOOL on) {
  GetDlgItem(IDC_MAC_EDIT)->EnableWindow(on);
  GetDlgItem(m_ListId)->EnableWindow(on);
  GetDlgItem(IDC_DELETE)->EnableWindow(on);
  GetDlgItem(IDC_REMOVE_ALL)->EnableWindow(on);
  GetDlgItem(IDC_ADD)->EnableWindow(on && m_List.GetCount() < m_Limit);
}

// The order matters: the length is checked before the text is converted to six bytes, and the
// duplicate search compares the hyphenated form in which entries are listed.
int CMacListPage::CheckAddress(const CString& text) {
  if (text.GetLength() != 12) return 1;
  BYTE mac[6] = {};
  ApHexToBytes(text, mac, 6);
  // The lowest bit of the first byte marks a group address: 01 at the start is refused, 00 is not.
  if (mac[0] & 1) return 2;
  BYTE own[6] = {};
  DWORD returned = 0;
  QueryApOid(OID_802_3_CURRENT_ADDRESS, own, sizeof own, &returned);
  if (std::memcmp(mac, own, 6) == 0) return 3;
  // The list box's search ignores case: an address is listed once however
  // it was typed.
  if (m_List.FindStringExact(-1, FormatMacEntry(text)) != LB_ERR) return 4;
  return 0;
}

// The check number is not used here; it is there for pages that override this.
void CMacListPage::ReportAddress(const CString& problem, int) {
  ::MessageBoxA(m_hWnd, problem, g_UiStr.IDS_BELVANEMSG, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

const CString& CheckText(int check) {
  switch (check) {
    case 1: return g_UiStr.IDS_INVALIDMACADDR;
    case 2: return g_UiStr.IDS_NOTACCEPTB;
    case 3: return g_UiStr.IDS_NOTOWNADDR;
    // Takes in check 4, the duplicate. Callers come here only with a check other than 0.
    default: return g_UiStr.IDS_DUPLIMAC;
  }
}

}  // namespace

void CMacListPage::OnAdd() {
  UpdateData(TRUE);
  if (int check = CheckAddress(m_MacText)) {
    ReportAddress(CheckText(check), check);
    return;
  }
  m_List.AddString(FormatMacEntry(m_MacText));
  // The limit is kept by switching ADD off once the list is full.
  if (m_List.GetCount() >= m_Limit) GetDlgItem(IDC_ADD)->EnableWindow(FALSE);
}

void CMacListPage::OnDelete() {
  const int sel = m_List.GetCurSel();
  if (sel != LB_ERR) m_List.DeleteString(static_cast<UINT>(sel));
  GetDlgItem(IDC_ADD)->EnableWindow(TRUE);
}

void CMacListPage::OnRemoveAll() {
  m_List.ResetContent();
  GetDlgItem(IDC_ADD)->EnableWindow(TRUE);
}

// This class's message map has no entry for it, so a page has to route the double click of its own
// list here.
void CMacListPage::OnListDblClk() {
  const int sel = m_List.GetCurSel();
  if (sel == LB_ERR) return;
  CString entry;
  m_List.GetText(sel, entry);
  // The edit works on bare digits, as CheckAddress wants exactly 12 of them.
  entry.Remove('-');
  m_InPlaceText = entry;
  // Apply, the policy controls and the list stay off while the edit is open. OnModify relies on
  // this: it takes the current selection to be the entry being edited.
  GetDlgItem(IDC_APPLY)->EnableWindow(FALSE);
  EnablePolicyControls(FALSE);
  EnableListControls(FALSE);
  RECT item = {};
  m_List.SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&item));
  // The item's rectangle is relative to the list, but the three controls are children of the page,
  // so it is converted before they are placed.
  m_List.MapWindowPoints(this, &item);
  const int height = item.bottom - item.top - 1;
  // The template makes the three after the list, which leaves them under
  // it: they go to the top, where the user sees and reaches them over the
  // entry.
  GetDlgItem(IDC_INPLACE_EDIT)->SetWindowPos(&wndTop, item.left, item.top, 90, height, SWP_NOACTIVATE);
  // The edit is 90 pixels wide; one pixel later, at 91, comes the first button, and the second
  // starts at 91 + 56 = 147.
  GetDlgItem(IDC_MODIFY)->SetWindowPos(&wndTop, item.left + 91, item.top, 56, height, SWP_NOACTIVATE);
  GetDlgItem(IDC_CANCEL_EDIT)->SetWindowPos(&wndTop, item.left + 147, item.top, 56, height, SWP_NOACTIVATE);
  for (int id : {IDC_INPLACE_EDIT, IDC_MODIFY, IDC_CANCEL_EDIT}) GetDlgItem(id)->ShowWindow(SW_SHOW);
  GetDlgItem(IDC_INPLACE_EDIT)->SetFocus();
  m_List.Invalidate();
  UpdateData(FALSE);
}

void CMacListPage::OnModify() {
  UpdateData(TRUE);
  const int sel = m_List.GetCurSel();
  // The entry being changed does not count as a duplicate of itself.
  CString current;
  if (sel != LB_ERR) m_List.GetText(sel, current);
  int check = CheckAddress(m_InPlaceText);
  // Typing the same address again, or changing only its case, is accepted. After any other failed
  // check the edit stays open for another try.
  if (check == 4 && FormatMacEntry(m_InPlaceText).CompareNoCase(current) == 0) check = 0;
  if (check) {
    ReportAddress(CheckText(check), check);
    return;
  }
  if (sel != LB_ERR) {
    // Deleting and then inserting at the same index keeps the entry's place; InsertString does not
    // sort, even in a sorted list box.
    m_List.DeleteString(static_cast<UINT>(sel));
    m_List.InsertString(sel, FormatMacEntry(m_InPlaceText));
  }
  OnCancelEdit();
}

// Also ends a successful OnModify and runs when the page is left or Cancel reaches it. The list
// controls come back according to ListIsOn and not simply on, so a policy that has them off keeps
// them off.
void CMacListPage::OnCancelEdit() {
  m_InPlaceText.Empty();
  SetDlgItemText(IDC_INPLACE_EDIT, "");
  for (int id : {IDC_INPLACE_EDIT, IDC_CANCEL_EDIT, IDC_MODIFY}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  EnablePolicyControls(TRUE);
  GetDlgItem(IDC_APPLY)->EnableWindow(TRUE);
  EnableListControls(ListIsOn());
}

BOOL CMacListPage::OnKillActive() {
  // Leaving the page drops an open edit without changing its entry. The controls can be reached
  // only while the page has a window.
  if (m_hWnd) OnCancelEdit();
  return CPropertyPage::OnKillActive();
}

// The string starts out all zero, so copying 12 characters every 13 bytes leaves each terminator
// in place. Two entries give 27 bytes, an empty list a single zero byte. `macs` needs room for as
// many addresses as the list may hold, up to m_Limit.
std::string CMacListPage::ListValue(BYTE (*macs)[6], int* count) {
  const int n = m_List.GetCount() < m_Limit ? m_List.GetCount() : m_Limit;
  std::string value(static_cast<size_t>(13 * n + 1), '\0');
  for (int i = 0; i < n; ++i) {
    CString entry;
    m_List.GetText(i, entry);
    entry.Remove('-');
    std::memcpy(&value[static_cast<size_t>(13 * i)], entry.GetString(), 12);
    if (macs) ApHexToBytes(entry, macs[i], 6);
  }
  *count = n;
  return value;
}

// Each step runs only if the one before succeeded, and the first error is what Keep acts on and
// the caller gets. CopyOverClassKey reports no error code, so its failure becomes ERROR_CANTWRITE.
LSTATUS CMacListPage::StoreAndCopy(ApDefaultChange& change, LSTATUS written, HKEY apDefault, const char* name,
                                   const std::string& listValue) {
  const std::string path = std::string(g_AdapterClassKeyPath) + "\\ApDefault";
  if (written == ERROR_SUCCESS)
    written = ApRegSetValue(apDefault, name, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(listValue.data()),
                            static_cast<DWORD>(listValue.size()), path.c_str());
  if (written == ERROR_SUCCESS && !change.CopyOverClassKey()) written = ERROR_CANTWRITE;
  change.Keep(written == ERROR_SUCCESS);
  return written;
}

}  // namespace belvane
