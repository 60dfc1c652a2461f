#include "station/device/OsHelpers.h"

namespace corvina {

int ClassifyOsVersion(DWORD platformId, DWORD major, DWORD minor, DWORD build, BYTE productType, int current) {
  const bool workstation = productType == 1;  // VER_NT_WORKSTATION
  if (platformId == 1) {                       // VER_PLATFORM_WIN32_WINDOWS
    if (major != 4) return current;
    if (minor == 0) return OS_KIND_WIN95;
    if (minor == 10) return (build & 0xFFFF) == 2222 ? OS_KIND_WIN98SE : OS_KIND_WIN98;
    if (minor == 90) return OS_KIND_WINME;
    return current;
  }
  if (platformId == 2) {  // VER_PLATFORM_WIN32_NT
    if (major <= 4) return OS_KIND_NT4;
    if (major == 5 && minor == 0) return OS_KIND_WIN2000;
    if (major == 5 && minor == 1) return OS_KIND_XP;
    if (major == 5 && minor == 2) return workstation ? OS_KIND_XP64 : OS_KIND_SERVER2003;
    if (major == 6) return OS_KIND_VISTA;
    return workstation ? OS_KIND_LATER_WORKSTATION : OS_KIND_LATER_SERVER;
  }
  return current;
}

int RssiToPercent(int dBm) {
  // Integer arithmetic gives the exact truncation of (x * 2.6).
  if (dBm >= -50) return 100;
  if (dBm >= -80) return (dBm + 80) * 26 / 10 + 24;
  if (dBm >= -90) return (dBm + 90) * 26 / 10;
  return 0;
}

BYTE HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<BYTE>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<BYTE>(c - 'a' + 10);
  return 255;
}

void HexToBytes(const char* hex, BYTE* out, int n) {
  // A text shorter than 2n characters is not read past its end: the missing
  // characters count as non-digits, like any other bad character.
  bool ended = hex == nullptr;
  auto next = [&](int index) -> BYTE {
    if (!ended && hex[index] == '\0') ended = true;
    return ended ? 255 : HexDigitValue(hex[index]);
  };
  for (int i = 0; i < n; ++i) {
    BYTE high = next(2 * i);
    BYTE low = next(2 * i + 1);
    out[i] = static_cast<BYTE>(high * 16 + low);
  }
}

}  // namespace corvina
