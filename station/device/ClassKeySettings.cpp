/*
 * Keeps the adapter's settings in its class key under HKEY_LOCAL_MACHINE and carries some of them
 * to and from the driver. One part reads mode, region and channel, and checks the channel against
 * a list built from chip kind, mode and region. Another copies whole sets of values between the
 * class key and its subkeys, so that the key can be handed to the access point and put back on
 * failure. The last part seeds run-once values from the installer's selections. Everything works
 * on the path in g_AdapterClassKey, which must be set beforehand, and writes go through
 * CRegistryProxy.
 */
#include "station/device/ClassKeySettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/DwordText.h"
#include "station/device/Oids.h"

namespace corvina {

namespace {

// A run of channels with both ends included: {36, 64, 4} stands for 36, 40 and so on to 64, eight
// channels. The step must be positive, or the loop in ChannelList::Add would not end.
struct Range {
  int first, last, step;
};

// Fills the caller's buffer in the order the ranges are added, neither sorting nor removing
// duplicates. Channels beyond the capacity are dropped silently, so count() is the number stored,
// not the number offered.
class ChannelList {
 public:
  ChannelList(BYTE* out, int capacity) : out_(out), capacity_(capacity) {}
  void Add(Range r) {
    for (int c = r.first; c <= r.last; c += r.step)
      if (count_ < capacity_) out_[count_++] = static_cast<BYTE>(c);
  }
  void Add(std::initializer_list<Range> ranges) {
    for (Range r : ranges) Add(r);
  }
  int count() const { return count_; }

