#include "station/settings/FolderBrowser.h"

#include <cstring>

namespace corvina {

int CALLBACK CFolderBrowser::BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM) {
  if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path))
      ::SendMessageA(hwnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

bool CFolderBrowser::Browse(CWnd* owner) {
  BROWSEINFOA info = {};
  info.hwndOwner = owner ? owner->m_hWnd : nullptr;
  info.pidlRoot = nullptr;
  info.pszDisplayName = m_DisplayName;
  info.lpszTitle = m_Title;
  info.ulFlags = m_Flags;
  info.lpfn = &CFolderBrowser::BrowseCallback;
  info.lParam = 0;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (!item) return false;
  // An item without a file-system path is no answer: the path stays as it
  // was rather than being reported as chosen.
  char path[MAX_PATH] = {};
  const bool chosen = SHGetPathFromIDListA(item, path) != FALSE;
  if (chosen) std::memcpy(m_Path, path, sizeof(m_Path));
  CoTaskMemFree(item);
  return chosen;
}

}  // namespace corvina
