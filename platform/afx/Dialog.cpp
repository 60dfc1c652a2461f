/*
 * Turns dialog templates into windows, runs them modally or modelessly, and keeps editable copies
 * of templates. DoModal picks the template, disables the owner, creates the window through
 * CreateIndirect and loops until EndDialog records a result; the OK and Cancel commands reach that
 * point through the message map. CreateIndirect binds the object to its window during creation, so
 * initialisation already runs in the object's own handlers. Template copies are listed by address
 * in a set shared by all threads under a lock, which is how a bare handle is checked before it is
 * read as a template.
 */
#include "platform/afx/Dialog.h"

#include <mutex>
#include <set>

#include "platform/afx/DataExchange.h"
#include "platform/afx/Gdi.h"
#include "platform/afx/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT idTemplate, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(idTemplate)), m_pParentWnd(parent) {
  m_nIDHelp = idTemplate;
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

LPCDLGTEMPLATEA CDialog::FindTemplate() const {
  // A template given to InitModalIndirect wins over the name or id.
  if (m_lpDialogTemplate) return m_lpDialogTemplate;
  if (!m_lpszTemplateName) return nullptr;
  return FindDialogTemplate(AfxGetResourceHandle(), m_lpszTemplateName);
}

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  // The window is normally attached by the creation hook; a dialog made
  // without it is attached when it initialises.
  if (message == WM_INITDIALOG && !CWnd::FromHandlePermanent(hwnd) && lParam) {
    // lParam is the object pointer that CreateIndirect passes as the creation parameter.
    auto* dlg = reinterpret_cast<CDialog*>(lParam);
    if (!dlg->m_hWnd) dlg->SubclassWindow(hwnd);
  }
  // FALSE marks the message as not handled here; the initialisation work is done in OnWndMsg.
  return FALSE;
}

BOOL CDialog::Create(UINT idTemplate, CWnd* parent) { return Create(MAKEINTRESOURCEA(idTemplate), parent); }

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
  // The pointer is stored, not the text, so a string name must outlive later uses by FindTemplate.
  m_lpszTemplateName = templateName;
  // An integer resource travels inside the pointer value: template 130 gives help id 130, unless a
  // help id was already set.
  if (IS_INTRESOURCE(templateName) && m_nIDHelp == 0)
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
  LPCDLGTEMPLATEA t = FindDialogTemplate(AfxGetResourceHandle(), templateName);
  if (!t) return FALSE;
  return CreateIndirect(t, parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA tmpl, CWnd* parent, void*) {
  // An object holds one window at a time, so a second creation is refused while the first window
  // exists.
  if (!tmpl || m_hWnd) return FALSE;
  AfxEnsureControlClasses();
  m_pParentWnd = parent;
  HWND owner = parent ? parent->m_hWnd : nullptr;
  if (!owner) {
    // A top-level dialog without a parent belongs to the main window.
    CWnd* main = AfxGetMainWnd();
    if (main && main != this && main->m_hWnd && !(tmpl->style & WS_CHILD)) owner = main->m_hWnd;
  }
  HWND h;
  {
    // The hook must be set before the creation call, because WM_INITDIALOG is sent before that
    // call returns. The guard takes the hook away on every exit from the block, so that a window
    // created later is not bound to this dialog.
    HookWindowCreate(this);
    struct Guard {
      ~Guard() { CWnd::UnhookWindowCreate(); }
    } guard;
    h = CreateDialogIndirectParamA(AfxGetInstanceHandle(), tmpl, owner, &CDialog::AfxDlgProc,
                                   reinterpret_cast<LPARAM>(this));
  }
  if (!h) {
    // Creation can fail after the hook has attached the object, so the handle is let go here.
    if (m_hWnd) Detach();
    return FALSE;
  }
  if (!m_hWnd) SubclassWindow(h);
  return m_hWnd == h;
}

BOOL CDialog::CreateIndirect(HGLOBAL hTemplate, CWnd* parent) {
  // FromHandle gives up its lock before the template is used, so the CDialogTemplate must stay
  // alive until creation returns.
  LPCDLGTEMPLATEA t = CDialogTemplate::FromHandle(hTemplate);
  return t ? CreateIndirect(t, parent) : FALSE;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA tmpl, CWnd* parent) {
  // Only the pointer is kept; the template has to remain valid until DoModal has used it.
  m_lpDialogTemplate = tmpl;
  m_pParentWnd = parent;
  return tmpl != nullptr;
}

