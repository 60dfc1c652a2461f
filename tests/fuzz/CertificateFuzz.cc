// libFuzzer entry for the certificate readers and the certificate store. The
// control byte picks the reader: a GBW certificate file, an X.509
// certificate file (PEM or DER, with or without its key block), an EC
// private key in DER, a GBW attribute, or base64 text. Whatever reads is
// then asked for every field and, for a file, set up in the store, listed
// and deleted again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

void ListAndDelete() {
  std::vector<_WAPIPROTOCOL_SYSTEM_CERTIFICATE> entries(32);
  uint32_t count = 0;
  if (enum_system_certificate(&count, entries.data()) == 0)
    for (uint32_t i = count; i > 0; --i) delete_system_certificate(static_cast<int32_t>(i - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = kvfuzz::TheMachine("certificate");
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::vector<uint8_t> bytes(data + 1, data + size);
  sim::Disk& disk = machine.Get<sim::Disk>();
  disk.MakeDirectories("C:\\Korvel");
  static bool storeReady = init_certificate_store() == 0 || true;
  (void)storeReady;

  _WAPIPROTOCOL_CERTIFICATE as{}, user{};
  switch (control % 6) {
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
    default: {
      std::vector<uint8_t> out(3 * bytes.size() / 4 + 3);
      Base64Decode(out.data(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
      break;
    }
  }
  return 0;
}
