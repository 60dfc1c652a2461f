// CCmdTarget and CWnd: window objects attached to window handles, message
// maps, command routing, reflection, data exchange and the thin wrappers of
// the window functions.
//
// What the stand-in guarantees:
// - A CWnd becomes the permanent object of its window when it creates,
//   subclasses or attaches it; from then on the window's messages go through
//   CWnd::WindowProc (OnWndMsg with the message map, else DefWindowProc to the
//   window's original procedure). The object is detached when the window
//   gets WM_NCDESTROY, and PostNcDestroy is called.
// - FromHandle of a window without a permanent object gives a temporary
//   object of the framework class that fits the window's class (CButton for
//   "Button", CComboBox for "ComboBox", ...), kept while the window lives.
// - WM_COMMAND and WM_NOTIFY from a child are first offered to the child's
//   own map (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT), then to the parent's map,
//   and for a dialog's commands then to the application object.
#pragma once

#include <string>

#include "platform/afx/Geometry.h"
#include "platform/afx/MessageMap.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

class CDataExchange;
class CFont;
class CMenu;
class CDC;
class CScrollBar;

struct AFX_CMDHANDLERINFO;

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  // Routes a command (nCode CN_COMMAND or a control notification) or a
  // notification (pExtra = NMHDR*, pResult) through this object's map.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // Framework helpers for the routing (public so that every class uses them).
  // The first entry of this object's maps (most derived first) for which
  // `match` is true; null when none.
  template <class F>
  const AFX_MSGMAP_ENTRY* FindEntry(F&& match) const {
    for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
      for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e)
        if (match(*e)) return e;
      if (!m->pfnGetBaseMap) break;
    }
    return nullptr;
  }
  // Calls every matching entry in map order until one reports it handled.
  template <class F>
  BOOL Dispatch(F&& match, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
      for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e)
        if (match(*e) && e->pfn(this, message, wParam, lParam, result)) return TRUE;
      if (!m->pfnGetBaseMap) break;
    }
    return FALSE;
  }
};

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// The message being handled by CWnd::WindowProc on this thread (for Default).
const MSG* AfxGetCurrentMessage();

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd() = default;
  explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool operator==(const CWnd& o) const { return m_hWnd == o.m_hWnd; }
  bool operator!=(const CWnd& o) const { return m_hWnd != o.m_hWnd; }

  // ---- attaching
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // ---- creation
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // ---- message handling
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL ReflectLastMsg(HWND child, LRESULT* pResult = nullptr);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual void PreSubclassWindow() {}
  virtual void PostNcDestroy() {}
  virtual void DoDataExchange(CDataExchange*) {}
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int result);
  virtual void WinHelp(DWORD_PTR data, UINT command = 0x0001);
  LRESULT Default();
  WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }

  // Moves values between the controls and the members: TRUE = from the
  // controls (validating), FALSE = into the controls. FALSE when a value
  // failed validation (the user has been told and the control focused).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // ---- window functions
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE) const;

  void SetWindowText(LPCSTR text);
  int GetWindowText(LPSTR buffer, int max) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, LPCSTR text);
  int GetDlgItemText(int id, LPSTR buffer, int max) const;
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId) const;

  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* out) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* newParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner);
  CWnd* GetTopLevelParent() const;
  CWnd* GetWindow(UINT cmd) const;
  CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const;
  CWnd* GetTopWindow() const;
  CWnd* GetDescendantWindow(int id, BOOL onlyPerm = FALSE) const;
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
  BOOL IsChild(const CWnd* wnd) const;
  static CWnd* GetFocus();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow();
  static CWnd* GetDesktopWindow();
  static CWnd* FindWindow(LPCSTR className, LPCSTR windowName);
  static CWnd* GetCapture();
  static CWnd* WindowFromPoint(POINT pt);
  CWnd* SetFocus();
  CWnd* SetCapture();
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow();
  void BringWindowToTop();

  BOOL ShowWindow(int cmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void ScreenToClient(LPPOINT pt) const;
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPPOINT pt) const;
  void ClientToScreen(LPRECT rect) const;
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
  void MapWindowPoints(CWnd* to, LPRECT rect) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void SetRedraw(BOOL redraw = TRUE);
  BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
  void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }
  int SetWindowRgn(HRGN rgn, BOOL redraw);

  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void(CALLBACK* proc)(HWND, UINT, UINT_PTR, DWORD));
  BOOL KillTimer(UINT_PTR id);

  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  HICON SetIcon(HICON icon, BOOL bigIcon);
  HICON GetIcon(BOOL bigIcon) const;
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* menu);
  CMenu* GetSystemMenu(BOOL revert) const;
  void DrawMenuBar();
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  CDC* BeginPaint(LPPAINTSTRUCT ps);
  void EndPaint(LPPAINTSTRUCT ps);
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
  BOOL FlashWindow(BOOL invert);
  void DragAcceptFiles(BOOL = TRUE) {}
  BOOL EnableToolTips(BOOL = TRUE) { return TRUE; }

  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // ---- default handlers (the framework's names; each runs the default procedure)
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnChar(UINT ch, UINT repCnt, UINT flags);
  afx_msg void OnKeyDown(UINT ch, UINT repCnt, UINT flags);
  afx_msg void OnKeyUp(UINT ch, UINT repCnt, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnHScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
  afx_msg void OnVScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);
  afx_msg UINT OnPowerBroadcast(UINT powerEvent, LPARAM data);
  afx_msg void OnSessionChange(UINT sessionState, UINT id);
  afx_msg BOOL OnQueryEndSession();
  afx_msg void OnEndSession(BOOL ending);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis);
  afx_msg void OnMeasureItem(int idCtl, LPMEASUREITEMSTRUCT mis);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnSysColorChange();
  afx_msg void OnWindowPosChanged(WINDOWPOS* wp);
  afx_msg void OnWindowPosChanging(WINDOWPOS* wp);
  afx_msg void OnEnable(BOOL enable);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSettingChange(UINT flags, LPCSTR section);
  afx_msg int OnMouseActivate(CWnd* top, UINT hitTest, UINT message);
  afx_msg void OnActivateApp(BOOL active, DWORD threadId);

 protected:
  WNDPROC m_pfnSuper = nullptr;
  int m_nModalResult = -1;
  BOOL m_bInModalLoop = FALSE;
  DECLARE_MESSAGE_MAP()

 public:
  // The window procedure that routes to the permanent object.
  static LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Makes the next window created on this thread the window of `wnd`.
  static void HookWindowCreate(CWnd* wnd);
  static BOOL UnhookWindowCreate();
  void AttachPermanent(HWND hwnd);
  void DetachPermanent();
  // Runs messages until EndModalLoop (or the dialog ended); returns the result.
  int RunModalLoop(DWORD flags = 0);
};

// Walks from the message's window up through its parents giving each
// permanent object's PreTranslateMessage a chance; TRUE when one took it.
BOOL AfxPreTranslateMessage(MSG* msg);
// A new temporary object of the framework class that fits a window class
// ("Button" gives a CButton); a plain CWnd for other classes.
CWnd* AfxMakeTempWnd(LPCSTR className);
// The window classes of the standard and common controls, registered once
// per machine for every process.
void AfxEnsureControlClasses();
// Registers "AfxWnd" (default procedure) and returns its name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
