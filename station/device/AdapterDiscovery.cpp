/*
 * Finds the network adapter this program drives and publishes what the rest of the program needs
 * to know about it in process-wide globals. Discovery walks the present network devices, matches
 * each hardware id against the ini table or else the built-in tables, and keeps the devices whose
 * path opens. One candidate is picked, matched again, asked whether its driver is ready, and then
 * described by name and class key. The order matters: a match sets g_ChipKind, which the device
 * path on Windows 98 SE and Me is built from, and the class key must be stored before the 802.11n
 * test reads it. LoadDeviceFamilyTable has to run before discovery for the ini entries to count.
 */
#include "station/device/AdapterDiscovery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "station/device/AdapterChooser.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

namespace corvina {

// Indexed by chip kind, so the rows must stay in the order of the ChipKind values: row 5 is
// Cedrix, CHIP_CEDRIX.
const CHIP_KIND_INFO ChipKindTable[11] = {
    {"Aldane", {"kvald98.sys", "kvald2k.sys", "kvaldxp.sys", "kvaldv32.sys", "kvaldv64.sys"}},
    {"Tovrin", {"kvtov98.sys", "kvtov2k.sys", "kvtovxp.sys", "kvtovv32.sys", "kvtovv64.sys"}},
    {"Brennic", {"kvbre98.sys", "kvbre2k.sys", "kvbrexp.sys", "kvbrev32.sys", "kvbrev64.sys"}},
    {"Sabrix", {"kvsab98.sys", "kvsab2k.sys", "kvsabxp.sys", "kvsabv32.sys", "kvsabv64.sys"}},
    {"Bricor", {"kvbri98.sys", "kvbri2k.sys", "kvbrixp.sys", "kvbriv32.sys", "kvbriv64.sys"}},
    {"Cedrix", {"kvced98.sys", "kvced2k.sys", "kvcedxp.sys", "kvcedv32.sys", "kvcedv64.sys"}},
    {"Elvast", {"kvelv98.sys", "kvelv2k.sys", "kvelvxp.sys", "kvelvv32.sys", "kvelvv64.sys"}},
    {"Firnel", {"kvfir98.sys", "kvfir2k.sys", "kvfirxp.sys", "kvfirv32.sys", "kvfirv64.sys"}},
    {"Hazmor", {"kvhaz98.sys", "kvhaz2k.sys", "kvhazxp.sys", "kvhazv32.sys", "kvhazv64.sys"}},
    {"Junaro", {"kvjun98.sys", "kvjun2k.sys", "kvjunxp.sys", "kvjunv32.sys", "kvjunv64.sys"}},
    {"Lartho", {"kvlar98.sys", "kvlar2k.sys", "kvlarxp.sys", "kvlarv32.sys", "kvlarv64.sys"}},
};

// Kind is the row in ChipKindTable, not the position here: "Bricor" is the third section but kind
// 4. Kinds 2 and 3 have no section. Entries from earlier sections come first in the table and win
// when an id appears twice.
const DEVICE_FAMILY_SECTION DeviceFamilySections[9] = {
    {"Aldane", 0}, {"AldaneUSB", 1}, {"Bricor", 4}, {"Cedrix", 5}, {"Elvast", 6},
    {"Firnel", 7}, {"Hazmor", 8},    {"Junaro", 9}, {"Lartho", 10},
};

namespace {

// The ids are upper case and exactly 21 characters long, as the comparison in IdMatches expects.
struct BUILTIN_DEVICE_ROW {
  const char* id;
  DWORD kind;
};

// The array size must equal the number of rows; a spare row would hold a null id, which the lookup
// would pass to strncmp.
const BUILTIN_DEVICE_ROW kBuiltInUsbTable[77] = {
    {"USB\\VID_1A2B&PID_1001", 1},
    {"USB\\VID_2C3D&PID_1002", 1},
    {"USB\\VID_3E4F&PID_1003", 1},
    {"USB\\VID_4A5B&PID_1004", 1},
    {"USB\\VID_1A2B&PID_1005", 1},
    {"USB\\VID_2C3D&PID_1006", 1},
    {"USB\\VID_3E4F&PID_1007", 1},
    {"USB\\VID_4A5B&PID_1008", 1},
    {"USB\\VID_1A2B&PID_1009", 1},
    {"USB\\VID_2C3D&PID_100A", 1},
    {"USB\\VID_3E4F&PID_100B", 1},
    {"USB\\VID_4A5B&PID_100C", 1},
    {"USB\\VID_1A2B&PID_100D", 1},
    {"USB\\VID_2C3D&PID_100E", 1},
    {"USB\\VID_3E4F&PID_100F", 1},
    {"USB\\VID_4A5B&PID_1010", 1},
    {"USB\\VID_1A2B&PID_1011", 1},
    {"USB\\VID_2C3D&PID_1012", 1},
    {"USB\\VID_3E4F&PID_1013", 1},
    {"USB\\VID_4A5B&PID_1014", 1},
    {"USB\\VID_1A2B&PID_1015", 1},
    {"USB\\VID_2C3D&PID_1016", 1},
    {"USB\\VID_3E4F&PID_1017", 1},
    {"USB\\VID_4A5B&PID_1018", 1},
    {"USB\\VID_1A2B&PID_1019", 1},
    {"USB\\VID_1A2B&PID_3070", 5},
    {"USB\\VID_2C3D&PID_3071", 5},
    {"USB\\VID_3E4F&PID_3072", 5},
    {"USB\\VID_4A5B&PID_3073", 5},
    {"USB\\VID_1A2B&PID_3074", 5},
    {"USB\\VID_2C3D&PID_3075", 5},
    {"USB\\VID_3E4F&PID_3076", 5},
    {"USB\\VID_4A5B&PID_3077", 5},
    {"USB\\VID_1A2B&PID_3078", 5},
    {"USB\\VID_2C3D&PID_3079", 5},
    {"USB\\VID_3E4F&PID_307A", 5},
    {"USB\\VID_4A5B&PID_307B", 5},
    {"USB\\VID_1A2B&PID_307C", 5},
    {"USB\\VID_2C3D&PID_307D", 5},
    {"USB\\VID_3E4F&PID_307E", 5},
    {"USB\\VID_4A5B&PID_307F", 5},
    {"USB\\VID_1A2B&PID_3080", 5},
    {"USB\\VID_2C3D&PID_3081", 5},
    {"USB\\VID_3E4F&PID_3082", 5},
    {"USB\\VID_4A5B&PID_3083", 5},
    {"USB\\VID_1A2B&PID_3084", 5},
    {"USB\\VID_2C3D&PID_3085", 5},
    {"USB\\VID_3E4F&PID_3086", 5},
    {"USB\\VID_4A5B&PID_3087", 5},
    {"USB\\VID_1A2B&PID_3088", 5},
    {"USB\\VID_2C3D&PID_3089", 5},
    {"USB\\VID_1A2B&PID_5370", 7},
    {"USB\\VID_2C3D&PID_5371", 7},
    {"USB\\VID_3E4F&PID_5372", 7},
    {"USB\\VID_4A5B&PID_5373", 7},
    {"USB\\VID_1A2B&PID_5374", 7},
    {"USB\\VID_2C3D&PID_5375", 7},
    {"USB\\VID_3E4F&PID_5376", 7},
    {"USB\\VID_4A5B&PID_5377", 7},
    {"USB\\VID_1A2B&PID_5378", 7},
    {"USB\\VID_2C3D&PID_5379", 7},
    {"USB\\VID_3E4F&PID_537A", 7},
    {"USB\\VID_4A5B&PID_537B", 7},
    {"USB\\VID_1A2B&PID_537C", 7},
    {"USB\\VID_2C3D&PID_537D", 7},
    {"USB\\VID_3E4F&PID_537E", 7},
    {"USB\\VID_4A5B&PID_537F", 7},
    {"USB\\VID_1A2B&PID_5380", 7},
    {"USB\\VID_2C3D&PID_5381", 7},
    {"USB\\VID_3E4F&PID_5382", 7},
    {"USB\\VID_4A5B&PID_5383", 7},
    {"USB\\VID_1A2B&PID_5384", 7},
    {"USB\\VID_2C3D&PID_5385", 7},
    {"USB\\VID_3E4F&PID_5386", 7},
    {"USB\\VID_4A5B&PID_5387", 7},
    {"USB\\VID_1A2B&PID_5388", 7},
    {"USB\\VID_2C3D&PID_5389", 7},
};
// Together the two built-in tables yield kinds 0, 1, 4, 5, 6 and 7; kinds 8, 9 and 10 can be
// matched only through the ini.
const BUILTIN_DEVICE_ROW kBuiltInPciTable[8] = {
    {"PCI\\VEN_1A2B&DEV_0201", 0},
    {"PCI\\VEN_1A2B&DEV_0301", 0},
    {"PCI\\VEN_1A2B&DEV_0401", 4},
    {"PCI\\VEN_1A2B&DEV_0501", 4},
    {"PCI\\VEN_2C3D&DEV_0401", 4},
    {"PCI\\VEN_1A2B&DEV_0601", 6},
    {"PCI\\VEN_1A2B&DEV_0681", 6},
    {"PCI\\VEN_2C3D&DEV_0601", 6},
};

// The length of "USB\VID_1A2B&PID_1001" or "PCI\VEN_1A2B&DEV_0201". What follows, such as
// "&REV_0101", is ignored, so one entry covers every revision of a device.
constexpr size_t kIdChars = 21;

// For ini entries the bus is taken from the kind, not from the id's text; built-in entries take it
// from the table they are in.
bool IsUsbKind(DWORD kind) { return kind == 1 || kind == 5 || kind == 7 || kind == 8 || kind == 9; }
bool IsPciKind(DWORD kind) { return kind == 0 || kind == 4 || kind == 6 || kind == 10; }

void UpperCase(char* text) {
  // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
  // can hold.
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// Copies at most size-1 characters and always ends the text.
void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text);
}

// The first string of a device's hardware ids, upper-cased; empty when it
// cannot be read.
void ReadHardwareId(HDEVINFO set, SP_DEVINFO_DATA* device, char out[256]) {
  std::memset(out, 0, 256);
  // The property is a list of zero-terminated strings; reading the buffer as one string gives the
  // first of them.
  if (!SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(out), 256,
                                         nullptr))
    std::memset(out, 0, 256);
  out[255] = 0;
  UpperCase(out);
}

