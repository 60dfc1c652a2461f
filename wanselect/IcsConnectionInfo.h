// The connection record of the sharing library, shared with the soft-AP's
// sharing dialog. The library fills it; its layout is the library's, so it
// must not change.
#pragma once

#include <cstddef>

#include "platform/Win32.h"

namespace wanpick {

// Flags of a connection record.
#define ICS_CONN_AVAILABLE 0x1u
#define ICS_CONN_SHARED_PUBLIC 0x4u
#define ICS_CONN_SHARED_PRIVATE 0x8u

// Kind of a connection record: the private connection the caller named, and a
// kind the library reports that can never share.
#define ICS_KIND_PRIVATE 0
#define ICS_KIND_NEVER_OFFERED 5

}  // namespace wanpick

// The library's own record type, in the global namespace like the other
// outside interfaces, so that the prototypes called through are the
// library's exactly.
struct _ICS_CONNECTION_INFO {
  char Name[284];  // NUL-terminated
  LONG Kind;
  DWORD Flags;
};
static_assert(sizeof(_ICS_CONNECTION_INFO) == 292, "the library's record is 292 bytes");
static_assert(offsetof(_ICS_CONNECTION_INFO, Kind) == 284);
static_assert(offsetof(_ICS_CONNECTION_INFO, Flags) == 288);

namespace wanpick {
using ::_ICS_CONNECTION_INFO;
}  // namespace wanpick
