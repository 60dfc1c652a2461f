// The library's exports: life cycle and adapter choice, the adapter and
// driver exports, the connect exports and the certificate exports. Plain C
// functions exported by undecorated name; 0 for success or one of the
// library's result codes unless a comment says otherwise.
#pragma once

#include <cstdint>

#include "wapi/CertificateRecords.h"
#include "wapi/ProtocolRecords.h"

// C linkage keeps the parameter types out of the exported name: a changed signature still resolves
// for a caller built against the old one and goes wrong only at run time, and two exports cannot
// share a name. The visibility attribute keeps the symbol exported in a build that hides symbols
// by default. The signatures use types of namespace pellam, so including the header takes a C++
// compiler.
#define PELLAM_API extern "C" __attribute__((visibility("default")))

namespace pellam {

// Callers have these numbers compiled in, so a code must not be renumbered or reused. The list is
// not continuous, it jumps from 214 to 222 and from 227 to 229, so it cannot become a counted
// enum.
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
// One path goes with three records: both certificates and the private key are asked for in a
// single call.
PELLAM_API uint32_t WAPIAPILoadGBWCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* asCertificate,
                                              pellam::_WAPIPROTOCOL_CERTIFICATE* userCertificate,
                                              pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPISetupX509UserCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                    pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
// The key record is const here, unlike in WAPIAPISetupX509UserCertificate: it is input, so the
// caller has to fill it before the call.
PELLAM_API uint32_t WAPIAPISetupUsbX509UserCertificate(const char* path,
                                                       pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                       const pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
PELLAM_API uint32_t WAPIAPISetupX509ASCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* certificate);
PELLAM_API uint32_t WAPIAPISetupGBWCertificate(const char* path, pellam::_WAPIPROTOCOL_CERTIFICATE* asCertificate,
                                               pellam::_WAPIPROTOCOL_CERTIFICATE* userCertificate,
                                               pellam::_WAPIPROTOCOL_CERT_STRING* privateKey);
// The double pointer lets the function hand back the address of the entries, with their number in
// `count`. The caller passes the addresses of two variables, not a buffer.
PELLAM_API uint32_t WAPIAPIEnumSystemCertificate(uint32_t* count, pellam::_WAPIPROTOCOL_SYSTEM_CERTIFICATE** entries);
PELLAM_API uint32_t WAPIAPIGetCertificateManagerParam(const pellam::_WAPIPROTOCOL_CERTIFICATE* certificate,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* serial,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* subject,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* issuer, uint32_t* isGBW,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* notBefore,
                                                      pellam::_WAPIPROTOCOL_CERT_STRING* notAfter);
PELLAM_API uint32_t WAPIAPIDeleteCertificate(int32_t index);

// ---- Life cycle and adapter choice.
PELLAM_API uint32_t IsWAPIAdapterExist();
PELLAM_API uint32_t WAPIAPIInitialize();
PELLAM_API uint32_t WAPIAPIUnInitialize();
PELLAM_API uint32_t WAPIAPISetIndicateProcCallBack(pellam::IndicateProc proc);
PELLAM_API uint32_t WAPIAPIEnumValidWLANAdapterInfo(uint32_t* count, pellam::_WAPIPROTOCOL_QUERY_ADAPTERINFO** records);
// `index` is passed by value and so is input, whatever the name suggests; only `adapterType` can
// carry something back.
PELLAM_API uint32_t WAPIAPIGetUserSelectAdapterIndex(uint32_t index, uint32_t* adapterType);
PELLAM_API uint32_t WAPIAPIGetValidWLANAdapterInfo(pellam::_WAPIPROTOCOL_QUERY_ADAPTERINFO* out);
PELLAM_API uint32_t WAPIAPIGetDLLVersion(const char* file, uint32_t* a, uint32_t* b, uint32_t* c);
PELLAM_API uint32_t WAPIAPIGetFileVersionInfo(const char* file, uint32_t* a, uint32_t* b, uint32_t* c);
// No size goes with `text`, so the caller's buffer must already have room for the whole string and
// its terminator.
PELLAM_API uint32_t WAPIAPIGetFileLastWriteTime(const char* file, char* text);

// ---- Adapter and driver.
PELLAM_API uint32_t WAPIAPIIsNetCardWorkOK();  // 1 working, 0 not
// The answer comes through the pointer and the return value is the result code, so 0 is success
// here, while 0 from WAPIAPIIsNetCardWorkOK is a bad answer.
PELLAM_API uint32_t WAPIAPIGetNetCardConnectStatus(uint32_t* status);
PELLAM_API uint32_t WAPIAPIGetNetCardWirelsesMode(uint32_t* mode);
PELLAM_API uint32_t WAPIAPIGetAssociateTime(uint32_t* out);
// `list`: u32 count, then up to 128 entries of 568 bytes (72708 bytes in all).
PELLAM_API uint32_t WAPIAPIGetWAPIBSSIDList(pellam::_WAPIPROTOCOL_BSSID_LIST* list);
PELLAM_API uint32_t WAPIAPIEnableRadio();
PELLAM_API uint32_t WAPIAPIDisableRadio();
PELLAM_API uint32_t WAPIAPIDisAssociate();
PELLAM_API uint32_t WAPIAPIDisAssociateAP();
// Nonzero success, 0 failure.
PELLAM_API uint32_t WAPIAPIQueryOIDValue(uint32_t oid, uint8_t* buffer, uint32_t size, uint32_t* length);
PELLAM_API uint32_t WAPIAPISetOIDValue(uint32_t oid, const uint8_t* data, uint32_t length);

// ---- The cryptography library's application link table (wapi/Applink.h).
PELLAM_API void** OPENSSL_Applink();

// ---- Connect.
PELLAM_API uint32_t WAPIAPIAcquireAccessAPConfigParam(const pellam::_WAPIPROTOCOL_ACCESSAP_CONFIG* config);
PELLAM_API uint32_t WAPIAPIAcquireCreateAdhocConfigParam(const pellam::_WAPIPROTOCOL_ADHOC_CONFIG* config);
PELLAM_API uint32_t WAPIAPIDestroyAdhoc();
PELLAM_API uint32_t WAPIAPIAccessUserCancle();
