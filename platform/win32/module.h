// Modules loaded at run time (kernel32 shapes).
//
// What the stand-in guarantees:
// - A name without a folder is looked for, in this order, in the program's
//   folder, the system folder, the Windows folder and the current directory;
//   a module of that name already loaded by the process is taken first. A
//   name without an extension gets ".dll". A path is taken as it stands.
// - Nothing found: ERROR_MOD_NOT_FOUND. A file that is not a library:
//   ERROR_BAD_EXE_FORMAT. A library whose DllMain refuses:
//   ERROR_DLL_INIT_FAILED.
// - Loading the same module again returns the same handle and counts a
//   reference; FreeLibrary unloads it when the count reaches 0.
// - A real library gets DllMain(DLL_PROCESS_ATTACH) at its first load in a
//   process and DLL_PROCESS_DETACH at its unload, when it exports DllMain.
// - GetProcAddress finds exports by exact name, or by ordinal (a value below
//   0x10000) where the module offers one (stand-ins do; real libraries have
//   names only). ERROR_PROC_NOT_FOUND otherwise. LOAD_LIBRARY_AS_DATAFILE
//   gives a handle without exports.
// - GetModuleFileNameA always ends the text with a zero: when the buffer is
//   too small it copies size-1 characters, returns the size and sets
//   ERROR_INSUFFICIENT_BUFFER.
#pragma once

#include "platform/win32/types.h"

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020u
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040u
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
BOOL FreeLibrary(HMODULE hLibModule);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// NULL: the program's own module.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// NULL or the program's module: the executable's path; a loaded module: the
// path it was loaded from.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
