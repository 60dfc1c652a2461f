// Builders of the certificate files the tests use: X.509 certificates of the
// curve (DER and PEM), SEC 1 EC private keys, GBW certificate bodies and GBW
// files. Everything is made here; nothing is read from outside.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/wapi/TestUtil.h"

namespace wapitest {

Bytes Tlv(uint8_t tag, const Bytes& content);
Bytes Cat(std::initializer_list<Bytes> parts);

struct NameEntry {
  Bytes oid;  // content bytes of the OBJECT IDENTIFIER
  std::string text;
};
extern const Bytes kOidCommonName;
extern const Bytes kOidOrganization;
extern const Bytes kOidCountry;
Bytes NameDer(const std::vector<NameEntry>& entries);
std::vector<NameEntry> Cn(const std::string& text);

struct X509Draft {
  Bytes serial = {0x01, 0xA2};  // INTEGER content bytes as carried
  std::vector<NameEntry> issuer = Cn("Test Root");
  std::vector<NameEntry> subject = Cn("Test User");
  std::string notBefore = "261201000000Z";
  std::string notAfter = "361201000000Z";
  Bytes publicKeyBits;   // the BIT STRING's bytes after its unused-bits byte; empty: from the key
  Bytes privateKey;      // 24 bytes; the subject's key
  Bytes signingKey;      // 24 bytes; the issuer's key (empty: self-signed)
};
Bytes MakeX509(const X509Draft& draft);
Bytes EcPrivateKeyDer(const Bytes& privateKey);
std::string Pem(const std::string& label, const Bytes& der);

Bytes PrivateKeyFor(uint32_t seed);  // 24 bytes below n
Bytes PublicKeyFor(const Bytes& privateKey);  // x || y, 48 bytes

struct GbwDraft {
  uint16_t version = 1;
  uint32_t serial = 0x01020304;
  std::string issuer = "GBW Root";
  std::string subject = "GBW User";
  uint32_t notBefore = 0x50000000, notAfter = 0x70000000;
  uint8_t algorithm = 1;
  uint8_t keyParameterType = 1;
  Bytes keyParameter = Bytes(kCurveOidDerBytes, kCurveOidDerBytes + 11);
  Bytes keyValue;  // 49 bytes 0x04 || x || y when algorithm is 1
  int extensions = 1;
  uint16_t keyParameterLengthOverride = 0;  // nonzero: write this length instead
  uint16_t signatureLengthOverride = 0;
  Bytes signature = Bytes(48, 0x5A);
  static const uint8_t kCurveOidDerBytes[11];
};
Bytes GbwBody(const GbwDraft& draft);

struct GbwAttribute {
  uint16_t type;
  Bytes value;
};
// A GBW file: magic, u16 (nonzero), u16 L, the digest attribute and the
// attributes, with the correct digest.
Bytes GbwFile(const std::vector<GbwAttribute>& attributes);

}  // namespace wapitest
