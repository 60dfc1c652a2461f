// The access-point start-up and apply sequence: ApDefault with its
// defaults, the copy into the class key, the channel check against the
// country region, and every class-key value sent to the driver in order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "softap/ApDriverRequests.h"
#include "softap/ApRecords.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/KvPropSheet.h"
#include "softap/UiStr.h"
#include "station/device/AdapterSettings.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/OsHelpers.h"
#include "station/device/Sha1.h"

namespace belvane {

namespace {

constexpr LONG kAttempts = kApApplyAttempts;
// These are the numeric values of the Win32 rights KEY_READ and KEY_ALL_ACCESS.
constexpr REGSAM kReadAccess = 0x20019;
constexpr REGSAM kAllAccess = 0xF003F;
constexpr DWORD kReadBuffer = 1024;

std::string SubKeyPath(const char* name) { return std::string(g_AdapterClassKeyPath) + "\\" + name; }

// The name ends in the last byte of the adapter's address as two hex digits, so an address ending
// in 3C gives "SoftAP-3C". The buffer starts zeroed, so a query that writes nothing gives
// "SoftAP-00".
CString DefaultSsid() {
  BYTE mac[6] = {};
  DWORD returned = 0;
  QueryApOid(OID_802_3_CURRENT_ADDRESS, mac, sizeof mac, &returned);
  CString ssid;
  ssid.Format("SoftAP-%02X", mac[5]);
  return ssid;
}

// One row of ApDefault's defaults: a text, or a REG_MULTI_SZ list.
struct DefaultValue {
  const char* name;
  const char* text;
  bool list;
};

}  // namespace

// Two straight lines that meet at -80 dBm, where both give 20: the upper one falls 2 points per dB
// from 100 at -40, the lower one 5 points per dB down to 0 at -84. For example -60 gives 60 and
// -82 gives 10.
int ApRssiToPercent(int dBm) {
  if (dBm >= -40) return 100;
  if (dBm >= -80) return 2 * dBm + 180;
  if (dBm >= -84) return 5 * (dBm + 84);
  return 0;
}

// Reduces a requested mode to one the adapter supports; the result is 0, 2, 8 or 9. Mode 8 without
// 5 GHz support falls through to the last line and becomes 9, or 0 without HT. Unlisted modes take
// that same last line. Fitting a result again under the same flags changes nothing, so callers may
// repeat it.
int FitApWirelessMode(int mode) {
  if (mode == 0) return 0;
  if (mode == 2) return g_b5GHzSupported ? 2 : 0;
  if (mode == 8 && g_b5GHzSupported) return g_bHtSupported ? 8 : 2;
  return g_bHtSupported ? 9 : 0;
}

// Accepts 1 and 3 to 9. The value 2 and anything out of range become 0, the same value
// InitApDefault stores as its default.
int MapAuthenType(long value) { return value == 1 || (value >= 3 && value <= 9) ? static_cast<int>(value) : 0; }

// Accepts 0, 4, 6 and 8. Everything else becomes 1, which is also the default InitApDefault
// stores.
int MapEncryption(long value) { return value == 0 || value == 4 || value == 6 || value == 8 ? static_cast<int>(value) : 1; }

// Returns the centre frequency in kHz: channel 6 gives 2407 + 30 = 2437 MHz, so 2437000, channel
// 36 gives 5180000 and channel 184 gives 4920000. Channel 14 lies off the 5 MHz raster and has its
// own line. A result of 0 means the channel is not in these tables, and ApplyAllSettings then
// leaves the driver's frequency alone.
DWORD ApChannelToKhz(int channel) {
  if (channel >= 1 && channel <= 13) return static_cast<DWORD>(2407 + 5 * channel) * 1000;
  if (channel == 14) return 2484000;
  static const int k5GHz[] = {34,  36,  38,  40,  42,  44,  46,  48,  52,  56,  60,  64,  100, 104, 108,
                              112, 116, 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165};
  for (int c : k5GHz)
    if (c == channel) return static_cast<DWORD>(5000 + 5 * channel) * 1000;
  static const int k49GHz[] = {184, 188, 192, 196, 208, 212, 216};
  for (int c : k49GHz)
    if (c == channel) return static_cast<DWORD>(4000 + 5 * channel) * 1000;
  return 0;
}

namespace {

// Both ends are included when the step reaches them: 36 to 64 by 4 gives eight channels.
void AddRange(std::vector<int>& list, int from, int to, int step) {
  for (int c = from; c <= to; c += step) list.push_back(c);
}

// The 2.4 GHz channels of a region code. Code 0 and codes above 7 share the default, 1 to 11. Keep
// each list in ascending order with a sensible first entry, because CheckChannel falls back to the
// front of the list.
std::vector<int> List24(int region) {
  std::vector<int> l;
  switch (region) {
    case 1: AddRange(l, 1, 13, 1); break;
    case 2: AddRange(l, 10, 11, 1); break;
    case 3: AddRange(l, 10, 13, 1); break;
    case 4: l.push_back(14); break;
    case 5: AddRange(l, 1, 14, 1); break;
    case 6: AddRange(l, 3, 9, 1); break;
    case 7: AddRange(l, 5, 13, 1); break;
    default: AddRange(l, 1, 11, 1); break;
  }
  return l;
}

// The 5 GHz channels of a region code. The chip kind matters only for regions 9 to 15: 9 and 10
// have one list for kinds 4 and 5 and another for kinds 6 to 10, while 11 to 15 have a list for
// kinds 6 to 10 alone. Other combinations in that span return an empty list, which callers must
// expect. Region 0 and codes above 15 take the default list.
std::vector<int> List5(int region, int chipKind) {
  std::vector<int> l;
  const bool old = chipKind == 4 || chipKind == 5;
  const bool later = chipKind >= 6 && chipKind <= 10;
  switch (region) {
    case 1: AddRange(l, 36, 64, 4); AddRange(l, 100, 140, 4); break;
    case 2: AddRange(l, 36, 64, 4); break;
    case 3: AddRange(l, 52, 64, 4); AddRange(l, 149, 161, 4); break;
    case 4: AddRange(l, 149, 165, 4); break;
    case 5: AddRange(l, 149, 161, 4); break;
    case 6: AddRange(l, 36, 48, 4); break;
    case 7: AddRange(l, 36, 64, 4); AddRange(l, 100, 140, 4); AddRange(l, 149, 173, 4); break;
    case 8: AddRange(l, 52, 64, 4); break;
    case 9:
      if (old) l = {34, 38, 42, 46};
      if (later) { AddRange(l, 36, 64, 4); AddRange(l, 100, 116, 4); AddRange(l, 132, 140, 4); AddRange(l, 149, 165, 4); }
      break;
    case 10:
      if (old) l = {34, 36, 38, 40, 42, 44, 46, 48, 52, 56, 60, 64};
      if (later) { AddRange(l, 36, 48, 4); AddRange(l, 149, 165, 4); }
      break;
    case 11:
      if (later) { AddRange(l, 36, 64, 4); AddRange(l, 100, 120, 4); AddRange(l, 149, 161, 4); }
      break;
    case 12:
      if (later) { AddRange(l, 36, 64, 4); AddRange(l, 100, 140, 4); }
      break;
    case 13:
      if (later) { AddRange(l, 52, 64, 4); AddRange(l, 100, 140, 4); AddRange(l, 149, 161, 4); }
      break;
    case 14:
      // The gaps matter here: 100 to 116 is followed by 136 and 140 alone, so this cannot be
      // merged into one range.
      if (later) { AddRange(l, 36, 64, 4); AddRange(l, 100, 116, 4); l.push_back(136); l.push_back(140); AddRange(l, 149, 165, 4); }
      break;
    case 15:
      if (later) AddRange(l, 149, 173, 4);
      break;
    default: l = {36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161, 165}; break;
  }
  return l;
}

}  // namespace

// The region word holds the 2.4 GHz code in bits 0 to 6 and the 5 GHz code in bits 8 to 14. Mode 2
// lists 5 GHz only, modes 3 and 8 list both bands, and other modes list 2.4 GHz only. Mode 8 with
// word 0x0601 gives 1 to 13, then 36, 40, 44 and 48. Since 2.4 GHz comes first, the front entry of
// a two-band list is a 2.4 GHz channel.
std::vector<int> ApChannelList(int wirelessMode, DWORD regionWord, int chipKind) {
  std::vector<int> list;
  if (wirelessMode != 2) list = List24(static_cast<int>(regionWord & 0x7F));
  if (wirelessMode == 2 || wirelessMode == 3 || wirelessMode == 8) {
    std::vector<int> five = List5(static_cast<int>((regionWord >> 8) & 0x7F), chipKind);
    list.insert(list.end(), five.begin(), five.end());
  }
  return list;
}

BOOL CopyRegValues(HKEY source, HKEY destination, LPCSTR destinationPath) {
  // The station utility's copy: every value whole (an access-control list of
  // 32 addresses as well), stopping at the first write that fails.
  return corvina::CopyRegValues(source, [&](LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
           return ApRegSetValue(destination, name, type, data, size, destinationPath);
         })
             ? TRUE
             : FALSE;
}

// Overlays the sub-key's values on the class key; class-key values that the sub-key does not have
// stay as they are. The result separates a sub-key that cannot be opened from a copy that failed,
// because the callers judge those two cases differently.
SubKeyCopy CopySubKeyOverClassKey(const char* name, REGSAM sourceAccess) {
  const std::string path = SubKeyPath(name);
  HKEY source = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sourceAccess, &source) != ERROR_SUCCESS)
    return SubKeyCopy::kNoSubKey;
  HKEY classKey = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kAllAccess, &classKey);
  const BOOL copied = CopyRegValues(source, classKey, g_AdapterClassKeyPath);
  ApRegCloseKey(classKey);
  RegCloseKey(source);
  return copied ? SubKeyCopy::kCopied : SubKeyCopy::kFailed;
}

