// Reaching a control inside a window's tree, for scripts and tests that
// name controls by id (the main window's tab buttons, for instance, sit in
// an untitled child dialog), and acting on it only as far as a user could.
#include <cstdlib>
#include <map>
#include <mutex>
#include <strings.h>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/UserInput.h"
#include "platform/testing/Host.h"

namespace kvtest {

namespace {

struct Found {
  HWND hwnd;
  std::string path;
  bool visible;
};

struct Step {
  long id = 0;
  int nth = 0;  // 1-based among siblings with the id; 0: any
};

// Reads "1124", "-1" or "0#2" (the second child with id 0).
bool ParseStep(const std::string& text, Step* step) {
  if (text.empty()) return false;
  char* end = nullptr;
  step->id = std::strtol(text.c_str(), &end, 0);
  if (end == text.c_str()) return false;
  step->nth = 0;
  if (*end == '#') {
    const char* n = end + 1;
    step->nth = static_cast<int>(std::strtol(n, &end, 10));
    if (end == n || step->nth < 1) return false;
  }
  return *end == '\0';
}

bool SameId(LONG_PTR windowId, long id) { return (windowId & 0xFFFF) == (static_cast<LONG_PTR>(id) & 0xFFFF); }

std::string IdText(LONG_PTR windowId) {
  return (windowId & 0xFFFF) == 0xFFFF ? "-1" : std::to_string(static_cast<long>(windowId));
}

// The children of `parent` the step names, each with the path that names
// it alone (kernel lock held).
std::vector<Found> Children(sim::Kernel& k, const sim::Window& parent, const Step& step, const std::string& prefix,
                            bool visible) {
  std::vector<std::shared_ptr<sim::Window>> same;
  for (HWND c : parent.children)
    if (auto child = k.FindWindowLocked(c); child && SameId(child->id, step.id)) same.push_back(child);
  std::vector<Found> found;
  for (size_t i = 0; i < same.size(); ++i) {
    if (step.nth && static_cast<size_t>(step.nth) != i + 1) continue;
    std::string name = IdText(same[i]->id);
    if (same.size() > 1) name += "#" + std::to_string(i + 1);
    found.push_back(Found{same[i]->hwnd, prefix.empty() ? name : prefix + "/" + name,
                          visible && (same[i]->style & WS_VISIBLE) != 0});
  }
  return found;
}

// Every descendant with the id (kernel lock held).
void Search(sim::Kernel& k, const sim::Window& w, const Step& step, const std::string& prefix, bool visible,
            std::vector<Found>* out) {
  std::map<long, int> seen;
  for (HWND c : w.children) {
    auto child = k.FindWindowLocked(c);
    if (!child) continue;
    Step any{static_cast<long>(child->id), 0};
    for (const Found& f : Children(k, w, any, prefix, visible)) {
      if (f.hwnd != c) continue;
      if (SameId(child->id, step.id)) out->push_back(f);
      Search(k, *child, step, f.path, f.visible, out);
    }
  }
}

}  // namespace

HWND Host::FindControl(HWND window, const std::string& path, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  std::vector<Step> steps;
  for (size_t start = 0;;) {
    size_t slash = path.find('/', start);
    Step step;
    if (!ParseStep(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start), &step)) {
      *error = "\"" + path + "\" is no control id or path of ids";
      return nullptr;
    }
    steps.push_back(step);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::lock_guard<std::mutex> lk(kernel_->mu);
  auto w = kernel_->FindWindowLocked(window);
  if (!w) {
    *error = "no such window";
    return nullptr;
  }
  // Follow the path through every child that fits each step.
  std::vector<Found> level = Children(*kernel_, *w, steps[0], "", (w->style & WS_VISIBLE) != 0);
  for (size_t i = 1; i < steps.size(); ++i) {
    std::vector<Found> next;
    for (const Found& f : level)
      if (auto at = kernel_->FindWindowLocked(f.hwnd))
        for (Found& c : Children(*kernel_, *at, steps[i], f.path, f.visible)) next.push_back(std::move(c));
    level = std::move(next);
  }
  // A lone id the window does not hold itself is looked for below it.
  if (level.empty() && steps.size() == 1 && !steps[0].nth)
    Search(*kernel_, *w, steps[0], "", (w->style & WS_VISIBLE) != 0, &level);
  if (level.empty()) {
    *error = "no control " + path;
    return nullptr;
  }
  // Among several, the visible ones; more than one left is named by paths.
  std::vector<Found> shown;
  for (const Found& f : level)
    if (f.visible) shown.push_back(f);
  const std::vector<Found>& candidates = shown.empty() ? level : shown;
  if (candidates.size() == 1) return candidates[0].hwnd;
  *error = "control " + path + " is ambiguous; name it by its path:";
  for (const Found& f : candidates) *error += " " + f.path;
  return nullptr;
}

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "control 1124 (Button "Apply") of "Advanced"" (kernel lock held).
std::string ControlName(sim::Kernel& k, const sim::Window& c) {
  std::string name = "control " + IdText(c.id) + " (" + (c.cls ? c.cls->name : std::string("window"));
  if (!c.text.empty()) name += " " + Quoted(c.text);
  name += ")";
  auto root = k.FindWindowLocked(c.parent);
  while (root && root->parent) root = k.FindWindowLocked(root->parent);
  return root ? name + " of " + Quoted(root->text) : name;
}

// A window the reason names: a top-level one by its title, a child by its
// kind and id.
std::string WindowName(const sim::Window& w) {
  if (!w.parent) return "window " + Quoted(w.text);
  return std::string(w.isDialog ? "dialog " : "window ") + IdText(w.id);
}

bool OwnedBy(sim::Kernel& k, std::shared_ptr<sim::Window> w, HWND owner) {
  for (int depth = 0; w && depth < 64; ++depth) {
    if (w->hwnd == owner) return true;
    w = w->owner ? k.FindWindowLocked(w->owner) : nullptr;
  }
  return false;
}

// Why a user cannot reach the window now, or "" (kernel lock held).
std::string WhyUnreachableLocked(sim::Kernel& k, HWND control) {
  auto c = k.FindWindowLocked(control);
  if (!c || c->destroying) return "there is no such control";
  std::vector<std::shared_ptr<sim::Window>> chain{c};
  while (chain.back()->parent) {
    auto parent = k.FindWindowLocked(chain.back()->parent);
    if (!parent) break;
    chain.push_back(parent);
  }
  if (!(c->style & WS_VISIBLE)) return "it is hidden";
  for (size_t i = 1; i < chain.size(); ++i)
    if (!(chain[i]->style & WS_VISIBLE)) return "it sits in the hidden " + WindowName(*chain[i]);
  // The newest modal loop of the process that shows its window covers every
  // window of the process but itself and the windows it owns.
  const sim::Window& root = *chain.back();
  std::shared_ptr<sim::Window> modal;
  for (const auto& [hwnd, w] : k.windows)
    if (w->processId == root.processId && w->modalSince && (w->style & WS_VISIBLE) && !w->destroying &&
        (!modal || w->modalSince > modal->modalSince))
      modal = w;
  if (modal && !OwnedBy(k, chain.back(), modal->hwnd))
    return std::string(modal->messageBox ? "the message box " : "the modal dialog ") + Quoted(modal->text) +
           " of its process covers its window";
  if (c->style & WS_DISABLED) return "it is disabled";
  for (size_t i = 1; i < chain.size(); ++i)
    if (chain[i]->style & WS_DISABLED) return "it sits in the disabled " + WindowName(*chain[i]);
  return "";
}

HWND ChildOrThrow(HWND window, int controlId, const char* act) {
  HWND c = window ? GetDlgItem(window, controlId) : nullptr;
  if (c) return c;
  std::string title(256, '\0');
  if (!window || !IsWindow(window)) throw UserCannotReach(std::string("cannot ") + act + ": there is no such window");
  title.resize(static_cast<size_t>(GetWindowTextA(window, title.data(), static_cast<int>(title.size()))));
  throw UserCannotReach(std::string("cannot ") + act + ": window " + Quoted(title) + " has no control " +
                        std::to_string(controlId));
}

bool PostChars(HWND control, const std::string& text) {
  sim::Kernel::DesktopInput user;
  for (char ch : text)
    if (!PostMessageA(control, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 1)) return false;
  return true;
}

}  // namespace

