// Message maps: the tables that route window messages, commands and
// notifications to handler member functions, with the framework's macros.
//
// Command and notification macros take the handler as a pointer to member
// (`ON_BN_CLICKED(1004, &CMyDlg::OnApply)`); the window-message macros
// (`ON_WM_TIMER()`) call the handler of the framework's name (`OnTimer`) on
// the class of the map, so a class that does not define it gets its base's.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/user.h"

class CCmdTarget;
class CWnd;
class CDC;
class CScrollBar;
class CMenu;
class CPoint;

// Reflected messages are sent back to the control that sent them, at this
// offset, before the parent's own map sees them.
#define WM_REFLECT_BASE 0xBC00
// All WM_CTLCOLOR* messages are routed to one entry under this code.
#define AFX_WM_CTLCOLOR 0x0019
// Zero is also the value of BN_CLICKED and the code that a menu command carries, so one ON_COMMAND
// row serves both a menu item and a button with the same id.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT 0xFFFFFFFA

// What a row calls. TRUE means the message was handled, FALSE that the handler declined it. The
// answer to the message travels separately through result, so a handled message may still answer
// 0.
typedef BOOL (*AFX_THUNK)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Says which fields of a row carry meaning. Values start at 1, so the zero row that closes a table
// belongs to no kind.
enum AfxEntryKind : UINT {
  AfxKindMessage = 1,     // a window message (ON_WM_..., ON_MESSAGE)
  AfxKindRegistered,      // ON_REGISTERED_MESSAGE
  AfxKindCommand,         // WM_COMMAND by id range and notification code
  AfxKindNotify,          // WM_NOTIFY by id range and code
  AfxKindReflectCommand,  // ON_CONTROL_REFLECT
  AfxKindReflectNotify,   // ON_NOTIFY_REFLECT
  AfxKindReflectMessage,  // ON_WM_..._REFLECT
  AfxKindUpdateUI,        // ON_UPDATE_COMMAND_UI (kept for the tables; never routed)
};

// One row of a table. The macros fill it by position, so reordering the fields means changing each
// macro that writes a row.
struct AFX_MSGMAP_ENTRY {
  UINT kind;
  UINT nMessage;
  UINT nCode;
  // First and last id of a range, both included; a single-id macro writes its id twice, as
  // ON_COMMAND(1004, ...) gives 1004 and 1004. Reflected rows hold 0, since the control running
  // them is the sender.
  UINT nID;
  UINT nLastID;
  // The variable's address, not its value: a registered message gets its number at run time,
  // perhaps after the table is built. Null in rows of other kinds.
  const UINT* pRegistered;
  AFX_THUNK pfn;
};

struct AFX_MSGMAP {
  // A function, because the base's map is a static local of its GetThisMessageMap and cannot be
  // named from outside. Following these links climbs from the derived class to its bases.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the class in its private section, so members declared after it may need their own access
// label. The override needs a base with a virtual GetMessageMap, which finds the map of the
// object's real class; the static getter is what derived maps link to.
#define DECLARE_MESSAGE_MAP()                           \
 protected:                                             \
  static const AFX_MSGMAP* GetThisMessageMap();         \
  const AFX_MSGMAP* GetMessageMap() const override;     \
                                                        \
 private:

// Opens the getter's body and its table, so rows and END_MESSAGE_MAP must follow. Because the rows
// sit inside a member function, their lambdas can call private and protected handlers. The aliases
// let row macros name the class without taking it as an argument.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                               \
    using ThisClass [[maybe_unused]] = theClass;                                  \
    using TheBaseClass [[maybe_unused]] = baseClass;                              \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// The zero row marks the end, so a search needs no count. The map is a static local and its
// address stays valid after the return. The base's getter is stored, not called, so no map depends
// on another being set up first.
#define END_MESSAGE_MAP()                                                            \
  { 0, 0, 0, 0, 0, nullptr, nullptr }                                                \
  }                                                                                  \
  ;                                                                                  \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                \
  }

