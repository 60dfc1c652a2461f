/*
 * Puts the kernel32 module calls on top of the machine's sim::Modules, which does the loading,
 * searching and unloading. The functions here check arguments, translate flags and ordinals, and
 * turn failures into a last error. The program's own module is handled apart, its path coming from
 * the current simulated process.
 */
#include "platform/win32/module.h"

#include <cstring>
#include <string>

#include "platform/sim/Modules.h"
#include "platform/sim/Process.h"
#include "platform/win32/errors.h"

namespace {
sim::Modules& Mods() { return sim::TheMachine().Get<sim::Modules>(); }
}  // namespace

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE /*hFile*/, DWORD dwFlags) {
  if (!lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = 0;
  // Any one of the three flags is enough; the other flags have no effect here.
  bool asData = (dwFlags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                            LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) != 0;
  HMODULE h = Mods().Load(lpLibFileName, asData, &error);
  if (!h) SetLastError(error);
  return h;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE hLibModule) {
  if (Mods().Free(hLibModule)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // A value below 0x10000 is an ordinal; stand-ins list those exports as "#N".
  uintptr_t ordinal = reinterpret_cast<uintptr_t>(lpProcName);
  if (ordinal == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // The range test must come first, because an ordinal is not a readable address. Ordinal 17
  // becomes "#17".
  std::string name = ordinal < 0x10000 ? "#" + std::to_string(ordinal) : std::string(lpProcName);
  DWORD error = 0;
  void* p = Mods().Proc(hModule, name, &error);
  if (!p) SetLastError(error);
  return reinterpret_cast<FARPROC>(p);
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return sim::ProgramModule();
  HMODULE h = Mods().Find(lpModuleName);
  if (!h) SetLastError(ERROR_MOD_NOT_FOUND);
  return h;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path;
  if (!hModule || hModule == sim::ProgramModule()) {
    sim::Process* p = sim::CurrentProcess();
    if (!p || p->exePath.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = p->exePath;
  } else if (!Mods().PathOf(hModule, &path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // Also keeps nSize - 1 below from wrapping round at 0.
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Strictly less, to leave room for the zero: a path of 10 characters needs nSize 11 and returns
  // 10. With nSize 10 it is cut to 9 characters and returns 10 too, so only the last error tells
  // the two apart.
  if (path.size() < nSize) {
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(lpFilename, path.data(), nSize - 1);
  lpFilename[nSize - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}