namespace {

// Collects each value with its type and raw bytes, so that PutBack can compare and restore it
// exactly. *read separates a key that has no values from one that could not be opened or fully
// read; the returned vector alone cannot show that.
std::vector<ApDefaultChange::Value> ReadValues(const std::string& path, bool* read) {
  std::vector<ApDefaultChange::Value> values;
  HKEY key = nullptr;
  *read = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS &&
          corvina::CopyRegValues(key, [&](LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
            values.push_back(ApDefaultChange::Value{name, type, std::vector<BYTE>(data, data + size)});
            return ERROR_SUCCESS;
          }) != 0;
  if (key) RegCloseKey(key);
  return values;
}

}  // namespace

// Takes the snapshot of both keys, so the object must be built before the first write of the
// change it guards. Built later, it would record the changed values as the ones to go back to.
ApDefaultChange::ApDefaultChange() {
  m_ApDefault.path = SubKeyPath("ApDefault");
  m_ClassKey.path = g_AdapterClassKeyPath;
  Read(&m_ApDefault);
  Read(&m_ClassKey);
}

void ApDefaultChange::Read(Key* key) { key->values = ReadValues(key->path, &key->read); }

void ApDefaultChange::PutBack(const Key& key) {
  // Without a complete snapshot there is nothing to compare with: every present value would look
  // new and be deleted.
  if (!key.read) return;
  bool read = false;
  const std::vector<Value> now = ReadValues(key.path, &read);
  HKEY handle = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, key.path.c_str(), 0, kAllAccess, &handle);
  for (const Value& v : now) {
    // Registry value names ignore case, so the match must too; otherwise a value rewritten under
    // another spelling would be taken for a new one.
    auto before = std::find_if(key.values.begin(), key.values.end(),
                               [&](const Value& b) { return lstrcmpiA(b.name.c_str(), v.name.c_str()) == 0; });
    // A value that was not in the snapshot was added by the change and is removed. One that
    // differs in type or bytes gets its old content: a Channel changed from "1" to "6" is written
    // back as "1". Equal values cause no write.
    if (before == key.values.end())
      ApRegDeleteValue(handle, v.name.c_str(), key.path.c_str());
    else if (before->type != v.type || before->data != v.data)
      ApRegSetValue(handle, before->name.c_str(), before->type, before->data.data(),
                    static_cast<DWORD>(before->data.size()), key.path.c_str());
  }
  ApRegCloseKey(handle);
}

