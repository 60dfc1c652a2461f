#include "wapi/Certificate.h"

#include <openssl/asn1.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "wapi/CertificateCodec.h"
#include "wapi/Sha256.h"

namespace pellam {

const uint8_t kCurveOidDer[11] = {0x06, 0x09, 0x2A, 0x81, 0x1C, 0xD7, 0x63, 0x01, 0x01, 0x02, 0x01};

namespace {

const char kBeginCertificate[] = "-----BEGIN CERTIFICATE-----";
const char kEndCertificate[] = "-----END CERTIFICATE-----";
const char kBeginKey[] = "-----BEGIN EC PRIVATE KEY-----";
const char kEndKey[] = "-----END EC PRIVATE KEY-----";
const char kGbwMagic[] = "WAI15629.11-2003";

bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  out->assign(kCertificateFileLimit, 0);
  DWORD read = 0;
  BOOL ok = ReadFile(file, out->data(), kCertificateFileLimit, &read, nullptr);
  CloseHandle(file);
  if (!ok) return false;
  out->resize(read);
  return true;
}

std::vector<std::string> Lines(const std::vector<uint8_t>& data) {
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t c : data) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>* out) {
  out->assign(text.size() / 4 * 3 + 3, 0);
  int n = Base64Decode(out->data(), text.data(), int(text.size()));
  if (n < 0) return false;
  out->resize(size_t(n));
  return true;
}

bool SetX509Record(const std::string& base64, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  std::vector<uint8_t> der;
  if (base64.empty() || !DecodeBase64(base64, &der) || der.empty() || der.size() > sizeof(certificate->data))
    return false;
  std::memset(certificate, 0, sizeof(*certificate));
  certificate->cer_identify = kCertX509;
  certificate->cer_length = uint16_t(der.size());
  std::memcpy(certificate->data, der.data(), der.size());
  return true;
}

struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

X509Ptr DecodeX509(const _WAPIPROTOCOL_CERTIFICATE* c) {
  if (c->cer_identify != kCertX509 || c->cer_length > sizeof(c->data)) return nullptr;
  const unsigned char* p = c->data;
  return X509Ptr(d2i_X509(nullptr, &p, c->cer_length));
}

void Clear(_WAPIPROTOCOL_CERT_STRING* out) { std::memset(out, 0, sizeof(*out)); }

void SetString(_WAPIPROTOCOL_CERT_STRING* out, const uint8_t* data, size_t length) {
  if (length > sizeof(out->data)) length = sizeof(out->data);
  if (length > 255) length = 255;
  out->length = uint8_t(length);
  if (length) std::memcpy(out->data, data, length);
}

void SetBigEndian32(_WAPIPROTOCOL_CERT_STRING* out, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  SetString(out, bytes, 4);
}

// One entry of a name gives its text: the last entry, normally the common
// name. Display and the registry key names both use this choice.
void NameText(const X509_NAME* name, _WAPIPROTOCOL_CERT_STRING* out) {
  int count = X509_NAME_entry_count(name);
  if (count <= 0) return;
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, count - 1));
  SetString(out, ASN1_STRING_get0_data(value), size_t(ASN1_STRING_length(value)));
}

std::vector<uint8_t> NameDer(const X509_NAME* name) {
  unsigned char* p = nullptr;
  int n = i2d_X509_NAME(name, &p);
  std::vector<uint8_t> out;
  if (n > 0) out.assign(p, p + n);
  OPENSSL_free(p);
  return out;
}

bool GbwForm(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_GBW_CERTIFICATE* form) {
  ReadGbwForm(*c, form);
  return true;
}

uint32_t BigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

}  // namespace

// ------------------------------------------------------------ PEM files

int load_x509_certificate_file(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, &data)) return 1;
  std::string collected;
  bool collecting = false;
  for (const std::string& line : Lines(data)) {
    if (line == kBeginCertificate) {
      collecting = true;
    } else if (line == kEndCertificate) {
      if (collecting) break;
    } else if (collecting) {
      collected += line;
    }
  }
  return SetX509Record(collected, certificate) ? 0 : 2;
}

