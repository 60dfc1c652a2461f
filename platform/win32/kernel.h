// Threads, synchronisation objects, time and handles: the kernel half of the
// Win32-shaped interface.
//
// What the stand-in guarantees, in general:
// - Every handle names an entry of the machine's handle table; CloseHandle
//   works for every kind and fails with ERROR_INVALID_HANDLE for a value
//   that names nothing (or was closed already).
// - Waits (WaitForSingleObject, Sleep, ...) and time (GetTickCount,
//   GetLocalTime, kvcrt::time, ...) use the machine's one clock. In tests the
//   clock is virtual and only moves while every simulated thread is idle, so
//   a 500 ms time-out ends at exactly +500 ms and no test waits in real time.
// - A thread made by CreateThread is a real thread of the creating simulated
//   process; it counts as busy for the virtual clock except while it waits.
// - Named mutexes, events and semaphores share one namespace per machine,
//   so two simulated processes meet through the same name.
// - When a simulated process ends, the handles it opened are closed, mutexes
//   its threads still own are abandoned, its windows are destroyed and its
//   timers dropped.
#pragma once

#include <ctime>

#include "platform/win32/types.h"

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_IO_COMPLETION 0x000000C0L
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004

#define MUTEX_ALL_ACCESS 0x001F0001
#define EVENT_ALL_ACCESS 0x001F0003
#define EVENT_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x001F0003
#define THREAD_ALL_ACCESS 0x001FFFFF
#define PROCESS_ALL_ACCESS 0x001FFFFF
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15

// ---------------------------------------------------------------------------
// Handles
// Closing the last handle of a named object frees its name.
BOOL CloseHandle(HANDLE h);
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD access,
                     BOOL inherit, DWORD options);

// ---------------------------------------------------------------------------
// Threads
// The thread belongs to the calling simulated process and runs `start` on a
// real thread; the handle is signalled when it ends. CREATE_SUSPENDED holds
// it until ResumeThread. An exception escaping `start` ends the thread with
// exit code 1 (reported on stderr) and never the machine.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
// Ends the calling thread (unwinding its stack) with the exit code.
[[noreturn]] void ExitThread(DWORD exitCode);
// Not supported on the simulated machine: fails with ERROR_NOT_SUPPORTED
// (a thread cannot be stopped from outside; ask it to end instead).
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
// A pseudo-handle (no need to close) that names the calling thread.
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
DWORD GetThreadId(HANDLE thread);

// Thread-local storage slots, as a library loaded at run time keeps its
// per-thread state. TlsAlloc gives a slot that holds NULL on every thread
// (also one that was used and freed before), or TLS_OUT_OF_INDEXES with
// ERROR_NO_MORE_ITEMS once all 1088 are taken; TlsGetValue and TlsSetValue of
// a slot not allocated fail with ERROR_INVALID_PARAMETER (TlsGetValue returns
// NULL, as it does for a slot holding NULL, and then sets ERROR_SUCCESS).
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

// ---------------------------------------------------------------------------
// Waits. A time-out runs on the machine clock; INFINITE waits forever.
// Waiting on a mutex whose owner thread ended returns WAIT_ABANDONED(+i) and
// gives the caller the mutex.
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE h, DWORD milliseconds, BOOL alertable);
// Sleep(0) only yields. On the virtual clock the thread is idle while it
// sleeps and wakes at exactly +milliseconds.
void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// ---------------------------------------------------------------------------
// Events, mutexes, semaphores. Creating a named object that exists already
// opens it and sets ERROR_ALREADY_EXISTS (the handle is still valid); a name
// taken by an object of another kind fails with ERROR_INVALID_HANDLE.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
// NULL with ERROR_FILE_NOT_FOUND when no object has that name.
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// Fails with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Critical sections: recursive locks owned by a thread. A thread blocked on
// one counts as idle for the virtual clock.
typedef struct _RTL_CRITICAL_SECTION {
  void* impl;  // the stand-in's lock, made by InitializeCriticalSection
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---------------------------------------------------------------------------
// Interlocked operations (sequentially consistent).
LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value);
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand);

// ---------------------------------------------------------------------------
// Time. The machine's time zone is UTC, so local and system time agree.
// GetTickCount counts milliseconds since the machine booted.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
// 1 000 000 counts per second, from the machine clock.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Multimedia timers. The callback runs on the machine's multimedia-timer
// thread (one per machine, counted busy while a callback runs) on behalf of
// the process that set the timer. Periodic timers keep their phase; a
// one-shot timer is gone once it has fired. timeKillEvent of an unknown id
// returns MMSYSERR_INVALPARAM.
typedef UINT MMRESULT;
typedef void(CALLBACK* LPTIMECALLBACK)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define MMSYSERR_NOERROR 0
#define MMSYSERR_INVALPARAM 11
#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000
#define TIME_CALLBACK_EVENT_SET 0x0010
#define TIME_CALLBACK_EVENT_PULSE 0x0020
#define TIME_KILL_SYNCHRONOUS 0x0100
// Returns the timer id (never 0), or 0 when delay is 0 or proc is null.
// With TIME_CALLBACK_EVENT_SET the `proc` argument is an event handle that
// is set instead of calling a function.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// The C runtime's clock functions, on the machine clock. The host's C
// library already has ::time, so the Windows-shaped ones live here, and every
// deliverable's namespace has them, so that `time(nullptr)` there is the
// machine's. The test SystemCode.ReadsOnlyTheMachineClock fails the build's
// tests when the system's code calls the host's clock all the same.
namespace kvcrt {
// Seconds since 1970-01-01 00:00:00 UTC on the machine clock; also stored
// in *out when out is not null.
time_t time(time_t* out);
// Milliseconds of machine time since the calling process started.
clock_t clock();
}  // namespace kvcrt
namespace corvina {
using kvcrt::clock;
using kvcrt::time;
}  // namespace corvina
namespace belvane {
using kvcrt::clock;
using kvcrt::time;
}  // namespace belvane
namespace pellam {
using kvcrt::clock;
using kvcrt::time;
}  // namespace pellam
namespace wanpick {
using kvcrt::clock;
using kvcrt::time;
}  // namespace wanpick