// Starts from the parent, or the main window without one, and climbs out of child windows: for a
// control on a page inside a frame the owner is the frame. A handle that no longer names a window
// gives null.
HWND CDialog::OwnerForModal() const {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    if (main && main != this) owner = main->m_hWnd;
  }
  // The owner of a modal dialog is a top-level window.
  while (owner && (static_cast<DWORD>(GetWindowLongA(owner, GWL_STYLE)) & WS_CHILD)) owner = ::GetParent(owner);
  return owner && IsWindow(owner) ? owner : nullptr;
}

INT_PTR CDialog::DoModal() {
  LPCDLGTEMPLATEA t = FindTemplate();
  if (!t || m_hWnd) return -1;
  HWND owner = OwnerForModal();
  // Remembers whether this call disabled the owner. One that was already disabled, say by an outer
  // modal dialog, must stay so afterwards.
  bool enableOwner = false;
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    enableOwner = true;
  }
  m_nModalResult = -1;
  // CreateIndirect overwrites m_pParentWnd with the top-level owner; restoring it lets a later
  // DoModal start again from the caller's parent.
  CWnd* savedParent = m_pParentWnd;
  BOOL created = CreateIndirect(t, owner ? CWnd::FromHandle(owner) : nullptr);
  m_pParentWnd = savedParent;
  if (created) {
    INT_PTR ended = 0;
    // OnInitDialog may already have called EndDialog during creation. The loop is then skipped and
    // the result is taken from the window: a failed UpdateData there ends with -1, and DoModal
    // returns -1.
    if (!::IsDialogEnded(m_hWnd, &ended)) {
      ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
      RunModalLoop(0);
    } else {
      m_nModalResult = static_cast<int>(ended);
    }
  }
  if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  // The owner is enabled before the dialog is destroyed, since Windows cannot activate a disabled
  // window and would bring another one to the front. It may have been destroyed during the loop,
  // hence the IsWindow test.
  if (enableOwner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
  if (m_hWnd) DestroyWindow();
  return created ? m_nModalResult : -1;
}