int load_x509_user_certificate_file(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                    _WAPIPROTOCOL_EC_PRIVATE_KEY* key) {
  std::memset(key, 0, sizeof(*key));
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, &data)) return 1;
  std::string certLines, keyLines;
  bool inCert = false, inKey = false;
  for (const std::string& line : Lines(data)) {
    if (line == kBeginCertificate) {
      inCert = true;
    } else if (line == kEndCertificate) {
      inCert = false;
    } else if (line == kBeginKey) {
      inKey = true;
    } else if (line == kEndKey) {
      break;  // a certificate after the key is not read
    } else if (inKey) {
      keyLines += line;
    } else if (inCert) {
      certLines += line;
    }
  }
  std::vector<uint8_t> keyDer;
  if (!keyLines.empty() && DecodeBase64(keyLines, &keyDer) && keyDer.size() <= 0xFFFE) {
    if (parse_ec_private_key(key, keyDer.data(), uint16_t(keyDer.size())) == kFieldFailed)
      std::memset(key, 0, sizeof(*key));
  }
  return SetX509Record(certLines, certificate) ? 0 : 2;
}

uint16_t parse_ec_private_key(_WAPIPROTOCOL_EC_PRIVATE_KEY* out, const uint8_t* der, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  uint32_t at = 2;  // outer sequence tag and length
  auto fits = [&](uint32_t n) { return at + n <= length; };
  if (!fits(2)) return kFieldFailed;
  out->versionTag = der[at];
  out->versionLength = der[at + 1];
  at += 2;
  if (!fits(out->versionLength)) return kFieldFailed;
  if (out->versionLength) out->version = der[at + out->versionLength - 1];
  at += out->versionLength;
  if (!fits(2)) return kFieldFailed;
  out->keyTag = der[at];
  out->keyLength = der[at + 1];
  at += 2;
  if (!fits(out->keyLength)) return kFieldFailed;
  std::memcpy(out->key, der + at, out->keyLength);
  at += out->keyLength;
  if (!fits(4)) return kFieldFailed;
  std::memcpy(out->parametersHeader, der + at, 4);
  at += 4;
  if (!fits(out->parametersHeader[3])) return kFieldFailed;
  std::memcpy(out->objectIdentifier, der + at, out->parametersHeader[3]);
  at += out->parametersHeader[3];
  if (!fits(4)) return kFieldFailed;
  std::memcpy(out->publicKeyHeader, der + at, 4);
  at += 4;
  if (!fits(out->publicKeyHeader[3])) return kFieldFailed;
  std::memcpy(out->publicKey, der + at, out->publicKeyHeader[3]);
  at += out->publicKeyHeader[3];
  return uint16_t(at);
}

int copy_certificate(const _WAPIPROTOCOL_CERTIFICATE* source, _WAPIPROTOCOL_CERTIFICATE* destination) {
  destination->cer_identify = source->cer_identify;
  uint16_t length = source->cer_length;
  if (length > sizeof(source->data)) length = sizeof(source->data);
  destination->cer_length = length;
  std::memcpy(destination->data, source->data, length);
  return 0;
}

// ------------------------------------------------------------ GBW files

int load_gbw_certificate_file(const char* path, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                              _WAPIPROTOCOL_CERTIFICATE* userCertificate, uint8_t key[25]) {
  std::memset(asCertificate, 0, sizeof(*asCertificate));
  std::memset(userCertificate, 0, sizeof(*userCertificate));
  std::memset(key, 0, 25);
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, &data)) return -1;
  return parse_gbw_certificate_data(data.data(), uint32_t(data.size()), asCertificate, userCertificate, key);
}

int parse_gbw_certificate_data(const uint8_t* data, uint32_t size, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                               _WAPIPROTOCOL_CERTIFICATE* userCertificate, uint8_t key[25]) {
  std::memset(asCertificate, 0, sizeof(*asCertificate));
  std::memset(userCertificate, 0, sizeof(*userCertificate));
  std::memset(key, 0, 25);
  if (size < 24) return -2;
  const uint32_t end = BigEndian16(data + 18) + 20;
  if (end > size) return -2;
  if (std::memcmp(data, kGbwMagic, 16) != 0) return -3;
  if (BigEndian16(data + 16) == 0) return -4;
  uint32_t firstType = BigEndian16(data + 20);
  if (firstType == 0) return -7;
  if (firstType != 1) return -5;
  // The digest field ends at offset 56 and covers the bytes from there to the
  // end of the attributes; a shorter file or length has no digest to check.
  if (BigEndian16(data + 22) != 32 || size < 56 || end < 56) return -7;
  uint8_t digest[32];
  Sha256Digest(data + 56, end - 56, digest);
  if (std::memcmp(digest, data + 24, 32) != 0) return -7;

  uint32_t at = 56;
  while (at < end) {
    if (end - at < 4) return -8;
    uint32_t type = BigEndian16(data + at);
    uint32_t length = BigEndian16(data + at + 2);
    at += 4;
    if (length > end - at) return -8;
    const uint8_t* value = data + at;
    if (type == 1) {
      if (UnpackGBWCertificateBody(value, length, asCertificate) != 0) return -9;
    } else if (type == 2) {
      if (UnpackGBWCertificateBody(value, length, userCertificate) != 0) return -10;
    } else if (type == 3) {
      if (length != 24) return -11;
      key[0] = 24;
      std::memcpy(key + 1, value, 24);
    }
    at += length;
  }
  asCertificate->cer_identify = kCertGbw;
  userCertificate->cer_identify = kCertGbw;
  return 0;
}