// A missing ApDefault counts as failure here, unlike in the completion branch of InitApDefault.
bool ApDefaultChange::CopyOverClassKey() { return CopySubKeyOverClassKey("ApDefault") == SubKeyCopy::kCopied; }

// Ends a change: true leaves both keys as they now stand, false puts both back to the snapshot.
// The argument is also the result, so a caller can return it directly.
bool ApDefaultChange::Keep(bool stored) {
  if (stored) return true;
  PutBack(m_ApDefault);
  PutBack(m_ClassKey);
  return false;
}

BOOL CHideDlg::WriteOpMode(int mode) {
  // Before discovery found the adapter's class key the path is empty, and
  // the open would give the root of HKLM itself: there is nothing to write.
  if (g_AdapterClassKeyPath[0] == 0) return TRUE;
  HKEY key = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kAllAccess, &key);
  const LSTATUS rc = ApRegSetNumber(key, "OpMode", mode, g_AdapterClassKeyPath);
  ApRegCloseKey(key);
  return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

// The order of the steps matters. The TXBurst carry-over must come before InitApDefault, which
// copies ApDefault over the class key and would overwrite the class key's own TXBurst.
// CheckChannel has to follow that copy to test the channel that will be used, and ApplyAllSettings
// has to follow CheckChannel, since it sends the stored channel and uses the region CheckChannel
// leaves in g_CountryRegion.
void CHideDlg::StartAccessPoint(BOOL openSheet) {
  if (!IsApModeActive()) SendApU32(OID_KX_AP_OP_MODE, 1);
  BOOL stored = WriteOpMode(1);
  m_bBusy = TRUE;
  // The call stands left of && so that it runs even when an earlier write failed. With the
  // operands swapped, one failure would skip the remaining preparation.
  stored = RunOnceInitConfigTxBurst() && stored;
  stored = InitApDefault() && stored;
  ProbeBandSupport();
  ReadIeee80211h();
  stored = CheckChannel() && stored;
  QueryDriverVersion();
  m_bBusy = FALSE;
  ReadAllowBW40InBGBand();
  ApplyAllSettings();
  if (corvina::g_OsKind >= corvina::OS_KIND_XP) EnableSharingDhcp();

  char root[256] = {};
  if (g_pRegistryClient && corvina::CRegeditLastKey::ReadRootName(root, sizeof root))
    corvina::CRegeditLastKey::WriteLastKey(*g_pRegistryClient, g_AdapterClassKeyPath);

  if (IsWzcServiceRunning()) StopWzcService();
  // The access point runs on what the driver was sent; that the class key
  // does not hold it is said once, after the start-up.
  if (!stored) ShowBox(g_UiStr.IDS_REGISTRYFAIL, MB_OK | MB_ICONEXCLAMATION);
  if (openSheet) ShowPropertySheet();
}