 private:
  BYTE* out_;
  int capacity_;
  int count_ = 0;
};

// Adds the 2.4 GHz channels of a region index. The same index can mean different channels by chip
// kind: index 2 gives 10 and 11 on kinds 4 to 10, but 1 to 13 on kinds 0 and 1. Other kinds add
// nothing.
void Add24(ChannelList& l, int chipKind, int index) {
  const bool newer = chipKind >= 4 && chipKind <= 10;
  const bool older = chipKind == 0 || chipKind == 1;
  if (!newer && !older) return;
  // The first generation numbers its regions one step later from index 2 on.
  static const Range kNewer[] = {{1, 11, 1}, {1, 13, 1}, {10, 11, 1}, {10, 13, 1}, {14, 14, 1},
                                 {1, 14, 1}, {3, 9, 1},  {5, 13, 1},  {1, 11, 1}};
  static const Range kOlder[] = {{1, 11, 1}, {1, 11, 1}, {1, 13, 1},  {10, 11, 1}, {10, 13, 1},
                                 {14, 14, 1}, {1, 14, 1}, {3, 9, 1},  {5, 13, 1}};
  // Index 31 lies outside both tables and has to be tested before the range check, which would cut
  // the newer kinds from 1-14 down to 1-11.
  if (index == 31) {
    l.Add(newer ? Range{1, 14, 1} : Range{1, 11, 1});
    return;
  }
  if (index < 0 || index > 8) {
    l.Add({1, 11, 1});
    return;
  }
  l.Add(newer ? kNewer[index] : kOlder[index]);
}

// Adds the 5 GHz channels of a region index. Indexes 1 to 8 and the default, which also serves
// index 0, apply to every chip kind. Indexes 9 and 10 differ between kinds 4-5 and 6-10, and 11 to
// 15 add channels on kinds 6-10 alone; a kind without a list for its index adds nothing.
void Add5(ChannelList& l, int chipKind, int index) {
  const bool k45 = chipKind == 4 || chipKind == 5;
  const bool k610 = chipKind >= 6 && chipKind <= 10;
  switch (index) {
    case 1: l.Add({{36, 64, 4}, {100, 140, 4}}); return;
    case 2: l.Add({36, 64, 4}); return;
    case 3: l.Add({{52, 64, 4}, {149, 161, 4}}); return;
    case 4: l.Add({149, 165, 4}); return;
    case 5: l.Add({149, 161, 4}); return;
    case 6: l.Add({36, 48, 4}); return;
    case 7: l.Add({{36, 64, 4}, {100, 140, 4}, {149, 173, 4}}); return;
    case 8: l.Add({52, 64, 4}); return;
    case 9:
      if (k45) l.Add({34, 46, 4});
      if (k610) l.Add({{36, 64, 4}, {100, 116, 4}, {132, 140, 4}, {149, 165, 4}});
      return;
    case 10:
      if (k45) l.Add({{34, 48, 2}, {52, 64, 4}});
      if (k610) l.Add({{36, 48, 4}, {149, 165, 4}});
      return;
    case 11: if (k610) l.Add({{36, 64, 4}, {100, 120, 4}, {149, 161, 4}}); return;
    case 12: if (k610) l.Add({{36, 64, 4}, {100, 140, 4}}); return;
    case 13: if (k610) l.Add({{52, 64, 4}, {100, 140, 4}, {149, 161, 4}}); return;
    case 14: if (k610) l.Add({{36, 64, 4}, {100, 116, 4}, {136, 140, 4}, {149, 165, 4}}); return;
    case 15: if (k610) l.Add({149, 173, 4}); return;
    default: l.Add({{36, 64, 4}, {149, 165, 4}}); return;
  }
}

// Reads a value as text into a buffer of the given capacity. One byte less is offered to the
// registry, so the zero set beforehand still ends a text stored without one. A value that does not
// fit fails with ERROR_MORE_DATA and is reported as not found, with the text emptied.
bool ReadText(HKEY key, const char* name, char* out, DWORD capacity, bool* found) {
  DWORD size = capacity - 1;
  DWORD type = 0;
  std::memset(out, 0, capacity);
  LSTATUS rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
  *found = rc == ERROR_SUCCESS;
  if (!*found) out[0] = 0;
  return *found;
}

// The format must take exactly one string. The finished text is passed on through "%s", so a
// percent sign in a path or value is not taken as a format.
void Trace(const char* format, const char* arg) {
  char text[512];
  std::snprintf(text, sizeof text, format, arg);
  TRACE("%s", text);
}

}  // namespace

// Bits 0-6 of countryRegion choose the 2.4 GHz region and bits 8-14 the 5 GHz one. Mode 2 uses the
// 5 GHz list alone, modes 3, 5 and 8 use both, and other modes the 2.4 GHz list alone. With kind
// 6, mode 3 and region 0x0701, index 1 gives 13 channels and index 7 gives 26, so 39 are returned,
// the 2.4 GHz ones first.
int BuildRegionChannelList(int chipKind, int wirelessMode, DWORD countryRegion, BYTE* out, int capacity) {
  ChannelList l(out, capacity);
  if (wirelessMode != 2) Add24(l, chipKind, static_cast<int>(countryRegion & 0x7F));
  if (wirelessMode == 2 || wirelessMode == 3 || wirelessMode == 5 || wirelessMode == 8)
    Add5(l, chipKind, static_cast<int>((countryRegion >> 8) & 0x7F));
  return l.count();
}

// Returns 0 only when the class key cannot be opened; the region globals are already set by then.
// A failed write of the channel does not change the result.
int ReadWirelessModeAndChannel(CRegistryProxy& proxy, FitWirelessModeProc fit) {
  DWORD region = 0;
  DWORD returned = 0;
  QueryOid(OID_KX_COUNTRY_REGION, &region, sizeof region, &returned);
  // Bits 7 and 15 mark the 2.4 GHz and 5 GHz regions as not settable and are stripped from the
  // stored region. For 0x8107 the 2.4 GHz region is settable, the 5 GHz one is not, and
  // g_CountryRegion becomes 0x0107.
  g_bBgRegionSettable = (region & 0x80) ? 0 : 1;
  g_bARegionSettable = (region & 0x8000) ? 0 : 1;
  g_CountryRegion = region & ~0x8080u;

  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    Trace("RegOpenKeyEx '%hs' failed\n", g_AdapterClassKey);
    return 0;
  }
  char text[256];
  bool found = false;
  if (ReadText(key, "WirelessMode", text, sizeof text, &found))
    g_WirelessMode = atoi(text);
  else
    Trace("%s", "RegQueryValueEx 'REGSTR_WIRELESS_MODE' failed\n");
  // The callback may change the mode, so it has to run before the channel list is built from it. A
  // missing registry value leaves the earlier g_WirelessMode in place for it.
  if (fit) fit(&g_WirelessMode);