// Head of the lambda in each row. It captures nothing, which is what lets it convert to the plain
// function pointer AFX_THUNK.
#define AFX_T_ [](CCmdTarget * _t, [[maybe_unused]] UINT _m, [[maybe_unused]] WPARAM _w, [[maybe_unused]] LPARAM _l, [[maybe_unused]] LRESULT * _r) -> BOOL
// This downcast is not checked at run time: a row must be run on an object of the map's class or
// one derived from it.
#define AFX_THIS_ (static_cast<ThisClass*>(_t))

// ---- commands and control notifications
#define ON_COMMAND(id, memberFxn) \
  {AfxKindCommand, WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(); return TRUE; }},
// The handler's own BOOL is returned, so it can answer FALSE to decline the command. It receives
// the id, the low word of wParam.
#define ON_COMMAND_EX(id, memberFxn) \
  {AfxKindCommand, WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_T_ { return (AFX_THIS_->*(memberFxn))(LOWORD(_w)); }},
// The handler gets the id so that it can tell which one fired: for a range of 100 to 103 and the
// third item, it receives 102.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {AfxKindCommand, WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(LOWORD(_w)); return TRUE; }},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {AfxKindCommand, WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(); return TRUE; }},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {AfxKindCommand, WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(LOWORD(_w)); return TRUE; }},
// The handler is named only inside sizeof, so the compiler checks that it exists but nothing calls
// it, and the row answers FALSE.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  {AfxKindUpdateUI, WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), nullptr, AFX_T_ { (void)sizeof(memberFxn); return FALSE; }},

// A row records a code and an id but no control type. BN_CLICKED and STN_CLICKED are both 0,
// CBN_SELCHANGE and LBN_SELCHANGE both 1, so using the wrong control's macro can go unnoticed.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// EN_UPDATE comes before the edit control redraws the altered text, EN_CHANGE after.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- notifications (WM_NOTIFY)
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  {AfxKindNotify, WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(reinterpret_cast<NMHDR*>(_l), _r); return TRUE; }},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {AfxKindNotify, WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(static_cast<UINT>(_w), reinterpret_cast<NMHDR*>(_l), _r); return TRUE; }},
// The BOOL says whether the notification was handled; the value for the sender goes through the
// result pointer instead.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
  {AfxKindNotify, WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, AFX_T_ { return (AFX_THIS_->*(memberFxn))(static_cast<UINT>(_w), reinterpret_cast<NMHDR*>(_l), _r); }},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {AfxKindNotify, WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, AFX_T_ { return (AFX_THIS_->*(memberFxn))(static_cast<UINT>(_w), reinterpret_cast<NMHDR*>(_l), _r); }},

// ---- reflection: the control handles its own notification
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {AfxKindReflectCommand, WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(); return TRUE; }},
// With FALSE the control's handler declines, which leaves the notification open to the parent.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  {AfxKindReflectCommand, WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, nullptr, AFX_T_ { return (AFX_THIS_->*(memberFxn))(); }},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
  {AfxKindReflectNotify, WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, AFX_T_ { (AFX_THIS_->*(memberFxn))(reinterpret_cast<NMHDR*>(_l), _r); return TRUE; }},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
  {AfxKindReflectNotify, WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, nullptr, AFX_T_ { return (AFX_THIS_->*(memberFxn))(reinterpret_cast<NMHDR*>(_l), _r); }},
// A null brush from CtlColor counts as not handled, so the parent can still supply one. The
// subtraction yields the control type: WM_CTLCOLORSTATIC is 0x138, less 0x132 gives 6,
// CTLCOLOR_STATIC. It needs the original message number in _m, not the row's own 0xBC19.
#define ON_WM_CTLCOLOR_REFLECT() \
  {AfxKindReflectMessage, WM_REFLECT_BASE + AFX_WM_CTLCOLOR, 0, 0, 0, nullptr, AFX_T_ { *_r = reinterpret_cast<LRESULT>(AFX_THIS_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(_w)), _m - WM_CTLCOLORMSGBOX)); return *_r != 0; }},
#define ON_WM_HSCROLL_REFLECT() \
  {AfxKindReflectMessage, WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, nullptr, AFX_T_ { AFX_THIS_->HScroll(LOWORD(_w), HIWORD(_w)); return TRUE; }},
#define ON_WM_VSCROLL_REFLECT() \
  {AfxKindReflectMessage, WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, nullptr, AFX_T_ { AFX_THIS_->VScroll(LOWORD(_w), HIWORD(_w)); return TRUE; }},
