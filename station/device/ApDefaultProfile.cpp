/*
 * Fills the class key's ApDefault subkey with one table of values when the subkey cannot be
 * opened. The table is walked in order and each row goes through the proxy; the SSID, the wireless
 * mode and the two lists are recognised by name and get their data at run time. Failures are only
 * traced, and the caller gets 1 on every path. g_AdapterClassKey and g_bHtSettingSupported are
 * read here, so they must be set before the call.
 */
#include "station/device/ApDefaultProfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Afx.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"

namespace corvina {

namespace {

// `name` is the registry value's name, while `debugName` appears only in the trace of a failed
// write. A row whose `text` is null needs its own case in the loop of WriteApDefaultProfile, since
// strlen would otherwise be given a null pointer.
struct ApDefaultValue {
  const char* name;
  const char* text;  // null: formed at run time
  const char* debugName;
};

// In the order they are written; TXPower is written twice.
const ApDefaultValue kApDefaults[] = {
    {"SSID", nullptr, "REGSTR_PROFILE_SSID"},
    {"Radio", "0", "REGSTR_RADIO"},
    {"WirelessMode", nullptr, "REGSTR_WIRELESS_MODE"},
    {"TransRate", "0", "REGSTR_TRANS_RATE"},
    {"TurboRate", "0", "REGSTR_TURBO_RATE"},
    {"BGProtection", "0", "REGSTR_BG_PROTECTION"},
    {"ShortSlot", "1", "REGSTR_SHORT_SLOT"},
    {"Channel", "1", "REGSTR_PROFILE_CHANNEL"},
    {"PreambleType", "0", "REGSTR_PREAMBLE_TYPE"},
    {"TXPower", "0", "REGSTR_TX_POWER"},
    {"RtsThresh", "2347", "REGSTR_RTS_THRESH"},
    {"FragThresh", "0", "REGSTR_FRAG_THRESH"},
    {"AuthMode", "1", "REGSTR_AUTH_MODE"},
    {"CipherMode", "0", "REGSTR_CIPHER_MODE"},
    {"WPAPSK", "", "REGSTR_WPAPSK"},
    {"WAPIPSK_KEYTYPE", "0", "REGSTR_WAPIPSK_KEYTYPE"},
    {"WEPKey1Type", "0", "REGSTR_WEP_KEY1_TYPE"},
    {"WEPKey2Type", "0", "REGSTR_WEP_KEY2_TYPE"},
    {"WEPKey3Type", "0", "REGSTR_WEP_KEY3_TYPE"},
    {"WEPKey4Type", "0", "REGSTR_WEP_KEY4_TYPE"},
    {"WEPKeyUse", "1", "REGSTR_WEP_KEY_USE"},
    {"WEPKey1", "", "REGSTR_WEP_KEY1"},
    {"WEPKey2", "", "REGSTR_WEP_KEY2"},
    {"WEPKey3", "", "REGSTR_WEP_KEY3"},
    {"WEPKey4", "", "REGSTR_WEP_KEY4"},
    {"RekeyInterval", "60", "REGSTR_REKEY_INTERVAL"},
    {"RekeyMethod", "0", "REGSTR_REKEY_METHOD"},
    {"TXPower", "0", "REGSTR_TX_POWER"},
    {"RadiusIP", "", "REGSTR_RADIUS_IP"},
    {"RadiusPort", "", "REGSTR_RADIUS_PORT"},
    {"RadiusKey", "", "REGSTR_RADIUS_KEY"},
    {"AccessControlPolicy", "0", "REGSTR_ACCESS_CONTROL_POLICY"},
    {"AccessControlList", nullptr, "REGSTR_ACCESS_CONTROL_LIST"},
    {"WdsEnable", "1", "REGSTR_WDS_ENABLE"},
    {"WdsList", nullptr, "REGSTR_WDS_LIST"},
    {"AutoChannelSelect", "0", "REGSTR_AUTO_CHANNEL_SELECT"},
    {"NoForwarding", "0", "REGSTR_NO_FORWARDING"},
    {"HideSSID", "0", "REGSTR_HIDE_SSID"},
    {"BeaconPeriod", "100", "REGSTR_BEACON_PERIOD"},
};

// `format` must hold exactly one %s, for `arg`. The finished text goes to TRACE as an argument, so
// a percent sign in a key path is not taken as a format; text beyond 511 characters is cut.
void Debug(const char* format, const char* arg) {
  char text[512];
  std::snprintf(text, sizeof text, format, arg);
  TRACE("%s", text);
}

}  // namespace

int WriteApDefaultProfile(CRegistryProxy& proxy) {
  const std::string path = std::string(g_AdapterClassKey) + "\\ApDefault";
  HKEY key = nullptr;
  // Query rights are enough, because the handle only shows that the subkey is there and is closed
  // at once.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return 1;
  }
  key = nullptr;
  DWORD disposition = 0;
  if (proxy.CreateKey(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &key, &disposition) != ERROR_SUCCESS) {
    Debug("RegCreateKeyEx '%s' failed\n", path.c_str());
    return 1;
  }

  // Zeroed so that mac[5] is defined even if the query writes nothing; the name is then
  // "SoftAP-00".
  BYTE mac[6] = {};
  DWORD returned = 0;
  QueryOid(OID_DOT11_CURRENT_ADDRESS, mac, sizeof mac, &returned);
  char ssid[16];
  // Only the last address byte goes into the name: 0x3C gives "SoftAP-3C", 9 characters and a
  // terminator in the 16 bytes.
  std::snprintf(ssid, sizeof ssid, "SoftAP-%02X", mac[5]);
  // Mode 9 fitted to the adapter: it stands only where 802.11n applies.
  const char* wirelessMode = g_bHtSettingSupported == 1 ? "9" : "0";
  // A lone zero byte makes an empty list: it ends before a first string.
  static const BYTE kEmptyMultiSz[1] = {0};

  for (const ApDefaultValue& v : kApDefaults) {
    // Set afresh for each row, so that the list type of AccessControlList does not carry over to
    // WdsEnable after it.
    DWORD type = REG_SZ;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (std::strcmp(v.name, "AccessControlList") == 0 || std::strcmp(v.name, "WdsList") == 0) {
      type = REG_MULTI_SZ;
      data = kEmptyMultiSz;
      size = 1;
    } else {
      const char* text = v.text;
      if (std::strcmp(v.name, "SSID") == 0) text = ssid;
      if (std::strcmp(v.name, "WirelessMode") == 0) text = wirelessMode;
      data = reinterpret_cast<const BYTE*>(text);
      // The terminator is not counted: "2347" is stored as 4 bytes, and an empty default such as
      // WPAPSK as a value of size 0.
      size = static_cast<DWORD>(std::strlen(text));
    }
    // A refused value is traced and the loop goes on, so one failure does not keep the later
    // defaults from being written.
    if (proxy.SetValue(key, v.name, 0, type, data, size, path.c_str(), HKEY_LOCAL_MACHINE, 1) != ERROR_SUCCESS) {
      // The '%s' stays in the assembled format for Debug to fill, which gives, for example,
      // "RegSetValueEx REGSTR_RADIO 'Radio' failed".
      std::string format = std::string("RegSetValueEx ") + v.debugName + " '%s' failed\n";
      Debug(format.c_str(), v.name);
    }
  }
  if (key) RegCloseKey(key);
  return 1;
}

}  // namespace corvina
