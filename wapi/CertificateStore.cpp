/*
 * Keeps X.509 certificates in a Windows system store and GBW certificates in the current user's
 * registry, with private keys in a registry tree of their own, protected by DPAPI. A name built
 * from serial, subject and issuer ties a certificate to its key. Names and plain keys left by
 * earlier installations are still recognised. init_certificate_store creates the store and the
 * registry roots that enumeration expects. Deletion takes an index and repeats the enumeration, so
 * its order is part of the contract.
 */
#include "wapi/CertificateStore.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Win32.h"
#include "wapi/Certificate.h"
#include "wapi/CertificateCodec.h"
#include "wapi/Sha256.h"

namespace pellam {

// The wide store name in init_certificate_store must match this one.
const char kSystemStoreName[] = "WAPICertificateStore";
const char kPrivateKeyRoot[] = "Software\\WAPICertificatePrivateKey";
// WriteGbwCertificate compares its root argument with this array by address, so callers must pass
// the array itself, not a copy of its text.
const char kUserGbwRoot[] = "Software\\WAPIUserCertificateGBW";
const char kAsGbwRoot[] = "Software\\WAPIASCertificateGBW";

namespace {

// Windows limits a registry key name to 255 characters. A GBW certificate that packs to more than
// the 4096 bytes below, header included, is not stored.
constexpr size_t kMaxKeyName = 255;
constexpr uint16_t kGbwAttributeRoom = 4096;
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

std::atomic<uint32_t> g_savedError{0};

// Owns one registry handle and closes it on destruction; copying is disabled because two owners
// would close it twice. Open and Create overwrite key_ without closing it, so use a new object for
// another key.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() {
    if (key_) RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  bool Open(const std::string& path, REGSAM access) {
    return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
  }
  bool Create(const std::string& path) {
    return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) == ERROR_SUCCESS;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::string Child(const char* root, const std::string& name) { return std::string(root) + "\\" + name; }

bool ReadDword(HKEY key, const char* name, DWORD* value) {
  DWORD type = 0, size = sizeof(*value);
  return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof(*value);
}

bool ReadBinary(HKEY key, const char* name, std::vector<uint8_t>* out) {
  DWORD type = 0, size = 0;
  // The first call asks for the size, the second fetches the data. An empty value succeeds with an
  // empty vector. The resize behind the comma trims to the size the second call reported and
  // yields true.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  out->assign(size, 0);
  if (size == 0) return true;
  return RegQueryValueExA(key, name, nullptr, &type, out->data(), &size) == ERROR_SUCCESS && (out->resize(size), true);
}

// With no machine flag, DPAPI ties the result to the current Windows user. The UI flag makes the
// call fail instead of showing a prompt. Windows allocates the output blob, which has to be
// released with LocalFree.
bool Protect(const uint8_t* data, size_t length, std::vector<uint8_t>* out) {
  DATA_BLOB in{DWORD(length), const_cast<BYTE*>(data)}, blob{0, nullptr};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob)) return false;
  out->assign(blob.pbData, blob.pbData + blob.cbData);
  LocalFree(blob.pbData);
  return true;
}

bool Unprotect(const std::vector<uint8_t>& data, std::vector<uint8_t>* out) {
  DATA_BLOB in{DWORD(data.size()), const_cast<BYTE*>(data.data())}, blob{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob)) return false;
  out->assign(blob.pbData, blob.pbData + blob.cbData);
  std::memset(blob.pbData, 0, blob.cbData);
  LocalFree(blob.pbData);
  return true;
}

// Stores the plain length beside the protected bytes. LoadPrivateKey depends on this pair:
// protected data is longer than its input, so a length of 24 with 24 stored bytes marks a plain
// key.
bool WriteKeyValues(HKEY key, const uint8_t* privateKey, uint8_t length) {
  std::vector<uint8_t> protectedKey;
  if (!Protect(privateKey, length, &protectedKey)) return false;
  DWORD keyLength = length;
  return RegSetValueExA(key, "PrivateKeyLength", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&keyLength),
                        sizeof(keyLength)) == ERROR_SUCCESS &&
         RegSetValueExA(key, "PrivateKeyData", 0, REG_BINARY, protectedKey.data(), DWORD(protectedKey.size())) ==
             ERROR_SUCCESS;
}

