// The exports of the library that this half provides: the certificate
// exports. Plain C functions exported by undecorated name; 0 for success or
// one of the library's result codes.
#pragma once

#include <cstdint>

#include "wapi/CertificateRecords.h"

#define PELLAM_API extern "C" __attribute__((visibility("default")))

namespace pellam {

constexpr uint32_t errGBWCertificateFailure = 212;
constexpr uint32_t errUserCertificateFailure = 213;
constexpr uint32_t errASCertificateFailure = 214;
constexpr uint32_t errGetSubjectNameFailure = 222;
constexpr uint32_t errGetIssuerNameFailure = 223;
constexpr uint32_t errGetSerialNumberFailure = 224;
constexpr uint32_t errGetValidityFailure = 225;
constexpr uint32_t errInitCertificateStoreFailure = 226;
constexpr uint32_t errEnumSystemCertificateFailure = 227;
constexpr uint32_t errDeleteCertificateFailure = 229;

}  // namespace pellam

PELLAM_API uint32_t WAPIAPILoadX509UserCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                   pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPILoadX509ASCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* certificate);
PELLAM_API uint32_t WAPIAPILoadGBWCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* asCertificate,
                                              pellam::_WAPIPROTOCOL_CERTIFICATE* userCertificate,
                                              pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPISetupX509UserCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                    pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPISetupUsbX509UserCertificate(const char* path,
                                                       pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                       const pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPISetupX509ASCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* certificate);
PELLAM_API uint32_t WAPIAPISetupGBWCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* asCertificate,
                                               pellam::_WAPIPROTOCOL_CERTIFICATE* userCertificate,
                                               pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPIEnumSystemCertificate(uint32_t* count, pellam::_WAPIPROTOCOL_SYSTEM_CERTIFICATE** entries);
PELLAM_API uint32_t WAPIAPIGetCertificateManagerParam(const pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* serial,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* subject,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* issuer, uint32_t* isGBW,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* notBefore,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* notAfter);
PELLAM_API uint32_t WAPIAPIDeleteCertificate(int32_t index);
