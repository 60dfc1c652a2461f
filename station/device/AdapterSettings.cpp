/*
 * Turns the text values of the adapter's class key into the numbers the station works with, and
 * back. The number readers go through ReadClassKeyNumber to ReadClassKeyText, which opens, queries
 * and closes the key on each call, so a changed value is seen at the next read. Radio is stored
 * inverted, 0 meaning on, and its reader and its writer both do the flip, so they must change
 * together. The registry editor's LastKey is handled apart, under HKCU, where the new value is
 * built from the root name found in the old one.
 */
#include "station/device/AdapterSettings.h"

#include "station/device/ClassKeySettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"

namespace corvina {

namespace {

// Reads a text value of the class key into a buffer of `capacity` bytes
// (the read's own limit) and returns it terminated; false when the key or
// value cannot be read or does not fit.
bool ReadClassKeyText(CRegistryProxy& proxy, const char* name, DWORD capacity, std::string* out) {
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // The query is told of `capacity` bytes only, so the extra last byte stays zero and ends the
  // text even when a stored value fills the whole capacity without a terminator.
  std::string buffer(capacity + 1, '\0');
  DWORD size = capacity;
  DWORD type = 0;
  LSTATUS rc = proxy.QueryValue(key, name, &type, reinterpret_cast<BYTE*>(buffer.data()), &size, TRUE);
  proxy.CloseKey(key);
  if (rc != ERROR_SUCCESS) return false;
  buffer.resize(size < capacity ? size : capacity);
  *out = buffer.c_str();  // up to the first zero, stored or not
  return true;
}

int ReadClassKeyNumber(CRegistryProxy& proxy, const char* name, bool* found) {
  std::string text;
  *found = ReadClassKeyText(proxy, name, 4, &text);
  // atoi skips leading blanks, so the " 1" that WriteRadioValue stores reads as 1. Text that is no
  // number gives 0, the same as a missing value; `found` is what tells the two apart.
  return *found ? atoi(text.c_str()) : 0;
}

const char kRegeditKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

}  // namespace

int ReadPSMode(CRegistryProxy& proxy) {
  bool found = false;
  return ReadClassKeyNumber(proxy, "PSMode", &found);
}

int ReadIeee80211h(CRegistryProxy& proxy) {
  bool found = false;
  return ReadClassKeyNumber(proxy, "IEEE80211H", &found) == 1 ? 1 : 0;
}

int ReadRadioOn(CRegistryProxy& proxy) {
  bool found = false;
  int value = ReadClassKeyNumber(proxy, "Radio", &found);
  // A stored " 0" gives 1 (on) and " 1" gives 0 (off); a number other than 0 also counts as off.
  return (!found || value == 0) ? 1 : 0;
}

int ReadCountryWirelessMode(DWORD* out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  BYTE data[256] = {};
  DWORD size = sizeof(data);
  LSTATUS rc = RegQueryValueExA(key, "CountryWirelessMode", nullptr, nullptr, data, &size);
  RegCloseKey(key);
  // A value over 256 bytes makes the query fail and one under 4 is refused here, so the copy takes
  // only bytes the registry delivered.
  if (rc != ERROR_SUCCESS || size < 4) return 0;
  std::memcpy(out, data, 4);
  return 1;
}

int WriteRadio(CRegistryProxy& proxy, CWlanInterface& wlan, int on) {
  // The adapter follows through Native WiFi, which switches every PHY; a
  // state that cannot be read is left alone rather than guessed at.
  int softwareOn = 1;
  int hardwareOn = 1;
  // Both sides are brought to 0 or 1 first, so an `on` of 5 equals a software state of 1 and no
  // needless switch is requested.
  if (wlan.GetRadioState(&softwareOn, &hardwareOn) == ERROR_SUCCESS && (softwareOn ? 1 : 0) != (on ? 1 : 0))
    wlan.SetRadio(on ? 1 : 0);
  // The value is stored whatever became of the adapter step, and the result speaks for this write
  // alone.
  return WriteRadioValue(proxy, on);
}

int WriteRadioValue(CRegistryProxy& proxy, int on) {
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  char text[8] = {};
  std::snprintf(text, sizeof(text), "%2d", on ? 0 : 1);
  // The length leaves out the terminator, so two bytes are stored; ReadClassKeyText supplies its
  // own zero when it reads them back.
  const LSTATUS rc = proxy.SetValue(key, "Radio", REG_SZ, reinterpret_cast<const BYTE*>(text),
                                    static_cast<DWORD>(std::strlen(text)), g_AdapterClassKey, HKEY_LOCAL_MACHINE, TRUE);
  proxy.CloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}


int CRegeditLastKey::ReadRootName(char* out, size_t outSize) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegeditKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  char value[257] = {};
  DWORD size = 256;
  LSTATUS rc = RegQueryValueExA(key, "LastKey", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 0;
  // The registry may hold the text without a terminator; the array has 257 bytes so that index 256
  // is still inside it when the value fills all 256.
  value[size < 256 ? size : 256] = '\0';
  const char* slash = std::strchr(value, '\\');
  if (!slash || !out || outSize == 0) return 0;
  size_t n = static_cast<size_t>(slash - value);
  // The terminator needs a place too: for "Computer\HKEY_CURRENT_USER" n is 8, so `out` must have
  // at least 9 bytes. A name that does not fit is refused, not cut.
  if (n >= outSize) return 0;
  std::memcpy(out, value, n);
  out[n] = '\0';
  return 1;
}

void CRegeditLastKey::WriteLastKey(CRegistryProxy& proxy, const char* keyPath) {
  char root[256] = {};
  // The root name is taken from the present LastKey, so without a usable one nothing is written.
  if (!ReadRootName(root, sizeof(root))) return;
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_CURRENT_USER, kRegeditKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  // Root "Computer" and keyPath "Software\Test" give "Computer\HKEY_LOCAL_MACHINE\Software\Test".
  // A null keyPath leaves the path ending in the backslash.
  std::string text = std::string(root) + "\\HKEY_LOCAL_MACHINE\\" + (keyPath ? keyPath : "");
  proxy.SetValue(key, "LastKey", REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size()), kRegeditKey, HKEY_CURRENT_USER, TRUE);
  proxy.CloseKey(key);
}

}  // namespace corvina
