// The CryptoAPI-shaped stores that the library and the station utility's
// certificate pages share.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/Win32.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"
#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/TestMachine.h"

using namespace wapitest;

namespace {

// These tests put certificates, built from a draft as DER, into the system stores of a simulated
// machine and read them back through enumeration, search, name and property calls. Two users are
// declared so that one test can switch the current process to Bob and find his store empty. That
// test also builds two machines in turn over one folder, so what the second one lists can only
// have come from disk. The last test stands apart and draws from the random generator.
const char kUsers[] = "[user]\nname=Alice\n[user]\nname=Bob\n";

// The issuer and the default serial are the same for all callers here, so Alpha and Beta differ
// only in subject and are still stored as two entries. The serial is given in encoding order, most
// significant byte first.
Bytes Certificate(const std::string& cn, const std::string& org, Bytes serial = {0x01, 0x02, 0x03}) {
  X509Draft draft;
  draft.subject = {{kOidOrganization, org}, {kOidCommonName, cn}};
  draft.issuer = Cn("Issuing CA");
  draft.serial = serial;
  draft.notBefore = "261217090500Z";
  return MakeX509(draft);
}

BOOL Add(HCERTSTORE store, const Bytes& der, DWORD disposition) {
  return CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(),
                                          DWORD(der.size()), disposition, nullptr);
}

// CertEnumCertificatesInStore frees the context passed in and returns the next, so the loop leaves
// nothing to free when it ends with null. Leaving it early would leak the current context.
std::vector<std::string> Names(HCERTSTORE store) {
  std::vector<std::string> names;
  PCCERT_CONTEXT c = nullptr;
  while ((c = CertEnumCertificatesInStore(store, c)) != nullptr) {
    char name[128];
    CertGetNameStringA(c, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, sizeof(name));
    names.push_back(name);
  }
  return names;
}

TEST(CryptStores, AddEnumerateFindAndDelete) {
  TestMachine host(kUsers);
  HCERTSTORE store = CertOpenSystemStoreA(0, "MY");
  ASSERT_NE(store, nullptr);
  Bytes a = Certificate("Alpha", "Org A"), b = Certificate("Beta", "Org B");
  ASSERT_TRUE(Add(store, a, CERT_STORE_ADD_USE_EXISTING));
  ASSERT_TRUE(Add(store, b, CERT_STORE_ADD_USE_EXISTING));
  // The repeat succeeds but adds no entry: the list below still holds Alpha once.
  // CERT_STORE_ADD_NEW refuses the same bytes.
  ASSERT_TRUE(Add(store, a, CERT_STORE_ADD_USE_EXISTING));
  EXPECT_FALSE(Add(store, a, CERT_STORE_ADD_NEW));
  EXPECT_EQ(GetLastError(), CRYPT_E_EXISTS);
  // CERT_STORE_ADD_ALWAYS waives the duplicate check, not the decoding, so bytes that are no
  // certificate are still turned away.
  EXPECT_FALSE(Add(store, Bytes(30, 0x30), CERT_STORE_ADD_ALWAYS));
  EXPECT_EQ(GetLastError(), CRYPT_E_ASN1_BADTAG);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Alpha", "Beta"}));

  // The match ignores case and looks beyond the common name: "org b" finds Beta through its
  // organization.
  PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_A, "org b", nullptr);
  ASSERT_NE(found, nullptr);
  char text[128];
  CertGetNameStringA(found, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_ORGANIZATION_NAME), text, sizeof(text));
  EXPECT_STREQ(text, "Org B");
  CertGetNameStringA(found, CERT_NAME_SIMPLE_DISPLAY_TYPE, CERT_NAME_ISSUER_FLAG, nullptr, text, sizeof(text));
  EXPECT_STREQ(text, "Issuing CA");
  // The count includes the terminator: "Beta" needs 4 + 1 = 5. With room for 3, two characters and
  // the terminator are written.
  EXPECT_EQ(CertGetNameStringA(found, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0), 5u);
  EXPECT_EQ(CertGetNameStringA(found, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, text, 3), 3u);
  EXPECT_STREQ(text, "Be");

  // CERT_INFO as CryptoAPI lays it out: little-endian serial, UTC FILETIMEs.
  const CERT_INFO* info = found->pCertInfo;
  ASSERT_EQ(info->SerialNumber.cbData, 3u);
  EXPECT_EQ(info->SerialNumber.pbData[0], 0x03);
  EXPECT_EQ(info->dwVersion, 2u);
  // A FILETIME counts 100 ns units from 1601. Dividing by 10,000,000 gives seconds, and
  // 11644473600 is the number of seconds from 1601 to 1970.
  ULONGLONG ft = (ULONGLONG(info->NotBefore.dwHighDateTime) << 32) | info->NotBefore.dwLowDateTime;
  EXPECT_EQ(ft / 10000000ULL - 11644473600ULL, 1797498300ULL);  // 2026-12-17 09:05:00 UTC
  EXPECT_STREQ(info->SubjectPublicKeyInfo.Algorithm.pszObjId, "1.2.840.10045.2.1");
  EXPECT_EQ(info->SubjectPublicKeyInfo.PublicKey.cbData, 49u);

  // The delete call releases the context even when it fails, so found must not be used or freed
  // after this.
  ASSERT_TRUE(CertDeleteCertificateFromStore(found));
  EXPECT_EQ(Names(store), std::vector<std::string>{"Alpha"});
  EXPECT_TRUE(CertCloseStore(store, 0));
}

