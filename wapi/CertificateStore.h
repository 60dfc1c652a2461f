// The certificate stores: X.509 certificates in the current user's system
// store "WAPICertificateStore", GBW certificates and the private keys of user
// certificates under HKEY_CURRENT_USER. Results are 0 or negative; only the
// exports turn them into the library's codes.
#pragma once

#include <cstdint>
#include <string>

#include "wapi/CertificateRecords.h"

namespace pellam {

constexpr int kMaxSystemCertificates = 32;
extern const char kSystemStoreName[];          // "WAPICertificateStore"
extern const char kPrivateKeyRoot[];           // "Software\WAPICertificatePrivateKey"
extern const char kUserGbwRoot[];              // "Software\WAPIUserCertificateGBW"
extern const char kAsGbwRoot[];                // "Software\WAPIASCertificateGBW"

// Serial (hex, upper case, as the certificate writes it: a negative one in
// two's complement), "+", subject, "+", issuer; a "\", a "%" or a control
// character of the texts is written as %XX, so the name stays one registry
// key and two certificates never share one, and a name over 255 characters
// is cut and made unique by a digest. Empty when the fields cannot be read.
// Entries stored under the name an earlier installation gave (no "%"
// escaped, a negative serial by its magnitude) are still found.
std::string certificate_key_name(const _WAPIPROTOCOL_CERTIFICATE* certificate);

int init_certificate_store();
int setup_x509_user_certificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                _WAPIPROTOCOL_CERT_STRING* privateKey);
int setup_x509_user_certificate_with_key(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                         const _WAPIPROTOCOL_CERT_STRING* privateKey);
int setup_x509_as_certificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate);
int setup_gbw_certificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                          _WAPIPROTOCOL_CERTIFICATE* userCertificate, _WAPIPROTOCOL_CERT_STRING* privateKey);
// Fills entries[0..count-1] (room for 32); count is written only on success.
int enum_system_certificate(uint32_t* count, _WAPIPROTOCOL_SYSTEM_CERTIFICATE* entries);
int delete_system_certificate(int32_t index);

// The last system error recorded by the driver and service routines.
uint32_t set_saved_error(uint32_t error);  // returns the previous value
uint32_t get_saved_error();                // returns the value and clears it

}  // namespace pellam
