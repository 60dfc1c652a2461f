// Processes: starting programs, the current process and its end.
//
// What the stand-in guarantees:
// - Every start (CreateProcessA, WinExec, ShellExecuteA) is recorded with
//   its path, command line and machine time, for tests to read.
// - A path whose file name is a program of the suite ("Corvina.exe",
//   "Belvane.exe", ...) starts that program as a simulated process with its
//   own UI thread; the command line after the program's path is its
//   argument text.
// - Any other program is an outside program: it counts as started and ends
//   at once with exit code 0, unless the machine lists it as missing
//   ([launcher] missing=...; then ERROR_FILE_NOT_FOUND) or a component of the
//   machine plays it.
// - The command line is never handed to a command interpreter.
#pragma once

#include "platform/win32/types.h"

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define NORMAL_PRIORITY_CLASS 0x00000020
#define DETACHED_PROCESS 0x00000008

// `applicationName` may be null, then the program is the first token of
// `commandLine` (quoted or up to the first blank). On success both handles
// in *info must be closed by the caller.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION info);
// Returns a value above 31 on success, ERROR_FILE_NOT_FOUND (2) otherwise.
UINT WinExec(LPCSTR commandLine, UINT showCmd);

DWORD GetCurrentProcessId();
// A pseudo-handle (no need to close) that names the calling process.
HANDLE GetCurrentProcess();
// The full command line of the calling process: the quoted executable path,
// then a blank and the arguments when there are any.
LPSTR GetCommandLineA();
// Ends the calling simulated process: unwinds the calling thread, ends the
// process's other threads at their next wait or message call, destroys its
// windows and closes its handles. Process-end unwinding passes through
// handlers' catch (...) blocks only if they rethrow it, so code that catches
// everything must not run around ExitProcess.
[[noreturn]] void ExitProcess(UINT exitCode);
// A program started by CreateProcessA, WinExec or ShellExecuteA gets the
// token of the process that started it (its user and rights).
// Ends another simulated process the same way (at its threads' next wait or
// message call); the process handle is signalled once its UI thread is gone.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while the process runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);
// NULL with ERROR_INVALID_PARAMETER when no such process runs, and with
// ERROR_ACCESS_DENIED when the caller's token lacks a right asked for on the
// target's (sim::ProcessRightsOn). TerminateProcess needs PROCESS_TERMINATE
// on the handle, GetExitCodeProcess one of the query rights.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
