// Finding the adapter: which of the system's network devices is ours, its
// chip family, the device path for driver requests, its class key in the
// registry and the name Native WiFi knows it by.
#pragma once

#include <functional>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

// Chip kinds 0-10 (the families' device names are in ChipKindTable).
enum ChipKind {
  CHIP_ALDANE = 0,
  CHIP_TOVRIN = 1,  // the USB variant of the first generation ([AldaneUSB])
  CHIP_BRENNIC = 2,
  CHIP_SABRIX = 3,
  CHIP_BRICOR = 4,
  CHIP_CEDRIX = 5,
  CHIP_ELVAST = 6,
  CHIP_FIRNEL = 7,
  CHIP_HAZMOR = 8,
  CHIP_JUNARO = 9,
  CHIP_LARTHO = 10,
};

// One row of the device-family table: an upper-cased hardware id cut to 21
// characters, zero-filled, and its chip kind.
struct DEVICE_FAMILY_ENTRY {
  char id[22];
  DWORD kind;
};
static_assert(sizeof(DEVICE_FAMILY_ENTRY) == 28);
static_assert(offsetof(DEVICE_FAMILY_ENTRY, kind) == 24);

struct CHIP_KIND_INFO {
  const char* DeviceName;     // also the device path's name on the old systems
  const char* DriverFile[5];  // Windows 98/Me, 2000, XP, Vista 32-bit, Vista 64-bit
};
extern const CHIP_KIND_INFO ChipKindTable[11];

// The program ini's sections of the device-family table, in reading order.
struct DEVICE_FAMILY_SECTION {
  const char* Section;
  DWORD Kind;
};
extern const DEVICE_FAMILY_SECTION DeviceFamilySections[9];

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct AdapterDiscoveryGlobals {
  static constexpr char kProgram[] = "Corvina";
  // Globals written by discovery; they keep their last values until the next
  // successful discovery.
  char g_AdapterClassKey_[256] = "";  // under HKLM
  char g_AdapterInstanceId_[256] = "";  // NetCfgInstanceId
  char g_AdapterName_[256] = "";  // friendly name or device description
  char g_AdapterHardwareId_[22] = "";  // first 21 characters, upper case
  int g_ChipKind_ = -1;  // -1: no family found yet
  int g_bUsbAdapter_ = 0;
  int g_bPciAdapter_ = 0;  // set by a match of a PCI family
  int g_bFirstGenChip_ = 0;
  int g_bHtSettingSupported_ = 0;
  int g_bWpaSupported_ = 0;
};
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_AdapterClassKey)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_AdapterInstanceId)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_AdapterName)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_AdapterHardwareId)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_ChipKind)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_bUsbAdapter)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_bPciAdapter)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_bFirstGenChip)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_bHtSettingSupported)
AFX_PROCESS_GLOBAL(AdapterDiscoveryGlobals, g_bWpaSupported)
#define g_AdapterClassKey g_AdapterClassKey_()
#define g_AdapterInstanceId g_AdapterInstanceId_()
#define g_AdapterName g_AdapterName_()
#define g_AdapterHardwareId g_AdapterHardwareId_()
#define g_ChipKind g_ChipKind_()
#define g_bUsbAdapter g_bUsbAdapter_()
#define g_bPciAdapter g_bPciAdapter_()
#define g_bFirstGenChip g_bFirstGenChip_()
#define g_bHtSettingSupported g_bHtSettingSupported_()
#define g_bWpaSupported g_bWpaSupported_()
// The settings pages' names: the adapter's row of the driver-file table is
// its chip kind (-1, no row, until a family matched).
#define g_DeviceFamilyIndex g_ChipKind
inline const CHIP_KIND_INFO (&g_DriverFileTable)[11] = ChipKindTable;

// Looks an upper-cased hardware id up in the built-in tables (USB first,
// then PCI); a match sets g_ChipKind and g_bUsbAdapter or g_bPciAdapter.
int MatchBuiltInDeviceFamily(const char* hardwareId);
// The same lookup without touching the globals: the row's chip kind and
// whether it came from the USB table (1) or the PCI table (0).
int FindBuiltInDeviceFamily(const char* hardwareId, DWORD* kind, int* usb);

// 1 when 802.11n settings apply to this chip kind on this system (reads the
// class key's CountryWirelessMode, g_AdapterClassKey).
int IsHtSettingSupported(int chipKind);
// The same test against another class key (the soft-AP utility's own).
int IsHtSettingSupportedAt(int chipKind, const char* classKeyPath);

// Run by the monitor on every tick.
void UpdateChipGlobals();

// Reads one value of the program's own ini (the shape of ReadIniString).
typedef void (*ReadIniStringProc)(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD outSize);
// Reads the ini beside the executable: its name with the extension "INI".
void ReadProgramIni(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD outSize);

// The discovery state the hidden window keeps: the device-family table, the
// driver-not-ready counter and the busy flag raised while the chooser runs.
class CAdapterDiscovery {
 public:
  CAdapterDiscovery() = default;
  ~CAdapterDiscovery();
  CAdapterDiscovery(const CAdapterDiscovery&) = delete;
  CAdapterDiscovery& operator=(const CAdapterDiscovery&) = delete;

  // Counts the non-empty DeviceID_n values of the nine family sections and
  // stores the first `capacity` of them into m_pDeviceFamilyTable.
  int BuildDeviceFamilyTable(int capacity);
  // Start-up's two calls: count, allocate that many zeroed entries, fill.
  void LoadDeviceFamilyTable();
  // Looks an upper-cased hardware id up in the ini table.
  int MatchDeviceFamily(const char* hardwareId);
  // The ini table when it has entries, else the built-in tables.
  int MatchAnyFamily(const char* hardwareId);
  // 1 when an adapter was found and bound, else 0 (the caller retries).
  int DiscoverAdapter();

  int m_DeviceFamilyCount = 0;
  DEVICE_FAMILY_ENTRY* m_pDeviceFamilyTable = nullptr;
  int m_DriverNotReadyCount = 0;
  int m_Busy = 0;
  HWND m_hWnd = nullptr;  // the chooser's parent
  ReadIniStringProc m_pfnReadIniString = ReadProgramIni;
  // Binds Native WiFi to the adapter by its name (step taken before the
  // class key is formed); its result is not consulted.
  std::function<void(const char* adapterName)> m_AttachNativeWifi;
};

}  // namespace corvina