void CDialog::EndDialog(int result) {
  // Both halves are needed: EndModalLoop stops a running loop, while the window's own ended mark
  // is what DoModal checks when no loop has started yet.
  EndModalLoop(result);
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

// TRUE lets the dialog manager set the initial focus; an override that sets the focus itself
// returns FALSE.
BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  // When a value is refused the dialog stays open, with the focus on the control at fault.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// No exchange runs here, so the controls' contents are not saved to the members.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() const {
  if (HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE)) ::SetFocus(next);
}
void CDialog::PrevDlgCtrl() const {
  if (HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE)) ::SetFocus(prev);
}
void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control && control->m_hWnd) ::SetFocus(control->m_hWnd);
}
void CDialog::SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
// DM_GETDEFID answers with the id in the low word and DC_HASDEFID in the high word, or 0 when
// there is no default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg || !m_hWnd) return FALSE;
  // Other messages, mouse input included, are left to the normal dispatch.
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  // TRUE means the key has already been processed, so the message loop must not dispatch it again.
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_INITDIALOG) {
    BOOL r = OnInitDialog();
    if (pResult) *pResult = r;
    return TRUE;
  }
  if (message == WM_SETFONT) {
    OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    // the default procedure keeps the font as well
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Control notifications and calls with extra data stop at the dialog; plain commands alone go
  // further.
  if (pExtra || nCode != CN_COMMAND) return FALSE;
  // Commands a dialog leaves unhandled go on to the application object.
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---------------------------------------------------------------------------
// CDialogTemplate

struct CDialogTemplate::Copy {
  // The pointers in this record and in items refer to the strings held below, and are valid once
  // Relink has run.
  DLGTEMPLATEDATA data;
  std::string caption, face;
  std::vector<DLGITEMTEMPLATEDATA> items;
  std::vector<std::string> classes, texts;

  void From(const DLGTEMPLATEDATA& src) {
    data = src;
    caption = src.caption ? src.caption : "";
    face = src.faceName ? src.faceName : "";
    // A null item array or a negative count is treated as no items.
    int n = src.items && src.itemCount > 0 ? src.itemCount : 0;
    items.assign(src.items, src.items + n);
    classes.clear();
    texts.clear();
    for (auto& it : items) {
      classes.emplace_back(it.className ? it.className : "");
      texts.emplace_back(it.text ? it.text : "");
    }
    Relink();
  }
  // Must run after any change to the strings or vectors: a growing vector moves its strings, and
  // short texts are stored inside the string object, so earlier c_str() pointers would dangle.
  void Relink() {
    data.caption = caption.c_str();
    data.faceName = face.c_str();
    for (size_t i = 0; i < items.size(); ++i) {
      items[i].className = classes[i].c_str();
      items[i].text = texts[i].c_str();
    }
    data.items = items.empty() ? nullptr : items.data();
    data.itemCount = static_cast<int>(items.size());
  }
};

namespace {
std::mutex& TemplatesLock() {
  static std::mutex m;
  return m;
}
std::set<const void*>& LiveTemplates() {
  // The set is not deleted, so a static CDialogTemplate destroyed late in program exit can still
  // remove itself.
  static auto* s = new std::set<const void*>;
  return *s;
}
}  // namespace

CDialogTemplate::CDialogTemplate() = default;
CDialogTemplate::CDialogTemplate(LPCDLGTEMPLATEA tmpl) { SetTemplate(tmpl); }

CDialogTemplate::~CDialogTemplate() { Free(); }

void CDialogTemplate::Free() {
  if (m_hTemplate) {
    // The address leaves the set before the copy is released, so FromHandle cannot return a freed
    // template.
    std::lock_guard<std::mutex> lock(TemplatesLock());
    LiveTemplates().erase(m_hTemplate);
  }
  m_hTemplate = nullptr;
  m_dwTemplateSize = 0;
  copy_.reset();
}

BOOL CDialogTemplate::SetTemplate(LPCDLGTEMPLATEA tmpl) {
  // The old copy goes first, so tmpl must not point into this object's own copy. A null tmpl
  // leaves the object empty.
  Free();
  if (!tmpl) return FALSE;
  copy_ = std::make_unique<Copy>();
  copy_->From(*tmpl);
  m_hTemplate = &copy_->data;
  // Counts the header and item records, not the texts they point to.
  m_dwTemplateSize = static_cast<DWORD>(sizeof(DLGTEMPLATEDATA) + copy_->items.size() * sizeof(DLGITEMTEMPLATEDATA));
  std::lock_guard<std::mutex> lock(TemplatesLock());
  LiveTemplates().insert(m_hTemplate);
  return TRUE;
}

BOOL CDialogTemplate::Load(LPCSTR templateName) {
  LPCDLGTEMPLATEA t = FindDialogTemplate(AfxGetResourceHandle(), templateName);
  // A failed lookup keeps the copy loaded earlier.
  if (!t) return FALSE;
  return SetTemplate(t);
}

BOOL CDialogTemplate::SetFont(LPCSTR faceName, WORD fontSize) {
  if (!copy_) return FALSE;
  copy_->face = faceName ? faceName : "";
  copy_->data.pointSize = fontSize;
  // Without this bit GetFont and GetSizeInPixels ignore the face and size.
  copy_->data.style |= DS_SETFONT;
  copy_->Relink();
  return TRUE;
}

DWORD CDialogTemplate::ModifyStyle(DWORD remove, DWORD add) {
  if (!copy_) return 0;
  // Bits are removed first, so one named in both masks ends up set: style 6, remove 2, add 1 gives
  // 5.
  copy_->data.style = (copy_->data.style & ~remove) | add;
  return copy_->data.style;
}

BOOL CDialogTemplate::GetFont(CString& faceName, WORD& fontSize) const {
  if (!copy_ || !(copy_->data.style & DS_SETFONT)) return FALSE;
  faceName = copy_->face.c_str();
  fontSize = copy_->data.pointSize;
  return TRUE;
}

void CDialogTemplate::GetSizeInDialogUnits(SIZE* size) const {
  if (!size) return;
  *size = copy_ ? SIZE{copy_->data.cx, copy_->data.cy} : SIZE{0, 0};
}

void CDialogTemplate::GetSizeInPixels(SIZE* size) const {
  if (!size) return;
  if (!copy_) {
    *size = SIZE{0, 0};
    return;
  }
  // Base units used without a font. A horizontal dialog unit is a quarter of bx, a vertical one an
  // eighth of by, and the added 2 and 4 round to nearest: cx 187 with bx 6 gives 1124 / 4 = 281.
  int bx = 8, by = 16;
  if ((copy_->data.style & DS_SETFONT) && !copy_->face.empty())
    GetDialogBaseUnitsForFont(copy_->face.c_str(), copy_->data.pointSize, &bx, &by);
  *size = SIZE{(copy_->data.cx * bx + 2) / 4, (copy_->data.cy * by + 4) / 8};
}

LPCDLGTEMPLATEA CDialogTemplate::Template() const { return copy_ ? &copy_->data : nullptr; }

LPCDLGTEMPLATEA CDialogTemplate::FromHandle(HGLOBAL h) {
  std::lock_guard<std::mutex> lock(TemplatesLock());
  return LiveTemplates().count(h) ? static_cast<LPCDLGTEMPLATEA>(h) : nullptr;
}
