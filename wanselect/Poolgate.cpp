#include "wanselect/Poolgate.h"

namespace wanpick {

namespace {

// The program runs on one thread; the binding belongs to it, so two copies
// of the program on one machine each hold their own.
thread_local PoolgateImports t_imports;
thread_local HMODULE t_module = nullptr;

template <class F>
F ByOrdinal(HMODULE module, int ordinal) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

BOOL BindPoolgate() {
  if (t_module) return TRUE;
  HMODULE module = LoadLibraryA("Poolgate.dll");
  if (!module) return FALSE;
  PoolgateImports imports;
  imports.EnumConnections = ByOrdinal<PoolgateEnumConnectionsProc>(module, POOLGATE_ORDINAL_ENUM_CONNECTIONS);
  imports.EnableSharing = ByOrdinal<PoolgateEnableSharingProc>(module, POOLGATE_ORDINAL_ENABLE_SHARING);
  imports.DisableSharing = ByOrdinal<PoolgateDisableSharingProc>(module, POOLGATE_ORDINAL_DISABLE_SHARING);
  imports.GetSharingStatus = ByOrdinal<PoolgateGetSharingStatusProc>(module, POOLGATE_ORDINAL_GET_SHARING_STATUS);
  if (!imports.EnumConnections || !imports.EnableSharing || !imports.DisableSharing || !imports.GetSharingStatus) {
    FreeLibrary(module);
    return FALSE;
  }
  t_module = module;
  t_imports = imports;
  return TRUE;
}

const PoolgateImports& Poolgate() { return t_imports; }

void UnbindPoolgate() {
  if (t_module) FreeLibrary(t_module);
  t_module = nullptr;
  t_imports = PoolgateImports{};
}

DWORD EnumerateConnections(const char* privateName, HGLOBAL* block, _ICS_CONNECTION_INFO** records) {
  *block = nullptr;
  *records = nullptr;
  const PoolgateImports& pg = Poolgate();
  if (!pg.EnumConnections) return 0;
  DWORD count = pg.EnumConnections(0, nullptr, 1, privateName);
  if (count == 0) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count) * sizeof(_ICS_CONNECTION_INFO));
  if (!h) return 0;
  auto* list = static_cast<_ICS_CONNECTION_INFO*>(GlobalLock(h));
  if (!list) {
    GlobalFree(h);
    return 0;
  }
  DWORD filled = pg.EnumConnections(count, list, 1, privateName);
  // A connection that appeared between the two calls is not in the block;
  // the records that are must still end inside their name field.
  if (filled > count) filled = count;
  for (DWORD i = 0; i < filled; ++i) list[i].Name[sizeof(list[i].Name) - 1] = '\0';
  *block = h;
  *records = list;
  return filled;
}

void FreeConnections(HGLOBAL block) {
  if (!block) return;
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace wanpick
