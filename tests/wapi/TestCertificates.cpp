/*
 * Builds X.509 certificates, EC private keys, PEM text and GBW files byte by byte for the tests.
 * The DER side nests Tlv and Cat from the innermost value outwards, while the GBW side appends
 * big-endian fields to one buffer. Keys come from small seeds through PrivateKeyFor and
 * PublicKeyFor, and the library's own curve code derives public keys and signs the X.509
 * certificates.
 */
#include "tests/wapi/TestCertificates.h"

#include <cstring>

#include "wapi/Ecc.h"

namespace wapitest {

// Already includes its tag and length bytes, so it is spliced in without Tlv, unlike the name
// identifiers below, which hold content bytes only.
const uint8_t GbwDraft::kCurveOidDerBytes[11] = {0x06, 0x09, 0x2A, 0x81, 0x1C, 0xD7, 0x63, 0x01, 0x01, 0x02, 0x01};
const Bytes kOidCommonName = {0x55, 0x04, 0x03};
const Bytes kOidOrganization = {0x55, 0x04, 0x0A};
const Bytes kOidCountry = {0x55, 0x04, 0x06};

// Writes a tag, the shortest DER length and the content. 127 bytes give the length 7F, 200 give 81
// C8 and 300 give 82 01 2C. Content must stay below 65536 bytes, as two length bytes are the
// longest form written.
Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out = {tag};
  size_t n = content.size();
  if (n < 0x80) {
    out.push_back(uint8_t(n));
  } else if (n < 0x100) {
    out.push_back(0x81);
    out.push_back(uint8_t(n));
  } else {
    out.push_back(0x82);
    out.push_back(uint8_t(n >> 8));
    out.push_back(uint8_t(n));
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes NameDer(const std::vector<NameEntry>& entries) {
  Bytes rdns;
  for (const NameEntry& e : entries) {
    Bytes value = Tlv(0x0C, Bytes(e.text.begin(), e.text.end()));
    // Puts each entry in a SET of its own, so the order of the entries survives in the encoding.
    Bytes rdn = Tlv(0x31, Tlv(0x30, Cat({Tlv(0x06, e.oid), value})));
    rdns.insert(rdns.end(), rdn.begin(), rdn.end());
  }
  return Tlv(0x30, rdns);
}

std::vector<NameEntry> Cn(const std::string& text) { return {{kOidCommonName, text}}; }

Bytes PrivateKeyFor(uint32_t seed) {
  Bytes d = Pattern(24, seed * 2654435761u + 17);
  // Keeps the first byte between 01 and 7F. The key is then nonzero and below the curve order,
  // whose first byte is BD.
  d[0] &= 0x7F;
  if (d[0] == 0) d[0] = 1;
  return d;
}

// Returns bare x || y; callers put the 0x04 of an uncompressed point in front where a format wants
// it.
Bytes PublicKeyFor(const Bytes& privateKey) {
  uint32_t digits[pellam::kEccMaxDigits] = {}, count = 0;
  pellam::ecc_bytes_to_digits(privateKey.data(), 24, digits, &count);
  pellam::ecc_public_key key;
  pellam::ecc_alloc_public_key(&key);
  pellam::ecc_public_key_from_private(digits, count, &key);
  Bytes out(48);
  uint32_t n = 0;
  pellam::ecc_encode_public_key(&key, 48, &n, out.data());
  pellam::ecc_free_public_key(&key);
  return out;
}

// Turns a fixed-width unsigned number into a minimal DER INTEGER. Leading zeros go first, then one
// returns if the top bit is set, since DER would otherwise read a negative value: 00 00 85 becomes
// 02 02 00 85.
static Bytes DerInteger(Bytes magnitude) {
  while (magnitude.size() > 1 && magnitude[0] == 0) magnitude.erase(magnitude.begin());
  if (magnitude.empty()) magnitude.push_back(0);
  if (magnitude[0] & 0x80) magnitude.insert(magnitude.begin(), 0);
  return Tlv(0x02, magnitude);
}

// Assembles the signed part first, signs exactly those bytes, then wraps both together. The serial
// goes in unchanged, so a test can choose its exact content bytes.
Bytes MakeX509(const X509Draft& draft) {
  const Bytes ecPublicKey = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
  const Bytes ecdsaSha256 = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02};
  Bytes curve(GbwDraft::kCurveOidDerBytes, GbwDraft::kCurveOidDerBytes + 11);
  Bytes privateKey = draft.privateKey.empty() ? PrivateKeyFor(1) : draft.privateKey;
  Bytes bits = draft.publicKeyBits;
  // Explicit bits win over the derived key, which lets a draft carry a public key that does not
  // belong to its private key.
  if (bits.empty()) {
    bits = {0x04};
    Bytes xy = PublicKeyFor(privateKey);
    bits.insert(bits.end(), xy.begin(), xy.end());
  }
  // The leading zero of a BIT STRING says that no bits of the last byte are unused.
  Bytes bitString = {0x00};
  bitString.insert(bitString.end(), bits.begin(), bits.end());
  Bytes spki = Tlv(0x30, Cat({Tlv(0x30, Cat({Tlv(0x06, ecPublicKey), curve})), Tlv(0x03, bitString)}));
  Bytes sigAlg = Tlv(0x30, Tlv(0x06, ecdsaSha256));
  Bytes validity = Tlv(0x30, Cat({Tlv(0x17, Bytes(draft.notBefore.begin(), draft.notBefore.end())),
                                  Tlv(0x17, Bytes(draft.notAfter.begin(), draft.notAfter.end()))}));
  // The context tag 0xA0 wraps the version number 2, which means X.509 v3. sigAlg is repeated
  // outside the signed part, and X.509 requires the two to be equal.
  Bytes tbs = Tlv(0x30, Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, draft.serial), sigAlg, NameDer(draft.issuer),
                             validity, NameDer(draft.subject), spki}));
  // A real signature by the issuer's key, so the certificates are sound.
  Bytes signer = draft.signingKey.empty() ? privateKey : draft.signingKey;
  uint32_t digits[pellam::kEccMaxDigits] = {}, count = 0;
  pellam::ecc_bytes_to_digits(signer.data(), 24, digits, &count);
  uint8_t rs[48];
  pellam::ecc_sign(rs, tbs.data(), uint32_t(tbs.size()), digits, count);
  // ecc_sign gives r and s as 24 bytes each, while X.509 carries them as a SEQUENCE of two
  // INTEGERs.
  Bytes sigValue = Tlv(0x30, Cat({DerInteger(Bytes(rs, rs + 24)), DerInteger(Bytes(rs + 24, rs + 48))}));
  Bytes sigBits = {0x00};
  sigBits.insert(sigBits.end(), sigValue.begin(), sigValue.end());
  return Tlv(0x30, Cat({tbs, sigAlg, Tlv(0x03, sigBits)}));
}

