// The common open and save dialogs.
//
// What the stand-in guarantees:
// - GetOpenFileNameA and GetSaveFileNameA show no window; the answer is the
//   user's planned one (sim::FileChooser): a path fills lpstrFile (cut to
//   nMaxFile - 1 characters) and the call returns TRUE; Cancel returns FALSE.
// - A chosen name without an extension gets lpstrDefExt appended, as the
//   real dialogs do.
// - With OFN_FILEMUSTEXIST a path whose file does not exist is never
//   returned: the dialog stays open until the user cancels, so the call
//   returns FALSE.
// - nFileOffset and nFileExtension index the file name and its extension
//   (nFileExtension at the terminating zero when there is none).
// - CommDlgExtendedError returns 0 (a cancel, never an error).
#pragma once

#include "platform/win32/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of zero-terminated texts, ended by an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
} OPENFILENAMEA, *LPOPENFILENAMEA;

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
DWORD CommDlgExtendedError();
