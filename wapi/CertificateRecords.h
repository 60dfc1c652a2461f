// Records that carry certificates, keys, identities and signatures across the
// library boundary and between the certificate code and the WAI exchange.
// The caller allocates them; their sizes are part of the interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellam {

constexpr uint16_t kCertX509 = 1;
constexpr uint16_t kCertGbw = 2;

struct _WAPIPROTOCOL_CERTIFICATE {
  uint16_t cer_identify;  // 1 X.509 DER, 2 parsed GBW form
  uint16_t cer_length;    // X.509: DER bytes; GBW: length as stored in file or registry
  uint8_t data[8192];
};
static_assert(sizeof(_WAPIPROTOCOL_CERTIFICATE) == 8196);
static_assert(offsetof(_WAPIPROTOCOL_CERTIFICATE, data) == 4);

// Text or bytes of a certificate field, or a private key (length 24).
struct _WAPIPROTOCOL_CERT_STRING {
  uint8_t length;
  uint8_t data[256];
};
static_assert(sizeof(_WAPIPROTOCOL_CERT_STRING) == 257);

struct _WAPIPROTOCOL_SYSTEM_CERTIFICATE {
  uint32_t kind;    // 0 X.509 from the system store, 1 GBW from the registry
  uint32_t isUser;  // 1 user certificate, 0 AS certificate
  _WAPIPROTOCOL_CERTIFICATE certificate;
  uint8_t privateKeyLength;
  uint8_t privateKey[259];
};
static_assert(sizeof(_WAPIPROTOCOL_SYSTEM_CERTIFICATE) == 8464);
static_assert(offsetof(_WAPIPROTOCOL_SYSTEM_CERTIFICATE, certificate) == 8);
static_assert(offsetof(_WAPIPROTOCOL_SYSTEM_CERTIFICATE, privateKeyLength) == 8204);

// The WAI identity of a certificate. For GBW the record keeps the subject in
// data[0..256], the issuer in data[257..513] and the serial (host order) at
// data[516]; the wire form packs them without gaps.
struct _WAPIPROTOCOL_IDENTITY {
  uint16_t type;    // 1 X.509, 2 GBW
  uint16_t length;  // data bytes in use (wire length)
  uint8_t data[768];
};
static_assert(sizeof(_WAPIPROTOCOL_IDENTITY) == 772);
constexpr size_t kGbwIdentityIssuerOffset = 257;
constexpr size_t kGbwIdentitySerialOffset = 516;

struct _WAPIPROTOCOL_SIGNATURE_ALGORITHM {
  uint16_t length;
  uint8_t hashAlgorithm;
  uint8_t signatureAlgorithm;
  uint8_t parameterType;
  uint16_t parameterLength;
  uint8_t parameter[256];
};

// A u16-length byte string as the decoded message records hold it.
struct _WAPIPROTOCOL_SIGNATURE_VALUE {
  uint16_t length;
  uint8_t value[256];
  uint8_t terminator;
};

struct _WAPIPROTOCOL_SIGNATURE {
  uint8_t type;
  uint16_t length;
  _WAPIPROTOCOL_IDENTITY identity;
  _WAPIPROTOCOL_SIGNATURE_ALGORITHM algorithm;
  _WAPIPROTOCOL_SIGNATURE_VALUE value;
};

// ---- Parsed GBW certificate (the data of a record with cer_identify 2) ----

struct _WAPIPROTOCOL_GBW_NAME {
  uint8_t length;
  uint8_t text[255];
  uint8_t terminator;
};

struct _WAPIPROTOCOL_GBW_PUBLIC_KEY {
  uint16_t length;  // kept, not used
  uint8_t algorithm;
  uint8_t parameterType;
  uint16_t parameterLength;
  uint8_t parameter[256];
  uint8_t value[256];  // 0x04 || x || y when algorithm is 1
};

struct _WAPIPROTOCOL_GBW_EXTENSION {
  uint8_t first;
  uint16_t second;
  uint8_t valueLength;
  uint8_t value[255];
  uint8_t terminator;
  uint32_t last;
};

constexpr int kGbwMaxExtensions = 8;

struct _WAPIPROTOCOL_GBW_CERTIFICATE {
  uint16_t version;
  uint32_t serial;
  _WAPIPROTOCOL_GBW_NAME issuer;
  uint32_t notBefore;
  uint32_t notAfter;
  _WAPIPROTOCOL_GBW_NAME subject;
  _WAPIPROTOCOL_GBW_PUBLIC_KEY publicKey;
  uint8_t extensionCount;
  _WAPIPROTOCOL_GBW_EXTENSION extensions[kGbwMaxExtensions];
  _WAPIPROTOCOL_SIGNATURE_ALGORITHM signatureAlgorithm;
  _WAPIPROTOCOL_SIGNATURE_VALUE signatureValue;
};
static_assert(sizeof(_WAPIPROTOCOL_GBW_CERTIFICATE) <= sizeof(_WAPIPROTOCOL_CERTIFICATE::data));

// EC private key as read from a PEM file; only keyLength and key are used.
struct _WAPIPROTOCOL_EC_PRIVATE_KEY {
  uint8_t versionTag;
  uint8_t versionLength;
  uint8_t version;
  uint8_t keyTag;
  uint8_t keyLength;
  uint8_t key[256];
  uint8_t parametersHeader[4];
  uint8_t objectIdentifier[256];
  uint8_t publicKeyHeader[4];
  uint8_t publicKey[256];
};

}  // namespace pellam
