// Walking a scan list in the NDIS_802_11_BSSID_LIST_EX layout, whose
// entries each carry their own length.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "station/device/NdisTypes.h"

namespace corvina {

// Offset and length of each entry of the list in `list` (`size` bytes), in
// order. The walk ends at the item count or at a length that would leave
// the buffer or cannot hold an entry's fixed part, so a damaged list is
// never read past its end.
std::vector<std::pair<size_t, ULONG>> BssidListEntries(const BYTE* list, size_t size);

}  // namespace corvina