  BYTE channels[64] = {};
  const int count = BuildRegionChannelList(g_ChipKind, g_WirelessMode, g_CountryRegion, channels, 64);
  bool stands = false;
  if (ReadText(key, "Channel", text, sizeof text, &found)) {
    // Text that is not a number gives 0, which is in no region's list, so it is replaced like a
    // channel the region does not allow.
    const int stored = atoi(text);
    for (int i = 0; i < count; ++i)
      if (channels[i] == stored) stands = true;
  }
  RegCloseKey(key);

  char repaired[16] = {};
  if (!stands) {
    // The replacement is the first channel of the list: on kind 6 with region 0 that is 36 in mode
    // 2 and 1 in the other modes. An empty list gives 0.
    std::snprintf(repaired, sizeof repaired, "%d", count > 0 ? channels[0] : 0);
    HKEY writeKey = nullptr;
    if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &writeKey) == ERROR_SUCCESS) {
      if (proxy.SetValue(writeKey, "Channel", 0, REG_SZ, reinterpret_cast<const BYTE*>(repaired),
                         static_cast<DWORD>(std::strlen(repaired)), g_AdapterClassKey, HKEY_LOCAL_MACHINE,
                         1) != ERROR_SUCCESS)
        Trace("RegSetValueEx REGSTR_PROFILE_CHANNEL '%s' failed\n", repaired);
      if (writeKey) RegCloseKey(writeKey);
    }
  }
  const std::string defaultPath = std::string(g_AdapterClassKey) + "\\Default";
  HKEY defaultKey = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, defaultPath.c_str(), 0, KEY_ALL_ACCESS, &defaultKey) == ERROR_SUCCESS) {
    proxy.SetValue(defaultKey, "Channel", 0, REG_SZ, reinterpret_cast<const BYTE*>(repaired),
                   static_cast<DWORD>(std::strlen(repaired)), defaultPath.c_str(), HKEY_LOCAL_MACHINE, 1);
    if (defaultKey) RegCloseKey(defaultKey);
  }
  return 1;
}

DWORD ReadCountryRegion(CRegistryProxy& proxy) {
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key) return 0;
  // Each band's value counts on its own: the advanced page stores only the
  // regions the driver lets it set, so a 5 GHz region must not be dropped
  // for want of a 2.4 GHz one (the driver ignores the part of a fixed band).
  const auto read = [&](const char* name) -> DWORD {
    char text[256] = {};
    DWORD size = sizeof text;
    if (proxy.QueryValue(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size, 1) != ERROR_SUCCESS)
      return 0;
    // A value that fills the whole buffer may come without a zero, and DwordFromText needs an
    // ended text.
    text[sizeof text - 1] = 0;
    return DwordFromText(text);
  };
  // Builds the layout BuildRegionChannelList splits again: 1 and 7 give 1 + 1792 = 0x0701. The 2.4
  // GHz value must stay below 256 to keep out of the other band's bits.
  const DWORD region = read("CountryRegion") + 256u * read("CountryRegionABand");
  proxy.CloseKey(key);
  return region;
}