// The device's NetCfgInstanceId from its driver key; false when the key or
// the value cannot be read.
bool ReadInstanceId(HDEVINFO set, SP_DEVINFO_DATA* device, char out[256]) {
  HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
  // This call reports failure with INVALID_HANDLE_VALUE, not with null.
  if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) return false;
  char value[256] = {};
  DWORD size = sizeof value - 1;  // room for the zero a REG_SZ may lack
  DWORD type = 0;
  LSTATUS status = RegQueryValueExA(key, "NetCfgInstanceId", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  // Closed before the status is examined, so both ways out below leave no open key.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    char debug[128];
    std::snprintf(debug, sizeof debug, "RegQueryValueEx 'REGSTR_NETCFG_INSTANCEID' failed\n");
    return false;
  }
  CopyText(out, 256, value);
  return true;
}

// "\\.\" plus the instance id (2000 and later) or the family's device name
// (98 SE and Me); false on the systems that have neither.
bool FormDevicePath(HDEVINFO set, SP_DEVINFO_DATA* device, char path[256], char instanceId[256]) {
  // Stays empty on Windows 98 SE and Me, where the path does not use an instance id.
  instanceId[0] = 0;
  if (g_OsKind >= OS_KIND_WIN2000) {
    if (!ReadInstanceId(set, device, instanceId)) return false;
    std::snprintf(path, 256, "\\\\.\\%s", instanceId);
    return true;
  }
  if (g_OsKind == OS_KIND_WIN98SE || g_OsKind == OS_KIND_WINME) {
    // Before any match g_ChipKind is -1, which would index outside the table; row 0 is used
    // instead.
    int kind = g_ChipKind >= 0 && g_ChipKind <= 10 ? g_ChipKind : 0;
    std::snprintf(path, 256, "\\\\.\\%s", ChipKindTable[kind].DeviceName);
    return true;
  }
  return false;
}

