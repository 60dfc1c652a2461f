/*
 * Builds the text inside a profile's IHV element and, for WAPI, writes registry values on the way,
 * so asking for the text has side effects. WriteIhvContent puts an optional diagnostic block first
 * and then at most one security block. The two WAPI builders call the certificate manager, clamp
 * the counts it reports, write the settings through WapiSubkey and then finish the XML. A missing
 * export or a failed registry call stops neither builder: they carry on with zero counts, or
 * without the stored value.
 */
#include "station/device/IhvWapiXml.h"

#include <algorithm>
#include <cstring>

#include "station/device/EapXml.h"
#include "station/device/OsHelpers.h"

namespace corvina {

namespace {

// Inserts the value as it stands, so text from a profile or a key has to go through EscapeXmlText
// first, as both WAPI builders do.
std::string Elem(const std::string& tag, const std::string& value) { return "<" + tag + ">" + value + "</" + tag + ">"; }

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, FieldTextLength(field, N));
}

const char kOuiHeader[] = "<OUIHeader><OUI>004096</OUI><type>00</type></OUIHeader>";

std::string CcxSecurity(const _STATION_PROFILE& p) {
  std::string inner;
  // For AuthMode 10, CipherMode 4 and 6 pick TKIP and AES and everything else falls to WEP; the
  // WPA2 branch uses 8 and 10 for the same two names.
  if (p.AuthMode == 10) {
    const char* enc = p.CipherMode == 4 ? "TKIP" : p.CipherMode == 6 ? "AES" : "WEP";
    inner = "<authenticatingNetwork><cckm>" + Elem("encryption", enc) + "</cckm></authenticatingNetwork>";
  } else if (p.AuthMode == 11) {
    inner = "<openNetwork />";
  } else {  // WPA2 with a management-frame-protected or SMS4 cipher
    // IsCcxSecurity lets three ciphers through to this branch; 0x100 is the one that leaves the
    // encryption element empty.
    const char* enc = p.CipherMode == 8 ? "TKIP" : p.CipherMode == 10 ? "AES" : "";
    inner = "<authenticatingNetwork><wpa2>" + Elem("encryption", enc) + "</wpa2></authenticatingNetwork>";
  }
  // 802.1X runs in Windows' own supplicant (the OneX element of MSM
  // security) exactly when the profile uses it; Native WiFi refuses
  // useMSOneX true without that element.
  return std::string("<security><CCX xmlns=\"") + xmlns::kCcx + "\">" + inner + "</CCX></security>" +
         Elem("useMSOneX", p.Use8021X == 1 ? "true" : "false");
}

// Leaves both elements open so that the builders can append parameters 2 to 7; the result is well
// formed only once kIhvSecurityEnd follows. param1 is "2" for the pre-shared key and "1" for
// certificates.
std::string IhvSecurityStart(const char* param1) {
  return std::string("<security><IhvSecurity xmlns=\"") + xmlns::kWapiIhv + "\">" +
         Elem("IHVUsesFullSecurity", "TRUE") + Elem("IHVAuthentication", "IWNAuthV1") +
         Elem("IHVEncryption", "WPISMS4") + Elem("IHVSecurityParam1", param1);
}

const char kIhvSecurityEnd[] = "</IhvSecurity></security>";

// The certificate manager's outputs: two zeroed buffers and their counts,
// the counts kept within the buffers whatever the module reports.
struct CertManagerOutput {
  BYTE value[kWapiValueBytes] = {};
  BYTE mac[kWapiMacBytes] = {};
  int valueBytes = 0;
  int macBytes = 0;

  // Must run after the module's call and before the counts are used: a negative int would turn
  // into a huge size in the DWORD and size_t casts. For valueBytes, 200 becomes 128 and -1 becomes
  // 0.
  void Clamp() {
    valueBytes = std::clamp(valueBytes, 0, kWapiValueBytes);
    macBytes = std::clamp(macBytes, 0, kWapiMacBytes);
  }
};

template <class Fn>
Fn CertManagerEntry(HMODULE* certManager, const char* name) {
  return ExportAs<Fn>(certManager == nullptr ? nullptr : *certManager, name);
}