// Writes the SEC 1 layout: version 1, the key, the curve under tag 0xA0 and the public key under
// 0xA1.
Bytes EcPrivateKeyDer(const Bytes& privateKey) {
  Bytes curve(GbwDraft::kCurveOidDerBytes, GbwDraft::kCurveOidDerBytes + 11);
  Bytes bits = {0x00, 0x04};
  Bytes xy = PublicKeyFor(privateKey);
  bits.insert(bits.end(), xy.begin(), xy.end());
  return Tlv(0x30, Cat({Tlv(0x02, {0x01}), Tlv(0x04, privateKey), Tlv(0xA0, curve), Tlv(0xA1, Tlv(0x03, bits))}));
}

std::string Pem(const std::string& label, const Bytes& der) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  // Three bytes become four characters, and missing ones become '='. The single byte 4D gives
  // "TQ==".
  for (size_t i = 0; i < der.size(); i += 3) {
    uint32_t v = uint32_t(der[i]) << 16;
    if (i + 1 < der.size()) v |= uint32_t(der[i + 1]) << 8;
    if (i + 2 < der.size()) v |= der[i + 2];
    b64 += table[(v >> 18) & 63];
    b64 += table[(v >> 12) & 63];
    b64 += i + 1 < der.size() ? table[(v >> 6) & 63] : '=';
    b64 += i + 2 < der.size() ? table[v & 63] : '=';
  }
  std::string out = "-----BEGIN " + label + "-----\r\n";
  for (size_t i = 0; i < b64.size(); i += 64) out += b64.substr(i, 64) + "\r\n";
  out += "-----END " + label + "-----\r\n";
  return out;
}