#define ON_WM_MEASUREITEM_REFLECT() \
  {AfxKindReflectMessage, WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, nullptr, AFX_T_ { AFX_THIS_->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(_l)); return TRUE; }},

// ---- user-defined messages
#define ON_MESSAGE(message, memberFxn) \
  {AfxKindMessage, (UINT)(message), 0, 0, 0, nullptr, AFX_T_ { *_r = (AFX_THIS_->*(memberFxn))(_w, _l); return TRUE; }},
// Takes the address of its argument, so that must be a variable which outlives the table, such as
// a global, and not a literal number.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {AfxKindRegistered, 0, 0, 0, 0, &(nMessageVariable), AFX_T_ { *_r = (AFX_THIS_->*(memberFxn))(_w, _l); return TRUE; }},

// ---- window messages
#define AFX_WM_(msg, body) {AfxKindMessage, (UINT)(msg), 0, 0, 0, nullptr, AFX_T_ { body; return TRUE; }},
// Rows that assign *_r answer with the handler's value; the others leave it as the caller set it.
// Here -1 from OnCreate makes the window's creation fail.
#define ON_WM_CREATE() AFX_WM_(WM_CREATE, *_r = AFX_THIS_->OnCreate(reinterpret_cast<LPCREATESTRUCTA>(_l)))
#define ON_WM_DESTROY() AFX_WM_(WM_DESTROY, AFX_THIS_->OnDestroy())
#define ON_WM_NCDESTROY() AFX_WM_(WM_NCDESTROY, AFX_THIS_->OnNcDestroy())
#define ON_WM_CLOSE() AFX_WM_(WM_CLOSE, AFX_THIS_->OnClose())
#define ON_WM_TIMER() AFX_WM_(WM_TIMER, AFX_THIS_->OnTimer(static_cast<UINT_PTR>(_w)))
#define ON_WM_PAINT() AFX_WM_(WM_PAINT, AFX_THIS_->OnPaint())
#define ON_WM_NCPAINT() AFX_WM_(WM_NCPAINT, AFX_THIS_->OnNcPaint())
#define ON_WM_ERASEBKGND() AFX_WM_(WM_ERASEBKGND, *_r = AFX_THIS_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(_w))))
#define ON_WM_SHOWWINDOW() AFX_WM_(WM_SHOWWINDOW, AFX_THIS_->OnShowWindow(static_cast<BOOL>(_w), static_cast<UINT>(_l)))
// The point is in screen coordinates, unlike the client coordinates of the ON_WM_LBUTTON and
// ON_WM_MOUSEMOVE rows.
#define ON_WM_NCHITTEST() AFX_WM_(WM_NCHITTEST, *_r = static_cast<LRESULT>(AFX_THIS_->OnNcHitTest(CPoint(_l))))
#define ON_WM_NCLBUTTONDOWN() AFX_WM_(WM_NCLBUTTONDOWN, AFX_THIS_->OnNcLButtonDown(static_cast<UINT>(_w), CPoint(_l)))
#define ON_WM_NCLBUTTONDBLCLK() AFX_WM_(WM_NCLBUTTONDBLCLK, AFX_THIS_->OnNcLButtonDblClk(static_cast<UINT>(_w), CPoint(_l)))
// With wParam FALSE the system passes a single RECT. It lines up with rgrc[0], so the handler may
// then touch nothing beyond that field.
#define ON_WM_NCCALCSIZE() AFX_WM_(WM_NCCALCSIZE, AFX_THIS_->OnNcCalcSize(static_cast<BOOL>(_w), reinterpret_cast<NCCALCSIZE_PARAMS*>(_l)))
#define ON_WM_HELPINFO() AFX_WM_(WM_HELP, *_r = AFX_THIS_->OnHelpInfo(reinterpret_cast<HELPINFO*>(_l)))
#define ON_WM_CHAR() AFX_WM_(WM_CHAR, AFX_THIS_->OnChar(static_cast<UINT>(_w), LOWORD(_l), HIWORD(_l)))
#define ON_WM_KEYDOWN() AFX_WM_(WM_KEYDOWN, AFX_THIS_->OnKeyDown(static_cast<UINT>(_w), LOWORD(_l), HIWORD(_l)))
#define ON_WM_KEYUP() AFX_WM_(WM_KEYUP, AFX_THIS_->OnKeyUp(static_cast<UINT>(_w), LOWORD(_l), HIWORD(_l)))
#define ON_WM_LBUTTONDOWN() AFX_WM_(WM_LBUTTONDOWN, AFX_THIS_->OnLButtonDown(static_cast<UINT>(_w), CPoint(_l)))
#define ON_WM_LBUTTONUP() AFX_WM_(WM_LBUTTONUP, AFX_THIS_->OnLButtonUp(static_cast<UINT>(_w), CPoint(_l)))
#define ON_WM_LBUTTONDBLCLK() AFX_WM_(WM_LBUTTONDBLCLK, AFX_THIS_->OnLButtonDblClk(static_cast<UINT>(_w), CPoint(_l)))
#define ON_WM_RBUTTONDOWN() AFX_WM_(WM_RBUTTONDOWN, AFX_THIS_->OnRButtonDown(static_cast<UINT>(_w), CPoint(_l)))
#define ON_WM_RBUTTONUP() AFX_WM_(WM_RBUTTONUP, AFX_THIS_->OnRButtonUp(static_cast<UINT>(_w), CPoint(_l)))
#define ON_WM_MOUSEMOVE() AFX_WM_(WM_MOUSEMOVE, AFX_THIS_->OnMouseMove(static_cast<UINT>(_w), CPoint(_l)))
// The distance is signed: one notch towards the user is -120, arriving as 0xFF88, which without
// the cast to short would read as 65416.
#define ON_WM_MOUSEWHEEL() AFX_WM_(WM_MOUSEWHEEL, *_r = AFX_THIS_->OnMouseWheel(LOWORD(_w), static_cast<short>(HIWORD(_w)), CPoint(_l)))
// lParam is 0 when the window's own scroll bar was used and not a scroll bar control.
#define ON_WM_HSCROLL() AFX_WM_(WM_HSCROLL, AFX_THIS_->OnHScroll(LOWORD(_w), HIWORD(_w), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(_l)))))
#define ON_WM_VSCROLL() AFX_WM_(WM_VSCROLL, AFX_THIS_->OnVScroll(LOWORD(_w), HIWORD(_w), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(_l)))))
// The type passed on comes from the number actually sent, as in the reflected form. Here, however,
// a null brush still counts as handled.
#define ON_WM_CTLCOLOR() \
  {AfxKindMessage, AFX_WM_CTLCOLOR, 0, 0, 0, nullptr, AFX_T_ { *_r = reinterpret_cast<LRESULT>(AFX_THIS_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(_w)), CWnd::FromHandle(reinterpret_cast<HWND>(_l)), _m - WM_CTLCOLORMSGBOX)); return TRUE; }},
