// Small helpers the rest of the station utility leans on: the OS kind, the
// WOW64 and administrator checks, control of the Windows wireless services, a
// short wait, the survey's signal scale and hex decoding. SHA-1 and the WPA
// passphrase function are in Sha1.h.
#pragma once

#include <cstddef>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

// OS kinds: 2 Windows 95, 3 Windows 98, 4 Windows 98 SE (build 2222),
// 5 Windows Me, 6 NT 4 and older, 7 Windows 2000, 8 XP, 9 5.2 server,
// 10 XP x64 (5.2 workstation), 11 any 6.x, 12 a later workstation, 13 a later
// server; 0 before the first classification.
enum OsKind {
  OS_KIND_UNKNOWN = 0,
  OS_KIND_WIN95 = 2,
  OS_KIND_WIN98 = 3,
  OS_KIND_WIN98SE = 4,
  OS_KIND_WINME = 5,
  OS_KIND_NT4 = 6,
  OS_KIND_WIN2000 = 7,
  OS_KIND_XP = 8,
  OS_KIND_SERVER2003 = 9,
  OS_KIND_XP64 = 10,
  OS_KIND_VISTA = 11,
  OS_KIND_LATER_WORKSTATION = 12,
  OS_KIND_LATER_SERVER = 13,
};

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct OsHelpersGlobals {
  static constexpr char kProgram[] = "Corvina";
  int g_OsKind_ = 0;
  int g_bWow64_ = 0;
  int g_bAdministrator_ = 0;
};
AFX_PROCESS_GLOBAL(OsHelpersGlobals, g_OsKind)
AFX_PROCESS_GLOBAL(OsHelpersGlobals, g_bWow64)
AFX_PROCESS_GLOBAL(OsHelpersGlobals, g_bAdministrator)
#define g_OsKind g_OsKind_()
#define g_bWow64 g_bWow64_()
#define g_bAdministrator g_bAdministrator_()

// Classifies a reported version (platform id, major, minor, build, product
// type) the way GetOsKind does; returns `current` for versions it does not
// classify.
int ClassifyOsVersion(DWORD platformId, DWORD major, DWORD minor, DWORD build, BYTE productType, int current);
void GetOsKind();

// kernel32's entries looked up by name (systems before XP SP2 lack them).
typedef BOOL(WINAPI* IsWow64ProcessProc)(HANDLE, PBOOL);
typedef BOOLEAN(WINAPI* Wow64EnableWow64FsRedirectionProc)(BOOLEAN);
int IsWow64();
int EnableWow64FsRedirection();
int DisableWow64FsRedirection();

// Sets g_bAdministrator to 1 when the process token holds the Administrators
// group enabled; a group kept only for deny checks does not count.
void CheckAdministrator();

int IsWlansvcRunning();
void StopWlansvc(int demand);
void StopWzcsvc(int demand);
void StopOdClientService();
void StartWlansvc();
void SetWzcInterfaceControl(int enable);

// Waits at least n milliseconds of the local time of day; a wait that crosses
// midnight, or a clock set back, ends at once.
void WaitMilliseconds(DWORD n);

int RssiToPercent(int dBm);
// 0-15, or 255 for a character that is no hex digit.
BYTE HexDigitValue(char c);
// Decodes the first 2n characters of `hex` into n bytes.
void HexToBytes(const char* hex, BYTE* out, int n);

// The export `name` of a loaded module as the function type it is defined
// with; null when the module is null or lacks the export. Every lookup of an
// outside module's export goes through here.
template <class Fn>
Fn ExportAs(HMODULE module, const char* name) {
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// Full path of a file in the folder of the running program's executable,
// e.g. the outside libraries and programs that ship with the utility; false
// when it does not fit. Programs and libraries are never looked up by bare
// name, so a file of that name in the current folder or on the search path
// is never run in their place.
bool PathBesideExecutable(const char* fileName, char* out, size_t outSize);
// Full path of a file in the system folder, for the system's own programs.
bool PathInSystemFolder(const char* fileName, char* out, size_t outSize);

}  // namespace corvina
