/*
 * Converts the HT settings between their three forms, the registry word, the eight-byte record and
 * the values on the page, and MAC addresses between bytes and text. The record is the middle step:
 * page values reach the word, and the word reaches the page, by way of it. A query for the
 * medium's state is here as well.
 */
#include "station/settings/HtSettingFormat.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

namespace corvina {

// The masks keep an oversized value out of its neighbour's bits: a density of 9 is stored as 1.
// With both windows 32, automatic mode 1, aggregation 1, density 4, A-MSDU and its size 0 and
// power save 3, the word is 0x03232020.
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

_HT_SETTING* ControlsToHtSetting(_HT_SETTING* out, int secondWindow, int firstWindow, BOOL aggregation,
                                 int blockAckMode, const CString& density, BOOL amsdu, int amsduSize, int smChoice) {
  out->FirstWindowSize = static_cast<BYTE>(firstWindow);
  out->SecondWindowSize = static_cast<BYTE>(secondWindow);
  out->MpduAggregation = aggregation ? 1 : 2;
  out->MpduDensity = static_cast<BYTE>(atoi(density.GetString()));
  out->Amsdu = static_cast<BYTE>(amsdu ? 1 : 0);
  out->AmsduSize = static_cast<BYTE>(amsduSize);
  out->SmPowerSave = smChoice == 1 ? 0 : smChoice == 2 ? 1 : 3;
  out->BlockAckMode = blockAckMode == 1 ? 1 : 0;
  return out;
}

// Not an exact inverse of ControlsToHtSetting: a power-save byte of 2 is shown as choice 0, and
// saving that choice writes 3.
void HtSettingToControls(const _HT_SETTING& in, int* secondWindow, int* firstWindow, BOOL* aggregation,
                         int* blockAckMode, CString* density, BOOL* amsdu, int* amsduSize, int* smChoice) {
  *firstWindow = in.FirstWindowSize;
  *secondWindow = in.SecondWindowSize;
  *aggregation = in.MpduAggregation == 1;
  density->Format("%d", in.MpduDensity);
  // With A-MSDU off, *amsduSize is not written, so the caller has to give it a value beforehand.
  if (in.Amsdu == 1) {
    *amsdu = TRUE;
    *amsduSize = in.AmsduSize;
  } else {
    *amsdu = FALSE;
  }
  *smChoice = in.SmPowerSave == 0 ? 1 : in.SmPowerSave == 1 ? 2 : 0;
  *blockAckMode = in.BlockAckMode == 1 ? 1 : 0;
}

int IsMediaConnected() {
  // The starting value 0 is also the answer for a connected medium, so the query's success has to
  // be checked before the value is used.
  DWORD status = 0;
  DWORD returned = 0;
  // Only an answer of 0 is a connected medium.
  if (!QueryOid(OID_GEN_MEDIA_CONNECT_STATUS, &status, sizeof status, &returned)) return 0;
  return status == 0 ? 1 : 0;
}

CString MacText(const BYTE* mac) {
  CString text;
  text.Format("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

// "00-0C-43-12-34-56" becomes "000C43123456" and then six bytes. The output is cleared first, so a
// null or short text gives a zero address and not the caller's old bytes.
void MacTextToBytes(const char* text, BYTE out[6]) {
  std::memset(out, 0, 6);
  std::string digits;
  for (const char* p = text; p && *p; ++p)
    if (*p != '-') digits += *p;
  if (digits.size() < 12) return;
  HexToBytes(digits.c_str(), out, 6);
}

}  // namespace corvina
