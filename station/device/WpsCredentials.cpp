#include "station/device/WpsCredentials.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "station/device/ProfileStore.h"
#include "station/device/RegistryProxy.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/StoreChange.h"

namespace corvina {

ULONG WscCredentialCount(const _WSC_CREDENTIAL_TABLE& table) {
  ULONG count = 0;
  std::memcpy(&count, table.Raw, 4);
  return count;
}

_WSC_CREDENTIAL WscCredentialAt(const _WSC_CREDENTIAL_TABLE& table, int slot) {
  _WSC_CREDENTIAL c{};
  if (slot >= 0 && slot < kWscCredentialSlots) std::memcpy(&c, table.Raw + 4 + slot * sizeof c, sizeof c);
  return c;
}

namespace {

std::string Number(long long value) { return std::to_string(value); }

}  // namespace

BOOL WriteWscProfiles(int deleteOld, const char* baseName, const _WSC_CREDENTIAL_TABLE& table,
                      const WpsRunSettings& settings, CWlanProfileManager* manager) {
  // The sections are written through the INI functions into a copy of the
  // file (which keeps its form and any key it holds beyond these) that
  // replaces it once every section is in it: never a count that names
  // credentials half written.
  CStoreChange change;
  const std::string staged = change.Edit(GetProfileFileName(baseName, ROLE_WSC));
  bool ok = !staged.empty();
  CProfileSection common(staged, "Common");
  common.Set({{"NumberofProfile", Number(WscCredentialCount(table))},
              {"ConfigMode", Number(settings.ConfigMode)},
              {"Wireless Mode", Number(settings.ModeSetting)},
              {"PinCode", Number(settings.PinCode)},
              {"Channel", Number(settings.Channel)}});
  ok = ok && common.Commit();
  std::vector<std::string> oldSsids;
  for (int slot = 0; slot < kWscCredentialSlots; ++slot) {
    char section[24];
    std::snprintf(section, sizeof section, "Profile%d", slot);
    if (deleteOld == 1 && manager) {
      char old[256] = {};
      ProfileGetString(baseName, ROLE_WSC, section, "SSID", old, sizeof old);
      if (old[0]) oldSsids.emplace_back(old);
    }
    const _WSC_CREDENTIAL c = WscCredentialAt(table, slot);
    // The driver's length is not trusted beyond the field it describes.
    const size_t ssidLength = c.SsidLength > 32 ? 32 : c.SsidLength;
    const size_t keyLength = c.KeyLength > 64 ? 64 : c.KeyLength;
    const std::string key(reinterpret_cast<const char*>(c.Key), keyLength);
    CString storedKey;
    // Never in the clear while encryption is on: the whole store waits.
    if (!EncryptProfileSecret(key.c_str(), &storedKey)) ok = false;
    char mac[13];
    std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", c.MacAddress[0], c.MacAddress[1], c.MacAddress[2],
                  c.MacAddress[3], c.MacAddress[4], c.MacAddress[5]);
    CProfileSection profile(staged, section);
    profile.Set({{"SSID", std::string(reinterpret_cast<const char*>(c.Ssid), ssidLength).c_str()},
                 {"AuthType", Number(c.AuthType)},
                 {"EncryType", Number(c.EncryType)},
                 {"KeyIndex", Number(c.KeyIndex)},
                 {"KeyLength", Number(c.KeyLength)},
                 {"Key", storedKey.str()},
                 {"MacAddress", mac}});
    ok = ok && profile.Commit();
  }
  if (!ok || !change.Commit()) return FALSE;
  // The old credentials' Native WiFi profiles go once the new ones are
  // stored; a profile of that name that the user made is not ours to delete.
  for (const std::string& old : oldSsids) {
    const CString name(old.c_str());
    WCHAR wide[40];
    AnsiToWide(old.c_str(), wide, 40);
    if (manager->ProfileExists(name) && manager->IsOwnProfile(wide)) manager->DeleteProfile(wide);
  }
  return TRUE;
}

