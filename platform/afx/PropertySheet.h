// CPropertySheet and CPropertyPage: a tabbed dialog whose pages are child
// dialogs from their own templates.
//
// The sheet is a dialog holding a tab control (id AFX_IDC_TAB_CONTROL) and
// the buttons OK (1), Cancel (2), Apply (ID_APPLY_NOW, hidden with
// PSH_NOAPPLYNOW) and Help (IDHELP, hidden unless PSH_HASHELP); its size
// fits the largest page. A page's window is created the first time the page
// is shown. Leaving a page asks its OnKillActive (FALSE keeps it); OK runs
// every created page's OnApply (then OnOK); Cancel their OnQueryCancel /
// OnReset. A modal sheet ends with IDOK or IDCANCEL; a modeless sheet
// destroys its window when OK or Cancel completes.
#pragma once

#include <vector>

#include "platform/afx/Dialog.h"
#include "platform/afx/CommonControls.h"

class CPropertySheet;

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define ID_APPLY_NOW 0x3021
#define AFX_IDC_TAB_CONTROL 0x3020

typedef struct _PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;
  HICON hIcon;
  LPCSTR pszTitle;
  LPARAM lParam;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef PROPSHEETPAGEA PROPSHEETPAGE;

typedef struct _PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;
  LPCSTR pszIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef PROPSHEETHEADERA PROPSHEETHEADER;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  explicit CPropertyPage(UINT idTemplate = 0, UINT idCaption = 0);
  explicit CPropertyPage(LPCSTR templateName, UINT idCaption = 0);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset() {}
  virtual BOOL OnQueryCancel() { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}
  void SetModified(BOOL changed = TRUE);
  void CancelToClose();
  CPropertySheet* GetSheet() const { return m_pSheet; }
  BOOL IsModified() const { return m_bModified; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  PROPSHEETPAGEA m_psp{};
  CString m_strCaption;

 protected:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bFirstSetActive = TRUE;
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(UINT idCaption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void Construct(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
  // Adds the page as the last one; an open sheet shows its tab at once and
  // makes its window when it is first shown.
  void AddPage(CPropertyPage* page);
  // Takes the page out and destroys its window (the page object stays, and
  // a page added again makes a new window and runs OnInitDialog again). An
  // active page that goes hands over to its left neighbour (the right one
  // when it was first), without being asked to leave.
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  CTabCtrl* GetTabControl() const;
  void SetTitle(LPCSTR title, UINT style = 0);
  BOOL PressButton(int button);
  void EndDialog(int result);

  // Modeless: style -1 means the default (popup, caption, system menu, visible).
  virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  PROPSHEETHEADERA m_psh{};
  CString m_strCaption;

 protected:
  void PageChanged();  // a page's modified flag moved: the Apply button follows

 private:
  friend class CPropertyPage;
  LPCDLGTEMPLATEA BuildTemplate();
  void Layout();
  bool ShowPage(int index);
  bool ApplyAll();
  void FinishModeless();
  SIZE PageSize() const;

  std::vector<CPropertyPage*> pages_;
  int active_ = -1;
  bool modeless_ = false;
  struct Data;
  Data* data_ = nullptr;
};
