// Message queues, cross-thread sends, timers and waits of the kernel.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/sim/Clock.h"
#include "platform/sim/Kernel.h"
#include "platform/sim/Process.h"
#include "platform/win32/errors.h"

namespace sim {

namespace {

// Windows refuses to post beyond this many messages in one queue.
constexpr size_t kPostedLimit = 10000;

// A filter of -1 takes only messages posted to the thread itself, which have no window; a null
// filter takes all. A range of 0 to 0 means no range limit.
bool Matches(HWND msgHwnd, UINT msg, HWND filter, UINT min, UINT max) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (msgHwnd != nullptr) return false;
  } else if (filter && msgHwnd != filter) {
    return false;
  }
  if (min == 0 && max == 0) return true;
  return msg >= min && msg <= max;
}

void ReportThrow(UINT msg, const char* what) {
  std::fprintf(stderr, "platform: the handler of message 0x%04x threw: %s (the loop goes on)\n", msg, what);
}

}  // namespace

namespace {

// What Windows lets through from a lower integrity level: messages that ask
// or tell and change nothing of the receiver.
bool PassesIntegrityFilter(UINT msg) {
  switch (msg) {
    case 0x0000:  // WM_NULL
    case 0x0003:  // WM_MOVE
    case 0x0005:  // WM_SIZE
    case 0x000D:  // WM_GETTEXT
    case 0x000E:  // WM_GETTEXTLENGTH
    case 0x0033:  // WM_GETHOTKEY
    case 0x007F:  // WM_GETICON
    case 0x0305:  // WM_RENDERFORMAT
    case 0x0308:  // WM_DRAWCLIPBOARD
    case 0x030D:  // WM_CHANGECBCHAIN
    case 0x031A:  // WM_THEMECHANGED
      return true;
    default:
      return false;
  }
}

// The sender of the message a thread handles, while it handles one sent to
// it; -1 when it handles none.
thread_local int64_t t_messageFrom = -1;

// Scopes nest: a handler that sends on to another window of its thread gets its own sender back
// afterwards. The 64-bit value leaves -1 free to mean none, apart from every 32-bit process id.
class MessageFrom {
 public:
  explicit MessageFrom(uint32_t process) : previous_(t_messageFrom) { t_messageFrom = process; }
  ~MessageFrom() { t_messageFrom = previous_; }
  MessageFrom(const MessageFrom&) = delete;
  MessageFrom& operator=(const MessageFrom&) = delete;

 private:
  int64_t previous_;
};

// Set for the life of a DesktopInput on this thread; CrossesUpLocked then lets everything through.
thread_local bool t_desktopInput = false;

uint32_t CallerProcessId() {
  Process* p = CurrentProcess();
  return p ? p->id : 0;
}

}  // namespace

// Needs mu held. A window that needs painting sits in one of two maps: invalidWindows, which
// PaintDueLocked scans, or hiddenInvalidWindows, where it waits until shown. One already waiting
// there is not put back in the scanned map.
void Kernel::SetInvalidLocked(const std::shared_ptr<Window>& w, bool invalid) {
  w->invalid.on_ = invalid;
  if (!invalid) {
    invalidWindows.erase(w->serial);
    hiddenInvalidWindows.erase(w->serial);
  } else if (!hiddenInvalidWindows.count(w->serial)) {
    invalidWindows.emplace(w->serial, w);
  }
}

// A window counts as visible only if it and each parent up to the top have WS_VISIBLE. A parent
// that no longer exists ends the walk as visible.
bool Kernel::VisibleLocked(const Window& w) {
  for (const Window* x = &w; x;) {
    if (!(x->style & WS_VISIBLE)) return false;
    if (!x->parent) return true;
    const auto it = windows.find(x->parent);
    x = it == windows.end() ? nullptr : it->second.get();
  }
  return true;
}

// Finds a window of this thread that is due a WM_PAINT. Hidden ones met on the way are set aside,
// so later scans do not walk their parents again; ShownLocked brings them back.
std::shared_ptr<Window> Kernel::PaintDueLocked(DWORD threadId, HWND filter, UINT min, UINT max) {
  for (auto it = invalidWindows.begin(); it != invalidWindows.end();) {
    const std::shared_ptr<Window>& w = it->second;
    if (w->threadId != threadId || !Matches(w->hwnd, WM_PAINT, filter, min, max)) {
      ++it;
    } else if (VisibleLocked(*w)) {
      return w;
    } else {
      // The copy must come before the erase, because w refers to the map element being erased.
      hiddenInvalidWindows.emplace(it->first, w);
      it = invalidWindows.erase(it);
    }
  }
  return nullptr;
}

