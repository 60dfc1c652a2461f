// Toolhelp snapshots of the process list (kernel32 shapes).
//
// What the stand-in guarantees:
// - CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, ...) copies the machine's
//   process list at the moment of the call: every simulated process that has
//   not ended (programs of the suite and outside programs still running),
//   each once, in order of process id. Processes that start or end later do
//   not change a snapshot already taken.
// - szExeFile is the file name of the process's executable without its
//   folder ("Corvina.exe"), cut to fit the field and always terminated.
// - Any other snapshot kind fails with ERROR_NOT_SUPPORTED and returns
//   INVALID_HANDLE_VALUE. The snapshot is released with CloseHandle.
// - Process32First/Process32Next fail with ERROR_INVALID_HANDLE on a handle
//   that is not a snapshot, ERROR_BAD_LENGTH when dwSize is smaller than the
//   record, and ERROR_NO_MORE_FILES after the last process.
#pragma once

#include "platform/win32/types.h"

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008

typedef struct tagPROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
