// The machine's kernel: processes, threads, message queues, windows, timers,
// waitable objects and the scheduler that drives the virtual clock.
//
// One big lock (`mu`) guards every piece of state below; no user code
// (window procedures, thread functions, timer callbacks) ever runs while it
// is held.
//
// Scheduling. Each simulated thread (a process's UI thread, a thread made by
// CreateThread, an attached test thread, the multimedia-timer thread) is
// either running ("busy") or blocked in a kernel wait with a readiness test.
// Whoever changes state that a blocked thread may wait for (a message posted,
// an event set, the clock moved) re-evaluates the blocked threads and marks
// the ready ones busy before releasing the lock, so "busy == 0" means that
// nothing can happen any more at the current time. On the virtual clock the
// driver (the host's thread) then moves the clock to the next due timer or
// time-out and lets everything settle again.
//
// Threads that the kernel did not make (a component's own std::thread) are
// invisible to the scheduler; while they do work that others wait for they
// hold a `Kernel::BusyScope`.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/sim/Handles.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"
#include "platform/win32/kernel.h"
#include "platform/win32/types.h"
#include "platform/win32/user.h"

namespace sim {

class Clock;
class Kernel;
struct ThreadState;
struct ProcessState;

// Thrown through a thread's stack to end its simulated process (ExitProcess,
// a terminated process, the machine shutting down). Not a std::exception, so
// that handlers catching std::exception let it pass.
struct ProcessExit {
  int code = 0;
};
// Thrown by ExitThread.
struct ThreadExit {
  DWORD code = 0;
};

// ---------------------------------------------------------------------------
// Waitable kernel objects. State is guarded by the kernel lock.
class Waitable : public KernelObject {
 public:
  virtual bool IsSignaled(const ThreadState* t) const = 0;
  // Takes the object for `t` once it is signalled (an auto-reset event
  // resets, a mutex becomes owned, a semaphore counts down); returns true
  // when the object was an abandoned mutex.
  virtual bool Acquire(ThreadState*) { return false; }
};

class EventObject : public Waitable {
 public:
  EventObject(bool manual, bool signaled) : manual(manual), signaled(signaled) {}
  bool IsSignaled(const ThreadState* t) const override { return signaled || pulsed.count(t) != 0; }
  bool Acquire(ThreadState* t) override {
    pulsed.erase(t);
    if (!manual) signaled = false;
    return false;
  }
  bool manual;
  bool signaled;
  std::set<const ThreadState*> pulsed;  // released by PulseEvent, not yet woken
};

class MutexObject : public Waitable {
 public:
  bool IsSignaled(const ThreadState* t) const override { return owner == nullptr || owner == t; }
  bool Acquire(ThreadState* t) override;
  ThreadState* owner = nullptr;
  int recursion = 0;
  bool abandoned = false;
};

class SemaphoreObject : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG max) : count(count), max(max) {}
  bool IsSignaled(const ThreadState*) const override { return count > 0; }
  bool Acquire(ThreadState*) override {
    --count;
    return false;
  }
  LONG count;
  LONG max;
};

class ThreadObject : public Waitable {
 public:
  explicit ThreadObject(std::shared_ptr<ThreadState> t) : thread(std::move(t)) {}
  bool IsSignaled(const ThreadState*) const override;
  std::shared_ptr<ThreadState> thread;
};

class ProcessObject : public Waitable {
 public:
  explicit ProcessObject(std::shared_ptr<ProcessState> p, DWORD granted = 0x001FFFFF)
      : process(std::move(p)), access(granted) {}
  bool IsSignaled(const ThreadState*) const override;
  std::shared_ptr<ProcessState> process;
  DWORD access;  // the process rights this handle was opened with
};

// The process rights `caller` may have on `target`, by their tokens: all of
// them on its own process, on a process of its user with no more rights than
// its own, and (for an administrator, who holds the debug privilege) on any
// process; only SYNCHRONIZE and PROCESS_QUERY_LIMITED_INFORMATION on its own
// user's process with administrator rights it lacks; none on another user's
// process. A thread of no process stands for the desktop's user and may do
// anything.
DWORD ProcessRightsOn(const Process* caller, const Process& target);

