// libFuzzer entry for the certificate readers and the certificate store. The
// control byte picks the reader: a GBW certificate file, an X.509
// certificate file (PEM or DER, with or without its key block), an EC
// private key in DER, a GBW attribute, base64 text, or a damaged store (the
// registry values the store keeps its GBW certificates and private keys in).
// Whatever reads is then asked for every field and, for a file, set up in the
// store, listed and deleted again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "tests/fuzz/FuzzMachine.h"
#include "wapi/Certificate.h"
#include "wapi/CertificateCodec.h"
#include "wapi/CertificateStore.h"

using namespace pellam;

namespace {

const char kFile[] = "C:\\Korvel\\fuzz.cer";

void Fields(const _WAPIPROTOCOL_CERTIFICATE& c) {
  _WAPIPROTOCOL_CERT_STRING s{};
  get_certificate_serial(&c, &s);
  get_certificate_subject(&c, &s);
  get_certificate_issuer(&c, &s);
  get_certificate_not_before(&c, &s);
  get_certificate_not_after(&c, &s);
  get_certificate_issuer_name(&c, &s);
  get_certificate_public_key(&c, &s);
  _WAPIPROTOCOL_IDENTITY identity{};
  build_certificate_identity(&c, &identity);
  certificate_key_name(&c);
  _WAPIPROTOCOL_CERTIFICATE copy{};
  copy_certificate(&c, &copy);
}

// Lists the store and deletes what it holds; `read` also reads every field
// of what was listed (for records that came from a damaged store).
void ListAndDelete(bool read = false) {
  static auto* entries = new _WAPIPROTOCOL_SYSTEM_CERTIFICATE[kMaxSystemCertificates];
  uint32_t count = 0;
  if (enum_system_certificate(&count, entries) == 0) {
    if (read)
      for (uint32_t i = 0; i < count; ++i) Fields(entries[i].certificate);
    for (uint32_t i = count; i > 0; --i) delete_system_certificate(static_cast<int32_t>(i - 1));
  }
}

bool HasSubKey(const char* root) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, root, 0, KEY_READ, &h) != ERROR_SUCCESS) return true;
  char name[256];
  DWORD length = sizeof name;
  const bool any = RegEnumKeyExA(h, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(h);
  return any;
}

// Each input starts from an empty store, whatever the last one left there
// (the store's writes reach the machine's files: emptying only what holds
// something keeps a run fast).
void EmptyStore() {
  static bool registered = false;
  bool any = !registered;
  for (const char* root : {kPrivateKeyRoot, kUserGbwRoot, kAsGbwRoot}) any = any || HasSubKey(root);
  if (any) {
    for (const char* root : {kPrivateKeyRoot, kUserGbwRoot, kAsGbwRoot}) RegDeleteTreeA(HKEY_CURRENT_USER, root);
    registered = init_certificate_store() == 0;
    ListAndDelete();  // what the system store still holds
  }
}

void SetValue(const std::string& key, const char* name, DWORD type, const std::string& bytes) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(h, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  RegCloseKey(h);
}

std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

// A store another installation (or a damaged hive) left: an AS and a user
// GBW certificate value and the user's private key, as the bytes stand. The
// key is filed under the user certificate's name when that one reads, so
// that the store finds it; its length agrees with its bytes (a key written
// unprotected) or is the first byte.
void DamagedStore(const std::string& as, const std::string& user, const std::string& key, bool plainKey) {
  SetValue(std::string(kAsGbwRoot) + "\\fuzz-as", "CertificateData", REG_BINARY, as);
  SetValue(std::string(kAsGbwRoot) + "\\fuzz-as", "CertificateLength", REG_DWORD, Dword(DWORD(as.size())));
  std::string name = "fuzz-user";
  _WAPIPROTOCOL_CERTIFICATE c{};
  if (UnpackGBWCertificate(reinterpret_cast<const uint8_t*>(user.data()), uint32_t(user.size()), &c) == 0) {
    const std::string n = certificate_key_name(&c);
    if (!n.empty()) name = n;
  }
  SetValue(std::string(kUserGbwRoot) + "\\" + name, "CertificateData", REG_BINARY, user);
  const DWORD keyLength = plainKey || key.empty() ? DWORD(key.size()) : uint8_t(key[0]);
  SetValue(std::string(kPrivateKeyRoot) + "\\" + name, "PrivateKeyLength", REG_DWORD, Dword(keyLength));
  SetValue(std::string(kPrivateKeyRoot) + "\\" + name, "PrivateKeyData", REG_BINARY, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = kvfuzz::TheMachine("certificate");
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::vector<uint8_t> bytes(data + 1, data + size);
  sim::Disk& disk = machine.Get<sim::Disk>();
  disk.MakeDirectories("C:\\Korvel");
  const int reader = control % 7;
  if (reader <= 2 || reader == 6) EmptyStore();

  _WAPIPROTOCOL_CERTIFICATE as{}, user{};
  switch (reader) {
    case 0: {
      uint8_t key[25] = {};
      if (parse_gbw_certificate_data(bytes.data(), static_cast<uint32_t>(bytes.size()), &as, &user, key) == 0) {
        Fields(as);
        Fields(user);
      }
      disk.WriteFile(kFile, std::string(bytes.begin(), bytes.end()));
      _WAPIPROTOCOL_CERT_STRING privateKey{};
      if (setup_gbw_certificate(kFile, &as, &user, &privateKey) == 0) ListAndDelete();
      break;
    }
    case 1: {
      disk.WriteFile(kFile, std::string(bytes.begin(), bytes.end()));
      if (load_x509_certificate_file(kFile, &as) == 0) Fields(as);
      if (setup_x509_as_certificate(kFile, &as) == 0) ListAndDelete();
      break;
    }
    case 2: {
      disk.WriteFile(kFile, std::string(bytes.begin(), bytes.end()));
      _WAPIPROTOCOL_EC_PRIVATE_KEY key{};
      if (load_x509_user_certificate_file(kFile, &user, &key) == 0) Fields(user);
      _WAPIPROTOCOL_CERT_STRING privateKey{};
      if (setup_x509_user_certificate(kFile, &user, &privateKey) == 0) ListAndDelete();
      break;
    }
    case 3: {
      _WAPIPROTOCOL_EC_PRIVATE_KEY key{};
      parse_ec_private_key(&key, bytes.data(), static_cast<uint16_t>(bytes.size() > 0xFFFF ? 0xFFFF : bytes.size()));
      break;
    }
    case 4: {
      if (UnpackGBWCertificate(bytes.data(), static_cast<uint32_t>(bytes.size()), &as) == 0) {
        Fields(as);
        std::vector<uint8_t> packed(70000);
        PackCertificate(&as, packed.data(), 0, static_cast<uint16_t>(packed.size() > 0xFFFF ? 0xFFFF : packed.size()));
      }
      break;
    }
    case 5: {
      std::vector<uint8_t> out(3 * bytes.size() / 4 + 3);
      Base64Decode(out.data(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
      break;
    }
    default: {
      auto parts = kvfuzz::Split(data + 1, size - 1, '\xFF', 3);
      DamagedStore(parts[0], parts[1], parts[2], (control & 0x80) != 0);
      ListAndDelete(true);
      break;
    }
  }
  return 0;
}