int StorePrivateKey(const std::string& name, const uint8_t* privateKey, uint8_t length) {
  RegKey key;
  if (!key.Create(Child(kPrivateKeyRoot, name))) return -3;
  return WriteKeyValues(key.get(), privateKey, length) ? 0 : -3;
}

// The key stored for a user certificate; false when there is none that this
// user can read.
bool LoadPrivateKey(const std::string& name, uint8_t* out, uint8_t* length) {
  RegKey key;
  // Write access is wanted for converting an old plain key below. Where it is denied, read access
  // still returns the key, and the failed conversion does not change the result.
  if (!key.Open(Child(kPrivateKeyRoot, name), KEY_READ | KEY_WRITE) &&
      !key.Open(Child(kPrivateKeyRoot, name), KEY_READ))
    return false;
  DWORD keyLength = 0;
  std::vector<uint8_t> data, plain;
  if (!ReadDword(key.get(), "PrivateKeyLength", &keyLength) || !ReadBinary(key.get(), "PrivateKeyData", &data))
    return false;
  if (data.size() == keyLength) {
    // Written unprotected by an earlier installation: protect it now, so the
    // key does not stay in the clear.
    plain = data;
    WriteKeyValues(key.get(), plain.data(), uint8_t(plain.size() > 255 ? 255 : plain.size()));
  } else if (!Unprotect(data, &plain)) {
    return false;
  }
  // The length is returned in one byte, so out needs room for 255 bytes.
  if (plain.size() > 255) plain.resize(255);
  *length = uint8_t(plain.size());
  if (!plain.empty()) {
    std::memcpy(out, plain.data(), plain.size());
    std::memset(plain.data(), 0, plain.size());
  }
  return true;
}

