/*
 * Exercises the installing, listing, describing and deleting of certificates through the WAPIAPI
 * calls, on a simulated Windows machine with its own certificate store and registry. The helpers
 * put PEM or GBW files on that machine, a setup call reads and stores them, and the tests check
 * the outcome both through the enumeration and directly in the store and registry. X.509
 * certificates go to the user's WAPICertificateStore, GBW certificates to registry keys, and
 * private keys to registry keys named after their certificate. init_certificate_store must come
 * before an enumeration, so the fixture calls it first. Deletion takes an index into the
 * enumerated order, which is why that order is tested too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/CertStore.h"
#include "platform/sim/Process.h"
#include "platform/sim/Registry.h"
#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/TestMachine.h"
#include "wapi/Certificate.h"
#include "wapi/CertificateCodec.h"
#include "wapi/CertificateStore.h"
#include "wapi/Pellam.h"

using namespace pellam;
using namespace wapitest;

namespace {

using Cert = _WAPIPROTOCOL_CERTIFICATE;
using Entry = _WAPIPROTOCOL_SYSTEM_CERTIFICATE;

// Two users without admin rights. The tests run as Alice unless they switch process, so the user
// store is looked up under her name; Bob serves as the second account for the key protection test.
const char kMachine[] =
    "[user]\nname=Alice\nadmin=0\n"
    "[user]\nname=Bob\nadmin=0\n";

// Gives each test a fresh machine with the certificate store already initialised, so no
// certificate or key carries over from one test to the next.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : host(kMachine) {}

  // Without this step the enumeration returns 227 even on an empty machine, as StoreWithoutInit
  // shows. ASSERT stops the test here, because later failures would only repeat this one.
  void SetUp() override { ASSERT_EQ(init_certificate_store(), 0); }

  // Direct access to the simulated registry lets a test check what was stored without going
  // through the code under test, and plant values which that code would not write itself.
  sim::Registry& Registry() { return host.machine().Get<sim::Registry>(); }

  // Writes a user certificate followed by its private key, the block order the user loader needs.
  // The certificate is signed with key 1000, the key AsPem certificates are made from. The seed
  // fixes both the private key and the file name, so two certificates in one test need different
  // seeds, and a test can compute the expected key again with PrivateKeyFor(seed).
  std::string UserPem(uint32_t seed, const std::string& subject, const std::string& issuer = "Test Root",
                      Bytes serial = {0x01, 0xA2}) {
    X509Draft draft;
    draft.privateKey = PrivateKeyFor(seed);
    draft.signingKey = PrivateKeyFor(1000);
    draft.subject = Cn(subject);
    draft.issuer = Cn(issuer);
    draft.serial = serial;
    std::string path = "C:\\certs\\" + std::to_string(seed) + ".pem";
    host.Put(path, Pem("CERTIFICATE", MakeX509(draft)) + Pem("EC PRIVATE KEY", EcPrivateKeyDer(draft.privateKey)));
    return path;
  }

  // Writes a certificate whose subject and issuer are the same name, with no key block. Tests that
  // install several pass different names, since the name also decides the path.
  std::string AsPem(const std::string& name, Bytes serial = {0x05}) {
    X509Draft draft;
    draft.privateKey = PrivateKeyFor(1000);
    draft.subject = Cn(name);
    draft.issuer = Cn(name);
    draft.serial = serial;
    std::string path = "C:\\certs\\as-" + name + ".pem";
    host.Put(path, Pem("CERTIFICATE", MakeX509(draft)));
    return path;
  }

  // Writes a GBW file with the AS certificate as attribute 1, the user certificate as attribute 2
  // and the private key as attribute 3. The key is derived from the user serial, so a test that
  // passes 0x102 expects PrivateKeyFor(0x102) back. The AS serial is 1000 higher, which keeps the
  // two certificates apart.
  std::string GbwPath(const std::string& userSubject, const std::string& asSubject, uint32_t serial,
                      bool withKey = true) {
    GbwDraft as, user;
    as.subject = as.issuer = asSubject;
    as.serial = serial + 1000;
    user.subject = userSubject;
    user.issuer = asSubject;
    user.serial = serial;
    std::vector<GbwAttribute> attributes = {{1, GbwBody(as)}, {2, GbwBody(user)}};
    if (withKey) attributes.push_back({3, PrivateKeyFor(serial)});
    std::string path = "C:\\certs\\" + userSubject + ".gbw";
    host.Put(path, GbwFile(attributes));
    return path;
  }

  // Lists the certificates into 32 fresh entries and returns the count. A caller that passes
  // result takes over the checking of the return code; otherwise a code other than 0 fails the
  // test here.
  uint32_t Enumerate(std::vector<Entry>& entries, uint32_t* result = nullptr) {
    entries.assign(32, Entry{});
    // The call takes an array of pointers to entries, not an array of entries. The pointers lead
    // into the vector, so it must not be resized between this loop and the call.
    std::vector<Entry*> pointers;
    for (Entry& e : entries) pointers.push_back(&e);
    // A start value far above 32 makes a count that was never written stand out.
    uint32_t count = 0xFFFF;
    uint32_t r = WAPIAPIEnumSystemCertificate(&count, pointers.data());
    if (result) *result = r;
    EXPECT_TRUE(result || r == 0) << r;
    return count;
  }

  // Builds the text from the stated length, so it does not depend on a terminating zero in the
  // data.
  static std::string Subject(const Entry& e) {
    _WAPIPROTOCOL_CERT_STRING s;
    get_certificate_subject(&e.certificate, &s);
    return std::string(s.data, s.data + s.length);
  }

  // Registry path of the key that holds one certificate's PrivateKeyLength and PrivateKeyData. The
  // name must come from certificate_key_name, which has already escaped backslashes; a raw one
  // would split the path into a further level.
  std::string KeyPath(const std::string& name) { return std::string("HKCU\\") + kPrivateKeyRoot + "\\" + name; }

  TestMachine host;
  std::unique_ptr<Cert> cert = std::make_unique<Cert>();
  std::unique_ptr<Cert> cert2 = std::make_unique<Cert>();
  _WAPIPROTOCOL_CERT_STRING key{};
};

// Installs the same file twice and expects one store entry and one registry key. It then follows
// the private key through its protected form and back out of the enumeration.
TEST_F(StoreTest, UserCertificateInstallsOnceWithItsProtectedKey) {
  std::string path = UserPem(7, "Alice");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  EXPECT_EQ(key.length, 24);
  EXPECT_EQ(ToHex(key.data, 24), ToHex(PrivateKeyFor(7)));

  auto& stores = host.machine().Get<sim::CertStore>();
  EXPECT_EQ(stores.Count(sim::CertStore::UserStoreKey("Alice", "WAPICertificateStore")), 1u);
  std::string name = certificate_key_name(cert.get());
  // The name is the serial in upper-case hex, the subject and the issuer, joined by plus signs:
  // serial bytes 01 A2, Alice and Test Root give 01A2+Alice+Test Root.
  EXPECT_EQ(name, "01A2+Alice+Test Root");
  EXPECT_EQ(Registry().SubKeys(std::string("HKCU\\") + kPrivateKeyRoot), std::vector<std::string>{name});

  // The stored key is not the key in the clear.
  auto data = Registry().GetValue(KeyPath(name), "PrivateKeyData");
  ASSERT_TRUE(data.has_value());
  // The protected form is larger or smaller than the 24 key bytes, so a size of 24 would mean the
  // key was stored as it is.
  EXPECT_NE(data->data.size(), 24u);
  std::string raw(data->data.begin(), data->data.end());
  Bytes k = PrivateKeyFor(7);
  // Searches the whole stored value, since the key could also sit unchanged inside a longer blob.
  EXPECT_EQ(raw.find(std::string(k.begin(), k.end())), std::string::npos);
  // PrivateKeyLength records the size of the key itself, not the size of the protected data beside
  // it.
  EXPECT_EQ(Registry().GetDword(KeyPath(name), "PrivateKeyLength"), 24u);

  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(entries[0].kind, 0u);
  EXPECT_EQ(entries[0].isUser, 1u);
  EXPECT_EQ(entries[0].privateKeyLength, 24);
  EXPECT_EQ(ToHex(entries[0].privateKey, 24), ToHex(k));
}

// Shows that the stored key is bound to the Windows user: CryptUnprotectData gives Alice her key
// back but refuses the same bytes when the current process belongs to Bob.
TEST_F(StoreTest, AnotherUserCannotUndoTheProtection) {
  std::string path = UserPem(8, "Alice");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  auto data = Registry().GetValue(KeyPath(certificate_key_name(cert.get())), "PrivateKeyData");
  ASSERT_TRUE(data.has_value());
  // The blob points straight into the registry value read above and copies nothing, so data has to
  // outlive each call that uses it.
  DATA_BLOB in{DWORD(data->data.size()), data->data.data()}, out{0, nullptr};
  ASSERT_TRUE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(ToHex(out.pbData, out.cbData), ToHex(PrivateKeyFor(8)));
  // CryptUnprotectData allocates the output buffer, and the caller has to release it with
  // LocalFree.
  LocalFree(out.pbData);

  sim::Process bob;
  bob.user = "Bob";
  sim::SetCurrentProcess(&bob);
  EXPECT_FALSE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  // Ends the run as Bob before the last check. Otherwise that refusal could come from the wrong
  // user instead of the changed byte, and the simulation would keep a pointer to a local that is
  // about to go away.
  sim::SetCurrentProcess(nullptr);

  // A changed byte is refused as well.
  data->data.back() ^= 1;
  DATA_BLOB changed{DWORD(data->data.size()), data->data.data()};
  EXPECT_FALSE(CryptUnprotectData(&changed, nullptr, nullptr, nullptr, nullptr, 0, &out));
}

// An AS certificate comes back with isUser 0 and a key length of 0, so a missing key is a normal
// result here and not an error.
TEST_F(StoreTest, SelfSignedCertificateListsAsAsWithoutKey) {
  ASSERT_EQ(WAPIAPISetupX509ASCertificate(AsPem("Root").c_str(), cert.get()), 0u);
  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(entries[0].isUser, 0u);
  EXPECT_EQ(entries[0].privateKeyLength, 0);
  EXPECT_EQ(Subject(entries[0]), "Root");
}

// Removes the registry key behind the certificate's back. The entry must still be marked as a user
// certificate, so isUser cannot be derived from whether a private key was found.
TEST_F(StoreTest, UserCertificateWithoutStoredKeyIsListedAndDeletable) {
  std::string path = UserPem(9, "Carol");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  ASSERT_EQ(WAPIAPISetupX509ASCertificate(AsPem("Root").c_str(), cert2.get()), 0u);
  ASSERT_TRUE(Registry().DeleteTree(KeyPath(certificate_key_name(cert.get()))));

  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 2u);
  EXPECT_EQ(entries[0].isUser, 1u);
  EXPECT_EQ(entries[0].privateKeyLength, 0);
  // Index 0 is Carol, the certificate installed first. The deletion has to succeed although there
  // is no private key left to remove with it.
  ASSERT_EQ(WAPIAPIDeleteCertificate(0), 0u);
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(Subject(entries[0]), "Root");
}

// Puts the 24 raw key bytes where the protected data was, leaving PrivateKeyLength at 24 from the
// install. Reading the list must return the key and, as a side effect, write it back protected.
TEST_F(StoreTest, LegacyUnprotectedKeyIsReadAndProtectedAgain) {
  std::string path = UserPem(10, "Dave");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  std::string keyPath = KeyPath(certificate_key_name(cert.get()));
  Bytes raw = PrivateKeyFor(10);
  Registry().SetValue(keyPath, "PrivateKeyData", REG_BINARY, raw.data(), raw.size());

  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(entries[0].privateKeyLength, 24);
  EXPECT_EQ(ToHex(entries[0].privateKey, 24), ToHex(raw));
  auto stored = Registry().GetValue(keyPath, "PrivateKeyData");
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->data.size(), 24u);  // no longer in the clear
  // The second listing reads the value that the first one rewrote, which proves that the
  // conversion kept the key usable.
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(ToHex(entries[0].privateKey, 24), ToHex(raw));
}

// A length of 0 with no data must give an entry without a key. Enumerate also checks the return
// code, so an unprotect step failing on the empty value may not fail the whole list.
TEST_F(StoreTest, AnEmptyStoredKeyReadsAsNoKey) {
  std::string path = UserPem(11, "Erin");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
  std::string keyPath = KeyPath(certificate_key_name(cert.get()));
  const DWORD zero = 0;
  Registry().SetValue(keyPath, "PrivateKeyLength", REG_DWORD, &zero, sizeof zero);
  Registry().SetValue(keyPath, "PrivateKeyData", REG_BINARY, nullptr, 0);
  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(entries[0].privateKeyLength, 0);
}

// Checks the two limits on a registry key name: a backslash would separate path levels, and a name
// may have at most 255 characters.
TEST_F(StoreTest, KeyNamesEscapeBackslashesAndStayWithinTheLimit) {
  X509Draft draft;
  draft.serial = {0x01, 0xA2};
  draft.subject = Cn("Dept\\Alice");
  draft.issuer = Cn("Root");
  Bytes der = MakeX509(draft);
  // The record is filled by hand, with cer_identify 1 for X.509 and the DER bytes as data, so the
  // name can be checked without installing anything.
  auto record = std::make_unique<Cert>();
  record->cer_identify = 1;
  record->cer_length = uint16_t(der.size());
  std::memcpy(record->data, der.data(), der.size());
  EXPECT_EQ(certificate_key_name(record.get()), "01A2+Dept%5CAlice+Root");

  // Subjects that differ only past the point where the name is cut.
  std::string longA = std::string(240, 'a') + "1" + std::string(10, 'b');
  std::string longB = std::string(240, 'a') + "2" + std::string(10, 'b');
  std::string names[2];
  for (int i = 0; i < 2; ++i) {
    draft.subject = Cn(i ? longB : longA);
    Bytes d = MakeX509(draft);
    record->cer_length = uint16_t(d.size());
    std::memcpy(record->data, d.data(), d.size());
    names[i] = certificate_key_name(record.get());
    EXPECT_LE(names[i].size(), 255u);
  }
  // Equal names would make the two certificates share one registry key, and the later install
  // would overwrite the earlier private key.
  EXPECT_NE(names[0], names[1]);

  // Installed and listed under those names, the key found again.
  draft.subject = Cn("Dept\\Alice");
  draft.privateKey = PrivateKeyFor(11);
  // Serial and issuer are still those set at the top of the test, which is why the expected name
  // starts with 01A2 and ends with Root.
  draft.signingKey = PrivateKeyFor(1000);
  host.Put("C:\\certs\\slash.pem", Pem("CERTIFICATE", MakeX509(draft)) + Pem("EC PRIVATE KEY", EcPrivateKeyDer(draft.privateKey)));
  ASSERT_EQ(WAPIAPISetupX509UserCertificate("C:\\certs\\slash.pem", cert.get(), &key), 0u);
  EXPECT_TRUE(Registry().KeyExists(KeyPath("01A2+Dept%5CAlice+Root")));
  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(entries[0].privateKeyLength, 24);
}

// "%" is escaped as well, so no two subjects share a name: "Dept\Alice" and
// "Dept%5CAlice" each keep their own key.
TEST_F(StoreTest, KeyNamesAreOneToOne) {
  const std::string backslash = UserPem(21, "Dept\\Alice"), percent = UserPem(22, "Dept%5CAlice");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(backslash.c_str(), cert.get(), &key), 0u);
  EXPECT_EQ(certificate_key_name(cert.get()), "01A2+Dept%5CAlice+Test Root");
  ASSERT_EQ(WAPIAPISetupX509UserCertificate(percent.c_str(), cert2.get(), &key), 0u);
  // The percent sign itself becomes %25, so the literal text %5C turns into %255C and can no
  // longer be mistaken for an escaped backslash.
  EXPECT_EQ(certificate_key_name(cert2.get()), "01A2+Dept%255CAlice+Test Root");
  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 2u);
  for (int i = 0; i < 2; ++i) {
    const Entry& e = entries[size_t(i)];
    ASSERT_EQ(e.privateKeyLength, 24) << Subject(e);
    // The expected key is picked by subject, so the check does not rely on the order of the two
    // entries. A shared name would show up as one of them returning the other's key.
    EXPECT_EQ(ToHex(e.privateKey, 24), ToHex(PrivateKeyFor(Subject(e) == "Dept\\Alice" ? 21 : 22))) << Subject(e);
  }
}

// Keys stored by an earlier installation under the names it gave ("%" not
// escaped; a negative serial by its magnitude) are still found and deleted,
// and installing the certificate again leaves one key.
TEST_F(StoreTest, KeysUnderEarlierNamesKeepWorking) {
  struct Row {
    const char* subject;
    Bytes serial;
    const char* earlierName;
  };
  // Today the first subject is written Fran%25Co, so its old name differs by the escape. The
  // second serial is the single byte FF, which is -1 in two's complement; its magnitude 1 gives
  // the old prefix 01.
  const Row rows[] = {{"Fran%Co", {0x01, 0xA2}, "01A2+Fran%Co+Test Root"},
                      {"Gail", {0xFF}, "01+Gail+Test Root"}};
  uint32_t seed = 30;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.subject);
    const std::string path = UserPem(++seed, row.subject, "Test Root", row.serial);
    ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
    const std::string name = certificate_key_name(cert.get());
    // If both names were equal, the steps below would test nothing about old names, so the row
    // stops here.
    ASSERT_NE(name, row.earlierName);
    // As the earlier installation left it: the key under the old name.
    ASSERT_TRUE(Registry().DeleteTree(KeyPath(name)));
    // The old entry holds the key unprotected, so the listing has to cope with the earlier name
    // and the earlier form at once.
    const Bytes raw = PrivateKeyFor(seed);
    const DWORD length = 24;
    Registry().CreateKey(KeyPath(row.earlierName));
    Registry().SetValue(KeyPath(row.earlierName), "PrivateKeyLength", REG_DWORD, &length, sizeof(length));
    Registry().SetValue(KeyPath(row.earlierName), "PrivateKeyData", REG_BINARY, raw.data(), raw.size());
    std::vector<Entry> entries;
    ASSERT_EQ(Enumerate(entries), 1u);
    EXPECT_EQ(entries[0].privateKeyLength, 24);
    EXPECT_EQ(ToHex(entries[0].privateKey, 24), ToHex(raw));
    // Installed again: the key under today's name only.
    ASSERT_EQ(WAPIAPISetupX509UserCertificate(path.c_str(), cert.get(), &key), 0u);
    EXPECT_TRUE(Registry().KeyExists(KeyPath(name)));
    // The install has to clear the old name too. Otherwise two copies of the private key would
    // exist, and deleting by one name could leave the other behind.
    EXPECT_FALSE(Registry().KeyExists(KeyPath(row.earlierName)));
    // Stored under the old name once more, it goes with its certificate.
    ASSERT_TRUE(Registry().DeleteTree(KeyPath(name)));
    Registry().CreateKey(KeyPath(row.earlierName));
    Registry().SetValue(KeyPath(row.earlierName), "PrivateKeyLength", REG_DWORD, &length, sizeof(length));
    Registry().SetValue(KeyPath(row.earlierName), "PrivateKeyData", REG_BINARY, raw.data(), raw.size());
    // The list holds just this certificate, so index 0 is the right one. Deleting it also leaves
    // the list empty for the next row, which again expects exactly one entry.
    ASSERT_EQ(WAPIAPIDeleteCertificate(0), 0u);
    EXPECT_EQ(Enumerate(entries), 0u);
    EXPECT_FALSE(Registry().KeyExists(KeyPath(row.earlierName)));
  }
}

// Takes a GBW pair through its whole life: installed twice but stored once, listed, described,
// then deleted one half at a time.
TEST_F(StoreTest, GbwInstallListDescribeAndDelete) {
  std::string path = GbwPath("Erin", "GbwRoot", 0x00000102);
  _WAPIPROTOCOL_CERT_STRING gbwKey{};
  ASSERT_EQ(WAPIAPISetupGBWCertificate(path.c_str(), cert.get(), cert2.get(), &gbwKey), 0u);
  ASSERT_EQ(WAPIAPISetupGBWCertificate(path.c_str(), cert.get(), cert2.get(), &gbwKey), 0u);
  EXPECT_EQ(gbwKey.length, 24);
  std::string userName = certificate_key_name(cert2.get());
  // A GBW serial is a 32-bit number and is written with all eight hex digits, so 0x102 becomes
  // 00000102.
  EXPECT_EQ(userName, "00000102+Erin+GbwRoot");
  EXPECT_EQ(Registry().SubKeys(std::string("HKCU\\") + kUserGbwRoot), std::vector<std::string>{userName});
  EXPECT_EQ(Registry().SubKeys(std::string("HKCU\\") + kAsGbwRoot).size(), 1u);
  auto length = Registry().GetDword(std::string("HKCU\\") + kUserGbwRoot + "\\" + userName, "CertificateLength");
  ASSERT_TRUE(length.has_value());
  // The stored length is that of the attribute form: the certificate body plus four bytes of type
  // and length. The lambda repeats the user draft from GbwPath so that both bodies have the same
  // size.
  EXPECT_EQ(*length, GbwBody([] {
                       GbwDraft d;
                       d.subject = "Erin";
                       d.issuer = "GbwRoot";
                       d.serial = 0x102;
                       return d;
                     }()).size() + 4);

  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 2u);
  // Kind 1 marks a GBW entry, kind 0 an X.509 one. AS certificates come before user certificates,
  // so GbwRoot has index 0 and Erin index 1.
  EXPECT_EQ(entries[0].kind, 1u);
  EXPECT_EQ(entries[0].isUser, 0u);
  EXPECT_EQ(Subject(entries[0]), "GbwRoot");
  EXPECT_EQ(entries[1].isUser, 1u);
  EXPECT_EQ(Subject(entries[1]), "Erin");
  EXPECT_EQ(entries[1].privateKeyLength, 24);
  EXPECT_EQ(ToHex(entries[1].privateKey, 24), ToHex(PrivateKeyFor(0x102)));

  _WAPIPROTOCOL_CERT_STRING serial, subject, issuer, notBefore, notAfter;
  // Starts at a value that is neither 0 nor 1, so the check below shows that the call really set
  // it.
  uint32_t isGbw = 7;
  ASSERT_EQ(WAPIAPIGetCertificateManagerParam(&entries[1].certificate, &serial, &subject, &issuer, &isGbw,
                                              &notBefore, &notAfter),
            0u);
  EXPECT_EQ(isGbw, 1u);
  EXPECT_EQ(ToHex(serial.data, serial.length), "00000102");
  EXPECT_EQ(std::string(issuer.data, issuer.data + issuer.length), "GbwRoot");
  EXPECT_EQ(ToHex(notBefore.data, notBefore.length), "50000000");
  EXPECT_EQ(notAfter.length, 4);

  // Removing the user certificate takes its private key along but leaves the AS certificate, which
  // then is the one entry left, at index 0.
  ASSERT_EQ(WAPIAPIDeleteCertificate(1), 0u);
  EXPECT_TRUE(Registry().SubKeys(std::string("HKCU\\") + kUserGbwRoot).empty());
  EXPECT_TRUE(Registry().SubKeys(std::string("HKCU\\") + kPrivateKeyRoot).empty());
  ASSERT_EQ(Enumerate(entries), 1u);
  ASSERT_EQ(WAPIAPIDeleteCertificate(0), 0u);
  EXPECT_EQ(Enumerate(entries), 0u);
}

// Without attribute 1 the AS output is an empty record. Storing it would add a nameless entry to
// the list, so the setup has to skip it and still install the user certificate with its key.
TEST_F(StoreTest, GbwFileWithOnlyAUserCertificateInstallsNoEmptyAsEntry) {
  GbwDraft user;
  user.subject = "Solo";
  host.Put("C:\\certs\\solo.gbw", GbwFile({{2, GbwBody(user)}, {3, PrivateKeyFor(21)}}));
  _WAPIPROTOCOL_CERT_STRING gbwKey{};
  ASSERT_EQ(WAPIAPISetupGBWCertificate("C:\\certs\\solo.gbw", cert.get(), cert2.get(), &gbwKey), 0u);
  EXPECT_EQ(cert->cer_identify, 2);  // the AS record still comes back as an empty form
  EXPECT_TRUE(Registry().SubKeys(std::string("HKCU\\") + kAsGbwRoot).empty());
  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(Subject(entries[0]), "Solo");
  EXPECT_EQ(entries[0].privateKeyLength, 24);
}

// Installs 30 X.509 certificates and 5 GBW pairs, 40 certificates for 32 places. X.509 comes first
// in install order, then the GBW AS certificates, so GR0 and GR1 take the last two places and no
// GBW user certificate appears.
TEST_F(StoreTest, OrderAndTheLimitOf32) {
  for (uint32_t i = 0; i < 30; ++i)
    ASSERT_EQ(WAPIAPISetupX509ASCertificate(AsPem("Root" + std::to_string(i), {uint8_t(i + 1)}).c_str(), cert.get()), 0u);
  for (uint32_t i = 0; i < 5; ++i)
    ASSERT_EQ(WAPIAPISetupGBWCertificate(GbwPath("U" + std::to_string(i), "GR" + std::to_string(i), 0x200 + i).c_str(),
                                         cert.get(), cert2.get(), &key),
              0u);
  std::vector<Entry> entries;
  // The count is the number of entries filled in, not the 40 that exist.
  ASSERT_EQ(Enumerate(entries), 32u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(entries[size_t(i)].kind, 0u);
    EXPECT_EQ(Subject(entries[size_t(i)]), "Root" + std::to_string(i));
  }
  EXPECT_EQ(entries[30].kind, 1u);
  EXPECT_EQ(entries[30].isUser, 0u);
  EXPECT_EQ(Subject(entries[30]), "GR0");
  EXPECT_EQ(Subject(entries[31]), "GR1");
}

TEST_F(StoreTest, DeleteOutsideTheListChangesNothing) {
  ASSERT_EQ(WAPIAPISetupX509ASCertificate(AsPem("Root").c_str(), cert.get()), 0u);
  std::vector<Entry> entries;
  // With one certificate installed, 1 is just past the list, -1 lies before it and 32 is just past
  // the last possible place. Each must be refused before anything is removed.
  for (int32_t index : {1, -1, 32}) EXPECT_EQ(WAPIAPIDeleteCertificate(index), 229u) << index;
  EXPECT_EQ(Enumerate(entries), 1u);
  ASSERT_EQ(WAPIAPIDeleteCertificate(0), 0u);
  EXPECT_EQ(Enumerate(entries), 0u);
  EXPECT_EQ(WAPIAPIDeleteCertificate(0), 229u);
}

TEST_F(StoreTest, OversizedStoreCertificateIsSkipped) {
  X509Draft big;
  big.subject = Cn(std::string(9000, 'b'));
  Bytes der = MakeX509(big);
  ASSERT_GT(der.size(), 8192u);
  // Adds the certificate straight to the store, as another program could, so the size checks of
  // the setup calls do not come into play.
  host.machine().Get<sim::CertStore>().Add(sim::CertStore::UserStoreKey("Alice", "WAPICertificateStore"), der);
  ASSERT_EQ(WAPIAPISetupX509ASCertificate(AsPem("Root").c_str(), cert.get()), 0u);
  std::vector<Entry> entries;
  // The skipped certificate must leave no gap: Root is entry 0 and the count is 1.
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(Subject(entries[0]), "Root");
}

// Does without the fixture because the fixture would initialise the store. It builds its own
// machine and shows the state before and after init_certificate_store.
TEST(StoreWithoutInit, MissingGbwKeysFailTheEnumeration) {
  TestMachine host(kMachine);
  std::vector<Entry> entries(32);
  std::vector<Entry*> pointers;
  for (Entry& e : entries) pointers.push_back(&e);
  uint32_t count = 0xABCD;
  EXPECT_EQ(WAPIAPIEnumSystemCertificate(&count, pointers.data()), 227u);
  // A failed enumeration leaves the caller's count as it was, so callers have to look at the
  // return code before they use it.
  EXPECT_EQ(count, 0xABCDu);
  EXPECT_EQ(WAPIAPIDeleteCertificate(0), 229u);
  ASSERT_EQ(init_certificate_store(), 0);
  EXPECT_EQ(WAPIAPIEnumSystemCertificate(&count, pointers.data()), 0u);
  // Once initialised, an empty store is a success with count 0, not an error.
  EXPECT_EQ(count, 0u);
}

// Each kind of file has one error code, shared by its load and setup calls: 213 for X.509 user
// files, 214 for X.509 AS files and 212 for GBW files.
TEST_F(StoreTest, ExportErrorCodes) {
  host.Put("C:\\certs\\junk.pem", std::string("nothing here\n"));
  host.Put("C:\\certs\\junk.gbw", Bytes(60, 1));
  const char* junk = "C:\\certs\\junk.pem";
  EXPECT_EQ(WAPIAPILoadX509UserCertificate(junk, cert.get(), &key), 213u);
  EXPECT_EQ(WAPIAPISetupX509UserCertificate(junk, cert.get(), &key), 213u);
  EXPECT_EQ(WAPIAPISetupUsbX509UserCertificate(junk, cert.get(), &key), 213u);
  EXPECT_EQ(WAPIAPILoadX509ASCertificate(junk, cert.get()), 214u);
  EXPECT_EQ(WAPIAPISetupX509ASCertificate(junk, cert.get()), 214u);
  EXPECT_EQ(WAPIAPILoadGBWCertificate("C:\\certs\\junk.gbw", cert.get(), cert2.get(), &key), 212u);
  EXPECT_EQ(WAPIAPISetupGBWCertificate("C:\\certs\\junk.gbw", cert.get(), cert2.get(), &key), 212u);
  EXPECT_EQ(WAPIAPILoadX509ASCertificate(nullptr, cert.get()), 214u);
  EXPECT_EQ(WAPIAPIEnumSystemCertificate(nullptr, nullptr), 227u);

  // Bytes that are no certificate reach the store and are refused there.
  host.Put("C:\\certs\\notder.pem", "-----BEGIN CERTIFICATE-----\nQUJDRA==\n-----END CERTIFICATE-----\n");
  // Loading only decodes the PEM block and does not look inside, so it succeeds. The bad content
  // is noticed when the setup call hands the bytes to the store.
  EXPECT_EQ(WAPIAPILoadX509ASCertificate("C:\\certs\\notder.pem", cert.get()), 0u);
  EXPECT_EQ(WAPIAPISetupX509ASCertificate("C:\\certs\\notder.pem", cert.get()), 214u);

  auto broken = std::make_unique<Cert>();
  // The record claims to be X.509 but holds no certificate in its ten bytes, so the fields cannot
  // be read and the call answers 224.
  broken->cer_identify = 1;
  broken->cer_length = 10;
  _WAPIPROTOCOL_CERT_STRING a, b, c, d, e;
  uint32_t isGbw = 5;
  EXPECT_EQ(WAPIAPIGetCertificateManagerParam(broken.get(), &a, &b, &c, &isGbw, &d, &e), 224u);
}

// The PEM file here has no key block. The key is an input supplied by the caller, unlike in
// WAPIAPISetupX509UserCertificate, where the same parameter receives the key from the file.
TEST_F(StoreTest, UsbVariantStoresTheCallersKeyAndDescribesX509) {
  X509Draft draft;
  draft.subject = Cn("Frank");
  draft.privateKey = PrivateKeyFor(12);
  draft.signingKey = PrivateKeyFor(1000);
  draft.notBefore = "261217090000Z";
  host.Put("C:\\usb.pem", Pem("CERTIFICATE", MakeX509(draft)));
  _WAPIPROTOCOL_CERT_STRING given{};
  given.length = 24;
  Bytes k = PrivateKeyFor(12);
  std::memcpy(given.data, k.data(), 24);
  ASSERT_EQ(WAPIAPISetupUsbX509UserCertificate("C:\\usb.pem", cert.get(), &given), 0u);
  std::vector<Entry> entries;
  ASSERT_EQ(Enumerate(entries), 1u);
  EXPECT_EQ(ToHex(entries[0].privateKey, 24), ToHex(k));

  _WAPIPROTOCOL_CERT_STRING serial, subject, issuer, notBefore, notAfter;
  uint32_t isGbw = 7;
  ASSERT_EQ(WAPIAPIGetCertificateManagerParam(&entries[0].certificate, &serial, &subject, &issuer, &isGbw,
                                              &notBefore, &notAfter),
            0u);
  EXPECT_EQ(isGbw, 0u);
  EXPECT_EQ(std::string(subject.data, subject.data + subject.length), "Frank");
  // For X.509 the time comes back as the text written in the certificate, whereas a GBW time comes
  // back as four raw bytes.
  EXPECT_EQ(std::string(notBefore.data, notBefore.data + notBefore.length), "261217090000Z");
}

}  // namespace
