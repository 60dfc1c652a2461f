#include "station/device/CertDescriptions.h"

#include <cstdlib>
#include <cstring>

namespace corvina {

namespace {

void ReadName(PCCERT_CONTEXT context, DWORD flags, char* out) {
  DWORD size = CertGetNameStringA(context, CERT_NAME_FRIENDLY_DISPLAY_TYPE, flags, nullptr, nullptr, 0);
  if (size < 1) return;
  std::memset(out, 0, 256);
  // Longer names are cut to what the field holds with its zero.
  CertGetNameStringA(context, CERT_NAME_FRIENDLY_DISPLAY_TYPE, flags, nullptr, out, 256);
  out[255] = 0;
}

}  // namespace

CertDesc* FillCertDesc(CertDesc* out, PCCERT_CONTEXT context, int tag) {
  if (!out || !context) return out;
  ReadName(context, 0, out->Subject);
  ReadName(context, CERT_NAME_ISSUER_FLAG, out->Issuer);

  out->HashLength = 0;
  out->Hash = nullptr;
  if (!CertGetCertificateContextProperty(context, CERT_SHA1_HASH_PROP_ID, nullptr, &out->HashLength))
    out->HashLength = 0;
  if (out->HashLength > 0) {
    out->Hash = static_cast<BYTE*>(std::malloc(out->HashLength));
    if (!out->Hash ||
        !CertGetCertificateContextProperty(context, CERT_SHA1_HASH_PROP_ID, out->Hash, &out->HashLength)) {
      // The pages drop a description without a subject without freeing
      // it, so its buffer goes now.
      FreeCertDescHash(out);
      std::memset(out->Subject, 0, sizeof out->Subject);
      return out;
    }
  }
  out->Tag = tag;

  SYSTEMTIME expiry = {};
  std::memset(out->Expiry, 0, sizeof out->Expiry);
  if (context->pCertInfo && FileTimeToSystemTime(&context->pCertInfo->NotAfter, &expiry)) {
    int size = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &expiry, nullptr, nullptr, 0);
    if (size > 0 && size <= static_cast<int>(sizeof out->Expiry))
      GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &expiry, nullptr, out->Expiry, size);
  }

  DWORD nameSize = 0;
  if (!CertGetCertificateContextProperty(context, CERT_FRIENDLY_NAME_PROP_ID, nullptr, &nameSize)) nameSize = 0;
  std::memset(out->FriendlyName, 0, sizeof out->FriendlyName);
  if (nameSize == 0) {
    out->NoFriendlyName = 0;
  } else {
    // The property is read only when it fits the field; a longer one counts
    // as unreadable rather than overrunning it.
    DWORD size = sizeof out->FriendlyName;
    if (nameSize > size ||
        !CertGetCertificateContextProperty(context, CERT_FRIENDLY_NAME_PROP_ID, out->FriendlyName, &size))
      std::memset(out->Subject, 0, sizeof out->Subject);
  }
  return out;
}

void FreeCertDescHash(CertDesc* desc) {
  if (!desc) return;
  std::free(desc->Hash);
  desc->Hash = nullptr;
  desc->HashLength = 0;
}

}  // namespace corvina