// `escapePercent`: the current form, one-to-one ("%" itself is written
// %25, so "A\B" and "A%5CB" differ); without it, the form earlier
// installations wrote, which stored names still use.
std::string Escape(const _WAPIPROTOCOL_CERT_STRING& s, bool escapePercent) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (uint8_t i = 0; i < s.length; ++i) {
    uint8_t c = s.data[i];
    // A backslash would split the registry path into a further level, so it is written as hex
    // along with control characters: 0x5C gives digits 5 and 12, thus %5C.
    if (c == '\\' || c < 0x20 || (escapePercent && c == '%')) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

// A negative serial as earlier installations named it: its magnitude.
void LegacySerial(_WAPIPROTOCOL_CERT_STRING* serial) {
  if (serial->length == 0 || !(serial->data[0] & 0x80)) return;
  // Negates the two's-complement number from the last byte up: invert, add one, carry. FF 38,
  // which is -200, becomes 00 C8, and the zero skip below leaves C8. At least one byte is kept.
  int borrow = 1;
  for (int i = serial->length - 1; i >= 0; --i) {
    int v = (~serial->data[i] & 0xFF) + borrow;
    serial->data[i] = uint8_t(v);
    borrow = v >> 8;
  }
  uint8_t skip = 0;
  while (skip + 1 < serial->length && serial->data[skip] == 0) ++skip;
  std::memmove(serial->data, serial->data + skip, serial->length - skip);
  serial->length = uint8_t(serial->length - skip);
}

// Joins the serial in hex, the subject and the issuer with plus signs, such as 0102+A+B. An empty
// result means a field could not be read. The legacy form leaves percent signs unescaped and, for
// X.509, uses the magnitude of a negative serial.
std::string KeyName(const _WAPIPROTOCOL_CERTIFICATE* certificate, bool legacy) {
  _WAPIPROTOCOL_CERT_STRING serial, subject, issuer;
  if (get_certificate_serial(certificate, &serial) != 0 || get_certificate_subject(certificate, &subject) != 0 ||
      get_certificate_issuer(certificate, &issuer) != 0)
    return "";
  if (legacy && certificate->cer_identify == kCertX509) LegacySerial(&serial);
  std::string name;
  char hex[3];
  for (uint8_t i = 0; i < serial.length; ++i) {
    std::snprintf(hex, sizeof(hex), "%02X", serial.data[i]);
    name += hex;
  }
  name += "+" + Escape(subject, !legacy) + "+" + Escape(issuer, !legacy);
  // The digest is taken over the full name before the cut, so long names with the same beginning
  // are still told apart. The suffix is 1 + 16 characters, which leaves 255 - 17 = 238 of the
  // name.
  if (name.size() > kMaxKeyName) {
    uint8_t digest[32];
    Sha256Digest(reinterpret_cast<const uint8_t*>(name.data()), name.size(), digest);
    std::string suffix = "~";
    for (int i = 0; i < 8; ++i) {
      std::snprintf(hex, sizeof(hex), "%02X", digest[i]);
      suffix += hex;
    }
    name = name.substr(0, kMaxKeyName - suffix.size()) + suffix;
  }
  return name;
}

// The name under which a certificate's entries were stored by an earlier
// installation, when it differs from today's; empty otherwise.
std::string LegacyKeyName(const _WAPIPROTOCOL_CERTIFICATE* certificate) {
  // Returning empty for equal names keeps callers from deleting the entry they have just written
  // under today's name.
  std::string legacy = KeyName(certificate, true);
  return legacy == KeyName(certificate, false) ? std::string() : legacy;
}

// A user certificate's key under today's name; the same key stored by an
// earlier installation under the certificate's old name goes, so one key
// remains (a key of another certificate under that name stays).
int StoreCertificateKey(const _WAPIPROTOCOL_CERTIFICATE* certificate, const uint8_t* privateKey, uint8_t length) {
  const std::string name = certificate_key_name(certificate);
  if (name.empty()) return -2;
  // The new entry is written before the old one is touched, so a failed write leaves the old key
  // in place.
  if (int r = StorePrivateKey(name, privateKey, length)) return r;
  const std::string legacy = LegacyKeyName(certificate);
  uint8_t old[256];
  uint8_t oldLength = 0;
  if (!legacy.empty() && LoadPrivateKey(legacy, old, &oldLength) && oldLength == length &&
      std::memcmp(old, privateKey, length) == 0)
    RegDeleteKeyA(HKEY_CURRENT_USER, Child(kPrivateKeyRoot, legacy).c_str());
  std::memset(old, 0, sizeof(old));
  return 0;
}

bool WriteGbwCertificate(const char* root, const _WAPIPROTOCOL_CERTIFICATE* certificate) {
  std::string name = certificate_key_name(certificate);
  std::vector<uint8_t> attribute(kGbwAttributeRoom);
  // Packing comes before the registry key is created, so a certificate that does not fit leaves no
  // empty entry. The stored bytes include the 4-byte header, which UnpackGBWCertificate expects
  // when EnumGbw reads them back.
  uint16_t length = PackCertificate(certificate, attribute.data(), 0, kGbwAttributeRoom);
  if (name.empty() || length == kPackFailed) return false;
  RegKey key;
  if (!key.Create(Child(root, name))) return false;
  DWORD dwLength = length;
  if (RegSetValueExA(key.get(), "CertificateLength", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwLength),
                     sizeof(dwLength)) != ERROR_SUCCESS ||
      RegSetValueExA(key.get(), "CertificateData", 0, REG_BINARY, attribute.data(), length) != ERROR_SUCCESS)
    return false;
  // The same certificate stored by an earlier installation under its old
  // name: the new entry replaces it (with its key), so it is listed once.
  const std::string legacy = LegacyKeyName(certificate);
  RegKey old;
  std::vector<uint8_t> data;
  // The content has to match because old names can collide: a subject A\B and a subject A%5CB were
  // both written as A%5CB.
  if (!legacy.empty() && old.Open(Child(root, legacy), KEY_READ) && ReadBinary(old.get(), "CertificateData", &data) &&
      data == std::vector<uint8_t>(attribute.begin(), attribute.begin() + length)) {
    // The handle in old is still open; Windows completes the removal when it closes at the end of
    // this function.
    RegDeleteKeyA(HKEY_CURRENT_USER, Child(root, legacy).c_str());
    if (root == kUserGbwRoot) RegDeleteKeyA(HKEY_CURRENT_USER, Child(kPrivateKeyRoot, legacy).c_str());
  }
  return true;
}