BOOL SaveWscSettings(const char* baseName, int wscMode, int channel) {
  // The WPS flag of the active configuration and the channel of the WPS
  // settings change together.
  CStoreChange change;
  const std::string config = change.Edit(GetProfileFileName(baseName, ROLE_STA));
  const std::string wsc = change.Edit(GetProfileFileName(baseName, ROLE_WSC));
  if (config.empty() || wsc.empty()) return FALSE;
  CProfileSection flag(config, "Config");
  flag.Set("WSC", Number(wscMode).c_str());
  CProfileSection common(wsc, "Common");
  common.Set("Channel", Number(channel).c_str());
  return flag.Commit() && common.Commit() && change.Commit() ? TRUE : FALSE;
}

namespace {

// Marks a key that could not be created (a null key is a write the registry
// service may still carry).
const HKEY kNoWscKey = reinterpret_cast<HKEY>(static_cast<intptr_t>(-1));

// Creates HKLM\path for writing; a key that cannot be made is said on the
// debug output.
HKEY CreateWscKey(CRegistryProxy& proxy, const std::string& path) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (proxy.CreateKey(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    char text[300];
    std::snprintf(text, sizeof text, "RegCreateKeyEx '%s' failed\n", path.c_str());
    OutputDebugStringA(text);
    return kNoWscKey;
  }
  return key;
}

}  // namespace

BOOL WriteWscProfilesToRegistry(CRegistryProxy& proxy, const char* classKeyPath, const _WSC_CREDENTIAL_TABLE& table,
                                const WpsRunSettings& settings, const BYTE bssid[6]) {
  const std::string base = std::string(classKeyPath ? classKeyPath : "") + "\\WscProfile";
  BOOL ok = TRUE;
  // Texts without their terminating zero, as every class-key writer stores
  // them (the encrypted Key comes out of the proxy in that form too).
  auto text = [&](HKEY key, const std::string& path, const char* name, const std::string& value) {
    if (proxy.SetValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size()), path.c_str(), HKEY_LOCAL_MACHINE, 1) != ERROR_SUCCESS)
      ok = FALSE;
  };
  auto binary = [&](HKEY key, const std::string& path, const char* name, const BYTE* value) {
    if (proxy.SetValue(key, name, REG_BINARY, value, 6, path.c_str(), HKEY_LOCAL_MACHINE, 1) != ERROR_SUCCESS)
      ok = FALSE;
  };
  HKEY common = CreateWscKey(proxy, base);
  if (common == kNoWscKey) return FALSE;
  text(common, base, "NumberofProfile", Number(WscCredentialCount(table)));
  text(common, base, "ConfigMode", Number(settings.ConfigMode));
  text(common, base, "Wireless Mode", Number(settings.ModeSetting));
  text(common, base, "PinCode", Number(settings.PinCode));
  text(common, base, "Channel", Number(settings.Channel));
  binary(common, base, "Bssid", bssid);
  for (int slot = 0; slot < kWscCredentialSlots; ++slot) {
    const std::string path = base + "\\Profile" + std::to_string(slot);
    HKEY key = CreateWscKey(proxy, path);
    if (key == kNoWscKey) {
      if (common) proxy.CloseKey(common);
      return FALSE;
    }
    const _WSC_CREDENTIAL c = WscCredentialAt(table, slot);
    const size_t ssidLength = c.SsidLength > 32 ? 32 : c.SsidLength;
    const size_t keyLength = c.KeyLength > 64 ? 64 : c.KeyLength;
    text(key, path, "SSID", std::string(reinterpret_cast<const char*>(c.Ssid), ssidLength));
    text(key, path, "AuthType", Number(c.AuthType));
    text(key, path, "EncryType", Number(c.EncryType));
    text(key, path, "KeyIndex", Number(c.KeyIndex));
    text(key, path, "KeyLength", Number(c.KeyLength));
    text(key, path, "Key", std::string(reinterpret_cast<const char*>(c.Key), keyLength));
    binary(key, path, "MacAddress", c.MacAddress);
    if (key) proxy.CloseKey(key);
  }
  if (common) proxy.CloseKey(common);
  return ok;
}

}  // namespace corvina
