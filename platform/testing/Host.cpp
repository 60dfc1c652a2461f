/*
 * Runs one simulated machine on behalf of a test. The constructor merges the test's description
 * into the default one, builds the machine in a temporary folder and keeps a pointer to its
 * kernel, which carries out the process and time calls. Programs run through Start, or the test
 * thread itself becomes a process through AttachAs, which PumpFor needs. Other methods imitate a
 * user at the tray, a message box or a window, and Describe returns the state as text by topic
 * name.
 */
#include "platform/testing/Host.h"

#include "platform/testing/ControlTextViews.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <unistd.h>

#include "platform/Win32.h"
#include "platform/sim/Clock.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/testing/TempFolder.h"

namespace kvtest {

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

namespace {

bool NamesAnotherObject(const sim::Section& mine, const sim::Section& theirs) {
  // Only these two section kinds have an identity. A registry section with another key, or a
  // module with another path, is a separate object; with the same one, compared without case, it
  // is an edit of the default section.
  const char* id = SameName(mine.name, "registry") ? "key" : SameName(mine.name, "module") ? "path" : nullptr;
  return id && mine.Has(id) && theirs.Has(id) && !SameName(mine.Get(id), theirs.Get(id));
}

}  // namespace

// Works by section name: removals first, then each name once. With one section on both sides the
// entries are merged, so a "[clock]" that sets only start keeps virtual=1. With other counts the
// overlay's sections replace the default's: a single "[file]" drops both default file sections.
sim::Description Host::Compose(const std::string& overlay) {
  sim::Description base = sim::Description::Parse(DefaultMachine());
  // "[-name]" lines are removals; take them out before parsing the rest.
  std::istringstream in(overlay);
  std::string line, rest;
  std::vector<std::string> removed;
  while (std::getline(in, line)) {
    size_t b = line.find_first_not_of(" \t");
    size_t e = line.find_last_not_of(" \t\r");
    // For two spaces followed by "[-adapter]", b is 2 and e is 11, so the seven characters from 4
    // on give "adapter". e is used only after "[-" has matched, which rules out a blank line.
    if (b != std::string::npos && line.compare(b, 2, "[-") == 0 && line[e] == ']') {
      removed.push_back(line.substr(b + 2, e - b - 2));
      continue;
    }
    rest += line + "\n";
  }
  sim::Description top = sim::Description::Parse(rest);
  auto drop = [&](const std::string& name) {
    std::erase_if(base.sections, [&](const sim::Section& s) { return SameName(s.name, name); });
  };
  for (const auto& name : removed) drop(name);
  std::vector<std::string> done;
  for (const auto& s : top.sections) {
    // top.All below takes in all sections of a name at its first occurrence, so later ones are
    // skipped or they would be applied twice.
    if (std::any_of(done.begin(), done.end(), [&](const std::string& d) { return SameName(d, s.name); })) continue;
    done.push_back(s.name);
    auto mine = top.All(s.name);
    auto theirs = base.All(s.name);
    // A registry key or a module mapping of the test is one more object
    // beside the default machine's, not an edit of it.
    if (mine.size() == 1 && theirs.size() == 1 && NamesAnotherObject(*mine[0], *theirs[0])) {
      base.sections.push_back(*mine[0]);
      continue;
    }
    if (mine.size() == 1 && theirs.size() == 1) {
      sim::Section& target = base.Ensure(s.name);
      for (const auto& [k, v] : mine[0]->entries) target.Set(k, v);
      continue;
    }
    drop(s.name);
    for (const sim::Section* m : mine) base.sections.push_back(*m);
  }
  return base;
}

Host::Host(const std::string& description) {
  // Thrown before the folder is made, so a refused Host leaves nothing on the disk.
  if (sim::Machine::Current()) throw std::logic_error("a simulated machine exists already in this process");
  folder_ = MakeTempFolder();
  machine_ = std::make_unique<sim::Machine>(Compose(description), folder_);
  kernel_ = &machine_->Get<sim::Kernel>();
  kernel_->SetDriver(std::this_thread::get_id());
  // The suite installs its secret transform beside its programs; a machine
  // without it says so ([kvencrypt] installed=0).
  machine_->Get<sim::KvEncrypt>();
  RegisterControlTextViews(*kernel_);
}

Host::~Host() {
  // The order matters: kernel_ points into the machine, so detaching and shutting down come before
  // the reset, and the folder goes last, once the machine using it is gone. The error_code
  // overload reports a failed removal without throwing out of the destructor.
  if (attached_) Detach();
  kernel_->Shutdown();
  machine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

ProcessRef Host::Start(const std::string& program, const std::string& args, const sim::StartOptions& options) {
  ProcessRef p = kernel_->StartProcess(program, args, options);
  if (!p) throw std::invalid_argument("no program named \"" + program + "\" is registered");
  return p;
}

ProcessRef Host::AttachAs(const std::string& program, const sim::StartOptions& options) {
  if (attached_) throw std::logic_error("the test thread is attached already");
  attached_ = kernel_->Attach(program, options);
  return attached_;
}

void Host::Detach() {
  if (!attached_) return;
  kernel_->Detach();
  attached_.reset();
}

void Host::RunOn(const ProcessRef& process, std::function<void()> fn) {
  if (!process || !process->uiThread) throw std::invalid_argument("RunOn: no such process");
  kernel_->RunOnThread(process->uiThread->id, std::move(fn));
}

void Host::Terminate(const ProcessRef& process, int exitCode) { kernel_->Terminate(process, exitCode); }

bool Host::WaitForExit(const ProcessRef& process, uint64_t maxMs) {
  return kernel_->RunUntil([&] { return process->ended; }, maxMs);
}

bool Host::HasExited(const ProcessRef& process) {
  std::lock_guard<std::mutex> lk(kernel_->mu);
  return process->ended;
}

void Host::RunUntilIdle() { kernel_->WaitIdle(); }
void Host::RunFor(uint64_t ms) { kernel_->RunFor(ms); }
bool Host::RunUntil(const std::function<bool()>& cond, uint64_t maxMs) { return kernel_->RunUntil(cond, maxMs); }
uint64_t Host::Now() { return kernel_->Now(); }

void Host::PumpFor(uint64_t ms) {
  if (!attached_) throw std::logic_error("PumpFor needs AttachAs first");
  // The deadline is fixed once: starting at 1000 with ms=250, every wait is given 1250, however
  // many messages arrive in between.
  uint64_t end = Now() + ms;
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is swallowed, so a quit posted to the test thread does not cut the period short.
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (!kernel_->WaitMessageUntil(end)) break;
  }
  kernel_->WaitIdle();
}

std::vector<sim::TrayIcon> Host::TrayIcons() { return machine_->Get<sim::Tray>().Icons(); }

bool Host::ClickTray(const std::string& how, size_t index) {
  sim::Tray& tray = machine_->Get<sim::Tray>();
  std::vector<UINT> sequence;
  // A double click delivers a whole first click before WM_LBUTTONDBLCLK, as Windows does, so the
  // icon's owner sees both.
  if (how == "click")
    sequence = {WM_LBUTTONDOWN, WM_LBUTTONUP};
  else if (how == "dblclick")
    sequence = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  else if (how == "rclick")
    sequence = {WM_RBUTTONDOWN, WM_RBUTTONUP};
  else
    return false;
  return tray.Notify(index, sequence);
}

std::vector<sim::MessageBoxRecord> Host::MessageBoxes() { return kernel_->MessageBoxes(); }

bool Host::AnswerMessageBox(int answer) {
  auto boxes = kernel_->MessageBoxes();
  // Goes back from the last record and takes the first that still has a window. Testing before
  // decrementing stops at 0 without wrapping the unsigned index, and an empty list falls straight
  // through to false.
  for (size_t i = boxes.size(); i-- > 0;)
    if (boxes[i].hwnd) return kernel_->AnswerMessageBox(i, answer);
  return false;
}

void Host::AnswerNextMessageBoxes(std::vector<int> answers) {
  for (int a : answers) kernel_->QueueMessageBoxAnswer(a);
}

HWND Host::FindWindow(const std::string& title) { return FindWindowA(nullptr, title.c_str()); }

bool Host::CloseBox(HWND window) {
  if (!WhyUnreachable(window).empty()) return false;
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; comparing with the whole mask keeps a
  // window that has just a border from passing as one with a title bar.
  if ((style & WS_CAPTION) != WS_CAPTION || !(style & WS_SYSMENU)) return false;
  sim::Kernel::DesktopInput user;
  // Posted, not sent: true means that the message was queued, and the window may still decline to
  // close.
  return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
}

std::vector<LRESULT> Host::Broadcast(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::vector<LRESULT> results;
  sim::Kernel::DesktopInput user;
  // A handler may destroy a window later in the list, hence the IsWindow test. Such a window adds
  // no result, so positions in results need not match those in the list.
  for (HWND h : kernel_->TopLevelWindows())
    if (IsWindow(h)) results.push_back(SendMessageA(h, msg, wParam, lParam));
  return results;
}

std::vector<sim::LaunchRecord> Host::Launches() { return machine_->Get<sim::Launcher>().Records(); }

std::string Host::DescribeWindows() { return kernel_->DescribeWindows(); }
std::string Host::DescribeTray() { return machine_->Get<sim::Tray>().Describe(); }

std::string Host::DescribeMessageBoxes() {
  std::ostringstream out;
  auto boxes = kernel_->MessageBoxes();
  if (boxes.empty()) out << "no message boxes\n";
  for (const auto& b : boxes) {
    out << "message box at " << b.timeMs << " ms \"" << b.caption << "\": \"" << b.text << "\" ";
    if (b.hwnd)
      out << "(open)";
    else
      out << "answered " << b.answer;
    out << "\n";
  }
  return out.str();
}

void Host::AddTopic(const std::string& name, std::function<std::string()> describe) {
  topics_[name] = std::move(describe);
}

std::string Host::Describe(const std::string& topic) {
  // Built-in names are tested first, so an added topic cannot replace one. An unknown name gives
  // an empty string.
  if (topic == "windows") return DescribeWindows();
  if (topic == "tray") return DescribeTray();
  if (topic == "boxes") return DescribeMessageBoxes();
  if (topic == "launches") {
    std::ostringstream out;
    auto launches = Launches();
    if (launches.empty()) out << "nothing launched\n";
    for (const auto& l : launches)
      out << l.how << " at " << l.timeMs << " ms: \"" << l.path << "\" " << l.commandLine
          << (l.started ? "" : " (not found)") << "\n";
    return out.str();
  }
  auto it = topics_.find(topic);
  return it == topics_.end() ? "" : it->second();
}

std::vector<std::string> Host::Topics() {
  std::vector<std::string> r{"windows", "tray", "boxes", "launches"};
  for (const auto& [name, fn] : topics_) r.push_back(name);
  return r;
}

}  // namespace kvtest
