/*
 * Implements Win32 handles, threads, waits, synchronization objects, critical sections,
 * interlocked operations, time and thread-local slots on top of the simulated kernel. A handle is
 * turned into a shared object first; the object's signal state, owner or count is then changed
 * under the kernel's lock, k.mu, and Recheck follows a change that may let a blocked thread go on.
 * Calls that take a name ask the file sections about it before they lock k.mu, then search and add
 * under that one lock. Clock readings come from the kernel's millisecond clock, not the host's.
 * Interlocked operations and thread-local slots work without k.mu.
 */
#include "platform/win32/kernel.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/sim/Clock.h"
#include "platform/sim/FileMappings.h"
#include "platform/sim/Kernel.h"
#include "platform/win32/errors.h"
#include "platform/win32/process.h"

using sim::Kernel;
using sim::TheKernel;

namespace {

// Pseudo-handles, as on Windows.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Turns a handle into something that can be waited on, or null. A pseudo-handle is not looked up
// in the table: it gets a new wrapper around the calling thread or its process on each call, so
// compare the thread or process inside, not the wrappers. The current process can be null when the
// thread has none.
std::shared_ptr<sim::Waitable> Resolve(HANDLE h) {
  Kernel& k = TheKernel();
  if (h == kCurrentThread) {
    auto t = k.Self();
    return std::make_shared<sim::ThreadObject>(t);
  }
  if (h == kCurrentProcess) {
    if (auto p = k.SelfProcess()) return std::make_shared<sim::ProcessObject>(p);
    return nullptr;
  }
  return k.handles.Get<sim::Waitable>(h);
}

// Sections share the one namespace of named objects. Asked before the
// kernel's lock is taken: the sections' own lock is never taken inside it.
bool SectionNamed(LPCSTR name) {
  if (!name || !*name) return false;
  auto* sections = sim::TheMachine().Find<sim::FileMappings>();  // none yet: none holds the name
  return sections && sections->Exists(name);
}

// `section`: SectionNamed(name), asked before the caller took the kernel's lock.
template <class T>
std::shared_ptr<T> Named(LPCSTR name, bool section, bool* exists, bool* wrongKind) {
  *exists = false;
  *wrongKind = false;
  // Callers hold k.mu, so the lookup and a later AddNamed form one step. No name gives null with
  // wrongKind false: the Create calls then make an unnamed object and the Open calls report that
  // nothing was found.
  if (!name || !*name) return nullptr;
  Kernel& k = TheKernel();
  auto o = k.FindNamed(name);
  if (!o) {
    if (section) *exists = *wrongKind = true;
    return nullptr;
  }
  *exists = true;
  // The name is shared by all kinds of object, so a mutex found under an event's name fails this
  // cast and is reported as the wrong kind, not as absent.
  auto typed = std::dynamic_pointer_cast<T>(o);
  if (!typed) *wrongKind = true;
  return typed;
}

}  // namespace

// ---------------------------------------------------------------------------
// Handles

