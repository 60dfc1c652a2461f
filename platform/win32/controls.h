// The standard and common controls: window classes "Static", "Button",
// "Edit", "ComboBox", "ListBox", "SysListView32", "msctls_trackbar32",
// "msctls_progress32", "SysTabControl32", "SysIPAddress32" with their
// messages, notifications and records, image lists, and the owner-draw
// records.
//
// What the stand-in guarantees:
// - The classes are registered for every process of the machine by
//   InitCommonControls / InitCommonControlsEx, and by the framework before it
//   creates any window; a dialog template may name them from then on.
// - Controls keep their state in memory and answer their messages as the
//   Windows controls do for the messages listed here; other messages get the
//   default window procedure. A message with an index or a length out of
//   range answers the control's error value (CB_ERR, LB_ERR, -1, FALSE)
//   without touching memory outside the control.
// - Notifications (WM_COMMAND with BN_/EN_/CBN_/LBN_ codes, WM_NOTIFY with
//   NM_/LVN_/TCN_ codes, WM_HSCROLL/WM_VSCROLL from trackbars) are sent to
//   the parent window synchronously, as on Windows.
// - User input reaches a control as the mouse and keyboard messages a test
//   or script sends it (WM_LBUTTONDOWN/UP at a point, WM_CHAR, WM_KEYDOWN);
//   BM_CLICK, CB_SETCURSEL etc. behave as documented (CB_SETCURSEL, like
//   LVM_SETITEMSTATE's programmatic changes, does not notify except where
//   Windows does).
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/user.h"

#ifndef WM_CUT
// The guard avoids a second definition when an included header already has this message.
#define WM_CUT 0x0300
#endif

void InitCommonControls();
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_PROGRESS_CLASS 0x00000020
// Covers the low eight bits and so includes the list view, tree view, bar, tab and progress bits
// above; the internet and standard classes lie outside it and are named separately.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_STANDARD_CLASSES 0x00004000
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

#define WC_STATICA "Static"
#define WC_BUTTONA "Button"
#define WC_EDITA "Edit"
#define WC_COMBOBOXA "ComboBox"
#define WC_LISTBOXA "ListBox"
#define WC_LISTVIEWA "SysListView32"
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define PROGRESS_CLASSA "msctls_progress32"
#define WC_TABCONTROLA "SysTabControl32"
#define WC_IPADDRESSA "SysIPAddress32"
// The unsuffixed names stand for the ANSI versions. The strings are the same class names that a
// dialog template spells out.
#define WC_LISTVIEW WC_LISTVIEWA
#define TRACKBAR_CLASS TRACKBAR_CLASSA
#define PROGRESS_CLASS PROGRESS_CLASSA
#define WC_TABCONTROL WC_TABCONTROLA
#define WC_IPADDRESS WC_IPADDRESSA

// ---------------------------------------------------------------------------
// Owner draw and non-client records
#define ODT_MENU 1
// A parent receives WM_DRAWITEM from all its owner-drawn children, so its handler tells them apart
// by this type together with the control id.
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODT_LISTVIEW 102
// These are bits and can be combined. The button and static controls redraw the whole item each
// time and so send just ODA_DRAWENTIRE.
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
// State bits are combined as well: a pressed button that has the focus sends 0x0001 | 0x0010 =
// 0x0011, so test single bits instead of comparing the value.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200

// The controls fill this record by position, so the order of the fields must not change.
typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  // The index of the entry in a list or combo box; buttons and statics have no entries and send 0.
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  // Belongs to the control that is painting. The parent draws into it during the message, must not
  // release it, and should restore the objects it selects.
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// Unlike the draw record, this one carries an answer: the parent writes itemHeight, and itemWidth
// where it matters, before it returns from WM_MEASUREITEM.
typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

// Sent for sorted owner-drawn lists that hold no strings. The parent answers with the order of the
// two entries: negative, zero or positive as the first sorts before, with or after the second.
typedef struct tagCOMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
} COMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

// Tells the owner that an entry goes away, which is the moment to free whatever itemData points
// to.
typedef struct tagDELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
} DELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;

