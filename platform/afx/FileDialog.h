// CFileDialog: the common open or save dialog (platform/win32/commdlg.h says
// what the stand-in answers). DoModal gives IDOK or IDCANCEL.
#pragma once

#include <string>

#include "platform/afx/String.h"
#include "platform/afx/Wnd.h"
#include "platform/win32/commdlg.h"

class CFileDialog {
 public:
  // `filter` in the framework's form: "Text|pattern|Text|pattern||".
  CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
  virtual ~CFileDialog() = default;

  virtual INT_PTR DoModal();
  CString GetPathName() const { return CString(m_szFileName); }
  // The name without the folder.
  CString GetFileName() const;
  // The extension without the dot; empty when there is none.
  CString GetFileExt() const;

  OPENFILENAMEA m_ofn = {};
  BOOL m_bOpenFileDialog = TRUE;

 private:
  std::string m_filter;
  std::string m_defExt;
  char m_szFileName[260] = {};
};
