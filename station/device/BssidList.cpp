/*
 * Lists a scan list's entries as offset and length pairs, copying each 32-bit field out with
 * memcpy because an entry may start unaligned.
 */
#include "station/device/BssidList.h"

#include <cstring>

namespace corvina {

std::vector<std::pair<size_t, ULONG>> BssidListEntries(const BYTE* list, size_t size) {
  std::vector<std::pair<size_t, ULONG>> out;
  if (!list || size < 4) return out;
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  size_t at = 4;
  for (ULONG i = 0; i < count && at + 4 <= size; ++i) {
    ULONG length = 0;
    std::memcpy(&length, list + at, 4);
    // The loop condition keeps at below size, so size - at cannot wrap.
    if (length < kBssidExHeaderSize || length > size - at) break;
    out.emplace_back(at, length);
    at += length;
  }
  return out;
}

}  // namespace corvina