std::string WapiPskSecurity(const _STATION_PROFILE& p, const char* psk, HMODULE* certManager,
                            const RegistryForwarder& registry) {
  std::string s = IhvSecurityStart("2");
  CertManagerOutput out;
  const std::string key = psk == nullptr ? std::string() : std::string(psk);
  if (p.WAPIPSK_KEYTYPE == 0 || p.WAPIPSK_KEYTYPE == 1) {
    // The flag is the reverse of the key type: type 1 gives 0, type 0 gives 1, and the module's
    // call gets the same flag. Other key types emit no parameter 2 and install nothing.
    s += Elem("IHVSecurityParam2", p.WAPIPSK_KEYTYPE == 1 ? "0" : "1");
    auto install = CertManagerEntry<KvCertMgrInstallPskFn>(certManager, "KvCertMgr_InstallPSK");
    if (install != nullptr) {
      BYTE* value = out.value;
      BYTE* mac = out.mac;
      install(p.WAPIPSK_KEYTYPE == 1 ? 0 : 1, key.c_str(), &value, &out.valueBytes, &mac, &out.macBytes);
      out.Clamp();
    }
  }
  // Runs even when nothing was installed; the counts are then 0, so pskvalue and pskmac are
  // written empty.
  WriteWapiPskSettings(registry, out.value, DWORD(out.valueBytes), out.mac, DWORD(out.macBytes));
  s += Elem("IHVSecurityParam3", BytesToHexLower(out.value, size_t(out.valueBytes)));
  s += Elem("IHVSecurityParam4", BytesToHexLower(out.mac, size_t(out.macBytes)));
  s += Elem("IHVSecurityParam5", EscapeXmlText(key));
  s += Elem("IHVSecurityParam6", "") + Elem("IHVSecurityParam7", "");
  return s + kIhvSecurityEnd;
}

std::string WapiCertSecurity(const _STATION_PROFILE& p, HMODULE* certManager, const RegistryForwarder& registry) {
  std::string s = IhvSecurityStart("1");
  // Parameters 2 to 5 stay present but empty, so the numbering matches the key mode, with the two
  // paths in 6 and 7.
  for (int i = 2; i <= 5; ++i) s += Elem("IHVSecurityParam" + std::to_string(i), "");
  const std::string userPath = FieldText(p.UserCertPath);
  const std::string asPath = FieldText(p.ASCertPath);
  CertManagerOutput out;
  auto install = CertManagerEntry<KvCertMgrInstallCertFn>(certManager, "KvCertMgr_InstallCert");
  if (install != nullptr) {
    BYTE* value = out.value;
    BYTE* mac = out.mac;
    install(userPath.c_str(), asPath.c_str(), &value, &out.valueBytes, &mac, &out.macBytes);
    out.Clamp();
  }
  WriteWapiCertSettings(registry, userPath.c_str(), asPath.c_str(), out.value, DWORD(out.valueBytes), out.mac,
                        DWORD(out.macBytes));
  s += Elem("IHVSecurityParam6", EscapeXmlText(userPath));
  s += Elem("IHVSecurityParam7", EscapeXmlText(asPath));
  return s + kIhvSecurityEnd;
}

// One subkey of the WAPI key, opened for setting values (created when
// missing), and its values written; closed at the end. Failures are silent:
// the forwarder decides about the registry service.
class WapiSubkey {
 public:
  WapiSubkey(const RegistryForwarder& registry, const char* subkey)
      : m_Registry(registry), m_Path(std::string(kWapiAuthKey) + "\\" + subkey) {
    // Creation is tried only when opening fails. KEY_WOW64_64KEY selects the 64-bit registry view,
    // so a 32-bit process reaches the same key.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, m_Path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY,
                      &m_Key) != ERROR_SUCCESS) {
      m_Key = nullptr;
      const REGSAM all = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
      LSTATUS rc = m_Registry.CreateKey
                       ? m_Registry.CreateKey(HKEY_CLASSES_ROOT, m_Path.c_str(), all, &m_Key)
                       : RegCreateKeyExA(HKEY_CLASSES_ROOT, m_Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, all,
                                         nullptr, &m_Key, nullptr);
      // Null marks the key as unusable: the destructor then closes nothing and Set makes no direct
      // call.
      if (rc != ERROR_SUCCESS) m_Key = nullptr;
    }
  }
  ~WapiSubkey() {
    if (m_Key != nullptr) RegCloseKey(m_Key);
  }
  WapiSubkey(const WapiSubkey&) = delete;
  WapiSubkey& operator=(const WapiSubkey&) = delete;

  void Set(const char* name, DWORD type, const BYTE* data, DWORD size) {
    // A forwarder is called even when m_Key is null, since it also gets the root and path; without
    // one, a null key drops the value.
    if (m_Registry.SetValue) {
      m_Registry.SetValue(HKEY_CLASSES_ROOT, m_Path.c_str(), m_Key, name, type, data, size);
    } else if (m_Key != nullptr) {
      RegSetValueExA(m_Key, name, 0, type, data, size);
    }
  }
  // Texts go without their terminating zero.
  void SetText(const char* name, const char* text) {
    Set(name, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text)));
  }
  void SetDword(const char* name, DWORD value) {
    // Lays the bytes out lowest first, as REG_DWORD stores them: 3 becomes 03 00 00 00.
    BYTE b[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    Set(name, REG_DWORD, b, 4);
  }

 private:
  const RegistryForwarder& m_Registry;
  std::string m_Path;
  HKEY m_Key = nullptr;
};