namespace {
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void PutBytes(Bytes& b, const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }
}  // namespace

// Writes the body fields in order. Name lengths take one byte, so issuer and subject may have at
// most 255 bytes. The signature is copied from the draft, not computed.
Bytes GbwBody(const GbwDraft& d) {
  Bytes b;
  Put16(b, d.version);
  Put32(b, d.serial);
  b.push_back(uint8_t(d.issuer.size()));
  PutBytes(b, Bytes(d.issuer.begin(), d.issuer.end()));
  Put32(b, d.notBefore);
  Put32(b, d.notAfter);
  b.push_back(uint8_t(d.subject.size()));
  PutBytes(b, Bytes(d.subject.begin(), d.subject.end()));
  Bytes keyValue = d.keyValue;
  if (keyValue.empty() && d.algorithm == 1) {
    keyValue = {0x04};
    PutBytes(keyValue, PublicKeyFor(PrivateKeyFor(77)));
  }
  Put16(b, uint16_t(6 + d.keyParameter.size() + keyValue.size()));
  b.push_back(d.algorithm);
  b.push_back(d.keyParameterType);
  // An override changes only the declared length, not the bytes that follow, so a test can make
  // the two disagree. Zero means no override.
  Put16(b, d.keyParameterLengthOverride ? d.keyParameterLengthOverride : uint16_t(d.keyParameter.size()));
  PutBytes(b, d.keyParameter);
  if (d.algorithm == 1) PutBytes(b, keyValue);
  b.push_back(uint8_t(d.extensions));
  // Extensions differ by index: the second has number 2, the text "ex1" and the value A0B0C0D1.
  for (int i = 0; i < d.extensions; ++i) {
    b.push_back(uint8_t(i + 1));
    Put16(b, 0x0102);
    b.push_back(3);
    PutBytes(b, {'e', 'x', uint8_t('0' + i)});
    Put32(b, 0xA0B0C0D0u + uint32_t(i));
  }
  // Counts what follows up to the signature length: three single bytes, a two-byte length and 11
  // identifier bytes, 16 in all.
  Put16(b, 16);
  b.push_back(1);
  b.push_back(1);
  b.push_back(1);
  Put16(b, 11);
  PutBytes(b, Bytes(GbwDraft::kCurveOidDerBytes, GbwDraft::kCurveOidDerBytes + 11));
  Put16(b, d.signatureLengthOverride ? d.signatureLengthOverride : uint16_t(d.signature.size()));
  PutBytes(b, d.signature);
  return b;
}

Bytes GbwFile(const std::vector<GbwAttribute>& attributes) {
  Bytes rest;
  for (const GbwAttribute& a : attributes) {
    Put16(rest, a.type);
    Put16(rest, uint16_t(a.value.size()));
    PutBytes(rest, a.value);
  }
  Bytes file(reinterpret_cast<const uint8_t*>("WAI15629.11-2003"), reinterpret_cast<const uint8_t*>("WAI15629.11-2003") + 16);
  Put16(file, 1);
  // 36 is the size of the digest attribute: type, length and 32 digest bytes. One attribute with a
  // 24-byte value makes rest 28 bytes, so this field holds 64.
  Put16(file, uint16_t(36 + rest.size()));
  Put16(file, 1);
  Put16(file, 32);
  uint8_t digest[32];
  // The digest covers only the attributes after it, so rest has to be complete before this point.
  SHA256(rest.data(), rest.size(), digest);
  PutBytes(file, Bytes(digest, digest + 32));
  PutBytes(file, rest);
  return file;
}

}  // namespace wapitest
