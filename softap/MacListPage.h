// What the access-control and WDS pages share: a list of station or peer
// addresses with a hexadecimal edit, ADD, DELETE, REMOVE ALL and an
// in-place edit opened by a double click. Each page keeps its own limit,
// policy controls and apply.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApControls.h"
#include "softap/HideDlg.h"

namespace belvane {

// "001B2C3D4E5F" -> "00-1B-2C-3D-4E-5F".
CString FormatMacEntry(const CString& digits);

class CMacListPage : public CPropertyPage {
 public:
  enum {
    IDC_MAC_EDIT = 1135,
    IDC_ADD = 1136,
    IDC_DELETE = 1137,
    IDC_REMOVE_ALL = 1138,
    IDC_APPLY = 1157,
    IDC_MODIFY = 1164,
    IDC_CANCEL_EDIT = 1165,
    IDC_INPLACE_EDIT = 1166,
  };

  CMacListPage(UINT templateId, int listId, int limit) : CPropertyPage(templateId), m_ListId(listId), m_Limit(limit) {}
  void DoDataExchange(CDataExchange* dx) override;
  void OnCancel() override { OnCancelEdit(); }
  BOOL OnKillActive() override;

  // The address edit, list, DELETE and REMOVE ALL follow `on`; ADD also
  // needs room in the list.
  void EnableListControls(BOOL on);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnRemoveAll();
  afx_msg void OnListDblClk();
  afx_msg void OnModify();
  afx_msg void OnCancelEdit();

  CString m_MacText;
  CString m_InPlaceText;
  CListBox m_List;
  CSmartEdit m_MacEdit;
  CSmartEdit m_InPlaceEdit;

 protected:
  // The page's own controls while the in-place edit is open.
  virtual void EnablePolicyControls(BOOL on) = 0;
  // Whether the list controls are on for the page's policy.
  virtual BOOL ListIsOn() const = 0;
  // The message of a refused address; `problem` is its language text.
  virtual void ReportAddress(const CString& problem, int check);
  // The checks of a typed address: 0 when it may be added, else the check
  // that failed (1 length, 2 group address, 3 own address, 4 listed).
  int CheckAddress(const CString& text);
  void PrepareList();
  // Adds each string of a REG_MULTI_SZ value up to the first empty one,
  // at most the page's limit, each once.
  void FillList(const char* multiString, size_t size);
  // The list as a REG_MULTI_SZ value (13 bytes an entry and a final zero)
  // and, with `macs`, the entries' addresses.
  std::string ListValue(BYTE (*macs)[6], int* count);
  // After the page's other value (`written`, its result), writes `name` =
  // the list and copies ApDefault into the class key; a change not stored
  // whole is taken back from both keys (`change`, made before the first
  // write). The result of the writes.
  LSTATUS StoreAndCopy(ApDefaultChange& change, LSTATUS written, HKEY apDefault, const char* name,
                       const std::string& listValue);

  int m_ListId;
  int m_Limit;
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