// ------------------------------------------------------------ field getters

uint16_t get_certificate_serial(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  Clear(out);
  if (c->cer_identify != kCertX509) {
    _WAPIPROTOCOL_GBW_CERTIFICATE form;
    GbwForm(c, &form);
    SetBigEndian32(out, form.serial);
    return 0;
  }
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  // The number as the certificate writes it, in two's complement, so a
  // negative serial keeps its sign (02 01 FF reads FF, not the magnitude 01);
  // only a leading zero byte that marks a positive number is dropped.
  unsigned char* der = nullptr;
  const int n = i2d_ASN1_INTEGER(X509_get_serialNumber(x.get()), &der);
  std::vector<uint8_t> content;
  if (n > 2) {
    const size_t at = (der[1] & 0x80) ? 2 + size_t(der[1] & 0x7F) : 2;
    if (at < size_t(n)) content.assign(der + at, der + n);
  }
  OPENSSL_free(der);
  if (content.empty()) return kFieldFailed;
  if (content.size() > 1 && content[0] == 0 && content[1] >= 0x80) content.erase(content.begin());
  SetString(out, content.data(), content.size());
  return 0;
}

uint16_t get_certificate_subject(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  Clear(out);
  if (c->cer_identify != kCertX509) {
    _WAPIPROTOCOL_GBW_CERTIFICATE form;
    GbwForm(c, &form);
    SetString(out, form.subject.text, form.subject.length);
    return 0;
  }
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  NameText(X509_get_subject_name(x.get()), out);
  return 0;
}

uint16_t get_certificate_issuer(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  Clear(out);
  if (c->cer_identify != kCertX509) {
    _WAPIPROTOCOL_GBW_CERTIFICATE form;
    GbwForm(c, &form);
    SetString(out, form.issuer.text, form.issuer.length);
    return 0;
  }
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  NameText(X509_get_issuer_name(x.get()), out);
  return 0;
}

static uint16_t GetTime(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out, bool after) {
  Clear(out);
  if (c->cer_identify != kCertX509) {
    _WAPIPROTOCOL_GBW_CERTIFICATE form;
    GbwForm(c, &form);
    SetBigEndian32(out, after ? form.notAfter : form.notBefore);
    return 0;
  }
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  const ASN1_TIME* t = after ? X509_get0_notAfter(x.get()) : X509_get0_notBefore(x.get());
  if (t) SetString(out, ASN1_STRING_get0_data(t), size_t(ASN1_STRING_length(t)));
  return 0;
}

uint16_t get_certificate_not_before(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  return GetTime(c, out, false);
}

uint16_t get_certificate_not_after(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  return GetTime(c, out, true);
}

uint16_t get_certificate_issuer_name(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  Clear(out);
  if (c->cer_identify != kCertX509) return 0;
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  std::vector<uint8_t> der = NameDer(X509_get_issuer_name(x.get()));
  if (der.size() > 255) return kFieldFailed;
  SetString(out, der.data(), der.size());
  return 0;
}

uint16_t get_certificate_public_key(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out) {
  Clear(out);
  if (c->cer_identify != kCertX509) {
    _WAPIPROTOCOL_GBW_CERTIFICATE form;
    GbwForm(c, &form);
    if (form.publicKey.algorithm != 1) return kFieldFailed;
    SetString(out, form.publicKey.value + 1, 48);
    return 0;
  }
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  // OpenSSL cannot make a key object of this curve: take the raw bit string.
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(x.get());
  // Anything but an uncompressed point of 2 x 24 bytes cannot be this
  // curve's key; a shorter one would leave zeros in place of coordinates.
  if (!bits || ASN1_STRING_length(bits) != 49) return kFieldFailed;
  const uint8_t* data = ASN1_STRING_get0_data(bits);
  if (data[0] != 0x04) return kFieldFailed;
  SetString(out, data + 1, 48);
  return 0;
}

// ------------------------------------------------------------ identity