TEST(CryptStores, StoresBelongToTheirUserAndPersist) {
  std::string path = kvtest::MakeTempFolder("wapi-crypt");
  {
    // The inner scope destroys this machine before the second one opens the same folder.
    sim::Machine machine(sim::Description::Parse(kUsers), path);
    HCERTSTORE mine = CertOpenSystemStoreA(0, "ROOT");
    ASSERT_TRUE(Add(mine, Certificate("Alice Root", "A"), CERT_STORE_ADD_USE_EXISTING));
    PCCERT_CONTEXT c = CertEnumCertificatesInStore(mine, nullptr);
    ASSERT_NE(c, nullptr);
    const char name[] = "friendly";
    // sizeof counts the terminator, so 9 bytes are stored for "friendly", which is the size the
    // second machine reports.
    CRYPT_DATA_BLOB blob{sizeof(name), reinterpret_cast<BYTE*>(const_cast<char*>(name))};
    ASSERT_TRUE(CertSetCertificateContextProperty(c, CERT_FRIENDLY_NAME_PROP_ID, 0, &blob));
    CertFreeCertificateContext(c);
    CertCloseStore(mine, 0);

    sim::Process bob;
    bob.user = "Bob";
    sim::SetCurrentProcess(&bob);
    HCERTSTORE bobs = CertOpenSystemStoreA(0, "ROOT");
    EXPECT_TRUE(Names(bobs).empty());
    CertCloseStore(bobs, 0);
    EXPECT_EQ(CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
                            CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_OPEN_EXISTING_FLAG, "NoSuchStore"),
              nullptr);
    // bob lives on this block's stack, so the current process must be reset before the block ends
    // and leaves the pointer dangling.
    sim::SetCurrentProcess(nullptr);
  }
  {
    sim::Machine machine(sim::Description::Parse(kUsers), path);
    HCERTSTORE mine = CertOpenSystemStoreA(0, "ROOT");
    EXPECT_EQ(Names(mine), std::vector<std::string>{"Alice Root"});
    PCCERT_CONTEXT c = CertEnumCertificatesInStore(mine, nullptr);
    DWORD size = 0;
    ASSERT_TRUE(CertGetCertificateContextProperty(c, CERT_FRIENDLY_NAME_PROP_ID, nullptr, &size));
    EXPECT_EQ(size, 9u);
    char small[4];
    // The size argument is capacity on the way in and length on the way out, so it is set again
    // before each call that passes a buffer.
    size = sizeof(small);
    EXPECT_FALSE(CertGetCertificateContextProperty(c, CERT_FRIENDLY_NAME_PROP_ID, small, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
    BYTE hash[20];
    size = sizeof(hash);
    ASSERT_TRUE(CertGetCertificateContextProperty(c, CERT_SHA1_HASH_PROP_ID, hash, &size));
    uint8_t ref[20];
    // Nobody set the hash property; the store derives it from the encoded bytes, so it must equal
    // a SHA-1 taken over them here.
    SHA1(c->pbCertEncoded, c->cbCertEncoded, ref);
    EXPECT_EQ(ToHex(hash, 20), ToHex(ref, 20));
    size = sizeof(hash);
    EXPECT_FALSE(CertGetCertificateContextProperty(c, CERT_KEY_PROV_INFO_PROP_ID, hash, &size));
    EXPECT_EQ(GetLastError(), CRYPT_E_NOT_FOUND);
    CertFreeCertificateContext(c);
    CertCloseStore(mine, 0);
  }
  std::filesystem::remove_all(path);
}

TEST(CryptStores, ReadOnlyStoreRefusesChanges) {
  TestMachine host(kUsers);
  HCERTSTORE rw = CertOpenSystemStoreA(0, "MY");
  ASSERT_TRUE(Add(rw, Certificate("Kept", "K"), CERT_STORE_ADD_USE_EXISTING));
  CertCloseStore(rw, 0);
  HCERTSTORE ro = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
                                CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, "MY");
  ASSERT_NE(ro, nullptr);
  EXPECT_FALSE(Add(ro, Certificate("New", "N"), CERT_STORE_ADD_USE_EXISTING));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  PCCERT_CONTEXT c = CertEnumCertificatesInStore(ro, nullptr);
  // No free follows, because the context is consumed although the delete is refused.
  EXPECT_FALSE(CertDeleteCertificateFromStore(c));
  EXPECT_EQ(Names(ro), std::vector<std::string>{"Kept"});
  CertCloseStore(ro, 0);
}

TEST(CryptRandom, FillsTheBuffer) {
  HCRYPTPROV provider = 0;
  ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  // The buffers start as zeros, so a call that reported success without writing would fail the
  // comparisons below.
  BYTE a[32] = {}, b[32] = {};
  ASSERT_TRUE(CryptGenRandom(provider, sizeof(a), a));
  ASSERT_TRUE(CryptGenRandom(provider, sizeof(b), b));
  EXPECT_NE(ToHex(a, 32), ToHex(b, 32));
  EXPECT_NE(ToHex(a, 32), std::string(64, '0'));
  EXPECT_TRUE(CryptReleaseContext(provider, 0));
}

}  // namespace