typedef struct tagNCCALCSIZE_PARAMS {
  // Used both ways in WM_NCCALCSIZE: the first rectangle comes in as the proposed window and goes
  // out as its client area.
  RECT rgrc[3];
  WINDOWPOS* lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// Common notifications (WM_NOTIFY codes).
#define NM_FIRST 0U
// The codes count down from zero in unsigned arithmetic, so NM_CLICK is 0xFFFFFFFE. Compare them
// with NMHDR::code as UINT; the list view, tab and IP families start further down, at -100, -550
// and -860, and so stay apart.
#define NM_OUTOFMEMORY ((UINT)(NM_FIRST - 1))
#define NM_CLICK ((UINT)(NM_FIRST - 2))
#define NM_DBLCLK ((UINT)(NM_FIRST - 3))
#define NM_RETURN ((UINT)(NM_FIRST - 4))
#define NM_RCLICK ((UINT)(NM_FIRST - 5))
#define NM_RDBLCLK ((UINT)(NM_FIRST - 6))
#define NM_SETFOCUS ((UINT)(NM_FIRST - 7))
#define NM_KILLFOCUS ((UINT)(NM_FIRST - 8))
#define NM_CUSTOMDRAW ((UINT)(NM_FIRST - 12))
#define NM_HOVER ((UINT)(NM_FIRST - 13))

// Control colour codes (CWnd::OnCtlColor's nCtlColor).
#define CTLCOLOR_MSGBOX 0
// Each number is the distance of the matching message from WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC is
// 0x0138, and 0x0138 - 0x0132 = 6.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Scroll codes (WM_HSCROLL / WM_VSCROLL low word).
#define SB_LINEUP 0
// Horizontal and vertical names share their values, since the message itself tells the direction.
// That is why NextScrollPos serves both bars with one switch.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
// With this code and SB_THUMBTRACK the high word of wParam carries the position; with the other
// codes it carries nothing of use.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
// Marks the end of a scroll action and asks for no movement; NextScrollPos returns false for it.
#define SB_ENDSCROLL 8

// ---------------------------------------------------------------------------
// Static
#define SS_LEFT 0x00000000L
// The types up to SS_ETCHEDFRAME are numbers, not bits: SS_CENTER | SS_RIGHT makes 3, which is
// SS_ICON. Mask with SS_TYPEMASK and compare for equality.
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
// StaticProc depends on the six values from here to SS_WHITEFRAME being consecutive, rectangles
// before frames and each in the order black, gray, white.
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
// Without this bit an ampersand in the text is taken as the mark for an underlined letter and is
// not shown itself.
#define SS_NOPREFIX 0x00000080L
// Makes a static control take part in mouse hits and report clicks; without it StaticProc sends no
// STN_ codes.
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
// With code 0 the wParam of WM_COMMAND is simply the control id.
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

// ---------------------------------------------------------------------------
// Button
#define BS_PUSHBUTTON 0x00000000L
// Button types are numbers too: testing a style with & BS_DEFPUSHBUTTON would also match 3, 5, 7,
// 9 and 11. Compare (style & BS_TYPEMASK) instead.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
// Not of Windows: an owner-drawn button of a UI kit that plays a check box
// or a radio keeps that role (its BS_ type) and its check in these window
// properties, which the text view and the picture of a window read.
#define KV_KIT_ROLE_PROPERTY "KvKitButtonRole"
#define KV_KIT_CHECK_PROPERTY "KvKitButtonCheck"
// Not of Windows either: the resource id of the bitmap or icon a kit's push
// button shows (absent or 0: none), which the text view names as "#id".
#define KV_KIT_IMAGE_PROPERTY "KvKitButtonImage"
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
// The flags from BS_LEFTTEXT on lie above the type mask and can be added to a type. PaintButton
// needs this one to draw a push button's icon.
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// Both side bits together: 0x0100 | 0x0200. Test by masking with BS_CENTER and comparing, or a
// centred button also passes for a left one; BS_VCENTER works the same way.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
// Needed for BN_SETFOCUS, BN_KILLFOCUS and BN_DOUBLECLICKED; BN_CLICKED is sent without it.
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L
// Returns the previous handle and does not free it, so the sender decides what becomes of the old
// image.
#define BM_SETIMAGE 0x00F7
#define BM_GETIMAGE 0x00F6
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
// Notification codes are unique only within one kind of control: 6 is CBN_EDITUPDATE for a combo
// box. Read the code together with the control id.
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---------------------------------------------------------------------------
// Edit
#define ES_LEFT 0x0000L
// ES_LEFT is 0, so left alignment is the absence of the centre and right bits and cannot be tested
// with &.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
// For a multi-line edit in a dialog: Enter starts a new line instead of pressing the default
// button.
#define ES_WANTRETURN 0x1000L
// Restricts what is typed; a program can still set other text, so the content needs checking
// before it is converted.
#define ES_NUMBER 0x2000L
#define EM_GETSEL 0x00B0
// In Win32 the pair 0 and -1 selects the whole text, and a start of -1 removes the selection.
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The buffer's first WORD must hold its size before the send, and the copied line gets no
// terminating zero; the returned length says where it ends.
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
// In Win32 EN_UPDATE comes before the changed text is shown and EN_CHANGE after it. Setting the
// text inside the handler can bring the same notification again, so handlers guard against
// re-entry.
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---------------------------------------------------------------------------
// Combo box
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// The value is both lower bits, 1 | 2, so a test with & CBS_DROPDOWN matches this type as well.
// Mask with 3 and compare.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
// An owner-drawn combo box without this style keeps just the value passed as lParam for each
// entry, not a copy of a string.
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L
#define CB_OKAY 0
// CB_GETITEMDATA also returns -1 for an entry whose stored value is -1, so that result alone does
// not prove an error.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
// The message carries no buffer size. Ask CB_GETLBTEXTLEN first and provide one byte more for the
// zero.
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
// An index of -1 appends. Unlike CB_ADDSTRING, this does not sort, even with CBS_SORT.
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
// Matches the beginning of an entry, without regard to case; CB_FINDSTRINGEXACT wants the whole
// text. The search starts after the given index, so -1 begins at the first entry.
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
// An index of -1 clears the selection and returns CB_ERR although nothing went wrong.
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETTOPINDEX 0x015b
#define CB_SETTOPINDEX 0x015c
#define CB_GETHORIZONTALEXTENT 0x015d
#define CB_SETHORIZONTALEXTENT 0x015e
#define CB_GETDROPPEDWIDTH 0x015f
#define CB_SETDROPPEDWIDTH 0x0160
// The code travels in the high word of wParam, so -1 arrives there as 0xFFFF; cast the word to
// SHORT before comparing.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---------------------------------------------------------------------------
// List box
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NOSEL 0x4000L
// With WS_VSCROLL 0x00200000 and WS_BORDER 0x00800000 this comes to 0x00A00003. The parentheses
// keep the sum whole inside larger expressions.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
// For multiple-selection lists; wParam is the new state and lParam the index, the reverse of what
// one might expect. Single-selection lists use LB_SETCURSEL.
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
// As with CB_GETLBTEXT there is no size argument; size the buffer from LB_GETTEXTLEN plus one.
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
// wParam is the capacity of the index array; take it from LB_GETSELCOUNT.
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
// Here the value is -2, while the combo box uses -1, so the two cannot share a comparison.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---------------------------------------------------------------------------
// Image lists
DECLARE_HANDLE(HIMAGELIST);
// A flag that is added to one of the colour formats, whose values equal their bits per pixel:
// ILC_COLOR24 is 0x18 = 24, and with a mask 0x19.
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_FOCUS 0x00000002
#define ILD_SELECTED 0x00000004
// The same value as ILD_SELECTED, so the two cannot be told apart or combined.
#define ILD_BLEND50 0x00000004
typedef struct _IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  // The part of hbmImage that belongs to the requested image, since one bitmap may hold several.
  RECT rcImage;
} IMAGEINFO, *LPIMAGEINFO;
// The caller owns the list and ends it with ImageList_Destroy, unless a control has taken it over.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
// A bitmap adds as many images as its width holds (width / image width, at least 1).
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of the mask colour become transparent. Like the other adding calls it returns the index
// of the first new image, or -1 on failure.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// An index of -1 appends instead of replacing, which is how the ImageList_AddIcon macro works.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
// Images after the removed one move down by one, so indexes kept elsewhere go stale. An index of
// -1 removes them all.
BOOL ImageList_Remove(HIMAGELIST list, int index);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF bk);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
// Makes a new icon that the caller must destroy with DestroyIcon.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
HIMAGELIST ImageList_LoadImageA(HINSTANCE module, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags);

