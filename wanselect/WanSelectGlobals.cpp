#include "wanselect/WanSelectGlobals.h"

#include <cstring>

namespace wanpick {

char g_LanConnectionName[WANPICK_NAME_SIZE] = {};
char g_WanCandidateNames[WANPICK_MAX_CANDIDATES][WANPICK_NAME_SIZE] = {};

void CopyConnectionName(char (&slot)[WANPICK_NAME_SIZE], const char* name) {
  std::strncpy(slot, name ? name : "", WANPICK_NAME_SIZE - 1);
  slot[WANPICK_NAME_SIZE - 1] = '\0';
}

void ClearConnectionNames() {
  std::memset(g_LanConnectionName, 0, sizeof g_LanConnectionName);
  std::memset(g_WanCandidateNames, 0, sizeof g_WanCandidateNames);
}

}  // namespace wanpick
