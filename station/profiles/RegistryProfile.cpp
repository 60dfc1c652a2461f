/*
 * Reads and writes one profile's subkey as text values, looks profiles up by name and parses
 * activation times. The constructor settles whether a profile is open, and Get and Put then work
 * on that handle. Reader and Writer wrap those two as callbacks, so code that walks a profile's
 * keys need not know which store is behind them.
 */
#include "station/profiles/RegistryProfile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/profiles/RegistryForwarders.h"

namespace corvina {

namespace {

// Large enough for the hex text of the biggest configuration blob a
// profile carries; the other values are far shorter.
constexpr DWORD kValueBuffer = 8 * 1024 + 2;

}  // namespace

CString RegistryProfilesPath() { return CString(g_AdapterClassKey) + "\\Profile\\Station"; }

CRegistryProfile::CRegistryProfile(const CString& name, bool create) : m_Path(RegistryProfilesPath() + "\\" + name) {
  // An empty name would leave a path ending in a backslash with no profile in it, so the object
  // stays closed: Get gives empty texts and Put false.
  if (name.IsEmpty()) return;
  CRegistryForwarders reg;
  LSTATUS rc;
  if (create)
    rc = reg.RegCreateKey(HKEY_LOCAL_MACHINE, m_Path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_Key, nullptr);
  else
    rc = reg.RegOpenKey(HKEY_LOCAL_MACHINE, m_Path, 0, KEY_READ, &m_Key);
  // A create refused locally may still be carried out by the registry
  // service; the writes then go to it by path.
  m_bOpen = rc == ERROR_SUCCESS && (m_Key || create);
}

CRegistryProfile::~CRegistryProfile() {
  if (m_Key) RegCloseKey(m_Key);
}

// Needs a real handle, unlike Put: after a create that succeeded without one, IsOpen is true yet
// each Get returns an empty text.
CString CRegistryProfile::Get(const char* key) const {
  if (!m_Key) return CString();
  std::vector<char> text(kValueBuffer, 0);
  DWORD size = kValueBuffer - 1;
  DWORD type = 0;
  if (CRegistryForwarders().RegQueryValue(m_Key, key, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size, TRUE) !=
      ERROR_SUCCESS)
    return CString();
  text[kValueBuffer - 1] = '\0';
  return CString(text.data());
}

bool CRegistryProfile::Put(const char* key, const CString& value) {
  if (!m_bOpen) return false;
  return CRegistryForwarders().RegSetValue(m_Key, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                                           static_cast<DWORD>(value.GetLength() + 1), m_Path, HKEY_LOCAL_MACHINE,
                                           TRUE) == ERROR_SUCCESS;
}

// The callback keeps a bare pointer to this object and must not outlive it; the same holds for
// Writer.
ProfileKeyReader CRegistryProfile::Reader() const {
  return [this](const char* key) { return Get(key); };
}

ProfileKeyWriter CRegistryProfile::Writer() {
  return [this](const char* key, const CString& value) { return Put(key, value); };
}

int FindRegistryProfile(const CString& name) {
  HKEY key = nullptr;
  if (CRegistryForwarders().RegOpenKey(HKEY_LOCAL_MACHINE, RegistryProfilesPath(), 0, KEY_READ, &key) !=
          ERROR_SUCCESS ||
      !key)
    return 2;
  int result = 1;
  char subKey[256];
  for (DWORD i = 0; result == 1; ++i) {
    // Reset on each pass because the call replaces it with the length of the name it returned.
    DWORD size = sizeof subKey;
    if (RegEnumKeyExA(key, i, subKey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (name.CompareNoCase(subKey) == 0) result = 0;
  }
  RegCloseKey(key);
  return result;
}

// Spaces around numbers are allowed, but signs, empty fields and trailing text are not. "2024, 2,
// 29, 8, 5, 0" passes, while the same text with 2023 fails on the leap-year test. `out` may be
// null to check a text only.
bool ParseActiveTime(const CString& text, SYSTEMTIME* out) {
  const char* p = text.GetString();
  long parts[6] = {};
  for (int i = 0; i < 6; ++i) {
    while (*p == ' ') ++p;
    // strtol would itself accept a sign or other white space, so a digit is demanded first. A
    // number too large for long comes back as its maximum and fails the range test.
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    parts[i] = strtol(p, &end, 10);
    p = end;
    while (*p == ' ') ++p;
    if (i < 5) {
      if (*p != ',') return false;
      ++p;
    }
  }
  if (*p != '\0') return false;
  struct Range {
    long low, high;
  };
  // This check must precede the day table, since the month minus one is used as its index.
  static const Range kRanges[6] = {{1601, 30827}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
  for (int i = 0; i < 6; ++i)
    if (parts[i] < kRanges[i].low || parts[i] > kRanges[i].high) return false;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const long year = parts[0];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (parts[2] > kDays[parts[1] - 1] || (parts[1] == 2 && parts[2] == 29 && !leap)) return false;
  if (!out) return true;
  *out = SYSTEMTIME{};
  out->wYear = static_cast<WORD>(parts[0]);
  out->wMonth = static_cast<WORD>(parts[1]);
  out->wDay = static_cast<WORD>(parts[2]);
  out->wHour = static_cast<WORD>(parts[3]);
  out->wMinute = static_cast<WORD>(parts[4]);
  out->wSecond = static_cast<WORD>(parts[5]);
  return true;
}

}  // namespace corvina