// Puts the window and all its descendants back among those to scan. A descendant that is still
// hidden itself does no harm: the next PaintDueLocked sets it aside again.
void Kernel::ShownLocked(HWND hwnd) {
  if (hiddenInvalidWindows.empty()) return;
  std::vector<HWND> todo{hwnd};
  while (!todo.empty()) {
    const auto it = windows.find(todo.back());
    todo.pop_back();
    if (it == windows.end()) continue;
    const std::shared_ptr<Window>& w = it->second;
    if (auto hidden = hiddenInvalidWindows.find(w->serial); hidden != hiddenInvalidWindows.end()) {
      invalidWindows.emplace(hidden->first, hidden->second);
      hiddenInvalidWindows.erase(hidden);
    }
    todo.insert(todo.end(), w->children.begin(), w->children.end());
  }
}

// The wake-up test for GetNext and WaitFor, called with mu held. It must accept the same things
// GetNext can return; otherwise a waiting thread would sleep past a message or wake for nothing.
// Sent messages and the quit flag count whatever the filter.
bool Kernel::HasMessage(ThreadState& t, HWND filter, UINT min, UINT max) {
  if (!t.sent.empty() || t.quit) return true;
  for (const MSG& m : t.posted)
    if (Matches(m.hwnd, m.message, filter, min, max)) return true;
  if (PaintDueLocked(t.id, filter, min, max)) return true;
  uint64_t now = Now();
  for (const Timer& tm : timers)
    if (tm.threadId == t.id && tm.due <= now && Matches(tm.hwnd, WM_TIMER, filter, min, max)) return true;
  return false;
}

// Runs the calls and messages other threads have sent to this one, oldest first. Call it without
// mu, as it takes the lock itself and the handlers may enter the kernel again.
void Kernel::DeliverSent() {
  std::shared_ptr<ThreadState> t = Self();
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard<std::mutex> lk(mu);
      if (t->sent.empty()) return;
      s = t->sent.front();
      t->sent.pop_front();
    }
    // Kept because a handler can itself wait in Send and deliver further messages, which nests
    // this function.
    std::shared_ptr<SentMessage> previous = t->currentSent;
    t->currentSent = s;
    ++t->inSend;
    LRESULT r = 0;
    auto finish = [&] {
      --t->inSend;
      t->currentSent = previous;
      std::lock_guard<std::mutex> lk(mu);
      // A result already given while the handler ran is kept rather than overwritten.
      if (!s->done) {
        s->result = r;
        s->done = true;
      }
      Recheck();
    };
    try {
      MessageFrom from(s->senderProcess);
      if (s->call)
        s->call();
      else
        r = CallProc(s->hwnd, s->msg, s->wParam, s->lParam);
    } catch (const ProcessExit&) {
      // The process ends inside a call: the caller learns it did not finish.
      if (s->call) s->error = std::make_exception_ptr(std::runtime_error("RunOn: the process ended during the call"));
      // The sender waits for done, so it has to be set before the exception goes on, or the sender
      // would stay blocked. The error is stored first because the sender reads it as soon as done
      // is seen.
      finish();
      throw;
    } catch (const ThreadExit&) {
      if (s->call) s->error = std::make_exception_ptr(std::runtime_error("RunOn: the thread ended during the call"));
      finish();
      throw;
    } catch (const std::exception& e) {
      if (s->call)
        s->error = std::current_exception();
      else
        ReportThrow(s->msg, e.what());
    } catch (...) {
      if (s->call)
        s->error = std::current_exception();
      else
        ReportThrow(s->msg, "an unknown exception");
    }
    finish();
  }
}