// Takes the first four bytes of the value as they are stored. The buffer is zeroed first, so a
// shorter value leaves the upper bytes 0. When the value cannot be read *out is 0, but when the
// key cannot be opened *out is not touched.
int ReadCcx2Control(DWORD* out) {
  HKEY key = nullptr;
  if (!out || RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  *out = 0;
  BYTE data[256] = {};
  DWORD size = sizeof data;
  int result = 0;
  if (RegQueryValueExA(key, "CCX2Control", nullptr, nullptr, data, &size) == ERROR_SUCCESS) {
    std::memcpy(out, data, 4);
    result = 1;
  } else {
    Trace("%s", "RegQueryValueEx 'REGSTR_CCX2_CONTROL' failed\n");
  }
  RegCloseKey(key);
  return result;
}

// The registry is written first and the driver is told only if that worked. The result reports the
// registry write alone, not the driver's answer.
int WriteOpModeAp(CRegistryProxy& proxy) {
  HKEY key = nullptr;
  LSTATUS rc = proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key);
  if (rc == ERROR_SUCCESS) {
    static const char kAp[] = "1";
    rc = proxy.SetValue(key, "OpMode", 0, REG_SZ, reinterpret_cast<const BYTE*>(kAp), 1, g_AdapterClassKey,
                        HKEY_LOCAL_MACHINE, 1);
    if (key) RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) {
    Trace("RegSetValueEx REGSTR_OP_MODE '%s' failed\n", "1");
    return 0;
  }
  DWORD ap = 1;
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_OP_MODE, &ap, sizeof ap, &returned, 3);
  return 1;
}

// Passes each value of the key to the writer and returns 1 at the end of the enumeration. The
// first read or write that fails ends it with 0, and the values already passed on are not taken
// back.
int CopyRegValues(HKEY source, const RegValueWriter& write) {
  // Names are at most 16383 characters on Windows; data has no such bound,
  // so its buffer grows to what each value needs.
  std::vector<char> name(16384);
  std::vector<BYTE> data(260);
  for (DWORD index = 0;; ++index) {
    DWORD type = 0;
    DWORD dataSize = 0;
    LSTATUS rc;
    for (;;) {
      // Both sizes are overwritten by the call, so they are set again for each try.
      DWORD nameSize = static_cast<DWORD>(name.size());
      dataSize = static_cast<DWORD>(data.size());
      rc = RegEnumValueA(source, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
      // A value of 1000 bytes fails against the first 260, the buffer grows to 1000 and the same
      // index is read again. If the reported size is no larger than the buffer, growing cannot
      // help, and the loop ends instead of repeating forever.
      if (rc != ERROR_MORE_DATA || dataSize <= data.size()) break;
      data.resize(dataSize);
    }
    if (rc == ERROR_NO_MORE_ITEMS) return 1;
    if (rc != ERROR_SUCCESS) return 0;
    if (write(name.data(), type, data.data(), dataSize) != ERROR_SUCCESS) return 0;
  }
}

namespace {

// Merges rather than mirrors: values of the same name are overwritten, and those only the
// destination has stay. A failure part way leaves the values copied so far.
int CopyInto(CRegistryProxy& proxy, const std::string& sourcePath, const std::string& destPath) {
  HKEY source = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sourcePath.c_str(), 0, KEY_READ, &source) != ERROR_SUCCESS) return 0;
  HKEY dest = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, destPath.c_str(), 0, KEY_ALL_ACCESS, &dest) != ERROR_SUCCESS) {
    Trace("RegOpenKeyEx '%hs' failed\n", destPath.c_str());
    RegCloseKey(source);
    return 0;
  }
  // Exactly as stored: secrets are not encrypted a second time.
  const int result = CopyRegValues(source, [&](LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
    return proxy.SetValue(dest, name, 0, type, data, size, destPath.c_str(), HKEY_LOCAL_MACHINE, 0);
  });
  if (dest) RegCloseKey(dest);
  RegCloseKey(source);
  return result;
}

bool SubkeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

int CopyClassKeyToDefault(CRegistryProxy& proxy) {
  return CopyInto(proxy, g_AdapterClassKey, std::string(g_AdapterClassKey) + "\\Default");
}

int CopyApDefaultToClassKey(CRegistryProxy& proxy) {
  const std::string source = std::string(g_AdapterClassKey) + "\\ApDefault";
  // Without an ApDefault subkey there is nothing to copy, which counts as success, so the
  // hand-over goes on to set OpMode.
  if (!SubkeyExists(source)) return 1;
  return CopyInto(proxy, source, g_AdapterClassKey);
}