// ---------------------------------------------------------------------------
// List view (report view is the one the system uses)
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The four views are numbers in two bits: LVS_LIST is 3 and contains the LVS_REPORT bit, so mask
// before comparing.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
// Without this style a list view destroys its image lists along with itself; set it when two
// controls use the same list.
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
// The list stores no rows: the owner sets a count with LVM_SETITEMCOUNT and supplies the content
// when LVN_GETDISPINFO asks for it.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_ALIGNTOP 0x0000
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// Extended styles have their own number space and are set by message. LVS_EX_GRIDLINES equals
// LVS_REPORT, so passing one in place of the other compiles without complaint.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
// The room a report view leaves between a cell's edges and its text (and
// a cell drawn through custom draw keeps it too), so no text starts flush
// on the list's border or the cell before it.
constexpr int LV_CELL_TEXT_MARGIN = 6;
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// These bits say which fields of LVITEMA are valid or wanted; fields without their bit are
// ignored.
#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIF_INDENT 0x00000010
#define LVIF_NORECOMPUTE 0x00000800
#define LVIF_DI_SETITEM 0x00001000
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
// The state image index sits in bits 12 to 15 and counts from 1, with 0 for none: index 2 gives
// 0x2000, the ticked box under LVS_EX_CHECKBOXES.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
// A marker with the pointer value -1, meaning that the owner supplies the text on demand. It must
// be recognised before pszText is read, as it points to nothing.
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  // 0 is the row itself, higher numbers its further columns. State and lParam belong to the row.
  int iSubItem;
  UINT state;
  // Selects the bits of state that a set may change: LVIS_SELECTED in both fields selects, and
  // state 0 with the same mask deselects while the focus stays.
  UINT stateMask;
  LPSTR pszText;
  // The size of the caller's buffer when text is read; it has no role when text is set.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
} LVITEMA, *LPLVITEMA;
typedef LVITEMA LVITEM;
typedef LPLVITEMA LPLVITEM;
#define LV_ITEM LVITEMA

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Left is 0, so alignment is found by masking with this and comparing, not by testing for a left
// bit.
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800

typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef LVCOLUMNA LVCOLUMN;
typedef LPLVCOLUMNA LPLVCOLUMN;
#define LV_COLUMN LVCOLUMNA

#define LVNI_ALL 0x0000
// These bits narrow LVM_GETNEXTITEM. The search leaves out its start row, so a loop over the
// selected rows starts at -1 and feeds each result back in until -1 returns.
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Shares 0x0008 with LVHT_ONITEMSTATEICON, so a point above the list also passes a test with
// LVHT_ONITEM, which is 0x000E. Check iItem for -1 as well.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
typedef struct tagLVHITTESTINFO {
  // The input, in client coordinates; the fields after it are the answer.
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
typedef struct tagLVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOA, *LPFINDINFOA;
typedef LVFINDINFOA LVFINDINFO;

// Negative widths are commands, not sizes. With the header variant the last column takes the
// remaining width of the list.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002

#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
// Rows after the deleted one move up, so delete several from the highest index down.
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
// wParam is the row, and -1 applies the change to every row.
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA

// As unsigned numbers LVN_FIRST is 0xFFFFFF9C and LVN_ITEMCHANGED, one less, 0xFFFFFF9B.
#define LVN_FIRST ((UINT)(0U - 100U))
// Sent before the change, and an answer of TRUE prevents it; LVN_ITEMCHANGED follows a change that
// has happened.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_SETDISPINFOA (LVN_FIRST - 51)
#define LVN_ODFINDITEMA (LVN_FIRST - 52)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETDISPINFO LVN_GETDISPINFOA
#define LVN_SETDISPINFO LVN_SETDISPINFOA
#define LVN_ODFINDITEM LVN_ODFINDITEMA

typedef struct tagNMLISTVIEW {
  // The header has to come first: WM_NOTIFY passes a pointer to NMHDR, which the handler casts to
  // the full record once it has checked the code.
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  // One selection change can bring several notices. A row was newly selected when LVIS_SELECTED is
  // set in uNewState and clear here.
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
#define NM_LISTVIEW NMLISTVIEW

typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagLVDISPINFOA {
  NMHDR hdr;
  // The mask says what is asked for. The owner copies text into pszText, up to cchTextMax, or
  // points pszText at text that outlives the call.
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;

// Custom draw (NM_CUSTOMDRAW) of a list view. The list view asks its
// parent before it paints (CDDS_PREPAINT); an answer with
// CDRF_NOTIFYITEMDRAW brings a question per row, and one with
// CDRF_NOTIFYSUBITEMDRAW a question per cell (rc the cell, iSubItem its
// column). A cell answered with CDRF_SKIPDEFAULT has been drawn by the
// parent (into hdc) and is not drawn by the list view.
typedef struct tagNMCUSTOMDRAWINFO {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;
typedef struct tagNMLVCUSTOMDRAW {
  // Stands first so that one pointer serves as NMHDR, NMCUSTOMDRAW and this record. The parent may
  // change clrText and clrTextBk before it answers.
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
// Added to the row stage: a cell arrives as CDDS_ITEMPREPAINT | CDDS_SUBITEM = 0x00030001. Compare
// whole values, since a bit test for the row stage matches cells too.
#define CDDS_SUBITEM 0x00020000
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// The same value as CDRF_NOTIFYITEMDRAW; the stage being answered decides whether it asks for rows
// or for cells.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDIS_SELECTED 0x0001
#define CDIS_DISABLED 0x0004
#define CDIS_FOCUS 0x0010

typedef struct tagNMLVCACHEHINT {
  NMHDR hdr;
  // The range runs from here to iTo, both included, so it covers iTo - iFrom + 1 rows.
  int iFrom;
  int iTo;
} NMLVCACHEHINT, *LPNMLVCACHEHINT;

typedef struct tagNMLVFINDITEMA {
  NMHDR hdr;
  int iStart;
  LVFINDINFOA lvfi;
} NMLVFINDITEMA, *LPNMLVFINDITEMA;

typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;

// Receives the lParam values of two rows, not their indexes, and then the value given to
// LVM_SORTITEMS. The sign of the result gives the order.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// ---------------------------------------------------------------------------
// Trackbar
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// The same bit as TBS_TOP; TBS_VERT decides which of the two it means.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100
// Messages from WM_USER up belong to each class: WM_USER + 1 reads a trackbar's minimum but sets a
// progress bar's range, so the target window must be of the right class.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
// Packs both limits into the two words of lParam, 16 bits each; wider limits need TBM_SETRANGEMIN
// and TBM_SETRANGEMAX.
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETSEL (WM_USER + 10)
#define TBM_SETSELSTART (WM_USER + 11)
#define TBM_SETSELEND (WM_USER + 12)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETBUDDY (WM_USER + 32)
#define TBM_GETBUDDY (WM_USER + 33)
// The codes have the same numbers as SB_LINEUP to SB_ENDSCROLL, since a trackbar reports through
// WM_HSCROLL and WM_VSCROLL. Only the two thumb codes carry a position; otherwise ask TBM_GETPOS.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------
// Progress bar
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
// The limits are 16-bit words of lParam here; PBM_SETRANGE32 passes them as wParam and lParam in
// full.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
// In Win32 a step past the maximum starts again from the minimum, while PBM_DELTAPOS stops at the
// limit.
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR 0x2001
typedef struct {
  int iLow;
  int iHigh;
} PBRANGE, *PPBRANGE;

// ---------------------------------------------------------------------------
// Tab control
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400
#define TCS_FOCUSNEVER 0x8000
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
// Not the value of LVIF_PARAM, which is 0x0004, although the text and image bits agree; list view
// flags must not be reused for tabs.
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
typedef struct tagTCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMA, *LPTCITEMA;
typedef TCITEMA TCITEM;
typedef TCITEMA TC_ITEM;
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
// Does not send TCN_SELCHANGE, so a program that switches tabs this way has to update the shown
// page itself.
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
// wParam gives the direction: TRUE turns a display area into the window rectangle it needs, FALSE
// the reverse.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCN_FIRST ((UINT)(0U - 550U))
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent while the old tab is still current; an answer of TRUE keeps it.
#define TCN_SELCHANGING (TCN_FIRST - 2)

// ---------------------------------------------------------------------------
// IP address control
#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)
// Writes the packed address through lParam and returns the number of fields that are filled in, so
// less than 4 means an incomplete address.
#define IPM_GETADDRESS (WM_USER + 102)
#define IPM_SETRANGE (WM_USER + 103)
#define IPM_SETFOCUS (WM_USER + 104)
#define IPM_ISBLANK (WM_USER + 105)
#define IPN_FIRST ((UINT)(0U - 860U))
#define IPN_FIELDCHANGED (IPN_FIRST - 0)
// The high limit goes into the upper byte: 10 and 200 give 0xC80A.
#define MAKEIPRANGE(low, high) ((LPARAM)(WORD)(((BYTE)(high) << 8) + (BYTE)(low)))
// The first part takes the highest byte: 1, 2, 3, 4 give 0x01020304. The parts are added without a
// mask, so a value above 255 would carry into its neighbour.
#define MAKEIPADDRESS(b1, b2, b3, b4) \
  ((LPARAM)(((DWORD)(b1) << 24) + ((DWORD)(b2) << 16) + ((DWORD)(b3) << 8) + ((DWORD)(b4))))
// The mask keeps one byte and drops the sign bits that come in when a negative LPARAM is shifted
// right.
#define FIRST_IPADDRESS(x) (((x) >> 24) & 0xff)
#define SECOND_IPADDRESS(x) (((x) >> 16) & 0xff)
#define THIRD_IPADDRESS(x) (((x) >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) ((x)&0xff)
typedef struct tagNMIPADDRESS {
  NMHDR hdr;
  int iField;
  // The value entered in the field, where -1 means that the field is blank.
  int iValue;
} NMIPADDRESS, *LPNMIPADDRESS;
