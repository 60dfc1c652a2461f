// The blocks behind GlobalAlloc, LocalAlloc and HeapAlloc. One table per OS
// process (not per machine): programs allocate during static
// initialisation, before any machine exists.
#pragma once

#include <cstddef>

namespace sim {

// Blocks allocated and not yet freed, for tests that look for leaks.
size_t LiveMemoryBlocks();

}  // namespace sim
