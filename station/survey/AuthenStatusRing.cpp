/*
 * Empties the shared status ring by zeroing the whole array.
 */
#include "station/survey/AuthenStatusRing.h"

#include <cstring>

namespace corvina {

void ClearAuthenStatusRing() { std::memset(g_AuthStatusRing, 0, sizeof(g_AuthStatusRing)); }

}  // namespace corvina