// Carries the class key's TXBurst into ApDefault once. A RunOnceInitConfigTxBurst value in
// ApDefault marks the work as done. If the class key lacks that marker, nothing is written and the
// check is made again at the next start. FALSE means a write failed; a key that does not open
// counts as nothing to do.
BOOL CHideDlg::RunOnceInitConfigTxBurst() {
  const std::string apDefault = SubKeyPath("ApDefault");
  HKEY write = nullptr;
  // Without ApDefault there is nothing to carry over yet.
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, kAllAccess, &write) != ERROR_SUCCESS) return TRUE;
  HKEY read = nullptr;
  char marker[4] = {};
  // Only the presence of the marker counts, not its content. The four-byte buffer takes up to
  // three characters; a longer marker does not read and is treated as absent.
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, kReadAccess, &read) == ERROR_SUCCESS &&
      ApRegReadText(read, "RunOnceInitConfigTxBurst", marker, sizeof marker) == ERROR_SUCCESS) {
    ApRegCloseKey(read);
    ApRegCloseKey(write);
    return TRUE;
  }
  ApRegCloseKey(read);
  HKEY classKey = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kReadAccess, &classKey) != ERROR_SUCCESS) {
    ApRegCloseKey(write);
    return TRUE;
  }
  BOOL stored = TRUE;
  char text[4] = {};
  if (ApRegReadText(classKey, "RunOnceInitConfigTxBurst", text, sizeof text) == ERROR_SUCCESS) {
    char burst[4] = {};
    if (ApRegReadText(classKey, "TXBurst", burst, sizeof burst) == ERROR_SUCCESS) {
      if (ApRegSetText(write, "TXBurst", burst, apDefault.c_str()) != ERROR_SUCCESS) stored = FALSE;
      // The marker stored below takes the text of TXBurst: with TXBurst "1" and a class-key marker
      // "0", ApDefault gets "1" for both. Without a readable TXBurst the class key's own marker
      // text is copied instead.
      std::memcpy(text, burst, sizeof text);
    }
    if (ApRegSetText(write, "RunOnceInitConfigTxBurst", text, apDefault.c_str()) != ERROR_SUCCESS) stored = FALSE;
  }
  ApRegCloseKey(classKey);
  ApRegCloseKey(write);
  return stored;
}

// Makes ApDefault complete and then copies it over the class key. An existing ApDefault only gains
// what it lacks and has unusable thresholds replaced; a missing one is created with the whole
// table. TRUE means that the writes and the final copy all succeeded.
BOOL CHideDlg::InitApDefault() {
  const std::string apDefault = SubKeyPath("ApDefault");
  const CString ssid = DefaultSsid();
  char mode[8];
  // Asking for 9 gives 9 on an HT adapter and 0 on any other.
  std::snprintf(mode, sizeof mode, "%d", FitApWirelessMode(9));
  // The table stores plain pointers, and its first two rows point into ssid and mode, so both must
  // outlive the table and stay unchanged while it is in use.
  const DefaultValue defaults[] = {
      {"SSID", ssid, false},           {"WirelessMode", mode, false},   {"TransRate", "0", false},
      {"TurboRate", "0", false},       {"BGProtection", "0", false},    {"ShortSlot", "1", false},
      {"CountryRegion", "0", false},   {"CountryRegionABand", "0", false}, {"Channel", "1", false},
      {"PreambleType", "0", false},    {"TXPower", "0", false},         {"RtsThresh", "2347", false},
      {"FragThresh", "2346", false},   {"AuthenType", "0", false},      {"Encryption", "1", false},
      {"WPAPSK", "", false},           {"WEPKey1Type", "0", false},     {"WEPKey2Type", "0", false},
      {"WEPKey3Type", "0", false},     {"WEPKey4Type", "0", false},     {"WEPKeyUse", "1", false},
      {"WEPKey1", "", false},          {"WEPKey2", "", false},          {"WEPKey3", "", false},
      {"WEPKey4", "", false},          {"RekeyInterval", "60", false},  {"RekeyMethod", "0", false},
      {"RadiusIP", "", false},         {"RadiusPort", "", false},       {"RadiusKey", "", false},
      {"AccessControlPolicy", "0", false}, {"AccessControlList", "", true}, {"WdsEnable", "0", false},
      {"WdsList", "", true},           {"AutoChannelSelect", "0", false}, {"NoForwarding", "0", false},
      {"HideSSID", "0", false},        {"BeaconPeriod", "100", false},  {"IdleTime", "300", false},
  };
  // Every write counts: an access point started on half its defaults is
  // reported, not taken for one that has them all.
  bool stored = true;
  // Records a failure without stopping, so the remaining defaults are still written after one is
  // refused.
  auto keep = [&](LSTATUS rc) {
    if (rc != ERROR_SUCCESS) stored = false;
  };
  auto write = [&](HKEY key, const DefaultValue& v) {
    if (v.list) {
      // A single zero byte is a REG_MULTI_SZ with no strings; ApRegReadList returns no items for
      // it.
      const BYTE empty = 0;
      keep(ApRegSetValue(key, v.name, REG_MULTI_SZ, &empty, 1, apDefault.c_str()));
    } else {
      keep(ApRegSetText(key, v.name, v.text, apDefault.c_str()));
    }
  };

  HKEY existing = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, KEY_QUERY_VALUE, &existing) == ERROR_SUCCESS) {
    HKEY completed = nullptr;
    ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, kAllAccess, &completed);
    // Asks for neither type nor data, so only existence is tested: a value stored as empty text is
    // present and is not replaced.
    auto missing = [&](const char* name) { return RegQueryValueExA(existing, name, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS; };
    // AllowBW40Capability is not in the defaults table, so this list is what supplies it. The two
    // regions are in both; once written here, the loop over the table finds them and leaves them
    // alone.
    static const char* const kAdded[][2] = {
        {"AllowBW40Capability", "1"}, {"CountryRegion", "0"}, {"CountryRegionABand", "0"}};
    for (const auto& added : kAdded)
      if (missing(added[0])) keep(ApRegSetText(completed, added[0], added[1], apDefault.c_str()));
    // The station utility creates ApDefault with its own value names when it
    // finds none: whatever of the soft-AP's own values it lacks (AuthenType,
    // Encryption, IdleTime) gets its default, so the access point starts
    // with a whole configuration. Values already there are kept.
    for (const DefaultValue& v : defaults)
      if (missing(v.name)) write(completed, v);
    // The station's own FragThresh "0" would reach the driver as a
    // threshold no frame can keep to: a threshold the access point cannot
    // use takes the soft-AP's default. Usable values the station wrote (its
    // WdsEnable "1", WDS off) stay.
    for (const ApThreshold& t : {kApFragThreshold, kApRtsThreshold}) {
      // The number is read after the writes above, so a threshold that has just received its
      // default is tested as well. One that does not read is left alone.
      long value = 0;
      if (ApRegReadNumber(existing, t.name, &value) && !ApThresholdUsable(t, value))
        keep(ApRegSetNumber(completed, t.name, t.fallback, apDefault.c_str()));
    }
    ApRegCloseKey(completed);
    RegCloseKey(existing);
    if (CopySubKeyOverClassKey("ApDefault") == SubKeyCopy::kFailed) stored = false;
    return stored ? TRUE : FALSE;
  }

  HKEY created = nullptr;
  keep(ApRegCreateKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), kAllAccess, &created));
  for (const DefaultValue& v : defaults) write(created, v);
  ApRegCloseKey(created);

  // The key was created just above, so failing to open it now is an error too. The branch for an
  // existing key counts only kFailed.
  if (CopySubKeyOverClassKey("ApDefault") != SubKeyCopy::kCopied) stored = false;
  return stored ? TRUE : FALSE;
}

