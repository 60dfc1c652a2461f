/*
 * Exported entry points that check their pointer arguments, call the certificate functions and
 * turn a nonzero result into an error code for the kind of operation. The Load functions read a
 * file into the caller's records, while the Setup functions also install what they read. Results
 * go back in memory the caller provides. The index given to the delete call is a position in the
 * list that the enumeration returns.
 */
#include <cstring>
#include <memory>

#include "wapi/Certificate.h"
#include "wapi/CertificateStore.h"
#include "wapi/Pellam.h"

using namespace pellam;

namespace {

// Clears the whole record before copying, so no bytes of an earlier, longer key remain behind a
// shorter one. A one-byte length is at most 255 and fits the 256 bytes of data.
void SetKey(_WAPIPROTOCOL_CERT_STRING* out, const uint8_t* key, uint8_t length) {
  std::memset(out, 0, sizeof(*out));
  out->length = length;
  std::memcpy(out->data, key, length);
}

}  // namespace

PELLAM_API uint32_t WAPIAPILoadX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                                   _WAPIPROTOCOL_CERT_STRING* privateKey) {
  if (!path || !certificate || !privateKey) return errUserCertificateFailure;
  auto key = std::make_unique<_WAPIPROTOCOL_EC_PRIVATE_KEY>();
  if (load_x509_user_certificate_file(path, certificate, key.get()) != 0) return errUserCertificateFailure;
  SetKey(privateKey, key->key, key->keyLength);
  std::memset(key.get(), 0, sizeof(*key));
  return 0;
}

PELLAM_API uint32_t WAPIAPILoadX509ASCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  if (!path || !certificate) return errASCertificateFailure;
  return load_x509_certificate_file(path, certificate) == 0 ? 0 : errASCertificateFailure;
}

PELLAM_API uint32_t WAPIAPILoadGBWCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                                              _WAPIPROTOCOL_CERTIFICATE* userCertificate,
                                              _WAPIPROTOCOL_CERT_STRING* privateKey) {
  if (!path || !asCertificate || !userCertificate || !privateKey) return errGBWCertificateFailure;
  // key[0] is the length and the key bytes start at key[1], which leaves room for 24.
  uint8_t key[25];
  if (load_gbw_certificate_file(path, asCertificate, userCertificate, key) != 0) return errGBWCertificateFailure;
  SetKey(privateKey, key + 1, key[0]);
  std::memset(key, 0, sizeof(key));
  return 0;
}

// A bad file, a failed store and a failed key write give the same error here. privateKey is an
// output, filled after the install has succeeded.
PELLAM_API uint32_t WAPIAPISetupX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                                    _WAPIPROTOCOL_CERT_STRING* privateKey) {
  if (!path || !certificate || !privateKey) return errUserCertificateFailure;
  return setup_x509_user_certificate(path, certificate, privateKey) == 0 ? 0 : errUserCertificateFailure;
}

// Here privateKey is an input: the file supplies the certificate, and the caller's key is stored
// with it.
PELLAM_API uint32_t WAPIAPISetupUsbX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                                       const _WAPIPROTOCOL_CERT_STRING* privateKey) {
  if (!path || !certificate || !privateKey) return errUserCertificateFailure;
  return setup_x509_user_certificate_with_key(path, certificate, privateKey) == 0 ? 0 : errUserCertificateFailure;
}

PELLAM_API uint32_t WAPIAPISetupX509ASCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  if (!path || !certificate) return errASCertificateFailure;
  return setup_x509_as_certificate(path, certificate) == 0 ? 0 : errASCertificateFailure;
}

// A certificate the file lacks comes back with cer_length 0; it is not installed, and the call can
// still succeed.
PELLAM_API uint32_t WAPIAPISetupGBWCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* asCertificate,
                                               _WAPIPROTOCOL_CERTIFICATE* userCertificate,
                                               _WAPIPROTOCOL_CERT_STRING* privateKey) {
  if (!path || !asCertificate || !userCertificate || !privateKey) return errGBWCertificateFailure;
  return setup_gbw_certificate(path, asCertificate, userCertificate, privateKey) == 0 ? 0 : errGBWCertificateFailure;
}

PELLAM_API uint32_t WAPIAPIEnumSystemCertificate(uint32_t* count, _WAPIPROTOCOL_SYSTEM_CERTIFICATE** entries) {
  if (!count || !entries) return errEnumSystemCertificateFailure;
  // The number of entries is unknown until the enumeration ends, so they go into a full-size list
  // first. A caller that passes kMaxSystemCertificates record pointers is ready for the largest
  // result.
  auto list = std::make_unique<_WAPIPROTOCOL_SYSTEM_CERTIFICATE[]>(kMaxSystemCertificates);
  uint32_t n = 0;
  if (enum_system_certificate(&n, list.get()) != 0) return errEnumSystemCertificateFailure;
  // Checks the n pointers before the first copy, so a null one fails the call with no record
  // written and count unchanged.
  for (uint32_t i = 0; i < n; ++i)
    if (!entries[i]) return errEnumSystemCertificateFailure;
  for (uint32_t i = 0; i < n; ++i) std::memcpy(entries[i], &list[i], sizeof(list[i]));
  for (uint32_t i = 0; i < n; ++i) std::memset(&list[i], 0, sizeof(list[i]));
  *count = n;
  return 0;
}

PELLAM_API uint32_t WAPIAPIGetCertificateManagerParam(const _WAPIPROTOCOL_CERTIFICATE* certificate,
                                                      _WAPIPROTOCOL_CERT_STRING* serial,
                                                      _WAPIPROTOCOL_CERT_STRING* subject,
                                                      _WAPIPROTOCOL_CERT_STRING* issuer, uint32_t* isGBW,
                                                      _WAPIPROTOCOL_CERT_STRING* notBefore,
                                                      _WAPIPROTOCOL_CERT_STRING* notAfter) {
  // Fields are fetched in turn, and the first failure ends the call with that field's code. A null
  // output counts as a failure of its field, except for isGBW. Outputs handled earlier are already
  // filled by then.
  if (!certificate || !serial || get_certificate_serial(certificate, serial) != 0) return errGetSerialNumberFailure;
  if (!subject || get_certificate_subject(certificate, subject) != 0) return errGetSubjectNameFailure;
  if (!issuer || get_certificate_issuer(certificate, issuer) != 0) return errGetIssuerNameFailure;
  // Whatever is not marked as X.509 is reported as GBW.
  if (isGBW) *isGBW = certificate->cer_identify != kCertX509 ? 1 : 0;
  if (!notBefore || get_certificate_not_before(certificate, notBefore) != 0) return errGetValidityFailure;
  if (!notAfter || get_certificate_not_after(certificate, notAfter) != 0) return errGetValidityFailure;
  return 0;
}

// The index is looked up in a fresh enumeration. After a deletion the entries behind it move up,
// so the caller needs a new list before deleting again.
PELLAM_API uint32_t WAPIAPIDeleteCertificate(int32_t index) {
  return delete_system_certificate(index) == 0 ? 0 : errDeleteCertificateFailure;
}
