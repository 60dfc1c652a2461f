/*
 * Fills an OPENFILENAMEA whose pointers lead into the object's own buffers, runs the open or save
 * dialog on it, and cuts name and extension from the resulting path.
 */
#include "platform/afx/FileDialog.h"

#include <cstring>

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_bOpenFileDialog(openFileDialog) {
  if (filter) {
    m_filter = filter;
    // "Text|*.txt||" becomes zero-separated strings closed by an empty one.
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    m_filter.push_back('\0');
  }
  if (defaultExt) m_defExt = defaultExt;
  // The zeroed buffer keeps its last byte, so longer names are cut at 259 characters.
  if (fileName) std::strncpy(m_szFileName, fileName, sizeof(m_szFileName) - 1);
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
  m_ofn.lpstrFilter = filter ? m_filter.c_str() : nullptr;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof(m_szFileName);
  m_ofn.lpstrDefExt = defaultExt ? m_defExt.c_str() : nullptr;
  m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
  const BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
  const char* slash = std::strrchr(m_szFileName, '\\');
  return CString(slash ? slash + 1 : m_szFileName);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  // The last dot counts: "a.tar.gz" gives "gz".
  const int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}