// Settles the region and the wireless mode, then makes sure the stored channel is one they allow.
// FALSE means that the class key did not open for writing or that a channel write failed; an
// ApDefault that cannot be opened is not counted.
BOOL CHideDlg::CheckChannel() {
  HKEY write = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kAllAccess, &write) != ERROR_SUCCESS) return FALSE;
  HKEY read = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kReadAccess, &read);
  BOOL stored = TRUE;

  DWORD word = 0;
  DWORD returned = 0;
  QueryApOid(OID_KX_AP_COUNTRY_REGION, &word, sizeof word, &returned);
  // Bit 7 locks the 2.4 GHz region and bit 15 the 5 GHz region. A word of 0x8001 leaves 2.4 GHz
  // settable and locks 5 GHz. Both flags must be taken before the mask below clears those bits,
  // which leaves 0x0001.
  g_bRegion24Settable = (word & 0x80) == 0 ? 1 : 0;
  g_bRegion5Settable = (word & 0x8000) == 0 ? 1 : 0;
  word &= ~0x8080u;

  long number = 0;
  if (ApRegReadNumber(read, "WirelessMode", &number)) g_CurrentWirelessMode = static_cast<int>(number);
  // If nothing was read, the mode already in the global is fitted instead, so the channel list
  // below is built for a mode the adapter supports.
  g_CurrentWirelessMode = FitApWirelessMode(g_CurrentWirelessMode);
  const bool bothSettable = g_bRegion24Settable && g_bRegion5Settable;

  // The list of each band follows that band's own region: the user's
  // stored region where the driver lets it be changed, the driver's
  // otherwise.
  DWORD region24 = word & 0x7F;
  DWORD region5 = (word >> 8) & 0x7F;
  if (bothSettable) {
    if (ApRegReadNumber(read, "CountryRegion", &number)) region24 = static_cast<DWORD>(number) & 0x7F;
    if (ApRegReadNumber(read, "CountryRegionABand", &number)) region5 = static_cast<DWORD>(number) & 0x7F;
    // Same layout as the driver's word: CountryRegion "1" with CountryRegionABand "6" gives
    // 0x0601. ApplyAllSettings takes the code of a locked band from here.
    g_CountryRegion = (region5 << 8) | region24;
  } else {
    g_CountryRegion = word;
  }
  std::vector<int> list = ApChannelList(g_CurrentWirelessMode, (region5 << 8) | region24, g_ChipKind);

  long channel = 0;
  char text[16];
  if (ApRegReadNumber(read, "Channel", &channel) &&
      std::find(list.begin(), list.end(), static_cast<int>(channel)) != list.end()) {
    std::snprintf(text, sizeof text, "%ld", channel);
  } else {
    // A stored 13 in mode 9 with region 0, whose list is 1 to 11, becomes 1. An empty list, such
    // as mode 2 with region 11 on chip kind 5, gives 0, which ApChannelToKhz does not translate to
    // a frequency.
    std::snprintf(text, sizeof text, "%d", list.empty() ? 0 : list.front());
    if (ApRegSetText(write, "Channel", text, g_AdapterClassKeyPath) != ERROR_SUCCESS) stored = FALSE;
  }
  const std::string apDefault = SubKeyPath("ApDefault");
  HKEY sub = nullptr;
  // ApDefault must hold the same channel, because InitApDefault copies it over the class key at
  // every start and would bring the rejected channel back.
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, kAllAccess, &sub) == ERROR_SUCCESS &&
      ApRegSetText(sub, "Channel", text, apDefault.c_str()) != ERROR_SUCCESS)
    stored = FALSE;
  ApRegCloseKey(sub);
  ApRegCloseKey(read);
  ApRegCloseKey(write);
  return stored;
}