namespace {

bool IsChild(HWND w) { return (static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_CHILD) != 0; }

RECT ClientOnScreen(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  OffsetRect(&r, origin.x, origin.y);
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string NameOf(sim::Kernel& k, HWND h, bool control) {
  std::lock_guard<std::mutex> lk(k.mu);
  auto w = k.FindWindowLocked(h);
  if (!w) return "a window that went";
  return control ? ControlName(k, *w) : WindowName(*w);
}

// What the screen shows of a control whose windows are all shown: the part
// of it that every window it sits in leaves in view (its client area), and
// whether a sibling above it (or above a window it sits in) hides that part
// whole. A window that lets the pointer through (a group box, a static
// that takes no clicks: HTTRANSPARENT) hides nothing, as on Windows.
std::string WhyOutOfSight(sim::Kernel& k, HWND control) {
  RECT seen{};
  GetWindowRect(control, &seen);
  for (HWND w = control; IsChild(w);) {
    HWND parent = GetParent(w);
    if (!parent) break;
    const RECT area = ClientOnScreen(parent);
    if (!IntersectRect(&seen, &seen, &area))
      return "it lies outside the visible area of " + NameOf(k, parent, false);
    w = parent;
  }
  const POINT middle{(seen.left + seen.right) / 2, (seen.top + seen.bottom) / 2};
  for (HWND w = control; IsChild(w); w = GetParent(w)) {
    for (HWND above = GetWindow(w, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
      RECT r{};
      if (!IsWindowVisible(above) || !GetWindowRect(above, &r) || !Inside(seen, r)) continue;
      sim::Kernel::DesktopInput user;
      if (SendMessageA(above, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)) == HTTRANSPARENT) continue;
      return "it lies under " + NameOf(k, above, true);
    }
  }
  return "";
}

}  // namespace

std::string Host::WhyUnreachable(HWND control) {
  {
    std::lock_guard<std::mutex> lk(kernel_->mu);
    std::string why = WhyUnreachableLocked(*kernel_, control);
    if (!why.empty()) return why;
  }
  return WhyOutOfSight(*kernel_, control);
}

namespace {

void ThrowUnlessReachable(Host& host, HWND control, const std::string& act) {
  const std::string why = host.WhyUnreachable(control);
  if (why.empty()) return;
  sim::Kernel& k = host.kernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto c = k.FindWindowLocked(control);
  throw UserCannotReach("cannot " + act + " " + (c ? ControlName(k, *c) : std::string("the control")) + ": " + why);
}

}  // namespace

bool Host::Click(HWND control) {
  ThrowUnlessReachable(*this, control, "click");
  sim::Kernel::DesktopInput user;
  return PostMessageA(control, BM_CLICK, 0, 0) != FALSE;
}

bool Host::Type(HWND control, const std::string& text) {
  ThrowUnlessReachable(*this, control, "type into");
  return PostChars(control, text);
}

bool Host::TypeOver(HWND control, const std::string& text) {
  ThrowUnlessReachable(*this, control, "type into");
  {
    // A drop-down combo box's field selects through the combo's own message.
    char kind[32] = {};
    GetClassNameA(control, kind, sizeof kind);
    const bool combo = strcasecmp(kind, "ComboBox") == 0;
    sim::Kernel::DesktopInput user;
    if (!PostMessageA(control, combo ? CB_SETEDITSEL : EM_SETSEL, 0, combo ? MAKELPARAM(0, -1) : -1)) return false;
  }
  // Nothing typed over the selection: the user clears it with Backspace.
  return PostChars(control, text.empty() ? std::string("\b") : text);
}

bool Host::ClickRow(HWND list, int row, int subItem, bool twice) {
  ThrowUnlessReachable(*this, list, "click a row of");
  sim::Kernel::DesktopInput user;
  return sim::ClickListItem(list, row, subItem, twice);
}

bool Host::ClickAt(HWND window, int x, int y) {
  ThrowUnlessReachable(*this, window, "click");
  RECT client{};
  GetClientRect(window, &client);
  const POINT at{x, y};
  if (!PtInRect(&client, at)) {
    const std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    throw UserCannotReach("cannot click " + NameOf(kernel(), window, IsChild(window)) + " at " + where +
                          ": the point lies outside its client area");
  }
  sim::Kernel::DesktopInput user;
  if (!PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y))) return false;
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  return true;
}