BOOL CloseHandle(HANDLE h) {
  // Pseudo-handles have no entry in the handle table, so closing one succeeds and changes nothing.
  if (h == kCurrentProcess || h == kCurrentThread) return TRUE;
  if (!h || h == INVALID_HANDLE_VALUE || !TheKernel().handles.Close(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Gives the same object a second handle; the process arguments and access rights are not
// consulted. Duplicating a pseudo-handle yields a real handle to the calling thread or process,
// which another thread can use to refer to it.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::KernelObject> o;
  if (source == kCurrentThread || source == kCurrentProcess)
    o = Resolve(source);
  else
    o = k.handles.GetObject(source);
  if (!o || !target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = k.handles.Add(o);
  // Closed only after the new handle exists, so the object keeps an owner throughout. The failure
  // return above leaves the source open.
  if (options & DUPLICATE_CLOSE_SOURCE) k.handles.Close(source);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Threads

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Kernel& k = TheKernel();
  // The lambda copies start and param, so it does not depend on this frame, but whatever param
  // points to must live until the thread has used it. The thread belongs to the creator's process.
  auto t = k.StartThread(k.SelfProcess(), [start, param]() -> DWORD { return start(param); },
                         (flags & CREATE_SUSPENDED) != 0, "worker");
  if (threadId) *threadId = t->id;
  return k.handles.Add(std::make_shared<sim::ThreadObject>(t));
}

// Lowers the suspend count by one, not below zero, and returns the count from before. A thread
// suspended twice returns 2, then 1, and may run only after the second call; 0 means it was not
// suspended.
DWORD ResumeThread(HANDLE thread) {
  auto o = TheKernel().handles.Get<sim::ThreadObject>(thread);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  DWORD previous = static_cast<DWORD>(o->thread->suspendCount);
  if (o->thread->suspendCount > 0) --o->thread->suspendCount;
  k.Recheck();
  return previous;
}

// Leaves by exception, so the destructors of every frame up to the handler run. A catch-all in
// between must rethrow, or the thread carries on; a noexcept function in between would end the
// program.
void ExitThread(DWORD exitCode) { throw sim::ThreadExit{exitCode}; }

BOOL TerminateThread(HANDLE, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto o = std::dynamic_pointer_cast<sim::ThreadObject>(Resolve(thread));
  if (!o || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The lock makes the ended flag and the exit code a matching pair. A thread that ended with the
  // value STILL_ACTIVE cannot be told from one still running.
  std::lock_guard<std::mutex> lk(TheKernel().mu);
  *exitCode = o->thread->ended ? o->thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId() { return TheKernel().Self()->id; }
HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto o = std::dynamic_pointer_cast<sim::ThreadObject>(Resolve(thread));
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  o->thread->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto o = std::dynamic_pointer_cast<sim::ThreadObject>(Resolve(thread));
  return o ? o->thread->priority : 0x7FFFFFFF;
}

DWORD GetThreadId(HANDLE thread) {
  auto o = std::dynamic_pointer_cast<sim::ThreadObject>(Resolve(thread));
  return o ? o->thread->id : 0;
}

// ---------------------------------------------------------------------------
// Waits

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) { return WaitForMultipleObjects(1, &h, FALSE, milliseconds); }

DWORD WaitForSingleObjectEx(HANDLE h, DWORD milliseconds, BOOL) { return WaitForSingleObject(h, milliseconds); }

// Resolves every handle before waiting, so one bad handle fails the call with nothing waited for
// or taken. The shared pointers in objects keep them alive during the wait even if another thread
// closes the handles. WaitForSingleObject comes here with an array of one.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<sim::Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto o = Resolve(handles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(o);
  }
  return TheKernel().WaitFor(objects, waitAll != FALSE, milliseconds, 0);
}

void Sleep(DWORD milliseconds) { SleepEx(milliseconds, FALSE); }

DWORD SleepEx(DWORD milliseconds, BOOL) {
  Kernel& k = TheKernel();
  // A zero sleep only gives up the processor, but still calls CheckAlive first, so a loop of
  // Sleep(0) keeps passing through the kernel.
  if (milliseconds == 0) {
    k.CheckAlive();
    std::this_thread::yield();
    return 0;
  }
  std::unique_lock<std::mutex> lk(k.mu);
  // The deadline is a point on the kernel's clock: at Now() 5000, a sleep of 250 ends at 5250. The
  // condition below is never true, so only the deadline ends the sleep, and INFINITE sets one that
  // is out of reach.
  uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : k.Now() + milliseconds;
  k.Block(lk, [] { return false; }, deadline);
  return 0;
}

// ---------------------------------------------------------------------------
// Events, mutexes, semaphores

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::EventObject> e;
  {
    // Must come before the lock on k.mu: the sections have a lock of their own, which must not be
    // taken inside the kernel's. The other Create and Open calls keep this order too.
    const bool section = SectionNamed(name);
    std::lock_guard<std::mutex> lk(k.mu);
    bool exists, wrongKind;
    e = Named<sim::EventObject>(name, section, &exists, &wrongKind);
    if (wrongKind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // For an existing event the manualReset and initialState arguments are ignored; the caller
    // gets another handle to the event as it stands.
    if (e) {
      SetLastError(ERROR_ALREADY_EXISTS);
    } else {
      e = std::make_shared<sim::EventObject>(manualReset != FALSE, initialState != FALSE);
      if (name && *name) k.AddNamed(name, e);
      SetLastError(ERROR_SUCCESS);
    }
  }
  return k.handles.Add(e);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::EventObject> e;
  {
    const bool section = SectionNamed(name);
    std::lock_guard<std::mutex> lk(k.mu);
    bool exists, wrongKind;
    e = Named<sim::EventObject>(name, section, &exists, &wrongKind);
    // Null covers both an unknown name and a name held by another kind of object; wrongKind picks
    // the error.
    if (!e) {
      SetLastError(wrongKind ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  }
  return k.handles.Add(e);
}

namespace {
// Shared body of ResetEvent (0), SetEvent (1) and PulseEvent (2). A reset needs no Recheck, since
// clearing the signal cannot release a waiter.
BOOL ChangeEvent(HANDLE event, int how) {
  Kernel& k = TheKernel();
  auto e = k.handles.Get<sim::EventObject>(event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(k.mu);
  if (how == 0) {
    e->signaled = false;
    return TRUE;
  }
  if (how == 2) {
    // A pulse releases the threads waiting right now (one of them for an
    // auto-reset event) and leaves the event reset.
    e->signaled = true;
    // Each blocked thread's own condition is tested while the event briefly counts as signaled,
    // and those that pass are noted in pulsed. The note is needed because signaled is false again
    // before the lock is released, so a waiter looking later would miss the pulse.
    for (auto& [id, t] : k.threads) {
      if (!t->blocked || !t->ready || !t->ready()) continue;
      e->pulsed.insert(t.get());
      if (!e->manual) break;
    }
    e->signaled = false;
    k.Recheck();
    return TRUE;
  }
  e->signaled = true;
  k.Recheck();
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, 1); }
BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, 0); }
BOOL PulseEvent(HANDLE event) { return ChangeEvent(event, 2); }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::MutexObject> m;
  {
    const bool section = SectionNamed(name);
    std::lock_guard<std::mutex> lk(k.mu);
    bool exists, wrongKind;
    m = Named<sim::MutexObject>(name, section, &exists, &wrongKind);
    if (wrongKind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (m) {
      // Opening an existing mutex never takes it, whatever initialOwner says.
      SetLastError(ERROR_ALREADY_EXISTS);
    } else {
      m = std::make_shared<sim::MutexObject>();
      // Ownership is taken before the name is added and under the same lock, so no other thread
      // can open the mutex and acquire it first. The thread also lists the mutex among those it
      // owns, which ReleaseMutex undoes.
      if (initialOwner) {
        auto self = k.SelfLocked();
        m->Acquire(self.get());
        self->ownedMutexes.push_back(m);
      }
      if (name && *name) k.AddNamed(name, m);
      SetLastError(ERROR_SUCCESS);
    }
  }
  // Saved and restored around handles.Add so that the caller sees ERROR_ALREADY_EXISTS or
  // ERROR_SUCCESS whatever Add does to the last error. CreateSemaphoreA does the same.
  DWORD error = GetLastError();
  HANDLE h = k.handles.Add(m);
  SetLastError(error);
  return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::MutexObject> m;
  {
    const bool section = SectionNamed(name);
    std::lock_guard<std::mutex> lk(k.mu);
    bool exists, wrongKind;
    m = Named<sim::MutexObject>(name, section, &exists, &wrongKind);
    if (!m) {
      SetLastError(wrongKind ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  }
  return k.handles.Add(m);
}

BOOL ReleaseMutex(HANDLE mutex) {
  Kernel& k = TheKernel();
  auto m = k.handles.Get<sim::MutexObject>(mutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(k.mu);
  auto self = k.SelfLocked();
  // Only the owning thread may release. After the last release the owner is null, so one release
  // too many fails here as well and the recursion count never drops below zero.
  if (m->owner != self.get()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // A mutex taken three times by its owner needs three releases; waiters are rechecked only at the
  // last one, as the earlier ones free nothing.
  if (--m->recursion == 0) {
    m->owner = nullptr;
    // The thread's list holds weak references, so each must be locked to be compared with this
    // mutex.
    std::erase_if(self->ownedMutexes, [&](const auto& w) { return w.lock() == m; });
    k.Recheck();
  }
  return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
  // Checked even when the name already exists, although an existing semaphore keeps its own count
  // and maximum.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Kernel& k = TheKernel();
  std::shared_ptr<sim::SemaphoreObject> s;
  {
    const bool section = SectionNamed(name);
    std::lock_guard<std::mutex> lk(k.mu);
    bool exists, wrongKind;
    s = Named<sim::SemaphoreObject>(name, section, &exists, &wrongKind);
    if (wrongKind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (s) {
      SetLastError(ERROR_ALREADY_EXISTS);
    } else {
      s = std::make_shared<sim::SemaphoreObject>(initialCount, maximumCount);
      if (name && *name) k.AddNamed(name, s);
      SetLastError(ERROR_SUCCESS);
    }
  }
  DWORD error = GetLastError();
  HANDLE h = k.handles.Add(s);
  SetLastError(error);
  return h;
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::SemaphoreObject> s;
  {
    const bool section = SectionNamed(name);
    std::lock_guard<std::mutex> lk(k.mu);
    bool exists, wrongKind;
    s = Named<sim::SemaphoreObject>(name, section, &exists, &wrongKind);
    if (!s) {
      SetLastError(wrongKind ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  }
  return k.handles.Add(s);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  Kernel& k = TheKernel();
  auto s = k.handles.Get<sim::SemaphoreObject>(semaphore);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(k.mu);
  // All or nothing: with count 2 and maximum 3, releasing 2 would give 4, so the call fails, count
  // stays 2 and previousCount is not written.
  if (releaseCount <= 0 || s->count + releaseCount > s->max) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = s->count;
  s->count += releaseCount;
  k.Recheck();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Critical sections

namespace {
// State behind a CRITICAL_SECTION. With a machine, owner and count are used and guarded by k.mu;
// without one, only the plain mutex is. Each call chooses again by asking for the current machine,
// so a section must be left in the same mode in which it was entered.
struct CriticalSectionImpl {
  sim::ThreadState* owner = nullptr;
  int count = 0;
  std::recursive_mutex plain;  // used while no machine exists
};
CriticalSectionImpl* Impl(LPCRITICAL_SECTION cs) { return static_cast<CriticalSectionImpl*>(cs->impl); }
}  // namespace

// Allocates the state that DeleteCriticalSection frees. Calling this again on a live section
// overwrites the pointer and leaks the earlier state.
void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  *cs = CRITICAL_SECTION{};
  cs->impl = new CriticalSectionImpl();
  cs->LockCount = -1;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount) {
  InitializeCriticalSection(cs);
  cs->SpinCount = spinCount;
  return TRUE;
}

// Blocks without a time limit until the section is free or already held by the calling thread, so
// nested entry by the owner goes straight through and only raises the count.
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  CriticalSectionImpl* impl = Impl(cs);
  if (!sim::Machine::Current()) {
    impl->plain.lock();
    ++cs->RecursionCount;
    return;
  }
  Kernel& k = TheKernel();
  std::unique_lock<std::mutex> lk(k.mu);
  auto self = k.SelfLocked();
  k.Block(lk, [&] { return impl->owner == nullptr || impl->owner == self.get(); }, UINT64_MAX);
  // Relies on k.mu still being held from the successful test, so that two threads waiting for the
  // same section cannot both claim it.
  impl->owner = self.get();
  ++impl->count;
  cs->RecursionCount = impl->count;
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(self->id));
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  CriticalSectionImpl* impl = Impl(cs);
  if (!sim::Machine::Current()) {
    if (!impl->plain.try_lock()) return FALSE;
    ++cs->RecursionCount;
    return TRUE;
  }
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  auto self = k.SelfLocked();
  // Refuses only when another thread is the owner; a nested try by the owner succeeds and needs
  // its own Leave.
  if (impl->owner && impl->owner != self.get()) return FALSE;
  impl->owner = self.get();
  ++impl->count;
  cs->RecursionCount = impl->count;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  CriticalSectionImpl* impl = Impl(cs);
  if (!sim::Machine::Current()) {
    --cs->RecursionCount;
    impl->plain.unlock();
    return;
  }
  Kernel& k = TheKernel();
  std::lock_guard<std::mutex> lk(k.mu);
  // A Leave with no matching Enter is ignored, which keeps the count from going negative.
  if (impl->count == 0) return;
  cs->RecursionCount = --impl->count;
  // Waiters are rechecked only when the outermost Leave frees the section: after two Enters, the
  // first Leave brings the count to 1 and wakes nobody.
  if (impl->count == 0) {
    impl->owner = nullptr;
    cs->OwningThread = nullptr;
    k.Recheck();
  }
}

// No thread may hold or wait for the section now. Clearing impl makes a second delete do nothing,
// but the section must be initialized again before it is entered.
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete Impl(cs);
  cs->impl = nullptr;
}

// ---------------------------------------------------------------------------
// Interlocked

LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // On failure the builtin writes the value it found into comparand; on success comparand already
  // equals the old value. Returning comparand therefore gives the old value in both cases, and a
  // caller detects success by comparing it with what it passed.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// ---------------------------------------------------------------------------
// Time

namespace {
constexpr uint64_t kEpochDifference = 11644473600ULL;  // seconds from 1601 to 1970

// Wall-clock milliseconds since 1970: the boot moment, kept in whole seconds, plus the kernel's
// milliseconds. It moves in step with the tick counts.
uint64_t NowEpochMs() {
  Kernel& k = TheKernel();
  return k.clock.BootEpochSeconds() * 1000 + k.Now();
}

// Days from 1970-01-01 to y-m-d (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, so January and February belong to the year before and a
  // leap day falls at the very end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 gives the days before that month: 0 for March, 31
  // for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01: era 4, day 135080 of the era, 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. Day 0 becomes 719468: era 4, day of era 135080, year of era 369, day
// of year 306, month index 10. That is January 1 of 1969 + 1 = 1970.
void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters only on the final day of
  // an era, 146096, which would otherwise come out as year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int>(yy + (*m <= 2));
}

// Milliseconds since 1601 to SYSTEMTIME.
void MsToSystemTime(uint64_t ms1601, LPSYSTEMTIME st) {
  int64_t ms1970 = static_cast<int64_t>(ms1601) - static_cast<int64_t>(kEpochDifference) * 1000;
  // Rounds down for dates before 1970, so that rest is never negative: -1 ms gives day -1 and rest
  // 86399999, which is 23:59:59.999.
  int64_t days = ms1970 >= 0 ? ms1970 / 86400000 : (ms1970 - 86399999) / 86400000;
  int64_t rest = ms1970 - days * 86400000;
  int y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // Adding 11 keeps the sum positive for negative days: day 0 gives 4, Thursday, and day -1 gives
  // 3, Wednesday.
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st->wHour = static_cast<WORD>(rest / 3600000);
  st->wMinute = static_cast<WORD>(rest / 60000 % 60);
  st->wSecond = static_cast<WORD>(rest / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(rest % 1000);
}
}  // namespace

// The cast wraps to 0 after 2^32 ms, about 49.7 days of kernel time; unsigned differences between
// two readings stay right across one wrap. GetTickCount64 does not wrap there.
DWORD GetTickCount() { return static_cast<DWORD>(TheKernel().Now()); }
ULONGLONG GetTickCount64() { return TheKernel().Now(); }
DWORD timeGetTime() { return static_cast<DWORD>(TheKernel().Now()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  // Scaled to match the fixed frequency of 1000000 per second. The source counts milliseconds, so
  // readings move in steps of 1000.
  count->QuadPart = static_cast<LONGLONG>(TheKernel().Now() * 1000);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000;
  return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  // FILETIME counts 100-nanosecond units from 1601, hence 10000 per millisecond. The start of 1970
  // comes out as 116444736000000000, split below into two 32-bit halves.
  uint64_t t = (NowEpochMs() + kEpochDifference * 1000) * 10000;
  ft->dwLowDateTime = static_cast<DWORD>(t);
  ft->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

void GetSystemTime(LPSYSTEMTIME st) { MsToSystemTime(NowEpochMs() + kEpochDifference * 1000, st); }
void GetLocalTime(LPSYSTEMTIME st) { GetSystemTime(st); }

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st) return FALSE;
  uint64_t t = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  if (t >= 0x8000000000000000ULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The division drops what is below a millisecond, so converting to SYSTEMTIME and back can lose
  // up to 9999 units.
  MsToSystemTime(t / 10000, st);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (!st || !ft) return FALSE;
  static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. February is allowed 29 days here and the
  // leap-year test below settles it: 2000-02-29 passes, 1900-02-29 does not. wDayOfWeek is not
  // looked at.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > kDays[st->wMonth - 1] || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
  if (st->wMonth == 2 && st->wDay == 29 && !leap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Moves the day count from 1970 to 1601 by adding 134774, so 1601-01-01 becomes day 0.
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + static_cast<int64_t>(kEpochDifference / 86400);
  uint64_t ms = static_cast<uint64_t>(days) * 86400000ULL + st->wHour * 3600000ULL + st->wMinute * 60000ULL +
                st->wSecond * 1000ULL + st->wMilliseconds;
  uint64_t t = ms * 10000;
  ft->dwLowDateTime = static_cast<DWORD>(t);
  ft->dwHighDateTime = static_cast<DWORD>(t >> 32);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
  if (!ft || !local) return FALSE;
  *local = *ft;  // the machine's time zone is UTC
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft) {
  if (!ft || !local) return FALSE;
  *ft = *local;
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags) {
  // 0 is the failure result, so it cannot serve as a timer id. The second argument, the
  // resolution, is ignored.
  if (delay == 0 || !proc) return 0;
  return TheKernel().SetMmTimer(delay, (flags & TIME_PERIODIC) != 0, proc, user, flags);
}

MMRESULT timeKillEvent(UINT timerId) {
  return TheKernel().KillMmTimer(timerId) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

// Keeps no record of the period; only zero is refused, and the timers are unaffected.
MMRESULT timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

namespace kvcrt {

time_t time(time_t* out) {
  time_t t = static_cast<time_t>(NowEpochMs() / 1000);
  if (out) *out = t;
  return t;
}

// Measures kernel-clock time since the calling process started, not processor time used. Without a
// process it counts from the clock's zero.
clock_t clock() {
  Kernel& k = TheKernel();
  uint64_t start = 0;
  if (auto p = k.SelfProcess()) start = p->startMs;
  return static_cast<clock_t>((k.Now() - start) * (CLOCKS_PER_SEC / 1000));
}

}  // namespace kvcrt

// ---------------------------------------------------------------------------
// Thread-local storage slots. A slot's generation changes each time it is
// given out, so a thread's value from an earlier owner of the slot reads as
// NULL without visiting every thread. The per-thread table lives in the
// program's own static TLS, so a library loaded at run time that keeps its
// state here needs no thread-local storage of its own.
namespace {

constexpr DWORD kTlsSlots = 1088;

struct TlsSlots {
  std::mutex mutex;  // for giving out and taking back; reads need only the atomics
  std::atomic<uint64_t> generation[kTlsSlots] = {};  // even: free, odd: allocated
};

// Built on first use, so TlsAlloc also works when called from a static initializer in another
// source file.
TlsSlots& Slots() {
  static TlsSlots slots;
  return slots;
}

struct ThreadValue {
  uint64_t generation = 0;
  LPVOID value = nullptr;
};
// A new thread starts with generation 0 in each entry. That is even and so never matches an
// allocated slot, which makes unset values read as null.
thread_local ThreadValue t_tlsValues[kTlsSlots];

// The slot's generation when it is allocated, 0 when it is not.
uint64_t AllocatedGeneration(DWORD index) {
  if (index >= kTlsSlots) return 0;
  uint64_t g = Slots().generation[index].load(std::memory_order_acquire);
  return (g & 1) ? g : 0;
}

}  // namespace

DWORD TlsAlloc() {
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (DWORD i = 0; i < kTlsSlots; ++i)
    if (!(s.generation[i].load() & 1)) {
      // Even to odd marks the slot as taken; TlsFree adds one more to make it even again. The
      // mutex keeps two threads from choosing the same free slot.
      s.generation[i].fetch_add(1);
      return i;
    }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (index >= kTlsSlots || !(s.generation[index].load() & 1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Stored values are not visited or freed; whatever they point to remains the program's to
  // release.
  s.generation[index].fetch_add(1);
  return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
  uint64_t generation = AllocatedGeneration(index);
  if (!generation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A null result can be a stored value or one never set, so the last error is cleared to tell
  // these from a bad index.
  SetLastError(ERROR_SUCCESS);
  const ThreadValue& v = t_tlsValues[index];
  // If a thread stored a value at generation 1 and the slot was freed and given out again, the
  // generation is now 3 and the old value reads as null.
  return v.generation == generation ? v.value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  uint64_t generation = AllocatedGeneration(index);
  if (!generation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_tlsValues[index] = {generation, value};
  return TRUE;
}