bool PathOpens(const char* path) {
  // Access 0 asks for neither reading nor writing: the open only tests that the device answers to
  // this path, and the handle is closed at once.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    char debug[96];
    std::snprintf(debug, sizeof debug, "Create file failed: GetLastError returned %u\n",
                  static_cast<unsigned>(GetLastError()));
    return false;
  }
  CloseHandle(h);
  return true;
}

// The flags say which table or bus the match came from, so both are written on every match and
// neither keeps a value from an earlier device.
void ApplyMatch(DWORD kind, bool usbTable, bool pciTable) {
  g_ChipKind = static_cast<int>(kind);
  g_bUsbAdapter = usbTable ? 1 : 0;
  g_bPciAdapter = pciTable ? 1 : 0;
}

// Both texts must already be upper case. An entry shorter than 21 characters must equal the whole
// id: "USB\VID_1A2B" does not match "USB\VID_1A2B&PID_1001", because the entry ends where the id
// has "&".
bool IdMatches(const char* hardwareId, const char* entry) { return std::strncmp(hardwareId, entry, kIdChars) == 0; }

}  // namespace

// On a miss `kind` and `usb` are left untouched, so callers should look at them only after a
// result of 1.
int FindBuiltInDeviceFamily(const char* hardwareId, DWORD* kind, int* usb) {
  for (const auto& row : kBuiltInUsbTable)
    if (IdMatches(hardwareId, row.id)) {
      *kind = row.kind;
      *usb = 1;
      return 1;
    }
  for (const auto& row : kBuiltInPciTable)
    if (IdMatches(hardwareId, row.id)) {
      *kind = row.kind;
      *usb = 0;
      return 1;
    }
  return 0;
}

