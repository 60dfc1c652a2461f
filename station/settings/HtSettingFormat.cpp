#include "station/settings/HtSettingFormat.h"

#include <cstring>
#include <string>

#include "station/device/OsHelpers.h"

namespace corvina {

DWORD PackBaCapability(const _HT_SETTING& s) {
  return static_cast<DWORD>(s.FirstWindowSize) | (static_cast<DWORD>(s.SecondWindowSize) << 8) |
         (static_cast<DWORD>(s.BlockAckMode & 1) << 16) | (static_cast<DWORD>(s.MpduAggregation & 3) << 17) |
         (static_cast<DWORD>(s.MpduDensity & 7) << 19) | (static_cast<DWORD>(s.Amsdu & 1) << 22) |
         (static_cast<DWORD>(s.AmsduSize & 1) << 23) | (static_cast<DWORD>(s.SmPowerSave & 3) << 24);
}

_HT_SETTING UnpackBaCapability(DWORD w) {
  _HT_SETTING s;
  s.FirstWindowSize = static_cast<BYTE>(w & 0xFF);
  s.SecondWindowSize = static_cast<BYTE>((w >> 8) & 0xFF);
  s.BlockAckMode = static_cast<BYTE>((w >> 16) & 1);
  s.MpduAggregation = static_cast<BYTE>((w >> 17) & 3);
  s.MpduDensity = static_cast<BYTE>((w >> 19) & 7);
  s.Amsdu = static_cast<BYTE>((w >> 22) & 1);
  s.AmsduSize = static_cast<BYTE>((w >> 23) & 1);
  s.SmPowerSave = static_cast<BYTE>((w >> 24) & 3);
  return s;
}

void MacTextToBytes(const char* text, BYTE out[6]) {
  std::memset(out, 0, 6);
  std::string digits;
  for (const char* p = text; p && *p; ++p)
    if (*p != '-') digits += *p;
  if (digits.size() < 12) return;
  HexToBytes(digits.c_str(), out, 6);
}

}  // namespace corvina