// Looks in a fixed order: sent messages, posted ones, quit, paint, then timers. Paint and timer
// messages are never queued; they are made here from the window and timer state. With remove false
// that state stays as it is, so the next call finds the same message.
bool Kernel::GetNext(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
  std::shared_ptr<ThreadState> self = Self();
  ThreadState& t = *self;
  for (;;) {
    CheckAlive();
    DeliverSent();
    std::unique_lock<std::mutex> lk(mu);
    // A message may have been sent between DeliverSent's last look and taking the lock; it still
    // goes first.
    if (!t.sent.empty()) continue;
    uint64_t now = Now();
    for (auto it = t.posted.begin(); it != t.posted.end(); ++it) {
      if (!Matches(it->hwnd, it->message, filter, min, max)) continue;
      *out = *it;
      if (remove) t.posted.erase(it);
      t.lastMessageTime = out->time;
      return true;
    }
    // Checked after the posted messages, so those that match the filter are handed out before
    // WM_QUIT.
    if (t.quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(t.quitCode), 0, static_cast<DWORD>(now), cursor};
      if (remove) t.quit = false;
      return true;
    }
    if (std::shared_ptr<Window> paint = PaintDueLocked(t.id, filter, min, max)) {
      *out = MSG{paint->hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(now), cursor};
      // The update region is taken at retrieval, so a paint handler that
      // never validates cannot keep the thread busy for ever.
      if (remove) SetInvalidLocked(paint, false);
      return true;
    }
    // Among several timers that are due, the one overdue longest wins, so a fast timer cannot
    // starve the others.
    Timer* due = nullptr;
    for (Timer& tm : timers)
      if (tm.threadId == t.id && tm.due <= now && Matches(tm.hwnd, WM_TIMER, filter, min, max) &&
          (!due || tm.due < due->due))
        due = &tm;
    if (due) {
      *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now), cursor};
      if (remove) {
        // Keep the timer's phase: a late retrieval does not shift later ticks.
        uint64_t missed = (now - due->due) / due->interval + 1;
        // With interval 100, due 1000 and now 1350, missed is 350 / 100 + 1 = 4 and the next tick
        // is at 1400. The ticks in between are dropped, not caught up.
        due->due += missed * due->interval;
      }
      t.lastMessageTime = out->time;
      return true;
    }
    if (!wait) return false;
    if (!Block(lk, [&] { return HasMessage(t, filter, min, max); }, UINT64_MAX)) return false;
  }
}

// Reads the procedure under the lock but calls it without, since mu is not recursive and window
// procedures call back into the kernel. An unknown window, the desktop and a window with no
// procedure give 0.
LRESULT Kernel::CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> lk(mu);
    auto w = FindWindowLocked(hwnd);
    if (!w || hwnd == desktop) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

Kernel::DesktopInput::DesktopInput() : previous_(t_desktopInput) { t_desktopInput = true; }
Kernel::DesktopInput::~DesktopInput() { t_desktopInput = previous_; }

bool Kernel::FilteredLocked(uint32_t target, UINT msg) {
  // Without this a standard user's program could make an administrator's
  // utility act for it (a menu command posted to its window runs with the
  // utility's rights).
  return !PassesIntegrityFilter(msg) && CrossesUpLocked(target);
}

// True only when a process without administrator rights reaches for a different one that has them.
// Calls made outside any process, or within a DesktopInput scope, do not count as crossing.
bool Kernel::CrossesUpLocked(uint32_t target) {
  Process* from = CurrentProcess();
  if (!from || t_desktopInput || from->id == target || from->administrator) return false;
  auto it = processes.find(target);
  return it != processes.end() && it->second->administrator;
}

// While a sent message is being handled this is its sender; otherwise it is the calling process,
// or 0 when there is none.
uint32_t Kernel::MessageSenderProcess() {
  return t_messageFrom >= 0 ? static_cast<uint32_t>(t_messageFrom) : CallerProcessId();
}