#define ON_WM_SIZE() AFX_WM_(WM_SIZE, AFX_THIS_->OnSize(static_cast<UINT>(_w), static_cast<short>(LOWORD(_l)), static_cast<short>(HIWORD(_l))))
// A window left of or above the origin has negative coordinates: -8 arrives as 0xFFF8 and needs
// the cast to short.
#define ON_WM_MOVE() AFX_WM_(WM_MOVE, AFX_THIS_->OnMove(static_cast<short>(LOWORD(_l)), static_cast<short>(HIWORD(_l))))
// The handle is the window losing the focus; for ON_WM_KILLFOCUS it is the one gaining it. Either
// can be null.
#define ON_WM_SETFOCUS() AFX_WM_(WM_SETFOCUS, AFX_THIS_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(_w))))
#define ON_WM_KILLFOCUS() AFX_WM_(WM_KILLFOCUS, AFX_THIS_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(_w))))
#define ON_WM_DEVICECHANGE() AFX_WM_(WM_DEVICECHANGE, *_r = AFX_THIS_->OnDeviceChange(static_cast<UINT>(_w), static_cast<DWORD_PTR>(_l)))
#define ON_WM_POWERBROADCAST() AFX_WM_(WM_POWERBROADCAST, *_r = AFX_THIS_->OnPowerBroadcast(static_cast<UINT>(_w), _l))
#define ON_WM_WTSSESSION_CHANGE() AFX_WM_(WM_WTSSESSION_CHANGE, AFX_THIS_->OnSessionChange(static_cast<UINT>(_w), static_cast<UINT>(_l)))
#define ON_WM_QUERYENDSESSION() AFX_WM_(WM_QUERYENDSESSION, *_r = AFX_THIS_->OnQueryEndSession())
#define ON_WM_ENDSESSION() AFX_WM_(WM_ENDSESSION, AFX_THIS_->OnEndSession(static_cast<BOOL>(_w)))
// The low four bits, which the system uses itself, are passed along, so handlers compare the value
// masked with 0xFFF0.
#define ON_WM_SYSCOMMAND() AFX_WM_(WM_SYSCOMMAND, AFX_THIS_->OnSysCommand(static_cast<UINT>(_w), _l))
#define ON_WM_DRAWITEM() AFX_WM_(WM_DRAWITEM, AFX_THIS_->OnDrawItem(static_cast<int>(_w), reinterpret_cast<LPDRAWITEMSTRUCT>(_l)))
#define ON_WM_MEASUREITEM() AFX_WM_(WM_MEASUREITEM, AFX_THIS_->OnMeasureItem(static_cast<int>(_w), reinterpret_cast<LPMEASUREITEMSTRUCT>(_l)))
// When the menu is asked for from the keyboard, the message carries -1, -1 instead of a screen
// position.
#define ON_WM_CONTEXTMENU() AFX_WM_(WM_CONTEXTMENU, AFX_THIS_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(_w)), CPoint(_l)))
#define ON_WM_SETCURSOR() AFX_WM_(WM_SETCURSOR, *_r = AFX_THIS_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(_w)), LOWORD(_l), HIWORD(_l)))
#define ON_WM_ACTIVATE() AFX_WM_(WM_ACTIVATE, AFX_THIS_->OnActivate(LOWORD(_w), CWnd::FromHandle(reinterpret_cast<HWND>(_l)), HIWORD(_w)))
#define ON_WM_GETMINMAXINFO() AFX_WM_(WM_GETMINMAXINFO, AFX_THIS_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(_l)))
#define ON_WM_INITMENUPOPUP() AFX_WM_(WM_INITMENUPOPUP, AFX_THIS_->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(_w)), LOWORD(_l), HIWORD(_l)))
#define ON_WM_QUERYDRAGICON() AFX_WM_(WM_QUERYDRAGICON, *_r = reinterpret_cast<LRESULT>(AFX_THIS_->OnQueryDragIcon()))
#define ON_WM_SYSCOLORCHANGE() AFX_WM_(WM_SYSCOLORCHANGE, AFX_THIS_->OnSysColorChange())
// The system's default handling of this message sends WM_SIZE and WM_MOVE, so a handler that skips
// its base stops both.
#define ON_WM_WINDOWPOSCHANGED() AFX_WM_(WM_WINDOWPOSCHANGED, AFX_THIS_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(_l)))
#define ON_WM_WINDOWPOSCHANGING() AFX_WM_(WM_WINDOWPOSCHANGING, AFX_THIS_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(_l)))
#define ON_WM_ENABLE() AFX_WM_(WM_ENABLE, AFX_THIS_->OnEnable(static_cast<BOOL>(_w)))
#define ON_WM_GETDLGCODE() AFX_WM_(WM_GETDLGCODE, *_r = AFX_THIS_->OnGetDlgCode())
#define ON_WM_SETTINGCHANGE() AFX_WM_(WM_SETTINGCHANGE, AFX_THIS_->OnSettingChange(static_cast<UINT>(_w), reinterpret_cast<LPCSTR>(_l)))
#define ON_WM_MOUSEACTIVATE() AFX_WM_(WM_MOUSEACTIVATE, *_r = AFX_THIS_->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(_w)), LOWORD(_l), HIWORD(_l)))
#define ON_WM_ACTIVATEAPP() AFX_WM_(WM_ACTIVATEAPP, AFX_THIS_->OnActivateApp(static_cast<BOOL>(_w), static_cast<DWORD>(_l)))
