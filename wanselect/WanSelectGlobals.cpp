/*
 * Empties the program-wide name slots and fills them with connection names of at most 127
 * characters, each ended by a zero.
 */
#include "wanselect/WanSelectGlobals.h"

#include <cstring>

namespace wanpick {

void CopyConnectionName(char (&slot)[WANPICK_NAME_SIZE], const char* name) {
  std::strncpy(slot, name ? name : "", WANPICK_NAME_SIZE - 1);
  slot[WANPICK_NAME_SIZE - 1] = '\0';
}

void ClearConnectionNames() {
  std::memset(g_LanConnectionName, 0, sizeof g_LanConnectionName);
  std::memset(g_WanCandidateNames, 0, sizeof g_WanCandidateNames);
}

}  // namespace wanpick
