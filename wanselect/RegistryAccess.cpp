/*
 * Finds the description of a network adapter from its connection name. GetAdapterDescription walks
 * the network subkeys until a Connection\Name value equals that name, then walks the driver
 * subkeys for one whose NetCfgInstanceId equals the subkey's name, and takes its DriverDesc. Both
 * walks rest on helpers that open, read and close a key in one call, so no handle outlives a step.
 */
#include "wanselect/RegistryAccess.h"

#include <cstring>
#include <string>

namespace wanpick {

namespace {

const char kNetworkKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";

constexpr DWORD kKeyNameSize = 256;
constexpr DWORD kTextSize = 128;

// Reads a text value of up to 128 bytes; the result always ends with a zero,
// also when the value was stored without one.
bool ReadText(const char* keyPath, const char* valueName, char (&text)[kTextSize + 1]) {
  // One byte more than the query may fill is cleared, so a value using all 128 bytes still ends
  // with a zero.
  std::memset(text, 0, sizeof text);
  DWORD type = 0;
  DWORD size = kTextSize;
  return RegReadValue(HKEY_LOCAL_MACHINE, keyPath, valueName, &type, reinterpret_cast<LPBYTE>(text), &size) ==
         REGACCESS_OK;
}

void CopyCut(LPSTR out, const char* text) {
  std::strncpy(out, text, kTextSize - 1);
  out[kTextSize - 1] = '\0';
}

}  // namespace

int RegEnumKeyAt(HKEY root, LPCSTR keyPath, DWORD index, LPSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return REGACCESS_OPEN_FAILED;
  DWORD size = kKeyNameSize;
  // An index past the last subkey makes this fail, and REGACCESS_READ_FAILED is what ends the
  // walks in GetAdapterDescription.
  LSTATUS status = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? REGACCESS_OK : REGACCESS_READ_FAILED;
}

int RegReadValue(HKEY root, LPCSTR keyPath, LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return REGACCESS_OPEN_FAILED;
  LSTATUS status = RegQueryValueExA(key, valueName, nullptr, type, data, size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? REGACCESS_OK : REGACCESS_READ_FAILED;
}

int GetAdapterDescription(LPCSTR connectionName, LPSTR out) {
  std::memset(out, 0, kTextSize);
  const char* wanted = connectionName ? connectionName : "";
  char guid[kKeyNameSize] = {};
  for (DWORD i = 0; RegEnumKeyAt(HKEY_LOCAL_MACHINE, kNetworkKey, i, guid) == REGACCESS_OK; ++i) {
    std::string connectionKey = std::string(kNetworkKey) + "\\" + guid + "\\Connection";
    char name[kTextSize + 1];
    // Subkeys without a readable name are passed over; the comparison is exact, including case.
    if (!ReadText(connectionKey.c_str(), "Name", name) || std::strcmp(name, wanted) != 0) continue;
    char driver[kKeyNameSize] = {};
    for (DWORD j = 0; RegEnumKeyAt(HKEY_LOCAL_MACHINE, kClassKey, j, driver) == REGACCESS_OK; ++j) {
      std::string driverKey = std::string(kClassKey) + "\\" + driver;
      char instance[kTextSize + 1];
      if (!ReadText(driverKey.c_str(), "NetCfgInstanceId", instance) || std::strcmp(instance, guid) != 0) continue;
      char description[kTextSize + 1];
      // A matching driver without a readable DriverDesc does not end the search.
      if (ReadText(driverKey.c_str(), "DriverDesc", description)) {
        CopyCut(out, description);
        return 1;
      }
    }
  }
  if (out[0] == '\0') CopyCut(out, wanted);
  return 0;
}

}  // namespace wanpick