void WriteCommonCertRows(WapiSubkey& cert, const char* x509Count) {
  cert.SetText("cert_already", "1");
  cert.SetText("CertGBWNum", "0");
  cert.SetText("CertX509Num", x509Count);
  cert.SetText("WAPI", "");
  cert.SetDword("CurrentCert", 0xFFFFFFFFu);
  cert.SetDword("CurrentCertType", 3);
}

}  // namespace

void WriteWapiPskSettings(const RegistryForwarder& registry, const BYTE* value, DWORD valueBytes, const BYTE* mac,
                          DWORD macBytes) {
  WapiSubkey cert(registry, kWapiCertSubkey);
  WriteCommonCertRows(cert, "0");
  cert.Set("pskvalue", REG_BINARY, value, valueBytes);
  cert.Set("pskmac", REG_BINARY, mac, macBytes);
}

void WriteWapiCertSettings(const RegistryForwarder& registry, const char* userCertPath, const char* asCertPath,
                           const BYTE* value, DWORD valueBytes, const BYTE* mac, DWORD macBytes) {
  {
    // The inner scope closes the Cert key before the X509Cert0 key is opened.
    WapiSubkey cert(registry, kWapiCertSubkey);
    WriteCommonCertRows(cert, "1");
    cert.SetText("UserCertPath", userCertPath == nullptr ? "" : userCertPath);
    cert.SetText("ASCertPath", asCertPath == nullptr ? "" : asCertPath);
  }
  WapiSubkey x509(registry, kWapiX509Subkey);
  x509.SetText("CertState", "20");
  x509.SetText("SetPwd", "0");
  x509.Set("value", REG_BINARY, value, valueBytes);
  x509.Set("mac", REG_BINARY, mac, macBytes);
}

namespace {

bool IsCcxSecurity(const _STATION_PROFILE& p) {
  return p.AuthMode == 10 || p.AuthMode == 11 ||
         (p.AuthMode == 6 && (p.CipherMode == 8 || p.CipherMode == 10 || p.CipherMode == 0x100));
}

bool IsWapiSecurity(const _STATION_PROFILE& p) { return p.AuthMode == 0x100 || p.AuthMode == 0x200; }

}  // namespace

// False does not mean an empty IHV element: a diagnostic infrastructure profile still gets its
// connectivity block.
bool WritesIhvSecurity(const _STATION_PROFILE& p) {
  return p.NetworkType == 1 && (IsCcxSecurity(p) || IsWapiSecurity(p));
}

std::string WriteIhvContent(const _STATION_PROFILE& p, const char* preSharedKey, HMODULE* certManager,
                            const RegistryForwarder& registry) {
  if (p.NetworkType != 1) return {};
  std::string s;
  if (p.UseDiagnostic != 0) {
    s += kOuiHeader;
    s += std::string("<connectivity><CCX xmlns=\"") + xmlns::kCcx +
         "\"><Diagnostics><AuthorizedProfile>true</AuthorizedProfile><Channel><SSID>Diagnostic Channel</SSID>"
         "</Channel><EnableClientReporting>true</EnableClientReporting></Diagnostics></CCX></connectivity>";
  }
  if (!WritesIhvSecurity(p)) return s;
  // The header must appear once, and the diagnostic block has already added it. With UseDiagnostic
  // 0 and AuthMode 11 it is added here, ahead of the open-network block.
  if (p.UseDiagnostic == 0) s += kOuiHeader;
  if (IsCcxSecurity(p))
    s += CcxSecurity(p);
  else if (p.AuthMode == 0x100)
    s += WapiPskSecurity(p, preSharedKey, certManager, registry);
  else
    s += WapiCertSecurity(p, certManager, registry);
  return s;
}

}  // namespace corvina
