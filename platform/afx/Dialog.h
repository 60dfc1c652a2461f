// CDialog (modal and modeless dialogs from templates) and CDialogTemplate
// (an editable copy of a dialog template).
//
// DoModal disables the owner (the parent's top-level window, or the main
// window when no parent is given), shows the dialog and runs a message loop
// in which every message is first offered to PreTranslateMessage of the
// windows from the target up (so Enter and Escape in a child dialog reach
// that dialog as IDOK / IDCANCEL commands); it returns the EndDialog result,
// or -1 when the template is missing or the dialog cannot be created.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/Wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT idTemplate, CWnd* parent = nullptr);
  explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);

  // Modeless creation; FALSE when the template is not found or the window
  // (or one of its controls) cannot be created.
  virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
  virtual BOOL Create(UINT idTemplate, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATEA tmpl, CWnd* parent = nullptr, void* = nullptr);
  // From a CDialogTemplate's m_hTemplate; FALSE for any other handle.
  virtual BOOL CreateIndirect(HGLOBAL hTemplate, CWnd* parent = nullptr);
  BOOL InitModalIndirect(LPCDLGTEMPLATEA tmpl, CWnd* parent = nullptr);

  virtual INT_PTR DoModal();
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnSetFont(CFont*) {}

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT rect) const;
  void SetHelpID(UINT id) { m_nIDHelp = id; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  UINT m_nIDHelp = 0;
  LPCSTR m_lpszTemplateName = nullptr;
  LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;

  static INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // The template this dialog is made from (registered or indirect), or null.
  LPCDLGTEMPLATEA FindTemplate() const;

 protected:
  HWND OwnerForModal() const;
  DECLARE_MESSAGE_MAP()
};

// An editable copy of a dialog template: load it, change its font, create a
// dialog from it. m_hTemplate names the copy for CDialog::CreateIndirect.
class CDialogTemplate {
 public:
  CDialogTemplate();
  explicit CDialogTemplate(LPCDLGTEMPLATEA tmpl);
  CDialogTemplate(const CDialogTemplate&) = delete;
  CDialogTemplate& operator=(const CDialogTemplate&) = delete;
  ~CDialogTemplate();

  BOOL Load(LPCSTR templateName);
  BOOL Load(UINT id) { return Load(MAKEINTRESOURCEA(id)); }
  BOOL SetFont(LPCSTR faceName, WORD fontSize);
  BOOL GetFont(CString& faceName, WORD& fontSize) const;
  void GetSizeInDialogUnits(SIZE* size) const;
  void GetSizeInPixels(SIZE* size) const;

  // The copy, freed by the destructor.
  HGLOBAL m_hTemplate = nullptr;
  DWORD m_dwTemplateSize = 0;

 private:
  // The stand-in's own plumbing, which the framework's class does not
  // offer its users: the dialog and the property sheet build on it.
  friend class CDialog;
  friend class CPropertySheet;
  BOOL SetTemplate(LPCDLGTEMPLATEA tmpl);
  // Changes the dialog's own style bits; returns the new style.
  DWORD ModifyStyle(DWORD remove, DWORD add);
  // The copy as a template record (null before a successful Load).
  LPCDLGTEMPLATEA Template() const;
  void Free();
  // The template behind a handle made by a live CDialogTemplate, else null.
  static LPCDLGTEMPLATEA FromHandle(HGLOBAL h);

  struct Copy;
  std::unique_ptr<Copy> copy_;
};