// ---------------------------------------------------------------------------
struct SentMessage {
  uint32_t senderProcess = 0;  // 0: a thread of no process
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void()> call;  // a closure to run on the thread instead of a message
  LRESULT result = 0;
  bool done = false;
  bool wantsReply = true;
  std::exception_ptr error;  // what `call` threw, or why it did not run, for the caller
};

struct ThreadState {
  DWORD id = 0;
  std::shared_ptr<ProcessState> process;  // null for a thread of no process
  bool counted = false;  // takes part in the virtual clock's idle test
  bool running = true;   // counted and not blocked (included in busy)
  // While blocked in a wait:
  bool blocked = false;
  std::function<bool()> ready;
  uint64_t deadline = UINT64_MAX;
  uint64_t waitSinceMs = 0;  // machine time at which the wait began
  // Woken by the clock's move and waiting its turn: the driver wakes such
  // threads one at a time, in the order they began waiting (then by id).
  bool timeHeld = false;
  std::condition_variable cv;
  // BusyScopes this thread holds for itself, and how many of them it gave
  // back to the clock while it waits in the kernel.
  int busyScopes = 0;
  int lentBusy = 0;

  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  int inSend = 0;
  std::shared_ptr<SentMessage> currentSent;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  DWORD lastMessageTime = 0;
  struct Hook {
    HHOOK handle;
    int kind;
    HOOKPROC proc;
  };
  std::vector<Hook> hooks;
  int suspendCount = 0;
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  std::vector<std::weak_ptr<MutexObject>> ownedMutexes;
  int priority = 0;
  std::string name;  // "UI", "worker", "mmtimer", "test"
};

struct ProcessState : Process {
  std::shared_ptr<ThreadState> uiThread;
  bool terminating = false;
  bool ended = false;
  uint64_t startMs = 0;
  std::string fullCommandLine;  // what GetCommandLineA returns
  std::function<int(const std::string&)> entry;
};

// ---------------------------------------------------------------------------
struct WindowClass {
  std::string name;
  uint32_t processId = 0;  // 0: seen by every process
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ATOM atom = 0;
};

// One of a window's own scroll bars (SB_HORZ, SB_VERT): shown or not, and
// its range, page and position, as SetScrollInfo left them; while the user
// drags its thumb, where the thumb is (SIF_TRACKPOS).
struct ScrollBar {
  bool shown = false;
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  bool tracking = false;
  int trackPos = 0;
  // The furthest position: the one that shows the last whole page.
  int LastPos() const { return std::max(min, max - std::max(static_cast<int>(page) - 1, 0)); }
};

// Whether a window waits for a paint. Only the kernel changes it
// (Kernel::SetInvalidLocked), which keeps its list of such windows in step,
// so that a message fetch looks at the windows that wait and not at every one.
class PaintPending {
 public:
  operator bool() const { return on_; }

 private:
  friend class Kernel;
  bool on_ = false;
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD threadId = 0;
  uint32_t processId = 0;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows made with a parent
  std::vector<HWND> children;  // z-order, first is the top
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  std::string text;
  RECT rect{};  // child: parent's client coordinates; top-level: screen
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::map<int, LONG_PTR> extra;
  std::map<std::string, HANDLE> props;
  LONG_PTR font = 0;
  LONG_PTR iconBig = 0, iconSmall = 0;
  PaintPending invalid;
  bool destroying = false;
  uint64_t serial = 0;  // creation order
  // Dialogs.
  bool isDialog = false;
  DLGPROC dlgProc = nullptr;
  LONG_PTR msgResult = 0;
  LONG_PTR dlgUser = 0;
  bool ended = false;
  INT_PTR endResult = 0;
  int baseX = 8, baseY = 16;
  std::string fontFace;
  WORD fontPoints = 0;
  WORD defId = 0;
  int messageBox = 0;  // index+1 of its MessageBoxRecord
  // Its own scroll bars, [SB_HORZ] and [SB_VERT]: a shown one takes its
  // width off the client area, on the right or at the bottom.
  ScrollBar scroll[2];
  // While the window runs a modal loop (a modal dialog, a message box): when
  // the loop began, in the kernel's modal order (the newest is highest).
  uint64_t modalSince = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  DWORD threadId = 0;
  uint64_t interval = 0;
  uint64_t due = 0;
  TIMERPROC proc = nullptr;
};