bool IsEmptyGbw(const _WAPIPROTOCOL_CERTIFICATE* c) { return c->cer_identify == kCertGbw && c->cer_length == 0; }

int AddToSystemStore(const _WAPIPROTOCOL_CERTIFICATE* certificate) {
  HCERTSTORE store = CertOpenSystemStoreA(0, kSystemStoreName);
  if (!store) return -1;
  // With the use-existing option, installing a certificate that is already there succeeds and adds
  // no second copy.
  BOOL ok = CertAddEncodedCertificateToStore(store, kEncoding, certificate->data, certificate->cer_length,
                                             CERT_STORE_ADD_USE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  return ok ? 0 : -1;
}

// Walks one GBW registry key; isUser also reads each certificate's key.
int EnumGbw(const char* root, bool isUser, std::vector<_WAPIPROTOCOL_SYSTEM_CERTIFICATE>& entries,
            std::vector<std::string>& names, uint32_t* count) {
  RegKey key;
  if (!key.Open(root, KEY_READ)) return -3;
  // index limits the subkeys visited here, while count carries on from earlier sources and limits
  // the shared arrays.
  for (DWORD index = 0; index < kMaxSystemCertificates && *count < kMaxSystemCertificates; ++index) {
    char name[kMaxKeyName + 1] = {};
    // Set again for each subkey, because the call replaces the buffer size with the length of the
    // name.
    DWORD nameLength = sizeof(name);
    if (RegEnumKeyExA(key.get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        name[0] == 0)
      break;
    RegKey sub;
    std::vector<uint8_t> data;
    // A subkey that cannot be read gives -3 and one that cannot be decoded gives -4. Either ends
    // the enumeration, unlike a missing private key.
    if (!sub.Open(Child(root, name), KEY_READ) || !ReadBinary(sub.get(), "CertificateData", &data)) return -3;
    _WAPIPROTOCOL_SYSTEM_CERTIFICATE& e = entries[*count];
    std::memset(&e, 0, sizeof(e));
    if (UnpackGBWCertificate(data.data(), uint32_t(data.size()), &e.certificate) != 0) return -4;
    e.kind = 1;
    e.isUser = isUser ? 1 : 0;
    // A user certificate whose key is missing is still listed, with key
    // length 0, so that it can be seen and deleted.
    if (isUser && !LoadPrivateKey(name, e.privateKey, &e.privateKeyLength)) e.privateKeyLength = 0;
    names[*count] = name;
    ++*count;
  }
  return 0;
}

}  // namespace

std::string certificate_key_name(const _WAPIPROTOCOL_CERTIFICATE* certificate) {
  return KeyName(certificate, false);
}

int init_certificate_store() {
  const WCHAR storeName[] = u"WAPICertificateStore";
  if (!CertRegisterSystemStore(storeName, CERT_SYSTEM_STORE_CURRENT_USER, nullptr, nullptr)) return -1;
  // EnumGbw fails when its root is absent, so the roots are created here even with nothing to
  // store. Existing roots are just opened, and the call can be repeated.
  for (const char* root : {kPrivateKeyRoot, kUserGbwRoot, kAsGbwRoot}) {
    RegKey key;
    if (!key.Create(root)) return -1;
  }
  return 0;
}

int setup_x509_as_certificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  if (load_x509_certificate_file(path, certificate) != 0) return -1;
  return AddToSystemStore(certificate);
}

int setup_x509_user_certificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                _WAPIPROTOCOL_CERT_STRING* privateKey) {
  auto key = std::make_unique<_WAPIPROTOCOL_EC_PRIVATE_KEY>();
  if (load_x509_user_certificate_file(path, certificate, key.get()) != 0) return -1;
  // The certificate goes in before its key. A result of -1 comes from the file or the store, -2
  // from a name that could not be built and -3 from the key's registry entry. The caller's
  // privateKey is written after both steps.
  if (int r = AddToSystemStore(certificate)) return r;
  if (int r = StoreCertificateKey(certificate, key->key, key->keyLength)) return r;
  std::memset(privateKey, 0, sizeof(*privateKey));
  privateKey->length = key->keyLength;
  std::memcpy(privateKey->data, key->key, key->keyLength);
  std::memset(key.get(), 0, sizeof(*key));
  return 0;
}

