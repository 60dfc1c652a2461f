// A DER X.509 certificate made here for the tests (an EC key of its own,
// valid 2020 to the end of 2030), never fetched.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace proftest {

inline std::string MakeCertificateDer(const std::string& subject, const std::string& issuer) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 5);
  X509_NAME* s = X509_NAME_new();
  X509_NAME_add_entry_by_txt(s, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1,
                             0);
  X509_NAME* i = X509_NAME_new();
  X509_NAME_add_entry_by_txt(i, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(issuer.c_str()), -1, -1, 0);
  X509_set_subject_name(x, s);
  X509_set_issuer_name(x, i);
  ASN1_TIME_set_string(X509_getm_notBefore(x), "20200101000000Z");
  ASN1_TIME_set_string(X509_getm_notAfter(x), "20301231235959Z");
  X509_set_pubkey(x, key);
  X509_sign(x, key, EVP_sha256());
  unsigned char* der = nullptr;
  const int n = i2d_X509(x, &der);
  std::string out(reinterpret_cast<const char*>(der), static_cast<size_t>(n > 0 ? n : 0));
  OPENSSL_free(der);
  X509_NAME_free(s);
  X509_NAME_free(i);
  X509_free(x);
  EVP_PKEY_free(key);
  return out;
}

}  // namespace proftest