uint16_t build_certificate_identity(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_IDENTITY* out) {
  std::memset(out, 0, sizeof(*out));
  if (c->cer_identify != kCertX509) {
    _WAPIPROTOCOL_GBW_CERTIFICATE form;
    GbwForm(c, &form);
    out->type = kCertGbw;
    out->data[0] = form.subject.length;
    std::memcpy(out->data + 1, form.subject.text, form.subject.length);
    out->data[kGbwIdentityIssuerOffset] = form.issuer.length;
    std::memcpy(out->data + kGbwIdentityIssuerOffset + 1, form.issuer.text, form.issuer.length);
    std::memcpy(out->data + kGbwIdentitySerialOffset, &form.serial, 4);
    out->length = uint16_t(form.subject.length + form.issuer.length + 6);
    return 0;
  }
  X509Ptr x = DecodeX509(c);
  if (!x) return kFieldFailed;
  std::vector<uint8_t> subject = NameDer(X509_get_subject_name(x.get()));
  std::vector<uint8_t> issuer = NameDer(X509_get_issuer_name(x.get()));
  unsigned char* serialDer = nullptr;
  int serialLength = i2d_ASN1_INTEGER(X509_get_serialNumber(x.get()), &serialDer);
  std::vector<uint8_t> serial;
  if (serialLength > 0) serial.assign(serialDer, serialDer + serialLength);
  OPENSSL_free(serialDer);
  // Names above 256 bytes and serials that need a long length form do not
  // fit the identity's layout.
  if (subject.empty() || issuer.empty() || subject.size() > 256 || issuer.size() > 256 || serial.size() < 2 ||
      serial[1] >= 0x80) {
    std::memset(out, 0, sizeof(*out));
    return kFieldFailed;
  }
  size_t at = 0;
  for (const auto* part : {&subject, &issuer, &serial}) {
    std::memcpy(out->data + at, part->data(), part->size());
    at += part->size();
  }
  out->type = kCertX509;
  out->length = uint16_t(at);
  return 0;
}

int build_signature_attribute(const _WAPIPROTOCOL_CERTIFICATE* signer, const _WAPIPROTOCOL_CERT_STRING* signature,
                              _WAPIPROTOCOL_SIGNATURE* out) {
  std::memset(out, 0, sizeof(*out));
  out->type = 1;
  if (build_certificate_identity(signer, &out->identity) != 0) return 1;
  _WAPIPROTOCOL_SIGNATURE_ALGORITHM& a = out->algorithm;
  a.length = 16;
  a.hashAlgorithm = 1;
  a.signatureAlgorithm = 1;
  a.parameterType = 1;
  a.parameterLength = sizeof(kCurveOidDer);
  std::memcpy(a.parameter, kCurveOidDer, sizeof(kCurveOidDer));
  out->value.length = signature->length;
  std::memcpy(out->value.value, signature->data, signature->length);
  out->length = uint16_t(out->identity.length + signature->length + 24);
  return 0;
}

// ------------------------------------------------------------ result texts

void CertResultText(uint16_t result, char* out) {
  // Traditional Chinese in the Big5 code page (950).
  static const char* const kTexts[] = {
      "\xC3\xD2\xAE\xD1\xA6\xB3\xAE\xC4",
      "\xC3\xD2\xAE\xD1\xAA\xBA\xB9\x7B\xB5\x6F\xAA\xCC\xA4\xA3\xA9\xFA\xBD\x54",
      "\xC3\xD2\xAE\xD1\xB0\xF2\xA9\xF3\xA4\xA3\xA5\x69\xAB\x48\xA5\xF4\xAA\xBA\xAE\xDA\xC3\xD2\xAE\xD1",
      "\xC3\xD2\xAE\xD1\xA5\xBC\xA8\xEC\xA5\xCD\xAE\xC4\xB4\xC1\xA9\xCE\xA4\x77\xB9\x4C\xB4\xC1",
      "\xC3\xB1\xA6\x57\xBF\xF9\xBB\x7E",
      "\xC3\xD2\xAE\xD1\xA4\x77\xA6\x51\xBE\x50",
      "\xC3\xD2\xAE\xD1\xA5\xBC\xAB\xF6\xB3\x57\xA9\x77\xA5\xCE\xB3\x7E\xA8\xCF\xA5\xCE",
      "\xC3\xD2\xAE\xD1\xA6\x51\xBE\x50\xAA\xAC\xBA\x41\xA5\xBC\xAA\xBE",
      "\xC3\xD2\xAE\xD1\xBF\xF9\xBB\x7E\xAD\xEC\xA6\x5D\xA5\xBC\xAA\xBE",
      "\xA8\xE4\xA5\x4C\xBF\xF9\xBB\x7E",
  };
  unsigned index = result & 0xFF;
  if (index > 8) index = 9;
  std::strcpy(out, kTexts[index]);
}

}  // namespace pellam
