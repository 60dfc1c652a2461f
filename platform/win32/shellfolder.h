// The shell's folder browser.
//
// What the stand-in guarantees:
// - SHBrowseForFolderA creates the browser window (owned by hwndOwner), calls
//   the callback with BFFM_INITIALIZED, then with BFFM_SELCHANGED for each
//   folder the user moves to (sim::FolderChooser holds the user's walk and
//   answer), destroys the window and returns the last selected item, or null
//   when the user cancels (or never selected anything). The display-name
//   buffer receives the last component of the chosen path (up to 259
//   characters). The status line the callback sets (BFFM_SETSTATUSTEXTA) is
//   recorded by sim::FolderChooser.
// - SHGetPathFromIDListA copies the item's path into a MAX_PATH buffer (cut
//   to 259 characters); FALSE for a null item or buffer.
// - CoTaskMemFree releases an item returned by SHBrowseForFolderA; any other
//   pointer is ignored.
#pragma once

#include "platform/win32/types.h"

struct _ITEMIDLIST;
typedef _ITEMIDLIST* LPITEMIDLIST;
typedef const _ITEMIDLIST* LPCITEMIDLIST;

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOA, *LPBROWSEINFOA;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_NEWDIALOGSTYLE 0x00000040

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_SETSELECTIONA (WM_USER + 102)

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info);
BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path);
void CoTaskMemFree(void* p);
