// The system-wide count of the processes that have the library loaded: a
// u32 in the named shared section "WAPIProtocol", raised as each process
// loads the library and lowered as it frees it. Nothing in the library
// reads it; it is there for whoever looks at the section.
#include "platform/Win32.h"
#include "wapi/Pellam.h"

namespace {

constexpr char kSectionName[] = "WAPIProtocol";

HANDLE g_section = nullptr;
LONG volatile* g_count = nullptr;

BOOL AttachLoadCounter() {
  // The section takes the machine's default security: an open access list
  // would let any account rewrite it. Handles are inheritable.
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = nullptr;
  attributes.bInheritHandle = TRUE;
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(LONG),
                                      kSectionName);
  if (!section) return FALSE;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(LONG));
  if (!view) {
    CloseHandle(section);
    return FALSE;
  }
  g_section = section;
  g_count = static_cast<LONG volatile*>(view);
  if (!existed) InterlockedExchange(g_count, 0);
  InterlockedIncrement(g_count);
  return TRUE;
}

void DetachLoadCounter() {
  // Also reached after a refused load, when nothing was mapped.
  if (g_count) {
    InterlockedDecrement(g_count);
    UnmapViewOfFile(const_cast<LONG*>(g_count));
    g_count = nullptr;
  }
  if (g_section) {
    CloseHandle(g_section);
    g_section = nullptr;
  }
}

}  // namespace

// The loader's entry point: a load fails when the count cannot be kept.
PELLAM_API BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return AttachLoadCounter();
  if (reason == DLL_PROCESS_DETACH) DetachLoadCounter();
  return TRUE;
}