bool Host::Pick(HWND combo, int index) {
  ThrowUnlessReachable(*this, combo, "choose from");
  sim::Kernel::DesktopInput user;
  return sim::PickComboItem(combo, index);
}

namespace {

bool IsTabControl(HWND window) {
  char cls[32] = {};
  GetClassNameA(window, cls, sizeof cls);
  return lstrcmpiA(cls, "SysTabControl32") == 0;
}

// A property sheet's tabs are its tab control's.
HWND TabControlOf(HWND window) {
  if (!window || IsTabControl(window)) return window;
  HWND tabs = FindWindowExA(window, nullptr, "SysTabControl32", nullptr);
  return tabs ? tabs : window;
}

}  // namespace

bool Host::PickTab(HWND tabControl, int index) {
  HWND tabs = TabControlOf(tabControl);
  ThrowUnlessReachable(*this, tabs, "pick a tab of");
  sim::Kernel::DesktopInput user;
  return sim::PickTab(tabs, index);
}

bool Host::DragSlider(HWND slider, int position) {
  ThrowUnlessReachable(*this, slider, "drag the thumb of");
  sim::Kernel::DesktopInput user;
  return sim::DragSlider(slider, {position});
}

bool Host::Scroll(HWND window, const std::string& how, int times) {
  // A row of tabs wider than its control scrolls with the arrows at its end.
  if (IsTabControl(window) && (how == "left" || how == "right")) {
    ThrowUnlessReachable(*this, window, "scroll");
    sim::Kernel::DesktopInput user;
    for (int i = 0; i < times; ++i)
      if (!sim::ClickTabArrow(window, how == "right")) return false;
    return true;
  }
  static const struct {
    const char* word;
    int bar;
    UINT code;
  } kParts[] = {
      {"up", SB_VERT, SB_LINEUP},         {"down", SB_VERT, SB_LINEDOWN},       {"pageup", SB_VERT, SB_PAGEUP},
      {"pagedown", SB_VERT, SB_PAGEDOWN}, {"left", SB_HORZ, SB_LINELEFT},       {"right", SB_HORZ, SB_LINERIGHT},
      {"pageleft", SB_HORZ, SB_PAGELEFT}, {"pageright", SB_HORZ, SB_PAGERIGHT},
  };
  for (const auto& part : kParts) {
    if (how != part.word) continue;
    ThrowUnlessReachable(*this, window, "scroll");
    sim::Kernel::DesktopInput user;
    for (int i = 0; i < times; ++i)
      if (!sim::ClickScrollBar(window, part.bar, part.code)) return false;
    return true;
  }
  return false;
}