// Sends the class key's values to the driver step by step. In most steps a value that does not
// read leaves the driver's setting or the current global in force; authentication and encryption
// take fixed defaults instead. Later steps use results of earlier ones: the fitted mode shapes the
// rates and the protection setting, and the authentication decides which keys are sent.
void CHideDlg::ApplyAllSettings() {
  HKEY key = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kReadAccess, &key) != ERROR_SUCCESS) return;
  // One scratch number serves all the steps. A failed read leaves the previous step's number in
  // it, so use it only after a successful read or after setting a default, as steps 12 and 13 do.
  long n = 0;
  DWORD returned = 0;

  // 1. Radio.
  if (ApRegReadNumber(key, "Radio", &n)) g_bRadioOn = n == 0 ? 1 : 0;
  // The stored value is inverted: Radio "0" sends 1 and any other number sends 0. Without it, the
  // present state of g_bRadioOn is sent.
  SendApU32(OID_KX_AP_RADIO, g_bRadioOn ? 1 : 0);

  // 2. SSID, sent last.
  m_Ssid = "";
  // Read this early because step 14 passes the SSID along with the passphrase.
  ApRegReadString(key, "SSID", &m_Ssid);

  // 3. Country region.
  DWORD part24 = g_CountryRegion & 0x7F;
  DWORD part5 = (g_CountryRegion >> 8) & 0x7F;
  // A settable band takes its stored code, or 0 when none reads; a locked band keeps the code from
  // g_CountryRegion. With CountryRegion "5" and 5 GHz locked at 7, the word is 0x0705. If both
  // bands are locked nothing is sent.
  if (g_bRegion24Settable) part24 = ApRegReadNumber(key, "CountryRegion", &n) ? static_cast<DWORD>(n) & 0x7F : 0;
  if (g_bRegion5Settable) part5 = ApRegReadNumber(key, "CountryRegionABand", &n) ? static_cast<DWORD>(n) & 0x7F : 0;
  if (g_bRegion24Settable || g_bRegion5Settable) SendApU32(OID_KX_AP_COUNTRY_REGION, (part5 << 8) | part24);

  // 4. Wireless mode.
  if (ApRegReadNumber(key, "WirelessMode", &n)) g_CurrentWirelessMode = static_cast<int>(n);
  // The read above may have brought back the unfitted mode from the registry, so the fit done in
  // CheckChannel has to be repeated before the mode is sent.
  g_CurrentWirelessMode = FitApWirelessMode(g_CurrentWirelessMode);
  SendApU32(OID_KX_AP_WIRELESS_MODE, static_cast<DWORD>(g_CurrentWirelessMode));

  // 5. Transmit power.
  if (ApRegReadNumber(key, "TXPower", &n)) SendApU32(OID_KX_AP_TX_POWER, ApTxPowerPercent(n));

  // 6. Rates.
  if (g_CurrentWirelessMode != 6 && ApRegReadNumber(key, "TransRate", &n)) {
    BYTE rates[8];
    FillApRates(g_CurrentWirelessMode, n, rates);
    SetApOidWithRetry(OID_802_11_DESIRED_RATES, rates, sizeof rates, &returned, kAttempts);
  }

  // 7. Configuration: channel and beacon period.
  NDIS_802_11_CONFIGURATION config = {};
  // The record starts from the driver's own values and only the fields below are replaced, so the
  // rest goes back as it came. If the query fails, the step is skipped.
  if (QueryApOid(OID_802_11_CONFIGURATION, &config, sizeof config, &returned)) {
    const NDIS_802_11_CONFIGURATION before = config;
    // With AutoChannelSelect non-zero the driver's frequency stays. Otherwise Channel "6" sets
    // DSConfig to 2437000, and a channel without a known frequency changes nothing.
    if (!ApRegReadNumber(key, "AutoChannelSelect", &n) || n == 0) {
      if (ApRegReadNumber(key, "Channel", &n) && ApChannelToKhz(static_cast<int>(n)) != 0)
        config.DSConfig = ApChannelToKhz(static_cast<int>(n));
    }
    if (ApRegReadNumber(key, "BeaconPeriod", &n)) config.BeaconPeriod = static_cast<ULONG>(n);
    SendApRecordIfChanged(OID_802_11_CONFIGURATION, config, before);
  }

  // 8. 802.11n transmit setting.
  if (g_bHtSupported) {
    BYTE raw[kReadBuffer] = {};
    DWORD size = sizeof raw;
    if (RegQueryValueExA(key, "TransmitSetting", nullptr, nullptr, raw, &size) == ERROR_SUCCESS) {
      // Joins the first four bytes with the lowest first, so 01 02 00 00 gives 0x0201. The buffer
      // is zeroed, so a value shorter than four bytes has zeros in its upper part. The cast keeps
      // the top byte's shift out of the sign bit.
      const DWORD word = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<DWORD>(raw[3]) << 24);
      const _AP_TRANSMIT_SETTING_DATA t = ApTransmitSettingFromWord(word);
      SetApOidWithRetry(OID_KX_AP_TRANSMIT_SETTING, &t, sizeof t, &returned, kAttempts);
    }
  }

  // 9. Preamble.
  if (ApRegReadNumber(key, "PreambleType", &n)) SendApU32IfChanged(OID_KX_AP_PREAMBLE, n > 1 || n < 0 ? 0 : static_cast<DWORD>(n));

  // 10. Thresholds: the completion of ApDefault puts usable ones in place,
  // but a class key it could not write still holds what the station left.
  if (ApRegReadNumber(key, kApRtsThreshold.name, &n))
    SendApU32IfChanged(OID_802_11_RTS_THRESHOLD, static_cast<DWORD>(ApUsableThreshold(kApRtsThreshold, n)));
  if (ApRegReadNumber(key, kApFragThreshold.name, &n))
    SendApU32IfChanged(OID_802_11_FRAGMENTATION_THRESHOLD, static_cast<DWORD>(ApUsableThreshold(kApFragThreshold, n)));

  // 11. The access point's own configuration.
  _AP_CONFIG_DATA apConfig = {};
  // As in step 7, fields whose value does not read keep what the driver reported.
  if (QueryApOid(OID_KX_AP_CONFIG, &apConfig, sizeof apConfig, &returned)) {
    const _AP_CONFIG_DATA before = apConfig;
    if (ApRegReadNumber(key, "BGProtection", &n)) apConfig.BgProtection = ApBgProtection(g_CurrentWirelessMode, n);
    if (ApRegReadNumber(key, "TXBurst", &n)) apConfig.TxBurst = static_cast<DWORD>(n);
    if (ApRegReadNumber(key, "TurboRate", &n)) apConfig.TurboRate = static_cast<DWORD>(n);
    if (ApRegReadNumber(key, "NoForwarding", &n)) apConfig.NoForwarding = static_cast<DWORD>(n);
    if (ApRegReadNumber(key, "HideSSID", &n)) apConfig.HideSsid = static_cast<DWORD>(n);
    if (ApRegReadNumber(key, "ShortSlot", &n)) apConfig.ShortSlot = static_cast<DWORD>(n);
    // The field takes 16 bits, so only the low half of the number is kept; the default 300 passes
    // unchanged.
    if (ApRegReadNumber(key, "IdleTime", &n)) apConfig.IdleTime = static_cast<WORD>(n & 0xFFFF);
    SendApRecordIfChanged(OID_KX_AP_CONFIG, apConfig, before);
  }

  // 12. Authentication. A class key without it (the station utility's
  // values, where the completion of ApDefault was refused) runs the access
  // point on ApDefault's defaults, open without encryption, and never on
  // the security the station left in the driver.
  if (!ApRegReadNumber(key, "AuthenType", &n)) n = 0;
  m_AppliedAuthMode = MapAuthenType(n);
  g_AppliedAuthMode = m_AppliedAuthMode;
  SendApU32(OID_802_11_AUTHENTICATION_MODE, static_cast<DWORD>(m_AppliedAuthMode));
  const int auth = m_AppliedAuthMode;

  // 13. Encryption.
  if (!ApRegReadNumber(key, "Encryption", &n)) n = 1;
  // The encryption is worked out together with the authentication mode, so step 12 must come
  // first.
  const int enc = ApEffectiveEncryption(auth, n);
  m_AppliedEncryption = enc;
  // WDS is allowed with encryption 0 or 1 and not from 4 upwards. The flag is set before an open
  // property sheet is told to refresh.
  g_bWdsAllowed = enc < 4 ? 1 : 0;
  if (m_pSheet && m_pSheet->GetSafeHwnd()) m_pSheet->RefreshWds();
  SendApU32(OID_802_11_ENCRYPTION_STATUS, static_cast<DWORD>(enc));

  // 14. Keys of the WPA modes.
  bool badPsk = false;
  // Modes 4, 7 and 9 work from the stored passphrase; modes 3, 6 and 8 below use the RADIUS record
  // instead. A rejected passphrase is only noted here and reported at the end.
  if (auth == 4 || auth == 7 || auth == 9) {
    CString stored;
    ApRegReadString(key, "WPAPSK", &stored);
    m_WpaPassphrase = DecryptSecret(stored);
    g_WpaPassphrase = m_WpaPassphrase;
    badPsk = !SendApWpaKey(m_WpaPassphrase, m_Ssid);
  }
  if (auth == 3 || auth == 6 || auth == 8) {
    // Built from zeros rather than from the driver's record, so a value that does not read is sent
    // as 0 and a short shared secret is followed by zero bytes. The driver's record is fetched
    // only for comparison.
    _AP_RADIUS_DATA radius = {};
    CString text;
    // The address is the decimal text of its 32-bit number, written and
    // read in this one form; strtoul keeps addresses above 127.x.x.x.
    if (ApRegReadString(key, "RadiusIP", &text)) radius.ServerAddress = static_cast<DWORD>(strtoul(text.GetString(), nullptr, 10));
    if (ApRegReadNumber(key, "RadiusPort", &n)) radius.ServerPort = static_cast<DWORD>(n);
    if (ApRegReadString(key, "RadiusKey", &text)) {
      CString secret = DecryptSecret(text);
      // Copies at most the size of the field, so a longer secret is cut there.
      std::memcpy(radius.SharedSecret, secret.GetString(),
                  std::min<size_t>(static_cast<size_t>(secret.GetLength()), sizeof radius.SharedSecret));
    }
    _AP_RADIUS_DATA current = {};
    QueryApOid(OID_KX_AP_RADIUS, &current, sizeof current, &returned);
    SendApRecordIfChanged(OID_KX_AP_RADIUS, radius, current);
  }
  // Covers both groups above, the passphrase modes and the RADIUS modes. Modes 0, 1 and 5 send no
  // rekey settings.
  if (auth == 3 || auth == 4 || auth == 6 || auth == 7 || auth == 8 || auth == 9) {
    _AP_REKEY_DATA rekey = {};
    if (ApRegReadNumber(key, "RekeyMethod", &n)) rekey.Method = static_cast<DWORD>(n);
    if (ApRegReadNumber(key, "RekeyInterval", &n)) rekey.Interval = static_cast<DWORD>(n);
    _AP_REKEY_DATA current = {};
    QueryApOid(OID_KX_AP_REKEY, &current, sizeof current, &returned);
    SendApRecordIfChanged(OID_KX_AP_REKEY, rekey, current);
  }

  // 15. WEP keys.
  CString badKeys;
  if (m_AppliedEncryption == 0 || auth == 1) {
    // The stored key number counts from 1 and the member from 0: WEPKeyUse "1" selects
    // m_WepKeys[0].
    if (ApRegReadNumber(key, "WEPKeyUse", &n)) m_DefaultWepKey = static_cast<int>(n) - 1;
    // One bit for each key that was read: keys 1 and 3 give 5. SendApWepKeys needs it because
    // m_WepKeys may still hold an older text for a key that did not read this time.
    unsigned readable = 0;
    for (int k = 1; k <= 4; ++k) {
      char name[24];
      std::snprintf(name, sizeof name, "WEPKey%d", k);
      CString stored;
      // A key that does not read is not sent at all.
      if (!ApRegReadString(key, name, &stored)) continue;
      m_WepKeys[k - 1] = DecryptSecret(stored);
      readable |= 1u << (k - 1);
    }
    badKeys = SendApWepKeys(m_WepKeys, m_DefaultWepKey, readable);
  }

  // 16. SSID.
  if (m_Ssid.IsEmpty()) m_Ssid = DefaultSsid();
  // A missing or empty SSID has been replaced by the address-based default by now, so the name
  // sent is not empty.
  SendApSsid(m_Ssid);

  // 17. Access control.
  _AP_ACCESS_CONTROL_DATA acl = {};
  if (ApRegReadNumber(key, "AccessControlPolicy", &n)) acl.Policy = static_cast<DWORD>(n);
  if (acl.Policy != 0) {
    for (const std::string& mac : ApRegReadList(key, "AccessControlList")) {
      // The record takes 32 addresses. Only accepted ones are counted, so entries stay contiguous
      // and a malformed line does not use up a place.
      if (acl.Count == 32) break;
      // Twelve hex digits make the six bytes of an address. The check must come before the
      // conversion, which assumes exactly that length.
      if (!IsApHexText(mac.c_str(), 12)) continue;
      ApHexToBytes(mac.c_str(), acl.Entries[acl.Count].Mac, 6);
      ++acl.Count;
    }
    // A policy with no usable address left is sent as 0, the same as access control switched off.
    if (acl.Count == 0) acl.Policy = 0;
  }
  // Sent even when the policy is 0, so that a list the driver holds from an earlier apply is
  // replaced.
  SetApOidWithRetry(OID_KX_AP_ACCESS_CONTROL, &acl, sizeof acl, &returned, kAttempts);

  // 18. WDS.
  const _AP_WDS_DATA wds = ApWdsRecord(key, auth, m_AppliedEncryption, m_WpaPassphrase);
  SetApOidWithRetry(OID_KX_AP_WDS, &wds, sizeof wds, &returned, kAttempts);

  ApRegCloseKey(key);

  // The messages wait until every step has run and the key is closed, so a box on screen does not
  // hold up the remaining settings.
  if (badPsk) ShowBox(g_UiStr.IDS_MSGPSKKEYINVALID, MB_OK | MB_ICONEXCLAMATION);
  if (!badKeys.IsEmpty()) {
    CString text;
    // Format takes variable arguments, so the strings are cast to plain pointers explicitly. The
    // text from SendApWepKeys goes in the parentheses.
    text.Format("%s (%s)", static_cast<LPCSTR>(g_UiStr.IDS_MSGWEPKEYINVALID), static_cast<LPCSTR>(badKeys));
    ShowBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
}

}  // namespace belvane
