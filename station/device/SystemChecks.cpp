// The OS kind, WOW64 and administrator checks, and the paths of outside
// programs and libraries.
#include <cstdio>
#include <cstring>
#include <vector>

#include "station/device/OsHelpers.h"

namespace corvina {

namespace {


// The kernel32 entries are looked up by name so that the program starts on
// systems that lack them. They are bound at each use rather than once at
// program start, since the platform's modules exist only while a machine runs.
template <class Fn>
Fn Kernel32Entry(const char* name) {
  return ExportAs<Fn>(GetModuleHandleA("kernel32.dll"), name);
}

}  // namespace

void GetOsKind() {
  OSVERSIONINFOEXA extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  DWORD platformId, major, minor, build;
  BYTE productType;
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
    platformId = extended.dwPlatformId;
    major = extended.dwMajorVersion;
    minor = extended.dwMinorVersion;
    build = extended.dwBuildNumber;
    productType = extended.wProductType;
  } else {
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    if (!GetVersionExA(&basic)) return;
    platformId = basic.dwPlatformId;
    major = basic.dwMajorVersion;
    minor = basic.dwMinorVersion;
    build = basic.dwBuildNumber;
    productType = 0;  // unknown: counts as a server product
  }
  g_OsKind = ClassifyOsVersion(platformId, major, minor, build, productType, g_OsKind);
}

int IsWow64() {
  if (g_OsKind < OS_KIND_XP64) return 0;
  auto isWow64Process = Kernel32Entry<IsWow64ProcessProc>("IsWow64Process");
  if (!isWow64Process) return 0;
  BOOL wow64 = FALSE;
  if (!isWow64Process(GetCurrentProcess(), &wow64)) return 0;
  return wow64 ? 1 : 0;
}

int EnableWow64FsRedirection() {
  auto fn = Kernel32Entry<Wow64EnableWow64FsRedirectionProc>("Wow64EnableWow64FsRedirection");
  return fn ? fn(TRUE) : 0;
}

int DisableWow64FsRedirection() {
  auto fn = Kernel32Entry<Wow64EnableWow64FsRedirectionProc>("Wow64EnableWow64FsRedirection");
  return fn ? fn(FALSE) : 0;
}

void CheckAdministrator() {
  if (g_OsKind < OS_KIND_WIN2000) {
    g_bAdministrator = 1;
    return;
  }
  g_bAdministrator = 0;
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &administrators))
    return;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    std::vector<BYTE> groups(1024);
    DWORD needed = 0;
    BOOL ok = GetTokenInformation(token, TokenGroups, groups.data(), static_cast<DWORD>(groups.size()), &needed);
    while (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > groups.size()) {
      groups.resize(needed);
      ok = GetTokenInformation(token, TokenGroups, groups.data(), static_cast<DWORD>(groups.size()), &needed);
    }
    if (ok) {
      const TOKEN_GROUPS* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
      for (DWORD i = 0; i < list->GroupCount; ++i) {
        const DWORD attributes = list->Groups[i].Attributes;
        // A filtered token keeps the group for deny checks only; it grants
        // nothing, so only an enabled group counts.
        if (EqualSid(list->Groups[i].Sid, administrators) && (attributes & SE_GROUP_ENABLED) &&
            !(attributes & SE_GROUP_USE_FOR_DENY_ONLY))
          g_bAdministrator = 1;
      }
    }
    CloseHandle(token);
  }
  FreeSid(administrators);
}

void WaitMilliseconds(DWORD n) {
  auto msOfDay = [] {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return ((static_cast<DWORD>(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  };
  const DWORD start = msOfDay();
  // Yields between reads: the machine's clock moves only while the thread
  // is idle, so a pure spin would never see the time pass.
  while (static_cast<DWORD>(msOfDay() - start) <= n) Sleep(1);
}

bool PathBesideExecutable(const char* fileName, char* out, size_t outSize) {
  char exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = std::strrchr(exe, '\\');
  if (!slash) return false;
  slash[1] = 0;
  int written = std::snprintf(out, outSize, "%s%s", exe, fileName);
  return written > 0 && static_cast<size_t>(written) < outSize;
}

bool PathInSystemFolder(const char* fileName, char* out, size_t outSize) {
  char folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  int written = std::snprintf(out, outSize, "%s\\%s", folder, fileName);
  return written > 0 && static_cast<size_t>(written) < outSize;
}

}  // namespace corvina