struct MmTimer {
  UINT id = 0;
  uint64_t interval = 0;
  uint64_t due = 0;
  bool periodic = false;
  LPTIMECALLBACK proc = nullptr;
  DWORD_PTR user = 0;
  UINT flags = 0;
  std::shared_ptr<ProcessState> process;
};

struct MessageBoxRecord {
  uint64_t timeMs = 0;
  uint32_t processId = 0;
  HWND owner = nullptr;
  HWND hwnd = nullptr;  // the box while it is open
  std::string text;
  std::string caption;
  UINT type = 0;
  int answer = 0;  // 0 while open
};

// A program of the suite that the machine can start as a simulated process.
struct ProgramInfo {
  std::string name;
  std::string exePath;
  std::function<int(const std::string& commandLine)> entry;
};

// Programs are registered once per OS process (not per machine), usually
// from the program's own source file.
void RegisterProgram(const std::string& name, std::function<int(const std::string&)> entry,
                     const std::string& exePath = "");
// Removes a program's registration (nothing when the name is unknown). A test
// that registers a program of its own removes it again, so that a later test
// in the same OS process does not start it where it expects an outside
// program.
void UnregisterProgram(const std::string& name);
// Looks a program up by name or by executable file name ("Corvina",
// "corvina.exe", "C:\x\Corvina.exe"), without case; null when unknown.
const ProgramInfo* FindProgram(const std::string& nameOrPath);
std::vector<std::string> ProgramNames();

// A new process gets the token of the process that starts it (its user, and
// whether Administrators is enabled), as a child does on Windows; a thread of
// no process (the test's own, the desktop's shell) starts programs as the
// machine's logged-on user. An account's token enables Administrators only
// for a member that runs elevated: never for a guest, for `admin=0`, or for
// `elevated=0`.
struct StartOptions {
  int administrator = -1;  // -1: the starter's token (see above); 0 or 1 only for a test's own setup
  std::string user;        // empty: the starter's user; another account: that account's own token
  std::string exePath;     // empty: the program's registered path
  std::string currentDirectory;
};

class Kernel : public Component {
 public:
  explicit Kernel(Machine& m);
  ~Kernel() override;
  void Configure(const Description& d) override;

  // ---- processes and threads -------------------------------------------
  // Starts a registered program (or, with a null entry, an outside program
  // that ends at once). Returns the process; null when the name is unknown.
  std::shared_ptr<ProcessState> StartProcess(const std::string& name, const std::string& args,
                                             const StartOptions& options = {});
  std::shared_ptr<ProcessState> StartEntry(const std::string& name, const std::string& exePath,
                                           const std::string& args,
                                           std::function<int(const std::string&)> entry,
                                           const StartOptions& options = {});
  // Makes the calling OS thread the UI thread of a new simulated process.
  std::shared_ptr<ProcessState> Attach(const std::string& name, const StartOptions& options = {});
  // Ends the attached process of the calling thread (windows, timers, handles).
  void Detach();
  std::shared_ptr<ProcessState> FindProcess(DWORD id);
  std::vector<std::shared_ptr<ProcessState>> Processes();
  // Asks every thread of the process to end at its next wait or message call.
  void Terminate(const std::shared_ptr<ProcessState>& p, int code);
  // Called (lock not held) with the id of each process as it ends, after its
  // windows and before its handles go: a service drops what the process
  // left registered with it. Listeners live as long as the kernel.
  void AddProcessEndListener(std::function<void(DWORD processId)> listener);
  // Starts a counted worker thread of `process` running `fn`; returns its
  // state, ended at once with exit code 1 when the host cannot make a thread.
  std::shared_ptr<ThreadState> StartThread(const std::shared_ptr<ProcessState>& process,
                                           std::function<DWORD()> fn, bool suspended,
                                           const std::string& name);