// Brings back what CopyClassKeyToDefault saved. Values the class key gained since then remain,
// because the copy deletes nothing.
int CopyDefaultToClassKey(CRegistryProxy& proxy) {
  const std::string source = std::string(g_AdapterClassKey) + "\\Default";
  if (!SubkeyExists(source)) return 1;
  return CopyInto(proxy, source, g_AdapterClassKey);
}

namespace {

// One value of a key as stored.
struct StoredValue {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Every value of the key (the class key by default) as stored; false when
// it cannot be read.
bool ReadClassKeyValues(std::vector<StoredValue>* values, const std::string& path = g_AdapterClassKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const int read = CopyRegValues(key, [&](LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
    // Name and data are copied here because CopyRegValues reuses its buffers for the next value.
    values->push_back(StoredValue{name, type, std::vector<BYTE>(data, data + size)});
    return ERROR_SUCCESS;
  });
  RegCloseKey(key);
  return read == 1;
}

// Value names are compared as the registry does, without case.
const StoredValue* FindStored(const std::vector<StoredValue>& values, const std::string& name) {
  for (const StoredValue& v : values)
    if (lstrcmpiA(v.name.c_str(), name.c_str()) == 0) return &v;
  return nullptr;
}

// Puts the class key back to `before`, value for value: what the hand-over
// added goes, what changed gets its old type and data back. A value that
// appeared meanwhile and is none of the hand-over's (the driver's own, as
// the adapter starts again) stays. Every step is tried; true when all of
// them were done.
bool PutClassKeyBack(CRegistryProxy& proxy, const std::vector<StoredValue>& before) {
  std::vector<StoredValue> now, copied;
  if (!ReadClassKeyValues(&now)) return false;
  // The result is not needed: without ApDefault the hand-over copied nothing, and the list rightly
  // stays empty.
  ReadClassKeyValues(&copied, std::string(g_AdapterClassKey) + "\\ApDefault");
  // OpMode is written by WriteOpModeAp whether or not ApDefault holds it, so its name is added by
  // hand. Only names are looked up in this list.
  copied.push_back(StoredValue{"OpMode", REG_SZ, {}});
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    Trace("RegOpenKeyEx '%s' failed\n", g_AdapterClassKey);
    return false;
  }
  // In both loops the registry call stands before "&& whole", so it still runs after an earlier
  // step has failed.
  bool whole = true;
  for (const StoredValue& v : now)
    if (!FindStored(before, v.name) && FindStored(copied, v.name))
      whole = proxy.DeleteValue(key, v.name.c_str(), g_AdapterClassKey) == ERROR_SUCCESS && whole;
  for (const StoredValue& v : before) {
    const StoredValue* current = FindStored(now, v.name);
    // Only values that are missing now or differ in type or data are written again.
    if (current && current->type == v.type && current->data == v.data) continue;
    // Exactly as stored: secrets are not encrypted a second time.
    whole = proxy.SetValue(key, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()),
                           g_AdapterClassKey, HKEY_LOCAL_MACHINE, 0) == ERROR_SUCCESS &&
            whole;
  }
  if (key) RegCloseKey(key);
  return whole;
}

}  // namespace

// The order matters: the snapshot and the copy to Default both come before the first change to the
// class key, so a failure in either needs no putting back. After that, kHandOverFailed means the
// old values were restored, and kHandOverNotPutBack that the key may hold a mix of both sets.
int HandClassKeyToAccessPoint(CRegistryProxy& proxy) {
  // The class key as the station left it, so that a hand-over that fails
  // half way puts back exactly that: not the soft-AP values it wrote, and
  // not what an earlier save left in Default.
  std::vector<StoredValue> before;
  if (!ReadClassKeyValues(&before)) return kHandOverFailed;
  if (!CopyClassKeyToDefault(proxy)) return kHandOverFailed;
  if (CopyApDefaultToClassKey(proxy) && WriteOpModeAp(proxy)) return kHandedOver;
  if (PutClassKeyBack(proxy, before)) return kHandOverFailed;
  Trace("the station's values could not be put back into '%s'\n", g_AdapterClassKey);
  return kHandOverNotPutBack;
}

