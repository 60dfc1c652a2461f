#include "station/device/WpsCredentials.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "station/device/ProfileStore.h"
#include "station/device/WlanProfileManager.h"

namespace corvina {

ULONG WscCredentialCount(const WSC_CREDENTIAL_TABLE& table) {
  ULONG count = 0;
  std::memcpy(&count, table.Raw, 4);
  return count;
}

_WSC_CREDENTIAL WscCredentialAt(const WSC_CREDENTIAL_TABLE& table, int slot) {
  _WSC_CREDENTIAL c{};
  if (slot >= 0 && slot < kWscCredentialSlots) std::memcpy(&c, table.Raw + 4 + slot * sizeof c, sizeof c);
  return c;
}

namespace {

std::string Number(long long value) { return std::to_string(value); }

// Writes one key; a failed write clears *ok.
void Write(const char* base, int role, const char* section, const char* key, const std::string& value,
           BOOL* ok) {
  if (!ProfileSetString(base, role, section, key, value.c_str())) *ok = FALSE;
}

}  // namespace

BOOL WriteWscProfiles(int deleteOld, const char* baseName, const WSC_CREDENTIAL_TABLE& table,
                      const WpsRunSettings& settings, CWlanProfileManager* manager) {
  BOOL ok = TRUE;
  Write(baseName, ROLE_WSC, "Common", "NumberofProfile", Number(WscCredentialCount(table)), &ok);
  Write(baseName, ROLE_WSC, "Common", "ConfigMode", Number(settings.ConfigMode), &ok);
  Write(baseName, ROLE_WSC, "Common", "Wireless Mode", Number(settings.ModeSetting), &ok);
  Write(baseName, ROLE_WSC, "Common", "PinCode", Number(settings.PinCode), &ok);
  Write(baseName, ROLE_WSC, "Common", "Channel", Number(settings.Channel), &ok);
  for (int slot = 0; slot < kWscCredentialSlots; ++slot) {
    char section[24];
    std::snprintf(section, sizeof section, "Profile%d", slot);
    if (deleteOld == 1 && manager) {
      char old[256] = {};
      ProfileGetString(baseName, ROLE_WSC, section, "SSID", old, sizeof old);
      if (old[0]) {
        CString name(old);
        WCHAR wide[40];
        AnsiToWide(old, wide, 40);
        // A profile of that name that the user made is not ours to delete.
        if (manager->ProfileExists(name) && manager->IsOwnProfile(wide)) manager->DeleteProfile(wide);
      }
    }
    const _WSC_CREDENTIAL c = WscCredentialAt(table, slot);
    // The driver's length is not trusted beyond the field it describes.
    const size_t ssidLength = c.SsidLength > 32 ? 32 : c.SsidLength;
    const size_t keyLength = c.KeyLength > 64 ? 64 : c.KeyLength;
    Write(baseName, ROLE_WSC, section, "SSID", std::string(reinterpret_cast<const char*>(c.Ssid), ssidLength).c_str(),
          &ok);
    Write(baseName, ROLE_WSC, section, "AuthType", Number(c.AuthType), &ok);
    Write(baseName, ROLE_WSC, section, "EncryType", Number(c.EncryType), &ok);
    Write(baseName, ROLE_WSC, section, "KeyIndex", Number(c.KeyIndex), &ok);
    Write(baseName, ROLE_WSC, section, "KeyLength", Number(c.KeyLength), &ok);
    const std::string key(reinterpret_cast<const char*>(c.Key), keyLength);
    Write(baseName, ROLE_WSC, section, "Key", static_cast<LPCSTR>(EncryptProfileSecret(key.c_str())), &ok);
    char mac[13];
    std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", c.MacAddress[0], c.MacAddress[1], c.MacAddress[2],
                  c.MacAddress[3], c.MacAddress[4], c.MacAddress[5]);
    Write(baseName, ROLE_WSC, section, "MacAddress", mac, &ok);
  }
  return ok;
}

BOOL SaveWscSettings(const char* baseName, int wscMode, int channel) {
  BOOL ok = TRUE;
  Write(baseName, ROLE_STA, "Config", "WSC", Number(wscMode), &ok);
  Write(baseName, ROLE_WSC, "Common", "Channel", Number(channel), &ok);
  return ok;
}

}  // namespace corvina
