// The station utility's tab strip: an invisible child dialog holding child
// pages, one shaded tab button per page and, for the main window, some
// command buttons whose clicks go on to the owner. It owns none of them.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/shell/ResizeDlg.h"

namespace corvina {

constexpr UINT IDD_TAB_DIALOG = 147;

class CTabDialog : public CResizeDlg {
 public:
  CTabDialog(UINT idTemplate, CWnd* parent);
  ~CTabDialog() override;

  // Always TRUE. Tab order is the order of the calls.
  BOOL AddPage(CResizeDlg* page, CShadeButtonST* button);
  BOOL AddButton(CShadeButtonST* button);
  // Places every page in `area` (this dialog's client coordinates) and shows
  // the selected one; the two middle arguments are not used.
  void MovePages(const RECT& area, int unused1, int unused2, int selected);
  void LayoutTabs(int width, int height);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange*) override {}

  int GetTabCount() const { return m_TabCount; }
  int GetCommandCount() const { return m_CommandCount; }
  CResizeDlg* GetPage(int index) const;
  CShadeButtonST* GetTabButton(int index) const;
  CShadeButtonST* GetCommandButton(int index) const;

  CMap<int, int, CResizeDlg*, CResizeDlg*> m_Pages{10};
  CMap<int, int, CShadeButtonST*, CShadeButtonST*> m_TabButtons{10};
  CMap<int, int, CShadeButtonST*, CShadeButtonST*> m_CommandButtons{10};
  int m_TabCount = 0;
  int m_CommandCount = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace corvina
