/*
 * Builds simulated machines for the selector's tests, runs the program on them and reads back what
 * it showed and which library calls it made. Boot comes first, since the other fixture methods
 * work on the host it creates. A watch on the wait window is set next, before Start, which returns
 * once the program is idle. The hook then fills waitViews_ from the program's thread, while the
 * remaining methods query the selector or the recorded calls and boxes.
 */
#include "tests/wanselect/WanpickFixture.h"

#include <cstdio>
#include <functional>
#include <mutex>

#include "platform/sim/Kernel.h"
#include "wanselect/WanSelectApp.h"
#include "wanselect/resources/WanpickResources.h"

namespace wanpicktest {

namespace {

// Held while the hook appends to waitViews_ on the program's thread.
std::mutex g_viewsMutex;

struct FindWait {
  HWND found = nullptr;
};

// Knows the wait window by its text control, not by a title; FALSE ends the enumeration at the
// first hit.
BOOL CALLBACK FindWaitWindow(HWND hwnd, LPARAM lParam) {
  auto* f = reinterpret_cast<FindWait*>(lParam);
  if (GetDlgItem(hwnd, IDC_WAIT_TEXT)) {
    f->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// A 32-bit FNV-1a hash of the name, so the same name gives the same GUID in each run. The empty
// name gives {811C9DC5-1111-4222-8333-0000DB46C79F}.
std::string GuidFor(const std::string& name) {
  unsigned hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[64];
  std::snprintf(text, sizeof text, "{%08X-1111-4222-8333-%012X}", hash, hash ^ 0x5A5A5A5Au);
  return text;
}

std::string Connection(const std::string& name, const std::string& description, const std::string& extra) {
  std::string s = "[ics_connection]\nname=" + name + "\nguid=" + GuidFor(name) + "\n";
  // Without this line the connection has no known adapter and is shown under its own name.
  if (!description.empty()) s += "description=" + description + "\n";
  return s + extra;
}

void WanpickTest::Boot(const std::string& description) {
  // A static initialiser, so the program is registered once per test process however often Boot
  // runs.
  static bool registered = [] {
    sim::RegisterProgram("Wanpick", &wanpick::RunWanpick);
    return true;
  }();
  (void)registered;
  waitViews_.clear();
  // Assigning alone would build the new host before destroying the old one.
  host_.reset();  // one machine at a time
  host_ = std::make_unique<kvtest::Host>(description);
  // Called for its effect: it fetches the library so that it is present before the program starts.
  poolgate();
}

kvtest::ProcessRef WanpickTest::Start(const std::string& args) {
  auto p = host_->Start("Wanpick", args);
  host_->RunUntilIdle();
  return p;
}

std::vector<std::string> WanpickTest::CallTexts() {
  std::vector<std::string> r;
  for (const auto& c : poolgate().Calls()) r.push_back(c.Text());
  return r;
}

std::vector<std::string> WanpickTest::Boxes() {
  std::vector<std::string> r;
  for (const auto& b : host_->MessageBoxes()) r.push_back(b.caption + "|" + b.text);
  return r;
}

std::vector<std::string> WanpickTest::ComboItems(const kvtest::ProcessRef& p) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(SelectorWindow(), IDC_WAN_COMBO);
  host_->RunOn(p, [&] {
    int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[512] = {};
      SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
  });
  return items;
}

void WanpickTest::SelectCombo(int index) {
  host_->Pick(GetDlgItem(SelectorWindow(), IDC_WAN_COMBO), index);
  host_->RunUntilIdle();
}

std::string WanpickTest::LanText() {
  char text[512] = {};
  GetWindowTextA(GetDlgItem(SelectorWindow(), IDC_LAN_EDIT), text, sizeof text);
  return text;
}

void WanpickTest::WatchWaitWindowAt(const std::string& function) {
  // `function` is captured by value because the hook outlives this call.
  poolgate().SetCallHook([this, function](const sim::PoolgateCall& call) {
    if (call.function != function) return;
    // Runs on the program's thread while it blocks in the library.
    WaitWindowView view;
    FindWait f;
    EnumWindows(&FindWaitWindow, reinterpret_cast<LPARAM>(&f));
    if (f.found) {
      view.found = true;
      view.visible = IsWindowVisible(f.found) != FALSE;
      view.topmost = (GetWindowLongA(f.found, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      char text[256] = {};
      GetWindowTextA(GetDlgItem(f.found, IDC_WAIT_TEXT), text, sizeof text);
      view.text = text;
      GetWindowRect(f.found, &view.rect);
    }
    // The title must match the window's text exactly, spelling included.
    HWND selector = FindWindowA(nullptr, "ICS Select WAN Adatpter");
    view.selectorVisible = selector && IsWindowVisible(selector);
    std::lock_guard<std::mutex> lock(g_viewsMutex);
    waitViews_.push_back(view);
  });
}

}  // namespace wanpicktest
