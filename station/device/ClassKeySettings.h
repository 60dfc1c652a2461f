// The adapter class-key settings that keep the channel consistent with the
// driver's country region, the operating-mode write before the switch to
// access-point mode, the copies between the class key and its `Default` and
// `ApDefault` subkeys, and the installer defaults. The plain reads and the
// radio value are in AdapterSettings.h.
#pragma once

#include <functional>

#include "platform/Win32.h"
#include "station/device/RegistryProxy.h"

namespace corvina {

// The channels of a region: unless the wireless mode is 2, the 2.4 GHz
// channels of (region & 0x7F); for modes 2, 3, 5 and 8 also the 5 GHz
// channels of ((region >> 8) & 0x7F). At most `capacity` entries; returns
// the count.
int BuildRegionChannelList(int chipKind, int wirelessMode, DWORD countryRegion, BYTE* out, int capacity);

// Fits a stored wireless mode to the adapter (the survey's FitWirelessMode).
typedef void (*FitWirelessModeProc)(int* mode);

// Reads the driver's region into g_CountryRegion and the settable flags,
// the stored wireless mode into g_WirelessMode (fitted with `fit` when
// given), and repairs a stored Channel that is not in the region's list
// (also in the Default subkey). 0 when the class key cannot be opened.
int ReadWirelessModeAndChannel(CRegistryProxy& proxy, FitWirelessModeProc fit);

// CountryRegion + 256 x CountryRegionABand (in 32-bit unsigned arithmetic);
// a value that cannot be read counts 0, and so does the whole when the key
// cannot be opened.
DWORD ReadCountryRegion(CRegistryProxy& proxy);
// 1 and the first 4 bytes of CCX2Control; 0 when unreadable (out zeroed
// once the key opened, untouched when it did not).
int ReadCcx2Control(DWORD* out);

// Writes OpMode "1" and then sets the driver's operating mode; 0, with the
// driver left alone, when the registry write failed, so the switch to
// access-point mode does not go on half done.
int WriteOpModeAp(CRegistryProxy& proxy);

// Writes one copied value (its name, type, data and data length) into the
// copy's destination; ERROR_SUCCESS or the write's error.
using RegValueWriter = std::function<LSTATUS(LPCSTR name, DWORD type, const BYTE* data, DWORD size)>;
// The one copy of a key's values, for both utilities: every value of the
// open key `source` (read access), in enumeration order, goes through
// `write` whole, whatever its size (a 361-byte access list as well as a
// 4-byte word). 1 when every value was copied (also when there is none); 0
// when the source cannot be read or at the first write that fails, which
// ends the copy.
int CopyRegValues(HKEY source, const RegValueWriter& write);
// The copies between the class key and its subkeys (the station's values
// into Default at Exit and before the switch to access-point mode, the
// soft-AP's ApDefault into the class key, and back); each 1 when done (or
// when there is nothing to copy), 0 when a write failed or the destination
// could not be opened.
int CopyClassKeyToDefault(CRegistryProxy& proxy);
int CopyApDefaultToClassKey(CRegistryProxy& proxy);
int CopyDefaultToClassKey(CRegistryProxy& proxy);
// The class key's side of the switch to access-point mode: the station's
// values saved into Default, ApDefault copied in, then OpMode "1" and the
// driver's mode. kHandedOver when all of it was done. A failure after the
// station's values were saved puts the class key back exactly as it was
// before the hand-over, value for value (values the hand-over added are
// deleted), so that the station utility carries on as it was:
// kHandOverFailed, or kHandOverNotPutBack when that could not be done whole
// (the class key then holds some of the soft-AP's values).
enum { kHandOverFailed = 0, kHandedOver = 1, kHandOverNotPutBack = 2 };
int HandClassKeyToAccessPoint(CRegistryProxy& proxy);

// Installer defaults, each applied once per class key (nothing in the
// station utility calls them). The key their selections come from, under
// HKLM.
extern const char kInstallShieldKey[];
// When the class key has no RunOnceInitConfigTool: writes it from
// ConfigToolSelect (1 when missing; anything but 0 or 1 counts 1). 1 when
// written or already there; 0 when the class key cannot be read or the
// write failed (it is tried again next time).
int InitConfigToolOnce(CRegistryProxy& proxy);
// When the class key has no RunOnceInitConfigTxBurst: takes 1 on chip kinds
// 6-10, else ConfigTxBurstSelect (0 when missing; anything but 0 or 1 counts
// 0), puts it into the driver's configuration block (only when the driver
// answered the block's query, so that an unread block is never sent back)
// and writes it as TXBurst and then RunOnceInitConfigTxBurst. The marker is
// written only after TXBurst was, so a failed write is tried again. 1 when
// done or already there; 0 when the class key cannot be read or a write
// failed.
int InitTxBurstOnce(CRegistryProxy& proxy);

}  // namespace corvina
