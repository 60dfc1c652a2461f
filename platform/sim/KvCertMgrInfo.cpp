// The certificate information and checks of the KvCertMgr.dll stand-in: the
// WAPI tab asks it for a ".cer" file's subject, issuer and expiry, and the
// profile editor asks whether a file is an acceptable user (station) or
// authentication-server certificate. The file is read from the machine's
// disk as DER or PEM X.509.
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/KvCertMgr.h"
#include "platform/sim/Machine.h"

namespace sim {

namespace {

X509* LoadCertificate(const char* path) {
  Machine* m = Machine::Current();
  if (!m || !path) return nullptr;
  std::optional<std::string> bytes = m->Get<Disk>().ReadFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes->data());
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(bytes->size()));
  if (x) return x;
  BIO* bio = BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size()));
  x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return x;
}

std::string CommonName(X509_NAME* name) {
  char text[256] = {};
  if (X509_NAME_get_text_by_NID(name, NID_commonName, text, sizeof text) > 0) return text;
  X509_NAME_oneline(name, text, sizeof text);
  return text;
}

void Put(unsigned char* info, size_t offset, size_t room, const std::string& text) {
  const size_t n = text.size() < room - 1 ? text.size() : room - 1;
  std::memcpy(info + offset, text.data(), n);
  info[offset + n] = 0;
}

// The information record: issuer at byte 50, subject at byte 100, 220 bytes.
int CertInfo(const char* path, unsigned char* info, FILETIME* expiry) {
  X509* x = LoadCertificate(path);
  if (!x) return 0;
  if (info) {
    Put(info, 50, 50, CommonName(X509_get_issuer_name(x)));
    Put(info, 100, 120, CommonName(X509_get_subject_name(x)));
  }
  if (expiry) {
    std::tm tm = {};
    ASN1_TIME_to_tm(X509_get0_notAfter(x), &tm);
    const long long seconds = static_cast<long long>(timegm(&tm));
    const unsigned long long ticks = (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL;
    expiry->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    expiry->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  }
  X509_free(x);
  return 1;
}

int CheckCert(const char* path) {
  X509* x = LoadCertificate(path);
  if (!x) return 0;
  X509_free(x);
  return 1;
}

}  // namespace

int KvCertMgrGetUserCertInfo(const char* path, unsigned char* info, FILETIME* expiry) {
  return CertInfo(path, info, expiry);
}
int KvCertMgrGetASCertInfo(const char* path, unsigned char* info, FILETIME* expiry) {
  return CertInfo(path, info, expiry);
}
int KvCertMgrCheckSTACert(const char* path) { return CheckCert(path); }
int KvCertMgrCheckASCert(const char* path) { return CheckCert(path); }

}  // namespace sim