bool Host::DragScrollThumb(HWND window, int position, bool horizontal) {
  ThrowUnlessReachable(*this, window, "scroll");
  sim::Kernel::DesktopInput user;
  return sim::DragScrollThumb(window, horizontal ? SB_HORZ : SB_VERT, {position});
}

bool Host::Key(HWND window, UINT virtualKey) {
  ThrowUnlessReachable(*this, window, "press a key in");
  sim::Kernel::DesktopInput user;
  if (!PostMessageA(window, WM_KEYDOWN, virtualKey, 1)) return false;
  // The window's thread runs beside us and may close the window on the key
  // going down (Escape ends a dialog): a key-up that finds it gone is dropped,
  // as it would be on a real desktop.
  PostMessageA(window, WM_KEYUP, virtualKey, 1);
  return true;
}

bool Host::Command(HWND window, int id) {
  if (HWND control = window ? GetDlgItem(window, id) : nullptr)
    ThrowUnlessReachable(*this, control, "give the command of");
  sim::Kernel::DesktopInput user;
  return PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) != FALSE;
}

bool Host::Click(HWND window, int controlId) { return Click(ChildOrThrow(window, controlId, "click")); }

bool Host::Type(HWND window, int controlId, const std::string& text) {
  return Type(ChildOrThrow(window, controlId, "type"), text);
}

bool Host::PostClickMessage(HWND window, int controlId) {
  HWND c = GetDlgItem(window, controlId);
  sim::Kernel::DesktopInput user;
  return c && PostMessageA(c, BM_CLICK, 0, 0);
}

bool Host::PostCharMessages(HWND window, int controlId, const std::string& text) {
  HWND c = GetDlgItem(window, controlId);
  return c && PostChars(c, text);
}

}  // namespace kvtest
