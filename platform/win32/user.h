// Windows, messages, timers, the dialog manager, message boxes and the
// screen: the window-manager half of the Win32-shaped interface.
//
// What the stand-in guarantees, in general:
// - Every window belongs to the thread that created it. Messages posted to it
//   (from any thread) are retrieved by that thread's GetMessageA /
//   PeekMessageA; SendMessageA from another thread is carried to the owner
//   thread and waits for its answer while the sender still answers messages
//   sent to it.
// - Retrieval order within a queue: messages sent from other threads, posted
//   messages (in posting order), WM_QUIT, WM_PAINT for an invalidated window,
//   then WM_TIMER for a due timer. A timer never queues more than one
//   WM_TIMER; its next due time keeps the timer's phase.
// - All times come from the machine's one clock (GetTickCount). In tests the
//   clock is virtual, so a 2 s timer fires at exactly +2000 ms.
// - A window procedure, dialog procedure or timer procedure that throws a C++
//   exception does not end the message loop: DispatchMessageA and the
//   delivery of cross-thread sends catch it, report it on stderr and carry on.
// - Windows of a process that ends are destroyed without calling their
//   procedures (the process's objects are gone by then), as on Windows.
#pragma once

#include "platform/win32/types.h"

// ---------------------------------------------------------------------------
// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219
#define WM_MDIACTIVATE 0x0222
#define WM_MOUSELEAVE 0x02A3
#define WM_WTSSESSION_CHANGE 0x02B1
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_POWERBROADCAST wParam values.
#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMQUERYSUSPENDFAILED 0x0002
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMECRITICAL 0x0006
#define PBT_APMRESUMESUSPEND 0x0007
#define PBT_APMBATTERYLOW 0x0009
#define PBT_APMPOWERSTATUSCHANGE 0x000A
#define PBT_APMOEMEVENT 0x000B
#define PBT_APMRESUMEAUTOMATIC 0x0012
#define BROADCAST_QUERY_DENY 0x424D5144

// WM_WTSSESSION_CHANGE wParam values.
#define WTS_CONSOLE_CONNECT 0x1
#define WTS_CONSOLE_DISCONNECT 0x2
#define WTS_REMOTE_CONNECT 0x3
#define WTS_REMOTE_DISCONNECT 0x4
#define WTS_SESSION_LOGON 0x5
#define WTS_SESSION_LOGOFF 0x6
#define WTS_SESSION_LOCK 0x7
#define WTS_SESSION_UNLOCK 0x8

// WM_ENDSESSION / WM_QUERYENDSESSION lParam.
#define ENDSESSION_CLOSEAPP 0x00000001
#define ENDSESSION_CRITICAL 0x40000000
#define ENDSESSION_LOGOFF 0x80000000

// WM_DEVICECHANGE wParam values.
#define DBT_DEVNODES_CHANGED 0x0007
#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEREMOVECOMPLETE 0x8004

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_ACTIVATE wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_NCHITTEST results.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3

// WM_SYSCOMMAND wParam.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Key state in mouse messages' wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// Virtual keys the dialog manager and the controls look at.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70

// WM_GETDLGCODE results.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Buttons: the dialog manager's CheckDlgButton / IsDlgButtonChecked and the
// default-button handling use these; the control classes answer them.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// ---------------------------------------------------------------------------
// Styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_NOACTIVATE 0x08000000L

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
// A class registered with CS_GLOBALCLASS (or from a thread of no process) is
// seen by every process of the machine; other classes only by the process
// that registered them.
#define CS_GLOBALCLASS 0x4000

// ---------------------------------------------------------------------------
// ShowWindow, SetWindowPos, GetWindow, window longs
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))
#define HWND_BROADCAST (reinterpret_cast<HWND>(0xffff))

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA (-21)
// Dialog window extra bytes (pointer-sized slots, as on 64-bit Windows).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ---------------------------------------------------------------------------
// Message boxes and dialog results
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDC_STATIC (-1)

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L

// ---------------------------------------------------------------------------
// PeekMessage, queue status, hooks
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

#define WH_MSGFILTER (-1)
#define WH_GETMESSAGE 3
#define WH_CBT 5
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4

#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// ---------------------------------------------------------------------------
// Metrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CMONITORS 80

#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029

// ---------------------------------------------------------------------------
// Resource names: an integer id travels in a pointer, as on Windows.
#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#endif