bool Kernel::PostToThread(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lk(mu);
  auto t = FindThreadLocked(threadId);
  if (!t || t->ended) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  if (t->process && FilteredLocked(t->process->id, msg)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The 10000th waiting message is accepted and the next one refused.
  if (t->posted.size() >= kPostedLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  t->posted.push_back(MSG{nullptr, msg, wParam, lParam, static_cast<DWORD>(Now()), cursor});
  // A thread that is not blocked needs no wake-up; it looks at its queue on its next GetNext.
  if (t->blocked) Recheck();
  return true;
}

bool Kernel::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lk(mu);
  auto w = FindWindowLocked(hwnd);
  if (!w || hwnd == desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto t = FindThreadLocked(w->threadId);
  if (!t || t->ended) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (FilteredLocked(w->processId, msg)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (t->posted.size() >= kPostedLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  t->posted.push_back(MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(Now()), cursor});
  if (t->blocked) Recheck();
  return true;
}

// Calls the procedure directly for a window of the calling thread; otherwise queues the message on
// the owner's thread and waits for the result. A timeout of UINT64_MAX waits without limit.
LRESULT Kernel::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t timeoutMs, bool* timedOut) {
  if (timedOut) *timedOut = false;
  std::unique_lock<std::mutex> lk(mu);
  auto w = FindWindowLocked(hwnd);
  if (!w || hwnd == desktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::shared_ptr<ThreadState> self = SelfLocked();
  if (w->threadId == self->id) {
    // CallProc takes mu itself, so the lock has to be released first.
    lk.unlock();
    MessageFrom own(CallerProcessId());
    return CallProc(hwnd, msg, wParam, lParam);
  }
  if (FilteredLocked(w->processId, msg)) {
    if (timedOut) *timedOut = true;
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  auto target = FindThreadLocked(w->threadId);
  if (!target || target->ended) return 0;
  auto s = std::make_shared<SentMessage>();
  s->senderProcess = CallerProcessId();
  s->hwnd = hwnd;
  s->msg = msg;
  s->wParam = wParam;
  s->lParam = lParam;
  target->sent.push_back(s);
  Recheck();
  // Fixed once, so serving other messages meanwhile does not extend the wait. The test for
  // UINT64_MAX keeps the sum from wrapping round to a moment already past.
  uint64_t deadline = timeoutMs == UINT64_MAX ? UINT64_MAX : Now() + timeoutMs;
  for (;;) {
    // Also wakes for messages sent to this thread. Without that, two threads sending to each other
    // would both wait for ever.
    bool ok = Block(lk, [&] { return s->done || !self->sent.empty(); }, deadline);
    // Tested before the timeout, so a result that arrives just at the deadline still counts.
    if (s->done) return s->result;
    if (!ok) {
      auto& q = target->sent;
      // Withdraws a message not yet taken. If the target is already handling it there is nothing
      // to remove; the handler finishes and its result is ignored, with the shared pointer keeping
      // the record alive.
      q.erase(std::remove(q.begin(), q.end(), s), q.end());
      if (timedOut) *timedOut = true;
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
    lk.unlock();
    DeliverSent();
    lk.lock();
  }
}

// Runs fn on another thread through the same queue as Send, and likewise serves this thread's own
// incoming messages while waiting. An exception from fn is carried back and thrown here, as if fn
// had been called directly.
void Kernel::RunOnThread(DWORD threadId, std::function<void()> fn) {
  std::unique_lock<std::mutex> lk(mu);
  std::shared_ptr<ThreadState> self = SelfLocked();
  if (threadId == self->id) {
    lk.unlock();
    fn();
    return;
  }
  auto target = FindThreadLocked(threadId);
  if (!target || target->ended) throw std::runtime_error("RunOn: the thread has ended");
  auto s = std::make_shared<SentMessage>();
  s->call = std::move(fn);
  target->sent.push_back(s);
  Recheck();
  for (;;) {
    bool ok = Block(lk, [&] { return s->done || !self->sent.empty(); }, UINT64_MAX);
    if (s->done) break;
    if (!ok) {
      auto& q = target->sent;
      q.erase(std::remove(q.begin(), q.end(), s), q.end());
      throw std::runtime_error("RunOn: the thread never took the call (it does not run a message loop)");
    }
    lk.unlock();
    DeliverSent();
    lk.lock();
  }
  lk.unlock();
  if (s->error) std::rethrow_exception(s->error);
}

// ---------------------------------------------------------------------------
// Timers

UINT_PTR Kernel::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, DWORD* error) {
  std::lock_guard<std::mutex> lk(mu);
  std::shared_ptr<ThreadState> self = SelfLocked();
  // The lower bound also keeps the interval above zero, which GetNext divides by.
  uint64_t interval = std::clamp<uint64_t>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  uint64_t due = Now() + interval;
  if (hwnd) {
    auto w = FindWindowLocked(hwnd);
    if (!w || hwnd == desktop) {
      *error = ERROR_INVALID_WINDOW_HANDLE;
      return 0;
    }
    if (w->threadId != self->id) {
      *error = ERROR_ACCESS_DENIED;
      return 0;
    }
    // Setting a window's timer again under the same id changes it in place and restarts its
    // countdown; no second timer is made.
    for (Timer& tm : timers)
      if (tm.hwnd == hwnd && tm.id == id) {
        tm.interval = interval;
        tm.due = due;
        tm.proc = proc;
        // Zero would read as failure, so id 0 is answered with 1. The timer itself is stored under
        // 0, and WM_TIMER carries that id.
        return id == 0 ? 1 : id;
      }
    timers.push_back(Timer{hwnd, id, self->id, interval, due, proc});
    return id == 0 ? 1 : id;
  }
  if (id != 0)
    for (Timer& tm : timers)
      if (!tm.hwnd && tm.id == id && tm.threadId == self->id) {
        tm.interval = interval;
        tm.due = due;
        tm.proc = proc;
        return id;
      }
  // A timer without a window gets a fresh id unless the caller named one of this thread's existing
  // timers; the requested number is otherwise not used.
  UINT_PTR newId = nextThreadTimer++;
  timers.push_back(Timer{nullptr, newId, self->id, interval, due, proc});
  return newId;
}

// As timer messages are made only at retrieval, a killed timer leaves no tick behind in the queue.
bool Kernel::KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> lk(mu);
  for (auto it = timers.begin(); it != timers.end(); ++it)
    if (it->hwnd == hwnd && it->id == id) {
      timers.erase(it);
      return true;
    }
  return false;
}

size_t Kernel::TimerCount() {
  std::lock_guard<std::mutex> lk(mu);
  return timers.size();
}

UINT Kernel::SetMmTimer(UINT delay, bool periodic, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags) {
  std::shared_ptr<ProcessState> process = SelfProcess();
  bool startThread = false;
  UINT id;
  {
    std::lock_guard<std::mutex> lk(mu);
    id = nextMmTimer++;
    // The process is remembered so that the callback can run as its owner on the shared timer
    // thread.
    mmTimers.push_back(MmTimer{id, delay, Now() + delay, periodic, proc, user, flags, process});
    if (!mmThread_) startThread = true;
    Recheck();
  }
  if (startThread) {
    auto t = StartThread(nullptr, [this]() -> DWORD {
      MmThreadMain();
      return 0;
    }, false, "mmtimer");
    std::lock_guard<std::mutex> lk(mu);
    mmThread_ = t;
  }
  return id;
}

bool Kernel::KillMmTimer(UINT id) {
  std::unique_lock<std::mutex> lk(mu);
  auto it = std::find_if(mmTimers.begin(), mmTimers.end(), [&](const MmTimer& t) { return t.id == id; });
  if (it == mmTimers.end()) return false;
  bool synchronous = it->flags & TIME_KILL_SYNCHRONOUS;
  mmTimers.erase(it);
  // A synchronous kill returns only once a callback already running is done
  // (unless it is the callback itself that kills its timer).
  if (synchronous && mmRunning == id && !(mmThread_ && SelfLocked() == mmThread_))
    Block(lk, [&] { return mmRunning != id; }, UINT64_MAX);
  return true;
}

// The one thread that runs multimedia timer callbacks. It sleeps until the earliest due time,
// collects the ids that are due and runs them one after another, so a slow callback delays the
// rest.
void Kernel::MmThreadMain() {
  std::unique_lock<std::mutex> lk(mu);
  for (;;) {
    uint64_t earliest = UINT64_MAX;
    for (const auto& tm : mmTimers) earliest = std::min(earliest, tm.due);
    Block(lk, [&] {
      uint64_t now = Now();
      for (const auto& tm : mmTimers)
        if (tm.due <= now) return true;
      return false;
    }, earliest);
    if (shuttingDown) return;
    uint64_t now = Now();
    std::vector<UINT> due;
    for (const auto& tm : mmTimers)
      if (tm.due <= now) due.push_back(tm.id);
    for (UINT id : due) {
      // Looked up again by id because an earlier callback in this round may have killed the timer
      // while the lock was released.
      auto it = std::find_if(mmTimers.begin(), mmTimers.end(), [&](const MmTimer& t) { return t.id == id; });
      if (it == mmTimers.end()) continue;
      // The copy stays usable once the lock is released and the list can change.
      MmTimer tm = *it;
      if (tm.periodic) {
        uint64_t missed = (now - it->due) / it->interval + 1;
        it->due += missed * it->interval;
      } else {
        mmTimers.erase(it);
      }
      // Set before the lock goes, so a synchronous KillMmTimer sees the callback as running;
      // clearing it and calling Recheck below lets that wait end.
      mmRunning = id;
      lk.unlock();
      SetCurrentProcess(tm.process.get());
      try {
        if (tm.flags & TIME_CALLBACK_EVENT_SET)
          SetEvent(reinterpret_cast<HANDLE>(tm.proc));
        else if (tm.flags & TIME_CALLBACK_EVENT_PULSE)
          PulseEvent(reinterpret_cast<HANDLE>(tm.proc));
        else if (tm.proc)
          tm.proc(id, 0, tm.user, 0, 0);
      } catch (const ProcessExit&) {
      } catch (const std::exception& e) {
        std::fprintf(stderr, "platform: multimedia timer %u callback threw: %s\n", id, e.what());
      } catch (...) {
        std::fprintf(stderr, "platform: multimedia timer %u callback threw\n", id);
      }
      SetCurrentProcess(nullptr);
      lk.lock();
      mmRunning = 0;
      Recheck();
    }
  }
}

// ---------------------------------------------------------------------------
// Waits

DWORD Kernel::WaitFor(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD ms,
                      DWORD wakeMask) {
  std::unique_lock<std::mutex> lk(mu);
  std::shared_ptr<ThreadState> self = SelfLocked();
  ThreadState* t = self.get();
  const int count = static_cast<int>(objects.size());
  // Gives the index of the first signaled object, 0 when all were asked for and all are signaled,
  // count when only a message is waiting, and -1 for nothing yet. Objects come before messages.
  auto check = [&]() -> int {
    if (all && count > 0) {
      bool every = std::all_of(objects.begin(), objects.end(), [&](const auto& o) { return o->IsSignaled(t); });
      if (every) return 0;
    } else {
      for (int i = 0; i < count; ++i)
        if (objects[i]->IsSignaled(t)) return i;
    }
    if (wakeMask && HasMessage(*t, nullptr, 0, 0)) return count;
    return -1;
  };
  uint64_t deadline = ms == INFINITE ? UINT64_MAX : Now() + ms;
  if (!Block(lk, [&] { return check() >= 0; }, deadline)) {
    if (shuttingDown) return WAIT_FAILED;
    return WAIT_TIMEOUT;
  }
  // Still under the lock, so what ended the wait has not been taken by another thread.
  int i = check();
  if (i == count) return WAIT_OBJECT_0 + static_cast<DWORD>(count);
  auto take = [&](Waitable& o) {
    bool abandoned = o.Acquire(t);
    if (auto* m = dynamic_cast<MutexObject*>(&o)) {
      // Only the first acquisition is listed, so a mutex taken repeatedly by its owner appears
      // once in ownedMutexes.
      if (m->recursion == 1) {
        for (const auto& other : objects)
          if (other.get() == m) {
            t->ownedMutexes.push_back(std::static_pointer_cast<MutexObject>(other));
            break;
          }
      }
    }
    return abandoned;
  };
  if (all) {
    bool abandoned = false;
    // The call to take stands first on purpose: the other way round, one abandoned mutex would
    // stop the remaining objects from being acquired.
    for (const auto& o : objects) abandoned = take(*o) || abandoned;
    Recheck();
    return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
  }
  bool abandoned = take(*objects[i]);
  Recheck();
  // The index is added to the base code, so the second object gives WAIT_OBJECT_0 + 1, or
  // WAIT_ABANDONED_0 + 1 for an abandoned mutex.
  return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
}

// The table holds weak references: a name does not keep its object alive, and an entry whose
// object has gone is dropped when next looked up.
std::shared_ptr<Waitable> Kernel::FindNamed(const std::string& name) {
  auto it = named.find(name);
  if (it == named.end()) return nullptr;
  auto o = it->second.lock();
  if (!o) named.erase(it);
  return o;
}

void Kernel::AddNamed(const std::string& name, const std::shared_ptr<Waitable>& object) { named[name] = object; }

}  // namespace sim
