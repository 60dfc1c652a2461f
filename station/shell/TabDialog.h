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

  // One page of a strip that BuildOver makes: the page object (made, not
  // yet created), its template, the placeholder control of the owner its
  // tab button stands on, and the button's caption.
  struct StripPage {
    CResizeDlg* page = nullptr;
    UINT templateId = 0;
    int placeholderId = 0;
    CString caption;
  };
  // Builds a strip over the owner's control `areaId` (moved down by
  // `areaDrop` pixels) and up to the highest placeholder: the strip, then
  // for each page a shaded tab button on its placeholder, made a child of
  // the strip so that the strip switches the pages, given `font` and the
  // look `style` sets; the pages on the area, below the buttons. The strip goes to `strip` and the buttons to
  // `buttons` as they are made (the caller owns them). FALSE when a window
  // cannot be made.
  static BOOL BuildOver(CResizeDlg* owner, int areaId, int areaDrop, const StripPage* pages, int count,
                        UINT firstButtonId, CFont* font, void (*style)(CShadeButtonST&), CTabDialog** strip,
                        CShadeButtonST** buttons);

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
