/*
 * Reads numbers through strtoul and reports saturation while leaving the caller's errno as it was.
 */
#include "station/device/DwordText.h"

#include <cerrno>

namespace corvina {

DWORD DwordFromText(const char* text, int base, bool* overflow) {
  if (overflow) *overflow = false;
  if (text == nullptr || base < 2 || base > 36) return 0;
  const int errnoBefore = errno;
  // strtoul does not clear errno on success, so a stale ERANGE would pass for an overflow.
  errno = 0;
  const DWORD value = static_cast<DWORD>(strtoul(text, nullptr, base));
  if (overflow) *overflow = errno == ERANGE;
  errno = errnoBefore;
  return value;
}

}  // namespace corvina
