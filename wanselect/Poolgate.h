// The program's binding to the sharing library, whose exports it imports by
// ordinal. The library is bound once, when the program starts; a missing
// library or export keeps the program from running at all, as a missing
// import would.
#pragma once

#include "wanselect/IcsConnectionInfo.h"

namespace wanpick {

// Ordinal 1: called with count 0 and no buffer it answers the number of
// connections; called with a zeroed buffer of `count` records it fills at most
// that many and answers the number of connections it knows.
typedef DWORD (*PoolgateEnumConnectionsProc)(DWORD count, _ICS_CONNECTION_INFO* records, int flag,
                                             const char* privateName);
// Ordinal 3: 0 when sharing was enabled.
typedef int (*PoolgateEnableSharingProc)(_ICS_CONNECTION_INFO* publicRecord, _ICS_CONNECTION_INFO* privateRecord,
                                         int flag);
// Ordinal 4: 6 asks the caller to confirm the outcome with ordinal 8.
typedef int (*PoolgateDisableSharingProc)();
// Ordinal 8.
typedef int (*PoolgateGetSharingStatusProc)();

struct PoolgateImports {
  PoolgateEnumConnectionsProc EnumConnections = nullptr;
  PoolgateEnableSharingProc EnableSharing = nullptr;
  PoolgateDisableSharingProc DisableSharing = nullptr;
  PoolgateGetSharingStatusProc GetSharingStatus = nullptr;
};

#define POOLGATE_ORDINAL_ENUM_CONNECTIONS 1
#define POOLGATE_ORDINAL_ENABLE_SHARING 3
#define POOLGATE_ORDINAL_DISABLE_SHARING 4
#define POOLGATE_ORDINAL_GET_SHARING_STATUS 8

// Loads "Poolgate.dll" for the calling process and resolves the four
// ordinals; FALSE (and nothing bound) when the library or one of them is
// missing.
BOOL BindPoolgate();
// The bound entries of the calling process; all null before BindPoolgate.
const PoolgateImports& Poolgate();
// Unloads the library of the calling process.
void UnbindPoolgate();

// Fetches the library's connection list for `privateName` into zeroed
// movable global memory: count first, then the records. Returns the number
// of records filled (never more than the block holds), or 0 with a null
// handle when there are none or the memory cannot be had. The caller unlocks
// and frees *block.
DWORD EnumerateConnections(const char* privateName, HGLOBAL* block, _ICS_CONNECTION_INFO** records);
void FreeConnections(HGLOBAL block);

}  // namespace wanpick
