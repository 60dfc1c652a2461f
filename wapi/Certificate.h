// Certificate files (PEM with an X.509 certificate and an EC private key;
// GBW files), field getters, the WAI identity and signature attribute of a
// certificate, and the texts of certificate verification results.
#pragma once

#include <cstdint>

#include "wapi/CertificateRecords.h"

namespace pellam {

constexpr uint16_t kFieldFailed = 0xFFFF;
constexpr uint32_t kCertificateFileLimit = 10240;  // bytes read of any certificate file

// 0; nonzero when the file cannot be opened or holds no certificate. A key
// block that cannot be read leaves a key of length 0.
int load_x509_user_certificate_file(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                    _WAPIPROTOCOL_EC_PRIVATE_KEY* key);
int load_x509_certificate_file(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate);
// 0, or -1 to -11. key: length byte 24 and the 24 key bytes.
int load_gbw_certificate_file(const char* path, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                              _WAPIPROTOCOL_CERTIFICATE* userCertificate, uint8_t key[25]);
// The same checks on bytes already read.
int parse_gbw_certificate_data(const uint8_t* data, uint32_t length, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                               _WAPIPROTOCOL_CERTIFICATE* userCertificate, uint8_t key[25]);
// Bytes read, or 0xFFFF.
uint16_t parse_ec_private_key(_WAPIPROTOCOL_EC_PRIVATE_KEY* out, const uint8_t* der, uint16_t length);
int copy_certificate(const _WAPIPROTOCOL_CERTIFICATE* source, _WAPIPROTOCOL_CERTIFICATE* destination);

// Field getters: 0, or 0xFFFF when an X.509 certificate cannot be decoded.
uint16_t get_certificate_serial(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);
uint16_t get_certificate_subject(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);
uint16_t get_certificate_issuer(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);
uint16_t get_certificate_not_before(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);
uint16_t get_certificate_not_after(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);
uint16_t get_certificate_issuer_name(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);
uint16_t get_certificate_public_key(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_CERT_STRING* out);

uint16_t build_certificate_identity(const _WAPIPROTOCOL_CERTIFICATE* c, _WAPIPROTOCOL_IDENTITY* out);
int build_signature_attribute(const _WAPIPROTOCOL_CERTIFICATE* signer, const _WAPIPROTOCOL_CERT_STRING* signature,
                              _WAPIPROTOCOL_SIGNATURE* out);

// Copies the Big5 text of a verification result (low byte), zero-terminated.
void CertResultText(uint16_t result, char* out);

// The DER of the curve's object identifier (1.2.156.11235.1.1.2.1).
extern const uint8_t kCurveOidDer[11];

}  // namespace pellam