  // The calling thread's state (made on first use for threads of no process).
  std::shared_ptr<ThreadState> Self();
  std::shared_ptr<ThreadState> SelfLocked();  // with mu held
  // Whether the integrity rule (see Post) drops `msg` from the calling
  // thread's process to process `target`; with mu held.
  bool FilteredLocked(uint32_t target, UINT msg);
  // Whether the calling thread's process lacks administrator rights that
  // process `target` has (the integrity boundary, which SetWindowLong and
  // SetWindowText do not cross upward either); with mu held. Never for a
  // thread of no process or for desktop input (see DesktopInput).
  bool CrossesUpLocked(uint32_t target);
  // The calling thread's state when it has one already (never makes one).
  std::shared_ptr<ThreadState> SelfIfAny();
  std::shared_ptr<ProcessState> SelfProcess();
  std::shared_ptr<ThreadState> FindThreadLocked(DWORD id);

  // ---- scheduling ------------------------------------------------------
  // The thread that drives the virtual clock (the host's). When it blocks, it
  // moves the clock instead of waiting for others to move it.
  void SetDriver(std::thread::id id) { driver_ = id; }
  bool IsDriverThread() const { return std::this_thread::get_id() == driver_; }
  uint64_t Now() const;
  bool IsVirtual() const;
  // Blocks the calling thread (lock held) until ready() or the deadline
  // passes; true when ready. Throws ProcessExit when the thread's process is
  // ending and the machine shuts down.
  bool Block(std::unique_lock<std::mutex>& lk, const std::function<bool()>& ready, uint64_t deadline);
  // Re-evaluates blocked threads after a state change (lock held).
  void Recheck();
  // Waits until every counted thread is blocked (the caller excluded).
  void WaitIdle();
  // Moves the virtual clock forward by `ms`, delivering every timer and
  // time-out due on the way and letting all threads settle at each step.
  void RunFor(uint64_t ms);
  // Drives the clock until ready() (evaluated with mu held) or maxMs pass;
  // true when ready. Then lets every thread settle. Time moves only while no
  // thread can run, so a limit is never used up while one still could.
  bool RunUntil(const std::function<bool()>& ready, uint64_t maxMs);
  // Blocks the calling thread (driving the clock when it is the driver)
  // until a message is there for it or the clock reaches `deadline`.
  bool WaitMessageUntil(uint64_t deadline);
  // Earliest pending event strictly after now; UINT64_MAX when none (lock held).
  uint64_t NextDue();
  // Throws ProcessExit when the calling thread's process is ending.
  void CheckAlive();
  // While alive, a thread the kernel did not make counts as busy. A scope
  // made with kThisThread belongs to the thread that makes it: while that
  // thread waits in the kernel (a SendMessage to a UI thread, a wait for an
  // event) it is not busy, so a UI thread in Sleep or a timed wait still
  // wakes on time. A plain scope (e.g. a queued event's) counts until it
  // goes, whichever thread holds it.
  class BusyScope {
   public:
    enum Owner { kThisThread };
    BusyScope();
    explicit BusyScope(Owner);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    std::shared_ptr<ThreadState> owner_;
  };
  // A description of every thread for diagnostics (lock held).
  std::string DescribeThreads();

  // ---- waits -----------------------------------------------------------
  DWORD WaitFor(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD ms, DWORD wakeMask);
  std::shared_ptr<Waitable> FindNamed(const std::string& name);
  void AddNamed(const std::string& name, const std::shared_ptr<Waitable>& object);