int setup_x509_user_certificate_with_key(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                         const _WAPIPROTOCOL_CERT_STRING* privateKey) {
  if (load_x509_certificate_file(path, certificate) != 0) return -1;
  if (int r = AddToSystemStore(certificate)) return r;
  // The key is filed under the name computed from the certificate, which is how EnumStore finds it
  // again.
  return StoreCertificateKey(certificate, privateKey->data, privateKey->length);
}

int setup_gbw_certificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                          _WAPIPROTOCOL_CERTIFICATE* userCertificate, _WAPIPROTOCOL_CERT_STRING* privateKey) {
  uint8_t key[25];
  if (int r = load_gbw_certificate_file(path, asCertificate, userCertificate, key)) return r;
  // A file may lack one of the certificates; its empty form is no
  // certificate and is not installed.
  if (!IsEmptyGbw(asCertificate) && !WriteGbwCertificate(kAsGbwRoot, asCertificate)) return -3;
  if (!IsEmptyGbw(userCertificate)) {
    if (!WriteGbwCertificate(kUserGbwRoot, userCertificate)) return -3;
    // EnumGbw looks for the key under the name of the certificate's subkey, so both entries use
    // the same name. With key[0] at 0 the certificate is installed without a key entry.
    if (key[0] != 0 && StorePrivateKey(certificate_key_name(userCertificate), key + 1, key[0]) != 0) return -3;
  }
  std::memset(privateKey, 0, sizeof(*privateKey));
  privateKey->length = key[0];
  std::memcpy(privateKey->data, key + 1, key[0]);
  std::memset(key, 0, sizeof(key));
  return 0;
}

namespace {

// The entries and, for each, the registry name its entries are stored under
// (a GBW certificate's subkey; an X.509 user certificate's key, which may
// still have the name an earlier installation gave it; empty for none).
int EnumStore(uint32_t* count, _WAPIPROTOCOL_SYSTEM_CERTIFICATE* out, std::vector<std::string>* storedNames) {
  // Entries are gathered here, and out and count are written after both registry walks succeed.
  // The order is system store, AS GBW, user GBW, and deletion by index depends on it. out needs
  // room for kMaxSystemCertificates records.
  std::vector<_WAPIPROTOCOL_SYSTEM_CERTIFICATE> entries(kMaxSystemCertificates);
  std::vector<std::string> names(kMaxSystemCertificates);
  uint32_t n = 0;
  // A system store that cannot be opened counts as empty, and the GBW entries are still listed.
  if (HCERTSTORE store = CertOpenSystemStoreA(0, kSystemStoreName)) {
    PCCERT_CONTEXT c = nullptr;
    // Passing c back frees it, which also covers skipped certificates. When the list is full, the
    // test of n stops the loop with c still live, so it is freed afterwards; at the end of the
    // store it is null.
    while (n < kMaxSystemCertificates && (c = CertEnumCertificatesInStore(store, c)) != nullptr) {
      // A certificate larger than the record cannot be carried: skip it.
      if (c->cbCertEncoded > sizeof(entries[n].certificate.data)) continue;
      _WAPIPROTOCOL_SYSTEM_CERTIFICATE& e = entries[n];
      std::memset(&e, 0, sizeof(e));
      e.kind = 0;
      // Equal subject and issuer names mark an AS certificate; differing names mark a user
      // certificate.
      e.isUser = CertCompareCertificateName(kEncoding, &c->pCertInfo->Subject, &c->pCertInfo->Issuer) ? 0 : 1;
      e.certificate.cer_identify = kCertX509;
      e.certificate.cer_length = uint16_t(c->cbCertEncoded);
      std::memcpy(e.certificate.data, c->pbCertEncoded, c->cbCertEncoded);
      if (e.isUser) {
        e.privateKeyLength = 0;
        // Today's name is tried before the old one, and the name that worked is recorded for
        // deletion. If neither has a readable key, the recorded name stays empty and the key
        // length 0.
        for (const std::string& name : {certificate_key_name(&e.certificate), LegacyKeyName(&e.certificate)}) {
          if (!name.empty() && LoadPrivateKey(name, e.privateKey, &e.privateKeyLength)) {
            names[n] = name;
            break;
          }
        }
      }
      ++n;
    }
    if (c) CertFreeCertificateContext(c);
    CertCloseStore(store, 0);
  }
  if (int r = EnumGbw(kAsGbwRoot, false, entries, names, &n)) return r;
  if (int r = EnumGbw(kUserGbwRoot, true, entries, names, &n)) return r;
  for (uint32_t i = 0; i < n; ++i) out[i] = entries[i];
  for (auto& e : entries) std::memset(&e, 0, sizeof(e));
  if (storedNames) *storedNames = names;
  *count = n;
  return 0;
}

}  // namespace

