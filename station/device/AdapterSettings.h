// Values of the adapter's class key (HKLM) that the driver reads at start-up
// and the station utility reads back at its own start.
// The wireless mode with the channel check against the country region is
// ReadWirelessModeAndChannel (ClassKeySettings.h). WriteRadio switches the
// radio through Native WiFi before it stores the Radio value.
#pragma once

#include <cstddef>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"
#include "station/device/RegistryProxy.h"
#include "station/device/WlanInterface.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct AdapterSettingsGlobals {
  static constexpr char kProgram[] = "Corvina";
  DWORD g_CountryRegion_ = 0;
  int g_WirelessMode_ = 5;
  int g_bBgRegionSettable_ = 1;
  int g_bARegionSettable_ = 1;
};
AFX_PROCESS_GLOBAL(AdapterSettingsGlobals, g_CountryRegion)
AFX_PROCESS_GLOBAL(AdapterSettingsGlobals, g_WirelessMode)
AFX_PROCESS_GLOBAL(AdapterSettingsGlobals, g_bBgRegionSettable)
AFX_PROCESS_GLOBAL(AdapterSettingsGlobals, g_bARegionSettable)
#define g_CountryRegion g_CountryRegion_()
#define g_WirelessMode g_WirelessMode_()
#define g_bBgRegionSettable g_bBgRegionSettable_()
#define g_bARegionSettable g_bARegionSettable_()
// The settings pages' name for the driver's region word.
#define g_DriverCountryRegion g_CountryRegion

// The decimal value of PSMode; 0 when missing.
int ReadPSMode(CRegistryProxy& proxy);
// 1 when IEEE80211H reads as 1, else 0.
int ReadIeee80211h(CRegistryProxy& proxy);
// 1 (on) when the key cannot be opened, Radio is missing or reads as 0.
int ReadRadioOn(CRegistryProxy& proxy);
// 1 and the value's first 4 bytes; 0 (out untouched) when unreadable.
int ReadCountryWirelessMode(DWORD* out);
// Switches the adapter's software radio through Native WiFi when it differs,
// then writes Radio as " 0" (on) or " 1" (off): 1 when it was stored.
int WriteRadio(CRegistryProxy& proxy, CWlanInterface& wlan, int on);
// Writes Radio alone, for a state the adapter already has (the hardware
// switch's): 1 when it was stored.
int WriteRadioValue(CRegistryProxy& proxy, int on);

class CRegeditLastKey {
 public:
  // The registry editor's name for its root node (the text before the first
  // backslash of its LastKey); 0 when there is none.
  static int ReadRootName(char* out, size_t outSize);
  // Points the registry editor's LastKey at keyPath under HKLM.
  static void WriteLastKey(CRegistryProxy& proxy, const char* keyPath);
};

}  // namespace corvina
