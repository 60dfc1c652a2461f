// The shell's folder browser, as the profile export panel uses it to pick
// the folder that receives an exported profile.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

class CFolderBrowser {
 public:
  CFolderBrowser() = default;

  // False when the user cancels (the path is left as it was); true with the
  // chosen folder's path stored.
  bool Browse(CWnd* owner);
  CString GetPath() const { return CString(m_Path); }

  CString m_Title;
  UINT m_Flags = 0;
  char m_DisplayName[261] = {};
  char m_Path[260] = {};

  // Shows the full path of each folder the user selects on the status line.
  static int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
};

}  // namespace corvina
