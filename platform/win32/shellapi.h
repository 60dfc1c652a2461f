// The notification area (tray) and the shell's program launcher.
//
// What the stand-in guarantees:
// - Shell_NotifyIconA keeps one icon per (window, id) with its callback
//   message, icon, tooltip (up to 127 characters) and last balloon; tests and
//   scripts read that state and click the icon, which posts the callback
//   message (wParam = id, lParam = the mouse message) to the owner window.
// - NIM_ADD of an icon that exists and NIM_MODIFY / NIM_DELETE of one that
//   does not fail (FALSE). Icons of a process that ends are removed.
// - ShellExecuteA records what was opened (verb, file, parameters, folder,
//   time). A file that names a program of the suite starts it as a simulated
//   process; any other file is handed to the machine's launcher (see
//   process.h) and counts as opened unless the machine lists it as missing.
#pragma once

#include "platform/win32/types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NIIF_USER 0x00000004
#define NIIF_NOSOUND 0x00000010

#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

#define NIN_SELECT 0x0400
#define NIN_BALLOONSHOW 0x0402
#define NIN_BALLOONHIDE 0x0403
#define NIN_BALLOONTIMEOUT 0x0404
#define NIN_BALLOONUSERCLICK 0x0405

typedef struct _NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  CHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;
typedef PNOTIFYICONDATAA PNOTIFYICONDATA;

// Reads only as many bytes as cbSize says (older, shorter layouts are
// accepted); fields beyond cbSize count as absent. Texts are cut at their
// buffer's size even when not terminated.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
#define Shell_NotifyIcon Shell_NotifyIconA

// Returns a value above 32 on success; SE_ERR_FNF (2) when the machine lists
// the file as missing.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCmd);