// ---------------------------------------------------------------------------
// Records
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagCBT_CREATEWNDA {
  LPCREATESTRUCTA lpcs;
  HWND hwndInsertAfter;
} CBT_CREATEWNDA, *LPCBT_CREATEWNDA;

typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
DECLARE_HANDLE(HHOOK);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// ---------------------------------------------------------------------------
// Dialog templates as data.
//
// Dialog resources are plain records here rather than packed binary blobs:
// a template says the dialog's style, extended style, rectangle in dialog
// units, caption and font, and lists its controls. Templates are registered
// per module and resource id (RegisterDialogTemplate) and found by the by-id
// dialog functions.
//
// Dialog units to pixels: the base units follow from the template font.
//   character height h = ceil(points * 96 / 72)
//   base Y             = h + 2
//   base X             = round(h * face width / 1000), where the face width
//                        is 500 for "Trebuchet MS", 520 for "Arial" and 545
//                        for every other face ("MS Shell Dlg", "MS Sans
//                        Serif", "Tahoma", ...)
//   pixels x = dlu x * base X / 4, pixels y = dlu y * base Y / 8, each
//   rounded to the nearest pixel (halves away from zero).
// A template without a font (no DS_SETFONT or empty face) uses the system
// font's base units 8 x 16. So "MS Shell Dlg" 8 gives 6 x 13, "Trebuchet MS"
// 8 gives 6 x 13 and "Trebuchet MS" 7 gives 5 x 12.
struct DLGITEMTEMPLATEDATA {
  WORD id = 0;
  const char* className = "";  // "Button", "Edit", "Static", "ComboBox", "SysListView32", ...
  const char* text = "";
  DWORD style = 0;  // WS_CHILD is added when missing
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units, relative to the dialog's client area
};

struct DLGTEMPLATEDATA {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy give the client area
  const char* caption = "";
  const char* faceName = "";  // with DS_SETFONT
  WORD pointSize = 0;         // with DS_SETFONT
  const DLGITEMTEMPLATEDATA* items = nullptr;
  int itemCount = 0;
};
typedef const DLGTEMPLATEDATA* LPCDLGTEMPLATEA;

// Registers a template under (module, id); the record and the strings it
// points to must outlive the machine (static data). A template registered
// with module NULL is found for every module that has no template of that id.
BOOL RegisterDialogTemplate(HINSTANCE module, WORD id, const DLGTEMPLATEDATA* tmpl);
// The template of (module, id), or null when none is registered.
const DLGTEMPLATEDATA* FindDialogTemplate(HINSTANCE module, LPCSTR id);
// Pixel size of one dialog-unit box for a font, by the rule above.
void GetDialogBaseUnitsForFont(const char* faceName, WORD pointSize, int* baseX, int* baseY);

// ---------------------------------------------------------------------------
// Window classes. RegisterClassA fails with ERROR_CLASS_ALREADY_EXISTS for a
// name already registered in the same scope (class names ignore case).
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc);
int GetClassNameA(HWND hwnd, LPSTR buffer, int max);
// The dialog class "#32770" (procedure DefDlgProcA) is always registered.