int MatchBuiltInDeviceFamily(const char* hardwareId) {
  DWORD kind = 0;
  int usb = 0;
  // A miss returns before ApplyMatch, so the globals keep the values of the last match.
  if (!FindBuiltInDeviceFamily(hardwareId, &kind, &usb)) return 0;
  ApplyMatch(kind, usb == 1, usb == 0);
  return 1;
}

int IsHtSettingSupported(int chipKind) { return IsHtSettingSupportedAt(chipKind, g_AdapterClassKey); }

// Systems before Windows 2000 and kinds other than 6, 7, 9 and 10 give 0. For the remaining kinds
// the answer is 1 unless the registry value can be read and says otherwise.
int IsHtSettingSupportedAt(int chipKind, const char* classKeyPath) {
  if (g_OsKind < OS_KIND_WIN2000) return 0;
  if (chipKind != 6 && chipKind != 7 && chipKind != 9 && chipKind != 10) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, classKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  DWORD size = 0;
  // Asks for the size alone; the data is fetched by the second query.
  LSTATUS status = RegQueryValueExA(key, "CountryWirelessMode", nullptr, nullptr, nullptr, &size);
  // At least 4 zeroed bytes, so the 4-byte copy below stays inside the buffer when the value is
  // shorter.
  std::vector<BYTE> data(size < 4 ? 4 : size, 0);
  if (status == ERROR_SUCCESS)
    status = RegQueryValueExA(key, "CountryWirelessMode", nullptr, nullptr, data.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return 1;
  DWORD value = 0;
  std::memcpy(&value, data.data(), 4);
  // Tests the low four bits of the top byte and of the second-lowest byte: 0x01000000 and
  // 0x00000100 both give 1, while 0x00000500 gives 0.
  return ((value >> 24) & 0xF) == 1 || ((value >> 8) & 0xF) == 1 ? 1 : 0;
}

void UpdateChipGlobals() { g_bWpaSupported = 1; }

void ReadProgramIni(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD outSize) {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut, so no ini name can be derived and the default is
  // returned.
  if (n == 0 || n >= MAX_PATH) {
    CopyText(out, outSize, defaultValue);
    return;
  }
  char* dot = std::strrchr(path, '.');
  char* slash = std::strrchr(path, '\\');
  // Cuts the extension only if the dot belongs to the file name: "C:\app\tool.exe" becomes
  // "C:\app\tool", but "C:\app.v2\tool" keeps its dot.
  if (dot && (!slash || dot > slash)) *dot = 0;
  // ".INI" and the ending zero must still fit: with MAX_PATH at 260, a stem of 255 characters
  // passes and one of 256 takes the default.
  if (std::strlen(path) + 4 >= MAX_PATH) {
    CopyText(out, outSize, defaultValue);
    return;
  }
  std::strcat(path, ".INI");
  GetPrivateProfileStringA(section, key, defaultValue, out, outSize, path);
}

CAdapterDiscovery::~CAdapterDiscovery() { delete[] m_pDeviceFamilyTable; }

// The result counts every value found, even those beyond `capacity`, so a call with 0 measures the
// table without storing anything.
int CAdapterDiscovery::BuildDeviceFamilyTable(int capacity) {
  int count = 0;
  int stored = 0;
  for (const auto& section : DeviceFamilySections) {
    for (int n = 1;; ++n) {
      char key[32];
      std::snprintf(key, sizeof key, "DeviceID_%d", n);
      char value[64] = {};
      m_pfnReadIniString(section.Section, key, "", value, sizeof value);
      value[63] = 0;
      // With DeviceID_1, DeviceID_2 and DeviceID_4 present, the section yields two entries and the
      // fourth is never read.
      if (value[0] == 0) break;  // numbering must have no gaps
      ++count;
      if (capacity > 0 && m_pDeviceFamilyTable) {
        UpperCase(value);
        DEVICE_FAMILY_ENTRY& entry = m_pDeviceFamilyTable[stored++];
        std::memset(entry.id, 0, sizeof entry.id);
        // The field has 22 bytes and at most 21 are copied after clearing, so the id stays
        // zero-terminated.
        std::memcpy(entry.id, value, std::min<size_t>(std::strlen(value), kIdChars));
        entry.kind = section.Kind;
        // Once this reaches 0, later values are still counted but no longer stored.
        --capacity;
      }
    }
  }
  return count;
}

// May be called again: the old table is freed and the count reset first, so an ini without entries
// leaves an empty table and matching falls back to the built-in ids.
void CAdapterDiscovery::LoadDeviceFamilyTable() {
  delete[] m_pDeviceFamilyTable;
  m_pDeviceFamilyTable = nullptr;
  m_DeviceFamilyCount = 0;
  int count = BuildDeviceFamilyTable(0);
  if (count <= 0) return;
  // Zeroed because the ini is read twice: if it shrank in between, the unfilled entries have empty
  // ids, which match no non-empty hardware id.
  m_pDeviceFamilyTable = new DEVICE_FAMILY_ENTRY[count]();
  // The second pass stores no more than it counted, even if the ini grew.
  BuildDeviceFamilyTable(count);
  m_DeviceFamilyCount = count;
}

// The first matching entry wins; without a match the globals are left as they were.
int CAdapterDiscovery::MatchDeviceFamily(const char* hardwareId) {
  for (int i = 0; i < m_DeviceFamilyCount; ++i) {
    const DEVICE_FAMILY_ENTRY& entry = m_pDeviceFamilyTable[i];
    if (IdMatches(hardwareId, entry.id)) {
      ApplyMatch(entry.kind, IsUsbKind(entry.kind), IsPciKind(entry.kind));
      return 1;
    }
  }
  return 0;
}

int CAdapterDiscovery::MatchAnyFamily(const char* hardwareId) {
  // The ini replaces the built-in tables rather than adding to them: with a single ini entry, the
  // built-in ids are no longer consulted.
  if (m_DeviceFamilyCount > 0) return MatchDeviceFamily(hardwareId);
  return MatchBuiltInDeviceFamily(hardwareId);
}

// Works in two passes: the first collects the member indexes of usable devices, the second binds
// the chosen one and fills the globals. Each exit after the set has been opened must destroy it.
int CAdapterDiscovery::DiscoverAdapter() {
  GUID classes[3] = {};
  DWORD classCount = 0;
  HDEVINFO set = INVALID_HANDLE_VALUE;
  // If the class name cannot be resolved, `set` keeps its invalid value, so the one test below
  // covers both failures.
  if (SetupDiClassGuidsFromNameA("Net", classes, 3, &classCount))
    set = SetupDiGetClassDevsA(&classes[0], nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) {
    // Finding no adapter ends a run of not-ready attempts, so a device that appears later gets its
    // full three retries.
    m_DriverNotReadyCount = 0;
    return 0;
  }

  std::vector<DWORD> candidates;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    char hardwareId[256];
    ReadHardwareId(set, &device, hardwareId);
    // Cleared for each device because a failed match does not touch the flags, and those of the
    // previous device would remain.
    g_bUsbAdapter = 0;
    g_bPciAdapter = 0;
    // Matching must come before FormDevicePath, which on Windows 98 SE and Me takes the device
    // name from the g_ChipKind set here.
    if (hardwareId[0] == 0 || !MatchAnyFamily(hardwareId)) continue;
    char path[256], instanceId[256];
    if (!FormDevicePath(set, &device, path, instanceId)) continue;
    if (PathOpens(path)) candidates.push_back(index);
  }
  if (candidates.empty()) {
    m_DriverNotReadyCount = 0;
    SetupDiDestroyDeviceInfoList(set);
    return 0;
  }

  DWORD chosen = candidates[0];
  if (candidates.size() > 1) {
    m_Busy = 1;
    chosen = g_pfnChooseAdapter(m_hWnd, set, candidates.data(), static_cast<int>(candidates.size()));
    m_Busy = 0;
  }

  // After the loop `device` no longer describes the chosen candidate, so it is fetched again by
  // its member index.
  if (!SetupDiEnumDeviceInfo(set, chosen, &device)) {
    SetupDiDestroyDeviceInfoList(set);
    return 0;
  }
  char hardwareId[256];
  // The loop left the globals describing the last device that matched, which need not be the
  // chosen one; the id is therefore read and matched a second time.
  ReadHardwareId(set, &device, hardwareId);
  std::memset(g_AdapterHardwareId, 0, sizeof g_AdapterHardwareId);
  // Copies 21 characters into the cleared 22-byte buffer, leaving the last byte as the terminating
  // zero.
  std::memcpy(g_AdapterHardwareId, hardwareId, kIdChars);
  g_bUsbAdapter = 0;
  g_bPciAdapter = 0;
  MatchAnyFamily(hardwareId);
  g_bFirstGenChip = (g_ChipKind == 0 || g_ChipKind == 1) ? 1 : 0;

  char path[256], instanceId[256];
  if (!FormDevicePath(set, &device, path, instanceId)) {
    SetupDiDestroyDeviceInfoList(set);
    return 0;
  }
  CopyText(DeviceIoPath, sizeof DeviceIoPath, path);
  if (g_OsKind >= OS_KIND_WIN2000) CopyText(g_AdapterInstanceId, sizeof g_AdapterInstanceId, instanceId);

  // Starts at 0, so a query that leaves it unwritten counts as not ready.
  DWORD ready = 0;
  DWORD returned = 0;
  QueryOid(OID_KX_DRIVER_READY, &ready, sizeof ready, &returned);
  // Three consecutive not-ready attempts return 0 and raise the counter to 1, 2 and 3; the fourth
  // goes on even if the driver still does not report ready, and the counter is reset.
  if (ready != 1 && m_DriverNotReadyCount < 3) {
    ++m_DriverNotReadyCount;
    SetupDiDestroyDeviceInfoList(set);
    return 0;
  }
  m_DriverNotReadyCount = 0;

  std::memset(g_AdapterName, 0, sizeof g_AdapterName);
  // The friendly name is preferred; if it is missing or empty, the device description is used, and
  // if that fails too the name stays empty. Passing one byte less than the buffer keeps the last
  // byte zero.
  if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                         reinterpret_cast<BYTE*>(g_AdapterName), sizeof g_AdapterName - 1, nullptr) ||
      g_AdapterName[0] == 0) {
    std::memset(g_AdapterName, 0, sizeof g_AdapterName);
    if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_DEVICEDESC, nullptr,
                                           reinterpret_cast<BYTE*>(g_AdapterName), sizeof g_AdapterName - 1, nullptr))
      std::memset(g_AdapterName, 0, sizeof g_AdapterName);
  }

  // The callback is optional, and it may receive an empty name.
  if (m_AttachNativeWifi) m_AttachNativeWifi(g_AdapterName);

  char driverKey[256] = {};
  if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_DRIVER, nullptr, reinterpret_cast<BYTE*>(driverKey),
                                         sizeof driverKey - 1, nullptr))
    driverKey[0] = 0;
  // The driver property is the part below the class root: "{guid}\0007" gives
  // "System\CurrentControlSet\Control\Class\{guid}\0007" on Windows 2000 and later.
  std::string classKey = g_OsKind >= OS_KIND_WIN2000 ? "System\\CurrentControlSet\\Control\\Class"
                                                      : "System\\CurrentControlSet\\Services\\Class";
  classKey += "\\";
  classKey += driverKey;
  CopyText(g_AdapterClassKey, sizeof g_AdapterClassKey, classKey.c_str());

  SetupDiDestroyDeviceInfoList(set);
  // Must follow the copy into g_AdapterClassKey, because the test opens that key, and the second
  // match, which set g_ChipKind for the chosen device.
  g_bHtSettingSupported = IsHtSettingSupported(g_ChipKind);
  return 1;
}

}  // namespace corvina