const char kInstallShieldKey[] = "SOFTWARE\\Tessaro\\WLAN\\InstallShield";

namespace {

// Whether the class key holds `name`; false also when the key cannot be
// opened (*opened tells which).
bool ClassKeyHas(const char* name, bool* opened) {
  HKEY key = nullptr;
  *opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (!*opened) {
    Trace("RegOpenKeyEx '%s' failed\n", g_AdapterClassKey);
    return false;
  }
  // With no buffers given the call only tests for presence, so a stored "0" counts as much as a
  // "1".
  const bool has = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return has;
}

// The installer's u32 selection `name`; `missing` when the key or value is
// absent or is not a 4-byte number.
DWORD ReadInstallerSelection(const char* name, DWORD missing) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallShieldKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return missing;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  LSTATUS rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // The size check turns away shorter binary data, which would fill only part of the number.
  if (rc != ERROR_SUCCESS || size != sizeof value || (type != REG_DWORD && type != REG_BINARY)) return missing;
  return value;
}

// Writes "%d" of value as `name` into the class key; true when written.
bool WriteClassKeyNumber(CRegistryProxy& proxy, const char* name, DWORD value) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  HKEY key = nullptr;
  if (proxy.OpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    Trace("RegOpenKeyEx '%s' failed\n", g_AdapterClassKey);
    return false;
  }
  const LSTATUS rc = proxy.SetValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                    static_cast<DWORD>(std::strlen(text)), g_AdapterClassKey, HKEY_LOCAL_MACHINE, 1);
  if (key) RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace

// The value written is also the marker that the work is done: once it exists, later calls return 1
// and change nothing. A selection other than 0 or 1, such as 5, is stored as 1, as is a missing
// one.
int InitConfigToolOnce(CRegistryProxy& proxy) {
  bool opened = false;
  if (ClassKeyHas("RunOnceInitConfigTool", &opened)) return 1;
  // A key that could not be opened says nothing about the marker, so this is a failure and not a
  // first run.
  if (!opened) return 0;
  DWORD select = ReadInstallerSelection("ConfigToolSelect", 1);
  if (select != 0 && select != 1) select = 1;
  return WriteClassKeyNumber(proxy, "RunOnceInitConfigTool", select) ? 1 : 0;
}

int InitTxBurstOnce(CRegistryProxy& proxy) {
  bool opened = false;
  if (ClassKeyHas("RunOnceInitConfigTxBurst", &opened)) return 1;
  if (!opened) return 0;
  DWORD burst = 1;
  // Chip kinds 6 to 10 get burst 1 without asking the installer. The others take its selection,
  // with 0 for a missing or out-of-range one.
  if (g_ChipKind < 6 || g_ChipKind > 10) {
    burst = ReadInstallerSelection("ConfigTxBurstSelect", 0);
    if (burst != 0 && burst != 1) burst = 0;
  }
  DWORD configuration[8] = {};
  DWORD returned = 0;
  // The driver's configuration is read first so that the words other than 0 and 6 go back
  // unchanged. If it cannot be read nothing is sent, but the registry values are still written.
  if (QueryOid(OID_KX_CONFIGURATION, configuration, sizeof configuration, &returned)) {
    configuration[0] = burst;
    configuration[6] = 0;
    SetOidWithRetry(OID_KX_CONFIGURATION, configuration, sizeof configuration, &returned, 3);
  }
  // The marker is written last, so if TXBurst cannot be stored the next call tries everything
  // again.
  if (!WriteClassKeyNumber(proxy, "TXBurst", burst)) return 0;
  return WriteClassKeyNumber(proxy, "RunOnceInitConfigTxBurst", burst) ? 1 : 0;
}

}  // namespace corvina
