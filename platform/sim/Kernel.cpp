/*
 * Runs simulated processes on real host threads under one lock, mu, and decides when simulated
 * time moves. busy_ counts the work in progress: a counted thread gives up its share when it
 * sleeps in Block and regains it through WakeThread. On the virtual clock a driver thread waits in
 * Drive until busy_ is zero, then advances to the next due moment and lets the threads due then
 * run one after another. A process ends in two steps: EndProcess cleans up after it, then
 * EndThread of its UI thread marks it ended.
 */
#include "platform/sim/Kernel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <list>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <system_error>

#include "platform/sim/Clock.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Tray.h"

namespace sim {

namespace {

// Threads the kernel did not make get a state of their own on first use; it
// is dropped when the OS thread ends, provided its machine still exists.
std::mutex g_kernelMu;
Kernel* g_kernel = nullptr;
// Each Kernel takes the next number, so a thread that outlives one machine can tell that its
// cached state belongs to an earlier kernel, even if the new one sits at the same address.
uint64_t g_generation = 0;

struct SelfSlot {
  std::shared_ptr<ThreadState> state;
  uint64_t generation = 0;
  ~SelfSlot() {
    if (!state) return;
    std::lock_guard<std::mutex> g(g_kernelMu);
    // EndThread erases counted states, so they are left alone here. g_kernelMu stays held while mu
    // is taken, which keeps the kernel's destructor from completing meanwhile; code that holds mu
    // must therefore not take g_kernelMu.
    if (!g_kernel || generation != g_generation || state->counted) return;
    std::lock_guard<std::mutex> lk(g_kernel->mu);
    g_kernel->threads.erase(state->id);
  }
};
thread_local SelfSlot t_self;

std::mutex g_programsMu;
// A list, so that removing one program leaves the others where a caller of
// FindProgram holds them.
std::list<ProgramInfo>& Programs() {
  static std::list<ProgramInfo> programs;
  return programs;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Wall mode re-evaluates blocked threads at least this often.
constexpr auto kWallPoll = std::chrono::milliseconds(20);

void ReportEscaped(const char* where, const char* what) {
  std::fprintf(stderr, "platform: %s threw: %s (it ends with exit code 1)\n", where, what);
}

}  // namespace

// ---------------------------------------------------------------------------
// Programs

void RegisterProgram(const std::string& name, std::function<int(const std::string&)> entry,
                     const std::string& exePath) {
  std::lock_guard<std::mutex> g(g_programsMu);
  std::string path = exePath.empty() ? "C:\\Program Files\\Korvel\\" + name + ".exe" : exePath;
  // A known name, in whatever case, is updated in place, so a pointer FindProgram gave out earlier
  // now shows the new entry and path.
  for (auto& p : Programs())
    if (Lower(p.name) == Lower(name)) {
      p.entry = std::move(entry);
      p.exePath = path;
      return;
    }
  Programs().push_back(ProgramInfo{name, path, std::move(entry)});
}

void UnregisterProgram(const std::string& name) {
  std::lock_guard<std::mutex> g(g_programsMu);
  Programs().remove_if([&](const ProgramInfo& p) { return Lower(p.name) == Lower(name); });
}

const ProgramInfo* FindProgram(const std::string& nameOrPath) {
  std::string key = nameOrPath;
  size_t slash = key.find_last_of("\\/");
  if (slash != std::string::npos) key = key.substr(slash + 1);
  key = Lower(key);
  // Folder and extension are stripped, so D:\Tools\Setup.EXE looks for setup. The length test
  // keeps a bare .exe from becoming an empty name.
  if (key.size() > 4 && key.compare(key.size() - 4, 4, ".exe") == 0) key.resize(key.size() - 4);
  std::lock_guard<std::mutex> g(g_programsMu);
  for (const auto& p : Programs())
    if (Lower(p.name) == key) return &p;
  return nullptr;
}

std::vector<std::string> ProgramNames() {
  std::lock_guard<std::mutex> g(g_programsMu);
  std::vector<std::string> r;
  for (const auto& p : Programs()) r.push_back(p.name);
  return r;
}

// ---------------------------------------------------------------------------
// Waitables

bool MutexObject::Acquire(ThreadState* t) {
  // Returns true when the last owner ended while holding the mutex; the flag is cleared, so one
  // acquirer is told. Whether another thread owns the mutex is not tested here: the caller must
  // have made sure that it is free or already its own.
  bool wasAbandoned = abandoned;
  abandoned = false;
  if (owner == t) {
    ++recursion;
    return false;
  }
  owner = t;
  recursion = 1;
  return wasAbandoned;
}

bool ThreadObject::IsSignaled(const ThreadState*) const { return thread->ended; }
bool ProcessObject::IsSignaled(const ThreadState*) const { return process->ended; }

DWORD ProcessRightsOn(const Process* caller, const Process& target) {
  constexpr DWORD kAll = 0x001FFFFF;
  constexpr DWORD kAsk = 0x00100000 | 0x1000;  // SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
  // A process has full rights on itself, as has an administrator or a caller without a process.
  // Otherwise the account names must match regardless of case, an empty one standing for the
  // logged-on user; another account gets 0. On an administrator's program of the same account the
  // result is 0x00101000: it may be waited for and queried, but not ended.
  if (!caller || caller->id == target.id || caller->administrator) return kAll;
  const std::string& loggedOn = TheMachine().Get<Os>().LoggedOnUser().name;
  if (!EqualNoCase(caller->user.empty() ? loggedOn : caller->user, target.user.empty() ? loggedOn : target.user))
    return 0;
  return target.administrator ? kAsk : kAll;
}

// ---------------------------------------------------------------------------
// Kernel

Kernel& TheKernel() { return TheMachine().Get<Kernel>(); }

Kernel::Kernel(Machine& m) : clock(m.Get<Clock>()), handles(m.Get<Handles>()) {
  std::lock_guard<std::mutex> g(g_kernelMu);
  g_kernel = this;
  generation_ = ++g_generation;
  auto d = std::make_shared<Window>();
  d->hwnd = desktop = reinterpret_cast<HWND>(nextHwnd_);
  nextHwnd_ += 2;
  windows[desktop] = d;
  auto dialogClass = std::make_shared<WindowClass>();
  dialogClass->name = "#32770";
  dialogClass->style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  dialogClass->proc = DefDlgProcA;
  dialogClass->wndExtra = DLGWINDOWEXTRA;
  dialogClass->atom = 0x8002;
  classes.push_back(dialogClass);
}

void Kernel::Configure(const Description& d) {
  if (const Section* s = d.First("display")) {
    screenWidth = static_cast<int>(s->GetInt("width", screenWidth));
    screenHeight = static_cast<int>(s->GetInt("height", screenHeight));
    // Read after height, so the default follows the configured one: height=600 without workbottom
    // gives 570.
    workBottom = static_cast<int>(s->GetInt("workbottom", screenHeight - 30));
  } else {
    workBottom = screenHeight - 30;
  }
  windows[desktop]->rect = RECT{0, 0, screenWidth, screenHeight};
}

Kernel::~Kernel() {
  Shutdown();
  {
    // A process and its UI thread point at each other.
    std::lock_guard<std::mutex> lk(mu);
    for (auto& [id, p] : processes) p->uiThread.reset();
    threads.clear();
    timeWakes_.clear();
    mmThread_.reset();
  }
  std::lock_guard<std::mutex> g(g_kernelMu);
  if (g_kernel == this) g_kernel = nullptr;
}

DWORD Kernel::NewId() {
  nextId_ += 4;
  return nextId_;
}

uint64_t Kernel::Now() const { return clock.NowMs(); }
bool Kernel::IsVirtual() const { return clock.IsVirtual(); }

std::shared_ptr<ThreadState> Kernel::SelfLocked() {
  // A state from an earlier kernel fails the generation test and is replaced. The new one is not
  // counted, so a thread the kernel did not make does not hold the clock back merely by running.
  if (t_self.state && t_self.generation == generation_) return t_self.state;
  auto t = std::make_shared<ThreadState>();
  t->id = NewId();
  t->counted = false;
  t->running = false;
  t->name = "outside";
  if (Process* p = CurrentProcess()) {
    auto it = processes.find(p->id);
    if (it != processes.end() && it->second.get() == p) t->process = it->second;
  }
  threads[t->id] = t;
  t_self.state = t;
  t_self.generation = generation_;
  return t;
}

std::shared_ptr<ThreadState> Kernel::Self() {
  std::lock_guard<std::mutex> lk(mu);
  return SelfLocked();
}

std::shared_ptr<ThreadState> Kernel::SelfIfAny() {
  if (t_self.state && t_self.generation == generation_) return t_self.state;
  return nullptr;
}

std::shared_ptr<ProcessState> Kernel::SelfProcess() {
  Process* p = CurrentProcess();
  if (!p) return nullptr;
  std::lock_guard<std::mutex> lk(mu);
  auto it = processes.find(p->id);
  if (it != processes.end() && it->second.get() == p) return it->second;
  return nullptr;
}

std::shared_ptr<ThreadState> Kernel::FindThreadLocked(DWORD id) {
  auto it = threads.find(id);
  return it == threads.end() ? nullptr : it->second;
}

std::shared_ptr<ProcessState> Kernel::FindProcess(DWORD id) {
  std::lock_guard<std::mutex> lk(mu);
  auto it = processes.find(id);
  return it == processes.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<ProcessState>> Kernel::Processes() {
  std::lock_guard<std::mutex> lk(mu);
  std::vector<std::shared_ptr<ProcessState>> r;
  for (auto& [id, p] : processes) r.push_back(p);
  return r;
}

// ---------------------------------------------------------------------------
// Scheduling

void Kernel::WakeThread(ThreadState& t) {
  t.blocked = false;
  t.timeHeld = false;
  if (t.counted && !t.running) {
    t.running = true;
    ++busy_;
  }
  // Busy again from the moment it is woken, so the clock cannot move before
  // it runs.
  busy_ += t.lentBusy;
  t.lentBusy = 0;
  t.cv.notify_all();
}

// Needs mu held. Evaluates the stored conditions of blocked threads on the caller's thread and
// wakes those that can go on or must die. Call it after a change that may end someone's wait;
// otherwise the sleeper is found late, by the poll in wall mode or by Drive's own check before
// time moves.
void Kernel::Recheck() {
  uint64_t now = Now();
  for (auto& [id, t] : threads) {
    if (!t->blocked) continue;
    bool dying = shuttingDown || (t->process && t->process->terminating);
    if (dying) {
      WakeThread(*t);
      continue;
    }
    // Its turn comes from the driver.
    if (t->timeHeld) continue;
    if (now >= t->deadline || (t->ready && t->ready())) WakeThread(*t);
  }
}

// Called right after the clock moved: what is now due is queued in timeWakes_ instead of woken at
// once, and timeHeld makes Recheck leave it alone. Threads 8, 16 and 12, waiting since 100, 50 and
// 100, are queued as 16, 8, 12. Threads that must die are woken without queueing.
void Kernel::HoldTimeWakes() {
  uint64_t now = Now();
  std::vector<std::shared_ptr<ThreadState>> woken;
  for (auto& [id, t] : threads) {
    if (!t->blocked || t->timeHeld) continue;
    bool dying = shuttingDown || (t->process && t->process->terminating);
    if (dying) {
      WakeThread(*t);
      continue;
    }
    if (now >= t->deadline || (t->ready && t->ready())) woken.push_back(t);
  }
  // A fixed order, so that a run is repeatable whatever the host's scheduler
  // does: who began waiting first, then who was made first.
  std::sort(woken.begin(), woken.end(), [](const auto& a, const auto& b) {
    return a->waitSinceMs != b->waitSinceMs ? a->waitSinceMs < b->waitSinceMs : a->id < b->id;
  });
  for (auto& t : woken) {
    t->timeHeld = true;
    timeWakes_.push_back(t);
  }
}

// Releases at most one queued thread. Drive calls again once busy_ is back at zero, so the first
// has ended or waits again before the next starts.
bool Kernel::WakeNextHeld() {
  while (!timeWakes_.empty()) {
    std::shared_ptr<ThreadState> t = timeWakes_.front();
    timeWakes_.pop_front();
    if (!t->timeHeld) continue;  // woken otherwise meanwhile
    t->timeHeld = false;
    if (t->blocked && !t->ended) {
      WakeThread(*t);
      return true;
    }
  }
  return false;
}

// Considers strictly later moments: a timer already due but not yet collected would give the
// present, and Drive would loop without the clock moving. At 1000, with timers at 1000 and 1250
// and a wait limit of 1100, the result is 1100; UINT64_MAX means nothing is due.
uint64_t Kernel::NextDue() {
  uint64_t now = Now();
  uint64_t next = UINT64_MAX;
  for (const auto& tm : timers)
    if (tm.due > now) next = std::min(next, tm.due);
  for (const auto& tm : mmTimers)
    if (tm.due > now) next = std::min(next, tm.due);
  for (const auto& [id, t] : threads)
    if (t->blocked && t->deadline != UINT64_MAX && t->deadline > now) next = std::min(next, t->deadline);
  return next;
}

// Lets a thread that is not waiting notice that it must end. In a thread made by StartThread the
// ProcessExit thrown here is caught there or in StartEntry and becomes the exit code; a thread the
// kernel did not make just returns.
void Kernel::CheckAlive() {
  std::shared_ptr<ThreadState> t = SelfIfAny();
  if (!t) return;
  std::unique_lock<std::mutex> lk(mu);
  bool dying = shuttingDown || (t->process && t->process->terminating);
  if (dying && t->counted && std::uncaught_exceptions() == 0)
    throw ProcessExit{t->process ? t->process->exitCode : 0};
}

// Returns true once ready() holds and false when the deadline passes; UINT64_MAX sets no limit. lk
// must hold mu, which is released during the sleep. ready runs with mu held and possibly on
// another thread, from Recheck or HoldTimeWakes, so it must neither lock mu nor depend on the
// calling thread. It is tested before the deadline, so a wait that comes true exactly at its limit
// succeeds.
bool Kernel::Block(std::unique_lock<std::mutex>& lk, const std::function<bool()>& ready, uint64_t deadline) {
  std::shared_ptr<ThreadState> self = SelfLocked();
  ThreadState& t = *self;
  auto dying = [&] { return shuttingDown || (t.process && t.process->terminating); };
  for (;;) {
    if (dying()) {
      // Kernel-made threads unwind; a thread the kernel did not make only
      // sees its wait fail. Never throw while a stack is already unwinding.
      if (t.counted && std::uncaught_exceptions() == 0) throw ProcessExit{t.process ? t.process->exitCode : 0};
      return false;
    }
    if (ready()) return true;
    if (Now() >= deadline) return false;
    // If the driver slept here, nobody would move the virtual clock, so it runs the others until
    // its own condition holds.
    if (IsVirtual() && IsDriverThread()) return Drive(lk, &t, ready, deadline);

    t.blocked = true;
    t.ready = ready;
    t.deadline = deadline;
    t.waitSinceMs = Now();
    // From here the thread no longer holds the clock back: with two threads busy, busy_ goes 2, 1,
    // 0 as both block, and the last one notifies the driver.
    if (t.counted && t.running) {
      t.running = false;
      --busy_;
    }
    // A thread that holds a scope of its own for its work does none while
    // it waits for others.
    if (t.busyScopes > 0 && t.lentBusy == 0) {
      t.lentBusy = t.busyScopes;
      busy_ -= t.lentBusy;
    }
    if (busy_ == 0) idleCv_.notify_all();
    while (t.blocked) {
      if (IsVirtual()) {
        t.cv.wait(lk);
      } else {
        uint64_t now = Now();
        auto wait = kWallPoll;
        if (deadline > now && deadline - now < static_cast<uint64_t>(kWallPoll.count()))
          wait = std::chrono::milliseconds(deadline - now);
        t.cv.wait_for(lk, wait);
        if (t.blocked && (dying() || ready() || Now() >= deadline)) WakeThread(t);
      }
    }
    // The condition may refer to locals of the caller's frame, so the stored copy must go before
    // Block returns.
    t.ready = nullptr;
    t.deadline = UINT64_MAX;
    if (t.counted && !t.running) {
      t.running = true;
      ++busy_;
    }
  }
}

// Called with mu held through lk. Each round waits for busy_ to reach zero, releases one held
// thread if there is one, tests the caller's condition and deadline, and only then moves time. The
// caller's own share of busy_ is set aside, or zero could not be reached, and each return gives it
// back through restore. False means that the limit passed, that nothing can happen any more, or
// shutdown.
bool Kernel::Drive(std::unique_lock<std::mutex>& lk, ThreadState* self, const std::function<bool()>& ready,
                   uint64_t deadline) {
  bool wasRunning = self && self->counted && self->running;
  if (wasRunning) {
    self->running = false;
    if (--busy_ == 0) idleCv_.notify_all();
  }
  auto restore = [&] {
    if (wasRunning) {
      self->running = true;
      ++busy_;
    }
  };
  for (;;) {
    idleCv_.wait(lk, [&] { return busy_ == 0 || shuttingDown; });
    if (shuttingDown) {
      restore();
      return false;
    }
    // Everything due at this instant runs, one thread at a time, before
    // the driver looks at its own condition or moves the clock on.
    if (WakeNextHeld()) continue;
    if (ready()) {
      restore();
      return true;
    }
    uint64_t now = Now();
    if (now >= deadline) {
      restore();
      return false;
    }
    // Every thread has said it waits; make sure none of them is in fact
    // runnable before time moves. A thread whose wait came true without the
    // change being announced would otherwise sleep through the jump, and a
    // wait limit (WaitForExit's, a retry's) would be used up while it could
    // still run.
    Recheck();
    if (busy_ != 0) continue;
    // Time does not jump past the caller's deadline: with an event at 1500 and a deadline of 1200
    // it stops at 1200, and the driver gives up there unless ready() has come true.
    uint64_t next = std::min(NextDue(), deadline);
    if (next == UINT64_MAX) {
      std::fprintf(stderr,
                   "platform: the test thread waits for something that cannot happen any more "
                   "(every thread is idle and nothing is due):\n%s",
                   DescribeThreads().c_str());
      restore();
      return false;
    }
    clock.AdvanceTo(next);
    HoldTimeWakes();
  }
}

// Waits for the other threads without moving the clock. A counted caller sets its own share of
// busy_ aside, as it would otherwise wait for itself.
void Kernel::WaitIdle() {
  std::unique_lock<std::mutex> lk(mu);
  std::shared_ptr<ThreadState> self = SelfIfAny();
  bool wasRunning = self && self->counted && self->running;
  if (wasRunning) {
    self->running = false;
    if (--busy_ == 0) idleCv_.notify_all();
  }
  idleCv_.wait(lk, [&] { return busy_ == 0 || shuttingDown; });
  if (wasRunning) {
    self->running = true;
    ++busy_;
  }
}

void Kernel::RunFor(uint64_t ms) {
  if (!IsVirtual()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  {
    std::unique_lock<std::mutex> lk(mu);
    uint64_t deadline = Now() + ms;
    std::shared_ptr<ThreadState> self = SelfIfAny();
    // The driver advances time itself; a host thread that is not the driver
    // would wait forever here.
    if (!IsDriverThread()) SetDriver(std::this_thread::get_id());
    Drive(lk, self.get(), [] { return false; }, deadline);
    // Drive returns early only when the machine shuts down.
    if (Now() < deadline) {
      clock.AdvanceTo(deadline);
      Recheck();
    }
  }
  WaitIdle();
}

bool Kernel::RunUntil(const std::function<bool()>& ready, uint64_t maxMs) {
  bool ok;
  if (!IsVirtual()) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (;;) {
      {
        std::lock_guard<std::mutex> lk(mu);
        if (ready()) return true;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  {
    std::unique_lock<std::mutex> lk(mu);
    if (!IsDriverThread()) SetDriver(std::this_thread::get_id());
    uint64_t now = Now();
    // Caps the sum instead of letting it wrap: at 1000 with maxMs UINT64_MAX, plain addition would
    // give 999, a deadline already past.
    uint64_t deadline = maxMs >= UINT64_MAX - now ? UINT64_MAX : now + maxMs;
    std::shared_ptr<ThreadState> self = SelfIfAny();
    ok = Drive(lk, self.get(), ready, deadline);
  }
  WaitIdle();
  return ok;
}

bool Kernel::WaitMessageUntil(uint64_t deadline) {
  std::unique_lock<std::mutex> lk(mu);
  std::shared_ptr<ThreadState> self = SelfLocked();
  return Block(lk, [&] { return HasMessage(*self, nullptr, 0, 0); }, deadline);
}

Kernel::BusyScope::BusyScope() {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  ++k.busy_;
}

// Ties the count to the thread that opens the scope, so that Block can lend it back while that
// thread waits. The plain BusyScope keeps its count even then, and the clock stands still until it
// is destroyed.
Kernel::BusyScope::BusyScope(Owner) {
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  owner_ = k.SelfLocked();
  ++owner_->busyScopes;
  ++k.busy_;
}

Kernel::BusyScope::~BusyScope() {
  Machine* m = Machine::Current();
  if (!m) return;
  Kernel& k = m->Get<Kernel>();
  std::lock_guard<std::mutex> lk(k.mu);
  if (owner_) {
    --owner_->busyScopes;
    // Given back while its owner waits: nothing to take back now.
    if (owner_->lentBusy > 0) {
      // With two scopes lent, closing one leaves lentBusy at 1, so WakeThread adds 1 to busy_, not
      // 2.
      --owner_->lentBusy;
      return;
    }
  }
  if (--k.busy_ == 0) k.idleCv_.notify_all();
}

std::string Kernel::DescribeThreads() {
  std::ostringstream out;
  for (const auto& [id, t] : threads) {
    out << "  thread " << id << " (" << t->name;
    if (t->process) out << " of " << t->process->name;
    out << "): " << (t->blocked ? "waiting" : (t->running ? "running" : "outside"));
    if (t->blocked && t->deadline != UINT64_MAX) out << " until " << t->deadline;
    out << ", " << t->posted.size() << " posted, " << t->sent.size() << " sent\n";
  }
  return out.str();
}

// ---------------------------------------------------------------------------
// Processes and threads

std::shared_ptr<ThreadState> Kernel::StartThread(const std::shared_ptr<ProcessState>& process,
                                                 std::function<DWORD()> fn, bool suspended,
                                                 const std::string& name) {
  auto t = std::make_shared<ThreadState>();
  {
    std::lock_guard<std::mutex> lk(mu);
    t->id = NewId();
    t->process = process;
    t->counted = true;
    t->running = true;
    t->name = name;
    t->suspendCount = suspended ? 1 : 0;
    ++busy_;  // busy from now, so the clock cannot move before it starts
    threads[t->id] = t;
  }
  uint64_t gen = generation_;
  auto body = [this, t, fn = std::move(fn), gen] {
    t_self.state = t;
    t_self.generation = gen;
    SetCurrentProcess(t->process.get());
    DWORD code = 0;
    try {
      {
        // StartEntry holds startMu_ until uiThread is set; the new thread passes through the lock
        // and drops it at once.
        std::lock_guard<std::mutex> wait(startMu_);
      }
      {
        std::unique_lock<std::mutex> lk(mu);
        // A suspended thread waits here until suspendCount is zero; one whose process is already
        // ending throws ProcessExit and never calls fn.
        Block(lk, [&] { return t->suspendCount == 0; }, UINT64_MAX);
      }
      code = fn();
    } catch (const ThreadExit& e) {
      code = e.code;
    } catch (const ProcessExit&) {
      code = t->process ? static_cast<DWORD>(t->process->exitCode) : 0;
    } catch (const std::exception& e) {
      ReportEscaped("a thread function", e.what());
      code = 1;
    } catch (...) {
      ReportEscaped("a thread function", "an unknown exception");
      code = 1;
    }
    EndThread(t, code);
    SetCurrentProcess(nullptr);
    t_self.state.reset();
  };
  std::thread th;
  try {
    th = std::thread(std::move(body));
  } catch (const std::system_error&) {
    // The host could not make the thread (out of threads or memory under
    // load): it ends before it starts, and its busy count goes back, or every
    // later wait would hang on a thread that never runs.
    std::lock_guard<std::mutex> lk(mu);
    threads.erase(t->id);
    t->ended = true;
    t->exitCode = 1;
    t->running = false;
    if (--busy_ == 0) idleCv_.notify_all();
    Recheck();
    return t;
  }
  std::lock_guard<std::mutex> lk(mu);
  osThreads_.push_back(std::move(th));
  return t;
}

void Kernel::EndThread(const std::shared_ptr<ThreadState>& t, DWORD code) {
  std::vector<HWND> mine;
  std::lock_guard<std::mutex> lk(mu);
  // A mutex still held becomes free but is marked abandoned, which the next Acquire reports. The
  // owner test skips those this thread no longer owns.
  for (auto& weak : t->ownedMutexes)
    if (auto m = weak.lock())
      if (m->owner == t.get()) {
        m->owner = nullptr;
        m->recursion = 0;
        m->abandoned = true;
      }
  t->ownedMutexes.clear();
  // Windows of a thread that ends go without their procedures being called.
  for (auto& [h, w] : windows)
    if (w->threadId == t->id && !w->parent) mine.push_back(h);
  for (HWND h : mine) {
    std::vector<HWND> stack{h};
    std::vector<HWND> order;
    while (!stack.empty()) {
      HWND x = stack.back();
      stack.pop_back();
      order.push_back(x);
      if (auto w = FindWindowLocked(x))
        for (HWND c : w->children) stack.push_back(c);
    }
    // order lists a parent before its children, so going backwards removes the children first: a
    // frame with one button is listed as frame, button and removed as button, frame.
    for (auto it = order.rbegin(); it != order.rend(); ++it) RemoveWindowLocked(*it);
  }
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& tm) { return tm.threadId == t->id; }),
               timers.end());
  // Messages sent to it get no answer; a call (Host::RunOn) learns that it
  // never ran.
  for (auto& s : t->sent) {
    if (s->call && !s->error)
      s->error = std::make_exception_ptr(std::runtime_error("RunOn: the process ended before the call ran"));
    s->done = true;
  }
  t->sent.clear();
  t->ended = true;
  t->exitCode = code;
  t->blocked = false;
  // The process object is signalled with its UI thread's end, in the same
  // step, so that no one sees an idle machine with the process half-ended.
  if (t->process && t->process->uiThread == t) {
    t->process->ended = true;
    t->process->exited = true;
  }
  if (t->running) {
    t->running = false;
    --busy_;
  }
  threads.erase(t->id);
  // Must come before the idle test: a thread that waited for this one is woken and counted now, so
  // the driver does not see a false zero.
  Recheck();
  if (busy_ == 0) idleCv_.notify_all();
}

std::shared_ptr<ProcessState> Kernel::StartProcess(const std::string& name, const std::string& args,
                                                   const StartOptions& options) {
  const ProgramInfo* info = FindProgram(name);
  if (!info) return nullptr;
  return StartEntry(info->name, options.exePath.empty() ? info->exePath : options.exePath, args, info->entry,
                    options);
}

namespace {
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string("C:") : path.substr(0, slash);
}

struct Token {
  std::string user;
  bool administrator = false;
};

// Without this every program ran with administrator rights, whoever started
// it: a guest's or a standard user's child, or the swapper they started,
// could end or start another account's programs as an administrator.
Token TokenFor(const StartOptions& options) {
  const Os& os = TheMachine().Get<Os>();
  Token t;
  const Process* parent = CurrentProcess();
  // With no user named, a child inherits its starter's account and rights. A named user, or a
  // start from outside any process, gets the account's own rights: administrator if the account is
  // an elevated administrator and no guest, and not if it is unknown.
  if (options.user.empty() && parent) {
    t.user = parent->user.empty() ? os.LoggedOnUser().name : parent->user;
    t.administrator = parent->administrator;
  } else {
    t.user = options.user.empty() ? os.LoggedOnUser().name : options.user;
    const UserAccount* account = os.FindUser(t.user);
    t.administrator = account && account->admin && account->elevated && !account->guest;
  }
  // A negative value leaves the rights as found; 0 denies and a higher value grants them.
  if (options.administrator >= 0) t.administrator = options.administrator != 0;
  return t;
}
}  // namespace

std::shared_ptr<ProcessState> Kernel::StartEntry(const std::string& name, const std::string& exePath,
                                                 const std::string& args,
                                                 std::function<int(const std::string&)> entry,
                                                 const StartOptions& options) {
  const Token token = TokenFor(options);
  auto p = std::make_shared<ProcessState>();
  {
    std::lock_guard<std::mutex> lk(mu);
    p->id = NewId();
    p->name = name;
    p->exePath = exePath;
    p->commandLine = args;
    p->currentDirectory = options.currentDirectory.empty() ? FolderOf(exePath) : options.currentDirectory;
    p->user = token.user;
    p->administrator = token.administrator;
    p->startMs = Now();
    p->fullCommandLine = "\"" + exePath + "\"" + (args.empty() ? "" : " " + args);
    p->entry = entry;
    processes[p->id] = p;
  }
  // Body of the UI thread. It catches everything itself, so that EndProcess runs on each way out,
  // before StartThread's body calls EndThread and thereby marks the process ended.
  auto fn = [this, p]() -> DWORD {
    int code = 0;
    try {
      code = p->entry ? p->entry(p->commandLine) : 0;
    } catch (const ProcessExit& e) {
      code = e.code;
    } catch (const ThreadExit& e) {
      code = static_cast<int>(e.code);
    } catch (const std::exception& e) {
      ReportEscaped("a program's entry", e.what());
      code = 1;
    } catch (...) {
      ReportEscaped("a program's entry", "an unknown exception");
      code = 1;
    }
    {
      std::lock_guard<std::mutex> lk(mu);
      // The code given to Terminate wins over whatever the entry returned or threw.
      if (p->terminating) code = p->exitCode;
    }
    EndProcess(p, code);
    return static_cast<DWORD>(code);
  };
  // The UI thread must be known before it runs (it looks itself up).
  std::lock_guard<std::mutex> startLock(startMu_);
  p->uiThread = StartThread(p, fn, false, "UI");
  std::lock_guard<std::mutex> lk(mu);
  // The new thread is still held at startMu_, so it can have ended only if the host could not
  // create it. EndThread does not run in that case, so the process is marked ended here.
  if (p->uiThread->ended && !p->ended) {
    p->exitCode = 1;
    p->ended = p->exited = true;
    Recheck();
  }
  return p;
}

// Makes the calling thread the UI thread of a new process; no host thread is started, and the
// program need not be registered. The thread now counts in busy_, so the virtual clock stands
// still until it waits or detaches. Detach works on the calling thread's state, so it has to be
// called on this same thread.
std::shared_ptr<ProcessState> Kernel::Attach(const std::string& name, const StartOptions& options) {
  const ProgramInfo* info = FindProgram(name);
  std::string exe = !options.exePath.empty() ? options.exePath
                    : info                   ? info->exePath
                                             : "C:\\Program Files\\Korvel\\" + name + ".exe";
  const Token token = TokenFor(options);
  auto p = std::make_shared<ProcessState>();
  auto t = std::make_shared<ThreadState>();
  std::lock_guard<std::mutex> lk(mu);
  p->id = NewId();
  p->name = name;
  p->exePath = exe;
  p->currentDirectory = options.currentDirectory.empty() ? FolderOf(exe) : options.currentDirectory;
  p->user = token.user;
  p->administrator = token.administrator;
  p->startMs = Now();
  p->fullCommandLine = "\"" + exe + "\"";
  processes[p->id] = p;
  // The calling thread's old state (if any) stays for what it still holds.
  t->id = NewId();
  t->process = p;
  t->counted = true;
  t->running = true;
  t->name = "test";
  ++busy_;
  threads[t->id] = t;
  p->uiThread = t;
  t_self.state = t;
  t_self.generation = generation_;
  SetCurrentProcess(p.get());
  return p;
}

void Kernel::Detach() {
  std::shared_ptr<ThreadState> t = SelfIfAny();
  if (!t || !t->process || t->process->uiThread != t) return;
  std::shared_ptr<ProcessState> p = t->process;
  int code;
  {
    std::lock_guard<std::mutex> lk(mu);
    code = p->exitCode;
  }
  // In this order because EndThread marks the process ended: whoever waits for that finds its
  // windows and handles already gone.
  EndProcess(p, code);
  EndThread(t, static_cast<DWORD>(code));
  SetCurrentProcess(nullptr);
  t_self.state.reset();
}

void Kernel::Terminate(const std::shared_ptr<ProcessState>& p, int code) {
  std::lock_guard<std::mutex> lk(mu);
  if (p->terminating || p->ended) return;
  p->terminating = true;
  p->exitCode = code;
  // Nothing is stopped by force: counted threads asleep in Block wake and throw ProcessExit, and
  // running ones do so at their next Block or CheckAlive.
  Recheck();
}

void Kernel::EndProcess(const std::shared_ptr<ProcessState>& p, int code) {
  {
    std::lock_guard<std::mutex> lk(mu);
    p->terminating = true;
    p->exitCode = code;
    DestroyProcessWindowsLocked(p->id);
    mmTimers.erase(std::remove_if(mmTimers.begin(), mmTimers.end(),
                                  [&](const MmTimer& tm) { return tm.process == p; }),
                   mmTimers.end());
    Recheck();
  }
  if (Tray* tray = TheMachine().Find<Tray>()) tray->RemoveForProcess(p->id);
  std::vector<std::function<void(DWORD)>> listeners;
  {
    std::lock_guard<std::mutex> g(listenersMu_);
    // Copied so that the listeners run with neither listenersMu_ nor mu held and may call back
    // into the kernel.
    listeners = processEndListeners_;
  }
  for (auto& l : listeners) l(p->id);
  // Comes last, so the listeners run before the process's remaining handles are closed.
  handles.CloseAllOwnedBy(p->id);
}

void Kernel::AddProcessEndListener(std::function<void(DWORD)> listener) {
  std::lock_guard<std::mutex> g(listenersMu_);
  processEndListeners_.push_back(std::move(listener));
}


void Kernel::Shutdown() {
  std::vector<std::thread> joinable;
  {
    std::lock_guard<std::mutex> lk(mu);
    shuttingDown = true;
    for (auto& [id, p] : processes) p->terminating = true;
    for (auto& [id, t] : threads)
      if (t->blocked) WakeThread(*t);
    idleCv_.notify_all();
  }
  // Threads being joined may still start others, so the list is taken again until it is empty. mu
  // is free during the joins, because an ending thread needs it in EndThread.
  for (;;) {
    {
      std::lock_guard<std::mutex> lk(mu);
      joinable.swap(osThreads_);
    }
    if (joinable.empty()) break;
    for (auto& th : joinable)
      if (th.joinable() && th.get_id() != std::this_thread::get_id()) th.join();
    joinable.clear();
  }
}

}  // namespace sim