  // ---- messages --------------------------------------------------------
  // Posting and sending follow Windows' integrity rule: a process without
  // administrator rights reaches the windows and threads of a process that
  // runs with them only with messages that change nothing (WM_NULL, WM_MOVE,
  // WM_SIZE, WM_GETTEXT, WM_GETTEXTLENGTH, WM_GETHOTKEY, WM_GETICON,
  // WM_RENDERFORMAT, WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN, WM_THEMECHANGED);
  // any other is dropped with ERROR_ACCESS_DENIED (Post and PostToThread
  // return false; Send returns 0 and reports it as timed out). A thread of
  // no process (the test's own, standing for the desktop user) is never
  // filtered.
  bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool PostToThread(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
  // Sends across threads (or calls directly on the owner thread).
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t timeoutMs, bool* timedOut);
  // While one is held, the calling thread's posts and sends stand for the
  // user at the desktop (the test host's clicks and keys), which the
  // integrity rule does not filter.
  class DesktopInput {
   public:
    DesktopInput();
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

   private:
    bool previous_;
  };
  // The process that sent the message the calling thread is handling (its
  // own for a message it sent itself or one posted; 0 for a thread of no
  // process).
  uint32_t MessageSenderProcess();
  // Runs fn on the thread `threadId` at its next message call and waits.
  void RunOnThread(DWORD threadId, std::function<void()> fn);
  // Retrieval for GetMessage / PeekMessage; processes sent messages first.
  bool GetNext(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait);
  // Delivers pending sent messages to the calling thread (lock not held).
  void DeliverSent();
  // Calls a window's procedure on the calling thread (lock not held).
  LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // ---- windows ---------------------------------------------------------
  std::shared_ptr<Window> FindWindowLocked(HWND hwnd);
  std::shared_ptr<Window> FindWindow(HWND hwnd);
  std::shared_ptr<WindowClass> FindClassLocked(const std::string& name, uint32_t processId);
  // Registers a class; 0 with *error set when it exists in that scope.
  ATOM RegisterClass(const WindowClass& c, DWORD* error);
  bool UnregisterClass(const std::string& name, uint32_t processId);
  // Creates the record (no messages sent yet) and links it in.
  std::shared_ptr<Window> NewWindow(const std::shared_ptr<WindowClass>& cls, DWORD exStyle, const std::string& text,
                                    DWORD style, RECT rect, HWND parent, LONG_PTR idOrMenu, HINSTANCE instance);
  // Unlinks one record (lock held); children must be gone already.
  void RemoveWindowLocked(HWND hwnd);
  // Marks the window as waiting for a paint, or no longer (lock held).
  void SetInvalidLocked(const std::shared_ptr<Window>& w, bool invalid);
  // The oldest visible window of the thread waiting for a paint that the
  // filter lets through; null when none (lock held). As on Windows, a
  // hidden window is not painted: it waits until it is shown.
  std::shared_ptr<Window> PaintDueLocked(DWORD threadId, HWND filter, UINT min, UINT max);
  // The window may have become visible, and with it its children (lock
  // held): those that wait for a paint are painted again.
  void ShownLocked(HWND hwnd);
  // The window and each of its parents have WS_VISIBLE (lock held).
  bool VisibleLocked(const Window& w);
  // Every window of a process, children before parents.
  void DestroyProcessWindowsLocked(uint32_t processId);
  std::vector<HWND> TopLevelWindows();
  // Non-client sizes of a style: frame thickness and caption height.
  static void NonClient(DWORD style, DWORD exStyle, int* frame, int* caption);
  // Screen position of the window's client origin (lock held).
  POINT ClientOriginLocked(const Window& w);
  RECT ScreenRectLocked(const Window& w);

