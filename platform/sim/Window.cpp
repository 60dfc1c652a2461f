// The kernel's window table: classes, window records, geometry and the
// text view of the screen.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <strings.h>

#include "platform/sim/Kernel.h"

namespace sim {

namespace {
// Class names are compared without regard to case, as Windows does.
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

// Each thread has its own hook, so one set for a window on this thread is not seen by a thread
// making another. The reference lets the caller both read and replace it.
std::function<void(Window&)>& NextWindowSetup() {
  thread_local std::function<void(Window&)> setup;
  return setup;
}

// The caller holds mu. The shared pointer keeps the record alive even if the window leaves the
// table afterwards.
std::shared_ptr<Window> Kernel::FindWindowLocked(HWND hwnd) {
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> Kernel::FindWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lk(mu);
  return FindWindowLocked(hwnd);
}

// A class of the process wins over a global one of the same name, wherever they stand in the list,
// so a global match is only remembered. Process id 0 marks a global class, and a search with 0
// finds those alone.
std::shared_ptr<WindowClass> Kernel::FindClassLocked(const std::string& name, uint32_t processId) {
  std::shared_ptr<WindowClass> global;
  for (const auto& c : classes) {
    if (!SameName(c->name, name)) continue;
    if (c->processId == processId && processId != 0) return c;
    if (c->processId == 0) global = c;
  }
  return global;
}

// A name is taken only within its own process id: two processes, or a process and the global set,
// can each have the same name.
ATOM Kernel::RegisterClass(const WindowClass& c, DWORD* error) {
  std::lock_guard<std::mutex> lk(mu);
  for (const auto& existing : classes)
    if (SameName(existing->name, c.name) && existing->processId == c.processId) {
      *error = ERROR_CLASS_ALREADY_EXISTS;
      return 0;
    }
  auto rec = std::make_shared<WindowClass>(c);
  // Shared by all processes and guarded by mu. Removing a class does not give its atom back.
  static ATOM nextAtom = 0xC000;
  rec->atom = nextAtom++;
  classes.push_back(rec);
  return rec->atom;
}

// Removes the first class of that name which is the process's own or global. A window still using
// it makes the call fail and leaves the class in place.
bool Kernel::UnregisterClass(const std::string& name, uint32_t processId) {
  std::lock_guard<std::mutex> lk(mu);
  for (auto it = classes.begin(); it != classes.end(); ++it)
    if (SameName((*it)->name, name) && ((*it)->processId == processId || (*it)->processId == 0)) {
      for (const auto& [h, w] : windows)
        if (w->cls == *it) return false;  // still in use
      classes.erase(it);
      return true;
    }
  return false;
}

// Enters the record in the table and links it to its parent or the top-level list; it sends no
// messages. The window belongs to the calling thread and its process.
std::shared_ptr<Window> Kernel::NewWindow(const std::shared_ptr<WindowClass>& cls, DWORD exStyle,
                                          const std::string& text, DWORD style, RECT rect, HWND parent,
                                          LONG_PTR idOrMenu, HINSTANCE instance) {
  std::lock_guard<std::mutex> lk(mu);
  std::shared_ptr<ThreadState> self = SelfLocked();
  auto w = std::make_shared<Window>();
  w->hwnd = reinterpret_cast<HWND>(nextHwnd_);
  nextHwnd_ += 2;
  w->cls = cls;
  w->proc = cls ? cls->proc : nullptr;
  w->threadId = self->id;
  w->processId = self->process ? self->process->id : 0;
  w->style = style;
  w->exStyle = exStyle;
  w->text = text;
  w->rect = rect;
  w->instance = instance;
  w->serial = ++serial;
  // For a child `idOrMenu` is the control id; for a top-level window it is not stored.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = idOrMenu;
    if (auto p = FindWindowLocked(parent)) p->children.push_back(w->hwnd);
  } else {
    // The owner of a top-level window is the top-level window above `parent`.
    HWND owner = parent;
    // Climbs from `parent` to a window that has no parent of its own: if a button inside dialog D
    // is passed, D becomes the owner. A handle that is not in the table ends the climb and is
    // kept.
    while (owner) {
      auto o = FindWindowLocked(owner);
      if (!o || !o->parent) break;
      owner = o->parent;
    }
    w->owner = owner == desktop ? nullptr : owner;
    topLevel.push_back(w->hwnd);
  }
  windows[w->hwnd] = w;
  return w;
}

// Takes the window out of every list that names it, with mu held by the caller. Its children are
// not removed, so a caller that wants them gone removes them first, as DestroyProcessWindowsLocked
// does.
void Kernel::RemoveWindowLocked(HWND hwnd) {
  auto w = FindWindowLocked(hwnd);
  if (!w || hwnd == desktop) return;
  if (w->parent)
    if (auto p = FindWindowLocked(w->parent)) std::erase(p->children, hwnd);
  std::erase(topLevel, hwnd);
  // Owned windows stay open and merely lose their owner.
  for (auto& [h, other] : windows)
    if (other->owner == hwnd) other->owner = nullptr;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
  for (auto& [id, t] : threads) {
    std::erase_if(t->posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    if (t->focus == hwnd) t->focus = nullptr;
    if (t->active == hwnd) t->active = nullptr;
    if (t->capture == hwnd) t->capture = nullptr;
  }
  if (foreground == hwnd) foreground = nullptr;
  // The record itself stays: windows refer to message boxes by position, so erasing one would
  // shift the others.
  for (auto& box : messageBoxes)
    if (box.hwnd == hwnd) box.hwnd = nullptr;
  SetInvalidLocked(w, false);
  windows.erase(hwnd);
}

void Kernel::DestroyProcessWindowsLocked(uint32_t processId) {
  // Collected first because RemoveWindowLocked erases from `windows`, which would break a loop
  // running over it.
  std::vector<std::shared_ptr<Window>> mine;
  for (const auto& [h, w] : windows)
    if (w->processId == processId && h != desktop) mine.push_back(w);
  // Children before parents: deepest first.
  auto depth = [&](const std::shared_ptr<Window>& w) {
    // Counts the steps up to the top: 0 for a top-level window, 1 for its child, 2 for a
    // grandchild. A parent missing from the table still counts as a step.
    int d = 0;
    for (HWND p = w->parent; p; ++d) {
      auto pw = FindWindowLocked(p);
      p = pw ? pw->parent : nullptr;
    }
    return d;
  };
  std::stable_sort(mine.begin(), mine.end(), [&](const auto& a, const auto& b) { return depth(a) > depth(b); });
  for (const auto& w : mine) RemoveWindowLocked(w->hwnd);
}

// Marks the window with a new, higher number for the length of a modal loop. Scopes nest: an outer
// loop numbered 5 and an inner one numbered 6 leave 5 again when the inner one ends.
ModalLoopScope::ModalLoopScope(HWND hwnd) : kernel_(TheKernel()), hwnd_(hwnd) {
  std::lock_guard<std::mutex> lk(kernel_.mu);
  if (auto w = kernel_.FindWindowLocked(hwnd)) {
    previous_ = w->modalSince;
    w->modalSince = ++kernel_.modalLoops;
  }
}

ModalLoopScope::~ModalLoopScope() {
  std::lock_guard<std::mutex> lk(kernel_.mu);
  // Looked up again by handle, since the window may have been destroyed during the loop.
  if (auto w = kernel_.FindWindowLocked(hwnd_)) w->modalSince = previous_;
}

std::vector<HWND> Kernel::TopLevelWindows() {
  std::lock_guard<std::mutex> lk(mu);
  return topLevel;
}

// Gives the border's width on each side and the caption's height. A sizable window with a caption
// has 3 and 19; a client edge makes the border 5.
void Kernel::NonClient(DWORD style, DWORD exStyle, int* frame, int* caption) {
  *frame = 0;
  if ((style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
    *frame = 3;
  else if (style & WS_BORDER)
    *frame = 1;
  if (exStyle & WS_EX_CLIENTEDGE) *frame += 2;
  *caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
}

// Works upward with ClientOriginLocked, since a child's rectangle is relative to its parent's
// client area. A top-level parent at (100,50) with border 3 and caption 19 has its client origin
// at (103,72), so a child at (10,10) lies at (113,82).
RECT Kernel::ScreenRectLocked(const Window& w) {
  RECT r = w.rect;
  if (w.parent) {
    if (auto p = FindWindowLocked(w.parent)) {
      POINT o = ClientOriginLocked(*p);
      r.left += o.x;
      r.right += o.x;
      r.top += o.y;
      r.bottom += o.y;
    }
  }
  return r;
}

POINT Kernel::ClientOriginLocked(const Window& w) {
  // The desktop has no frame, and its client area starts at the screen's origin.
  if (w.hwnd == desktop) return POINT{0, 0};
  RECT r = ScreenRectLocked(w);
  int frame, caption;
  NonClient(w.style, w.exStyle, &frame, &caption);
  return POINT{r.left + frame, r.top + frame + caption};
}

// ---------------------------------------------------------------------------
// Message boxes

void Kernel::QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lk(mu);
  messageBoxAnswers.push_back(answer);
}

std::vector<MessageBoxRecord> Kernel::MessageBoxes() {
  std::lock_guard<std::mutex> lk(mu);
  return messageBoxes;
}

// ---------------------------------------------------------------------------
// Text view

void Kernel::SetClassDescriber(const std::string& className, std::function<std::string(HWND)> fn) {
  std::lock_guard<std::mutex> lk(mu);
  describers[className] = std::move(fn);
}

std::string Kernel::DescribeWindow(HWND hwnd, int indent) {
  // Only copied under the lock and called after it is released, so a describer may itself use
  // kernel calls that lock mu.
  std::function<std::string(HWND)> describer;
  std::ostringstream out;
  std::vector<HWND> children;
  {
    // Everything is read in one step: the window's thread may be changing it.
    std::lock_guard<std::mutex> lk(mu);
    auto w = FindWindowLocked(hwnd);
    if (!w) return "";
    std::string cls = w->cls ? w->cls->name : "?";
    for (const auto& [name, fn] : describers)
      if (SameName(name, cls)) describer = fn;
    RECT r = w->parent ? w->rect : ScreenRectLocked(*w);
    children = w->children;
    bool visible = true;
    // A window counts as visible only if each window above it is visible too.
    for (auto x = w; x; x = x->parent ? FindWindowLocked(x->parent) : nullptr)
      if (!(x->style & WS_VISIBLE)) visible = false;
    out << std::string(static_cast<size_t>(indent) * 2, ' ');
    if (w->parent) {
      out << "[" << static_cast<int>(w->id) << "] " << cls << " \"" << w->text << "\"";
    } else {
      char handle[32];
      std::snprintf(handle, sizeof handle, "%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
      auto it = processes.find(w->processId);
      out << "window " << handle << " \"" << w->text << "\" class=" << cls
          << " process=" << (it != processes.end() ? it->second->name : std::string());
    }
    out << (visible ? " visible" : " hidden");
    if (w->style & WS_DISABLED) out << " disabled";
    out << " rect=" << r.left << "," << r.top << "," << (r.right - r.left) << "x" << (r.bottom - r.top);
    // The number is one-based, with 0 for a window that is no message box, so 1 names the first
    // record.
    if (w->messageBox) out << " message-box text=\"" << messageBoxes[static_cast<size_t>(w->messageBox - 1)].text << "\"";
  }
  if (describer) {
    std::string extra = describer(hwnd);
    if (!extra.empty()) out << " " << extra;
  }
  out << "\n";
  // Each child takes the lock for itself. One that has been destroyed since the list was copied
  // adds an empty string.
  for (HWND c : children) out << DescribeWindow(c, indent + 1);
  return out.str();
}

std::string Kernel::DescribeWindows() {
  std::string out;
  for (HWND h : TopLevelWindows()) out += DescribeWindow(h, 0);
  if (out.empty()) out = "no windows\n";
  return out;
}

}  // namespace sim