// ---------------------------------------------------------------------------
// Windows. CreateWindowExA sends WM_NCCREATE then WM_CREATE (FALSE from
// WM_NCCREATE or -1 from WM_CREATE fails the call and destroys the window);
// a WH_CBT hook of the thread sees HCBT_CREATEWND before either. Top-level windows take rectangles in screen coordinates, child
// windows in their parent's client coordinates; CW_USEDEFAULT places a
// top-level window at (0,0) with 400 x 300 pixels.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Only the owner thread may destroy a window (else ERROR_ACCESS_DENIED).
// Sends WM_DESTROY parent first, then destroys the children and owned
// windows, then WM_NCDESTROY; the window's timers go with it.
BOOL DestroyWindow(HWND hwnd);
// Default handling: WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the window
// text, WM_CLOSE destroys the window, WM_PAINT validates, WM_NCHITTEST answers
// HTCLIENT inside the window, WM_NCLBUTTONDOWN with HTCAPTION moves nothing
// and returns 0, everything else returns 0.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// Visible when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// Returns whether the window was visible before. Sends WM_SHOWWINDOW when
// the visibility changes; showing invalidates the window.
BOOL ShowWindow(HWND hwnd, int cmdShow);
// Returns nonzero when the window was disabled before. Sends WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable);
// Focus belongs to the calling thread; sends WM_KILLFOCUS to the old and
// WM_SETFOCUS to the new window. Returns the previous focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
// Window text: sent as WM_SETTEXT / WM_GETTEXT to a window of the calling
// process, read directly from a window of another process. A process without
// administrator rights sets no text of a window of a process with them
// (ERROR_ACCESS_DENIED), as the integrity rule of messages says.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int max);
int GetWindowTextLengthA(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
// Top-level windows of every process, oldest first; FindWindowA compares
// class and title exactly (class without case), either may be null.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Refused with ERROR_ACCESS_DENIED (0 returned, nothing changed): the window
// procedure (GWLP_WNDPROC, a dialog's DWLP_DLGPROC) of another process's
// window, and any index of a window whose process has administrator rights
// the caller lacks.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);

// Geometry. Non-client area: a caption of 19 pixels with WS_CAPTION, a frame
// of 3 pixels with WS_THICKFRAME, WS_DLGFRAME or WS_EX_DLGMODALFRAME (which a
// dialog template's DS_MODALFRAME sets), else 1 with WS_BORDER, plus 2 with
// WS_EX_CLIENTEDGE.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// A window's own scroll bars (SB_HORZ, SB_VERT; SB_BOTH for ShowScrollBar),
// as Windows keeps them: SetScrollInfo sets the range, page and position
// (the position kept within min..max - page + 1), shows the bar while the
// range is larger than the page and hides it otherwise (unless
// SIF_DISABLENOSCROLL), and returns the position; ShowScrollBar shows or
// hides it whatever its range. A shown bar sets WS_VSCROLL / WS_HSCROLL and
// takes SM_CXVSCROLL on the right (SM_CYHSCROLL at the bottom) off the
// client area; a bar shown or hidden has the window drawn again and sends
// it WM_SIZE (SIZE_RESTORED) with its new client size, as Windows does.
// While the user drags the thumb, SIF_TRACKPOS gives where the thumb is
// (the position SB_THUMBTRACK carries); at other times the position. A
// style bit given at creation
// shows no bar: the controls that scroll show their own. There is no
// scroll-bar control: SB_CTL gives 0 / FALSE.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
int GetScrollPos(HWND hwnd, int bar);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT at once when the window is invalid (not while its drawing
// or its parent's is locked).
BOOL UpdateWindow(HWND hwnd);
// Locks the drawing of one window of the machine: FALSE when a window already
// holds the lock or hwnd is none. NULL ends the lock, and the window that
// held it is invalidated whole so that it is drawn again.
BOOL LockWindowUpdate(HWND hwnd);
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
// Invalidates (RDW_INVALIDATE) and paints at once (RDW_UPDATENOW).
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL FlashWindow(HWND hwnd, BOOL invert);
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------
// Messages and loops.
// SendMessageA to a window of the calling thread calls its procedure at once;
// to another thread's window it waits for the owner to answer (0 when the
// window is destroyed or its thread ends first).
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Like SendMessageA but gives up after `timeout` ms on the machine clock
// (returns 0 with ERROR_TIMEOUT); flags are accepted and ignored.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result);
// Queues the message and returns at once; safe from any thread. Fails with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist. NULL posts to
// the calling thread (as PostThreadMessageA).
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Fails with ERROR_INVALID_THREAD_ID when no such thread has a queue.
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns 0 on WM_QUIT (and when the machine shuts down), -1 when hwnd names
// a window that does not exist, else nonzero. Blocks (idle for the virtual
// clock) until a message arrives.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
// Turns WM_KEYDOWN of a character key into a posted WM_CHAR.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure, or the timer procedure of a WM_TIMER whose
// lParam carries one. Catches what a handler throws (reported on stderr).
LRESULT DispatchMessageA(const MSG* msg);
// The next GetMessageA of this thread returns WM_QUIT (after posted messages).
void PostQuitMessage(int exitCode);
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT result);
DWORD GetMessagePos();
LONG GetMessageTime();
// Sent messages are answered while waiting; returns WAIT_OBJECT_0 + count
// when a message of `wakeMask` is available.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
UINT RegisterWindowMessageA(LPCSTR name);

// Hooks: WH_CBT (HCBT_CREATEWND, HCBT_DESTROYWND) for the calling thread.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Timers, on the machine's one clock.
// SetTimer(hwnd, id, ...) creates or resets the window timer id (the window
// must belong to the calling thread, else 0 with ERROR_ACCESS_DENIED) and
// returns id (1 when id is 0). SetTimer(NULL, id, ...) resets the calling
// thread's timer id when it exists, else creates a thread timer with a new
// id unique on the machine, and returns that id. An interval below 10 ms is
// taken as 10 ms. WM_TIMER carries the timer procedure (or 0) in lParam.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// After KillTimer no WM_TIMER of that timer is retrieved any more.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------
// The dialog manager. Dialogs are windows of class "#32770" whose procedure
// is DefDlgProcA, which calls the dialog procedure first. The dialog
// procedure's nonzero return means "handled": its DWLP_MSGRESULT is the
// message's result (for WM_INITDIALOG, WM_CTLCOLOR*, WM_COMPAREITEM,
// WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON the return itself).
// Unhandled WM_CLOSE becomes WM_COMMAND IDCANCEL.
LRESULT DefDlgProcA(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Creates the dialog and its controls (a control class that is not
// registered fails the whole dialog), sends WM_INITDIALOG with `param`
// (focus goes to the first WS_TABSTOP control when it returns TRUE) and
// shows the dialog when its style has WS_VISIBLE. DS_CENTER centres it on
// the work area (or on its owner when it has one); a child (WS_CHILD) dialog
// is placed in its parent's client coordinates.
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                LPARAM param);
// Looks the template up with FindDialogTemplate; 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND when it is not registered.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
// Modal: disables the owner, shows the dialog and runs a nested message loop
// (timers keep firing) until EndDialog; re-enables the owner, destroys the
// dialog and returns EndDialog's result (-1 when creation fails). A WM_QUIT
// retrieved by the loop is posted again and ends the dialog with IDCANCEL.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                LPARAM param);
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
// Marks the dialog ended with `result`, hides it and wakes its thread; a
// modal loop returns at its next turn and then destroys the dialog. A
// modeless dialog (no modal loop runs it) is only hidden: it stays, with its
// controls, until DestroyWindow, and ShowWindow shows it again.
BOOL EndDialog(HWND hdlg, INT_PTR result);
// True (with *result) once EndDialog was called on the dialog.
BOOL IsDialogEnded(HWND hdlg, INT_PTR* result);
// Handles Tab / Shift+Tab (focus moves among WS_TABSTOP controls), Enter
// (WM_COMMAND with the default button id, IDOK when none) and Escape
// (WM_COMMAND IDCANCEL) unless the focused control asks for the key through
// WM_GETDLGCODE; dispatches every other message for the dialog or one of its
// descendants and returns TRUE; FALSE for messages of other windows.
BOOL IsDialogMessageA(HWND hdlg, LPMSG msg);
BOOL MapDialogRect(HWND hdlg, LPRECT rect);
LONG GetDialogBaseUnits();
HWND GetDlgItem(HWND hdlg, int id);
int GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessageA(HWND hdlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND hdlg, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND hdlg, int id, LPSTR buffer, int max);
BOOL SetDlgItemInt(HWND hdlg, int id, UINT value, BOOL isSigned);
// Reads a decimal number (optional sign when isSigned, surrounding blanks
// allowed); *translated is FALSE for text that is not a number or overflows.
UINT GetDlgItemInt(HWND hdlg, int id, BOOL* translated, BOOL isSigned);
// Send BM_SETCHECK / BM_GETCHECK to the control.
BOOL CheckDlgButton(HWND hdlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hdlg, int id);
BOOL CheckRadioButton(HWND hdlg, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND hdlg, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND hdlg, HWND control, BOOL previous);

// Message box: a modal dialog (class "#32770", the caption as its title, the
// text in a static control with id 0xFFFF when the control classes are
// registered) whose nested loop keeps timers firing. The machine records
// every box (owner, text, caption, type) and a test or script answers it
// with one of the box's buttons; a box may also be answered in advance.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// The screen. The desktop window's rectangle is (0, 0, width, height) of the
// machine's [display]; the work area is the desktop without the task bar
// ([display] workbottom, default height - 30). SM_CXVSCROLL and
// SM_CYHSCROLL (17) are the one width of every scroll bar and its arrows,
// and of a combo box's drop-down button: the client area, the controls and
// the picture all take it from here.
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT winIni);

// Keyboard state as far as the dialog manager needs it: a key counts as down
// while a WM_KEYDOWN for it is being dispatched by a test's typing.
SHORT GetKeyState(int virtKey);
SHORT GetAsyncKeyState(int virtKey);
