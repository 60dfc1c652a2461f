/*
 * Checks how a certificate context from the store becomes a CertDesc, and the short-date
 * formatting whose form the expiry text shares. Certificates are built with OpenSSL, encoded as
 * DER and added to the MY store of a simulated machine, and FillCertDesc then reads the returned
 * context. The hash it attaches is released with FreeCertDescHash, so each fill is paired with
 * that call.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

#include "station/device/CertDescriptions.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

// A self-signed (or issuer-named) DER certificate made here, never fetched.
std::vector<BYTE> MakeCertificate(const std::string& subject, const std::string& issuer, const char* notAfter) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  // X.509 versions count from zero, so 2 makes a v3 certificate.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
  X509_NAME* s = X509_NAME_new();
  X509_NAME_add_entry_by_txt(s, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
  X509_NAME* i = X509_NAME_new();
  X509_NAME_add_entry_by_txt(i, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(issuer.c_str()), -1, -1, 0);
  X509_set_subject_name(x, s);
  X509_set_issuer_name(x, i);
  ASN1_TIME_set_string(X509_getm_notBefore(x), "20200101000000Z");
  ASN1_TIME_set_string(X509_getm_notAfter(x), notAfter);
  X509_set_pubkey(x, key);
  X509_sign(x, key, EVP_sha256());
  // Given a null pointer, i2d_X509 allocates the buffer itself, hence the OPENSSL_free below; a
  // failed encoding yields an empty vector.
  unsigned char* der = nullptr;
  int n = i2d_X509(x, &der);
  std::vector<BYTE> out(der, der + (n > 0 ? n : 0));
  OPENSSL_free(der);
  X509_NAME_free(s);
  X509_NAME_free(i);
  X509_free(x);
  EVP_PKEY_free(key);
  return out;
}

// The machine is a member so that it exists before SetUp opens the store and outlives TearDown,
// which frees the context before closing the store. Add keeps one context for that cleanup and
// returns the same pointer, so a test adds a single certificate and must not free it.
class CertStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = CertOpenSystemStoreA(0, "MY");
    ASSERT_NE(store_, nullptr);
  }
  void TearDown() override {
    if (context_) CertFreeCertificateContext(context_);
    CertCloseStore(store_, 0);
  }
  PCCERT_CONTEXT Add(const std::vector<BYTE>& der) {
    EXPECT_TRUE(CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                                  CERT_STORE_ADD_ALWAYS, &context_));
    return context_;
  }

  devtest::DeviceMachine machine_{""};
  HCERTSTORE store_ = nullptr;
  PCCERT_CONTEXT context_ = nullptr;
};

TEST_F(CertStoreFixture, DescribesSubjectIssuerExpiryHashAndTag) {
  std::vector<BYTE> der = MakeCertificate("Alice Example", "Korvel Test CA", "20300615120000Z");
  PCCERT_CONTEXT c = Add(der);
  ASSERT_NE(c, nullptr);
  CertDesc d;
  // Filling with 0x5A shows that the texts, their terminators and the flag are really written, not
  // left over from zeroed memory.
  std::memset(&d, 0x5A, sizeof d);
  d.Hash = nullptr;
  EXPECT_EQ(FillCertDesc(&d, c, 42), &d);
  EXPECT_STREQ(d.Subject, "Alice Example");
  EXPECT_STREQ(d.Issuer, "Korvel Test CA");
  EXPECT_STREQ(d.Expiry, "6/15/2030");
  EXPECT_EQ(d.Tag, 42);
  ASSERT_EQ(d.HashLength, 20u);
  // The expected hash is SHA-1 over the whole DER encoding, not over its signed part alone.
  unsigned char sha1[20];
  SHA1(der.data(), der.size(), sha1);
  EXPECT_EQ(std::memcmp(d.Hash, sha1, 20), 0);
  // No friendly name: empty, and the flag says so.
  EXPECT_EQ(d.FriendlyName[0], 0);
  EXPECT_EQ(d.NoFriendlyName, 0);
  FreeCertDescHash(&d);
  EXPECT_EQ(d.Hash, nullptr);
  EXPECT_EQ(d.HashLength, 0u);
}

TEST_F(CertStoreFixture, FriendlyNameIsCopiedAsStoredAndTheFlagLeftAlone) {
  PCCERT_CONTEXT c = Add(MakeCertificate("Bob", "Bob", "20291231235959Z"));
  ASSERT_NE(c, nullptr);
  const char16_t name[] = u"Work";
  CRYPT_DATA_BLOB blob = {sizeof name, reinterpret_cast<BYTE*>(const_cast<char16_t*>(name))};
  ASSERT_TRUE(CertSetCertificateContextProperty(c, CERT_FRIENDLY_NAME_PROP_ID, 0, &blob));
  CertDesc d = {};
  // Starts at 1, the opposite of the 0 written when no name is stored, so a write on this path
  // would show.
  d.NoFriendlyName = 1;
  FillCertDesc(&d, c, 0);
  EXPECT_EQ(std::memcmp(d.FriendlyName, name, sizeof name), 0);
  EXPECT_EQ(d.NoFriendlyName, 1);
  EXPECT_STREQ(d.Subject, "Bob");
  FreeCertDescHash(&d);
}

TEST_F(CertStoreFixture, AFriendlyNameLargerThanTheFieldDropsTheDescription) {
  PCCERT_CONTEXT c = Add(MakeCertificate("Carol", "Carol", "20291231235959Z"));
  ASSERT_NE(c, nullptr);
  // An oversized name costs the whole description: even Subject comes back empty, rather than the
  // name being cut short.
  std::vector<BYTE> longName(300, 'a');
  CRYPT_DATA_BLOB blob = {static_cast<DWORD>(longName.size()), longName.data()};
  ASSERT_TRUE(CertSetCertificateContextProperty(c, CERT_FRIENDLY_NAME_PROP_ID, 0, &blob));
  CertDesc d = {};
  FillCertDesc(&d, c, 0);
  EXPECT_EQ(d.Subject[0], 0);
  FreeCertDescHash(&d);
}

TEST(DateFormat, ShortDateAndSizeProtocol) {
  devtest::DeviceMachine m("");
  SYSTEMTIME t = {};
  t.wYear = 2031;
  t.wMonth = 1;
  t.wDay = 9;
  t.wDayOfWeek = 4;
  // A size of 0 asks for the length needed: 8 characters of "1/9/2031" plus the terminator make 9.
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, nullptr, 0), 9);
  char out[9];
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, out, sizeof out), 9);
  EXPECT_STREQ(out, "1/9/2031");
  char small[4];
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char pic[32];
  EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &t, "dd MMM yy", pic, sizeof pic), 0);
  EXPECT_STREQ(pic, "09 Jan 31");
}

}  // namespace