int enum_system_certificate(uint32_t* count, _WAPIPROTOCOL_SYSTEM_CERTIFICATE* out) {
  return EnumStore(count, out, nullptr);
}

int delete_system_certificate(int32_t index) {
  auto entries = std::make_unique<_WAPIPROTOCOL_SYSTEM_CERTIFICATE[]>(kMaxSystemCertificates);
  uint32_t count = 0;
  std::vector<std::string> names;
  // The index fits the caller's list as long as nothing was added or removed since that list was
  // made.
  if (EnumStore(&count, entries.get(), &names) != 0) return -1;
  if (index < 0 || uint32_t(index) >= count) return -1;
  const _WAPIPROTOCOL_SYSTEM_CERTIFICATE& e = entries[size_t(index)];
  // The names the entries are stored under, which for a certificate an
  // earlier installation stored may differ from the name it would get today.
  const std::string& name = names[size_t(index)];
  int result = 0;
  if (e.kind == 0) {
    // A missing key no longer blocks removal of its certificate.
    if (e.isUser && !name.empty()) RegDeleteKeyA(HKEY_CURRENT_USER, Child(kPrivateKeyRoot, name).c_str());
    HCERTSTORE store = CertOpenSystemStoreA(0, kSystemStoreName);
    if (!store) return -1;
    PCCERT_CONTEXT c = nullptr;
    while ((c = CertEnumCertificatesInStore(store, c)) != nullptr) {
      // Compares the full encoding, since different certificates can carry the same subject.
      if (c->cbCertEncoded == e.certificate.cer_length &&
          std::memcmp(c->pbCertEncoded, e.certificate.data, c->cbCertEncoded) == 0) {
        // Deleting frees the context: walk again from the start.
        CertDeleteCertificateFromStore(c);
        c = nullptr;
      }
    }
    CertCloseStore(store, 0);
  } else if (e.isUser == 0) {
    if (name.empty() || RegDeleteKeyA(HKEY_CURRENT_USER, Child(kAsGbwRoot, name).c_str()) != ERROR_SUCCESS)
      result = -3;
  } else {
    // The key is removed after its certificate entry is gone, so a failed deletion leaves the pair
    // together. A missing key does not change the result.
    if (name.empty() || RegDeleteKeyA(HKEY_CURRENT_USER, Child(kUserGbwRoot, name).c_str()) != ERROR_SUCCESS)
      result = -3;
    else
      RegDeleteKeyA(HKEY_CURRENT_USER, Child(kPrivateKeyRoot, name).c_str());
  }
  for (uint32_t i = 0; i < count; ++i) std::memset(&entries[i], 0, sizeof(entries[i]));
  return result;
}

// Hands back the value it replaces, so a caller can restore it.
uint32_t set_saved_error(uint32_t error) { return g_savedError.exchange(error); }

// Reading also clears: a second call gives 0 until another error is saved. The exchange is a
// single atomic step, so two threads cannot both collect the same saved value.
uint32_t get_saved_error() { return g_savedError.exchange(0); }

}  // namespace pellam