  // ---- timers ----------------------------------------------------------
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc, DWORD* error);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  size_t TimerCount();
  UINT SetMmTimer(UINT delay, bool periodic, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags);
  bool KillMmTimer(UINT id);

  // ---- message boxes ---------------------------------------------------
  // Answers given in advance are used by the next boxes, oldest first.
  void QueueMessageBoxAnswer(int answer);
  std::vector<MessageBoxRecord> MessageBoxes();
  // Index into the records; the box gets `answer` (a button of its type).
  bool AnswerMessageBox(size_t index, int answer);

  // ---- screen ----------------------------------------------------------
  int screenWidth = 1024;
  int screenHeight = 768;
  int workBottom = 738;
  POINT cursor{0, 0};
  std::map<int, bool> keysDown;  // virtual keys a test holds down

  // ---- text views --------------------------------------------------------
  // Adds a few words of state for windows of a class (e.g. "checked").
  void SetClassDescriber(const std::string& className, std::function<std::string(HWND)> fn);
  std::string DescribeWindows();
  std::string DescribeWindow(HWND hwnd, int indent);

  // ---- shared state (guarded by mu) ------------------------------------
  std::mutex mu;
  Clock& clock;
  Handles& handles;
  std::unordered_map<DWORD, std::shared_ptr<ThreadState>> threads;
  std::map<DWORD, std::shared_ptr<ProcessState>> processes;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  // The windows waiting for a paint, oldest (lowest serial) first; those
  // found hidden wait apart until they are shown.
  std::map<uint64_t, std::shared_ptr<Window>> invalidWindows;
  std::map<uint64_t, std::shared_ptr<Window>> hiddenInvalidWindows;
  std::vector<HWND> topLevel;  // creation order
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::vector<Timer> timers;
  std::vector<MmTimer> mmTimers;
  std::vector<MessageBoxRecord> messageBoxes;
  std::deque<int> messageBoxAnswers;
  std::map<std::string, std::weak_ptr<Waitable>> named;
  std::map<std::string, std::function<std::string(HWND)>> describers;
  HWND foreground = nullptr;
  HWND updateLocked = nullptr;  // LockWindowUpdate
  UINT_PTR nextThreadTimer = 0x1000;
  UINT nextMmTimer = 1;
  uintptr_t nextHook = 0x5000;
  HWND desktop;
  uint64_t serial = 0;
  uint64_t modalLoops = 0;  // modal loops begun (Window::modalSince)
  bool shuttingDown = false;
  UINT mmRunning = 0;  // id of the multimedia callback running now

  // Ends the calling thread's bookkeeping (lock not held).
  void EndThread(const std::shared_ptr<ThreadState>& t, DWORD code);
  // Destroys the process's windows and closes its handles (lock not held).
  void EndProcess(const std::shared_ptr<ProcessState>& p, int code);
  // Stops every process and joins every thread the kernel made.
  void Shutdown();

 private:
  DWORD NewId();
  bool HasMessage(ThreadState& t, HWND filter, UINT min, UINT max);
  bool Drive(std::unique_lock<std::mutex>& lk, ThreadState* self, const std::function<bool()>& ready,
             uint64_t deadline);
  void MmThreadMain();
  void WakeThread(ThreadState& t);
  // After the clock moved: the blocked threads the move made runnable wait
  // their turn (lock held).
  void HoldTimeWakes();
  // Wakes the next held thread; false when none is left (lock held).
  bool WakeNextHeld();

  std::thread::id driver_;
  std::mutex startMu_;
  int busy_ = 0;
  std::condition_variable idleCv_;
  DWORD nextId_ = 1000;
  uintptr_t nextHwnd_ = 0x10000;
  std::vector<std::thread> osThreads_;
  std::shared_ptr<ThreadState> mmThread_;
  uint64_t generation_ = 0;
  std::deque<std::shared_ptr<ThreadState>> timeWakes_;
  std::mutex listenersMu_;
  std::vector<std::function<void(DWORD)>> processEndListeners_;
  friend class BusyScope;
};

// The kernel of the current machine.
Kernel& TheKernel();

// Marks a window as running a modal loop for the scope's life: until it
// ends, the window covers every other window of its process for the user.
class ModalLoopScope {
 public:
  explicit ModalLoopScope(HWND hwnd);
  ~ModalLoopScope();
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;

 private:
  Kernel& kernel_;
  HWND hwnd_;
  uint64_t previous_ = 0;
};

// Set by the dialog manager right before it creates a dialog window: run on
// the new record (under the kernel lock) before any message reaches it.
std::function<void(Window&)>& NextWindowSetup();

}  // namespace sim
