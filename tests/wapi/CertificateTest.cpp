/*
 * Checks the layer below the store: reading PEM and GBW files into certificate records, taking
 * fields out of those records, and building the identity and signature structures from them. The
 * test helpers produce DER or GBW bytes from a draft, the code under test parses them, and the
 * results are compared with the draft or with fixed hex. X.509 and GBW records go through the same
 * getters, told apart by cer_identify (1 or 2). Much of the checking concerns bad input, where
 * lengths, digests and truncation must lead to a definite error code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/TestMachine.h"
#include "wapi/Certificate.h"
#include "wapi/CertificateCodec.h"
#include "wapi/KeyDerivation.h"

using namespace pellam;
using namespace wapitest;

namespace {

using Cert = _WAPIPROTOCOL_CERTIFICATE;

// Wraps DER bytes in a record without going through a file, so tests can also feed in bytes that
// are no certificate. The size is not checked: der has to fit both the data array and 16 bits.
std::unique_ptr<Cert> X509Record(const Bytes& der) {
  auto c = std::make_unique<Cert>();
  // Zeroes the record so that the bytes after cer_length have a known value.
  std::memset(c.get(), 0, sizeof(Cert));
  c->cer_identify = 1;
  c->cer_length = uint16_t(der.size());
  std::memcpy(c->data, der.data(), der.size());
  return c;
}

std::unique_ptr<Cert> GbwRecord(const GbwDraft& draft) {
  auto c = std::make_unique<Cert>();
  Bytes body = GbwBody(draft);
  // Uses the real parser, so the record has the layout the getters expect. It is EXPECT and not
  // ASSERT because a fatal GoogleTest assertion can only be used in a function returning void.
  EXPECT_EQ(UnpackGBWCertificateBody(body.data(), uint32_t(body.size()), c.get()), 0);
  return c;
}

// Both helpers go by the length field, since the data may hold zero bytes or lack a terminator.
std::string Str(const _WAPIPROTOCOL_CERT_STRING& s) { return std::string(s.data, s.data + s.length); }
std::string HexStr(const _WAPIPROTOCOL_CERT_STRING& s) { return ToHex(s.data, s.length); }

// The records and the key are reused by successive loads within a test, so a later check can also
// reveal values left over from an earlier load.
class CertificateFiles : public ::testing::Test {
 protected:
  TestMachine host;
  std::unique_ptr<Cert> cert = std::make_unique<Cert>();
  std::unique_ptr<Cert> asCert = std::make_unique<Cert>();
  _WAPIPROTOCOL_EC_PRIVATE_KEY key{};
};

TEST_F(CertificateFiles, UserPemGivesCertificateAndKey) {
  Bytes d = PrivateKeyFor(5);
  X509Draft draft;
  draft.privateKey = d;
  Bytes der = MakeX509(draft);
  host.Put("C:\\certs\\user.pem", Pem("CERTIFICATE", der) + Pem("EC PRIVATE KEY", EcPrivateKeyDer(d)));
  ASSERT_EQ(load_x509_user_certificate_file("C:\\certs\\user.pem", cert.get(), &key), 0);
  EXPECT_EQ(cert->cer_identify, 1);
  EXPECT_EQ(ToHex(cert->data, cert->cer_length), ToHex(der));
  ASSERT_EQ(key.keyLength, 24);
  EXPECT_EQ(ToHex(key.key, 24), ToHex(d));

  // The key first, then the certificate: the reading ends with the key.
  host.Put("C:\\certs\\swapped.pem", Pem("EC PRIVATE KEY", EcPrivateKeyDer(d)) + Pem("CERTIFICATE", der));
  // The load fails because no certificate had been read when the key block ended the reading. The
  // key is filled in all the same, so a caller must not take a filled key as a sign of success.
  EXPECT_NE(load_x509_user_certificate_file("C:\\certs\\swapped.pem", cert.get(), &key), 0);
  EXPECT_EQ(key.keyLength, 24);

  // No key block: the certificate loads with a key of length 0.
  host.Put("C:\\certs\\nokey.pem", Pem("CERTIFICATE", der));
  ASSERT_EQ(load_x509_user_certificate_file("C:\\certs\\nokey.pem", cert.get(), &key), 0);
  // The key still held 24 bytes from the loads before, so a 0 here shows that the loader resets
  // it.
  EXPECT_EQ(key.keyLength, 0);
}

TEST_F(CertificateFiles, PemReadersRefuseMissingAndEmptyFiles) {
  host.Put("C:\\certs\\empty.pem", std::string("hello\r\n\r\n"));
  // The two base64 lines have 4 + 2 = 6 characters together. That is no multiple of four, so the
  // block cannot be decoded although its begin and end lines are right.
  host.Put("C:\\certs\\badb64.pem", std::string("-----BEGIN CERTIFICATE-----\nQUJD\nRA\n-----END CERTIFICATE-----\n"));
  for (const char* path : {"C:\\certs\\none.pem", "C:\\certs\\empty.pem", "C:\\certs\\badb64.pem"}) {
    EXPECT_NE(load_x509_certificate_file(path, asCert.get()), 0) << path;
    EXPECT_NE(load_x509_user_certificate_file(path, cert.get(), &key), 0) << path;
  }
}

TEST_F(CertificateFiles, CertificateOnlyReaderStopsAtTheFirstEndLine) {
  X509Draft a, b;
  b.subject = Cn("Second");
  Bytes first = MakeX509(a), second = MakeX509(b);
  // The text before the first block must be skipped and the second certificate ignored, so the
  // result has to match the first one exactly.
  host.Put("C:\\as.pem", "junk\n" + Pem("CERTIFICATE", first) + Pem("CERTIFICATE", second));
  ASSERT_EQ(load_x509_certificate_file("C:\\as.pem", asCert.get()), 0);
  EXPECT_EQ(ToHex(asCert->data, asCert->cer_length), ToHex(first));
}

TEST(EcPrivateKey, ParsesBySec1PositionsAndRefusesTruncation) {
  Bytes d = PrivateKeyFor(9);
  Bytes der = EcPrivateKeyDer(d);
  _WAPIPROTOCOL_EC_PRIVATE_KEY key{};
  // On success the parser returns the number of bytes it used, here the whole structure; 0xFFFF
  // stands for failure.
  EXPECT_EQ(parse_ec_private_key(&key, der.data(), uint16_t(der.size())), der.size());
  EXPECT_EQ(key.keyLength, 24);
  EXPECT_EQ(ToHex(key.key, 24), ToHex(d));
  EXPECT_EQ(ToHex(key.objectIdentifier, 9), "2a811cd76301010201");
  // Cuts within the header, within the key and just before the last byte. Even one missing byte
  // must be refused, not read past.
  for (size_t cut : {size_t(3), size_t(20), der.size() - 1})
    EXPECT_EQ(parse_ec_private_key(&key, der.data(), uint16_t(cut)), 0xFFFF) << cut;
}

// ------------------------------------------------------------ X.509 fields

TEST(X509Fields, SerialIdentityAndNames) {
  struct Case {
    // The content bytes of the DER integer as they stand in the certificate, including a leading
    // zero byte.
    Bytes serialContent;
    const char* serialText;
    // The complete DER integer: tag 02, the length, then the content. Content 00 80 gives 02 02 00
    // 80.
    const char* identitySerial;
  };
  // DER puts 00 before a positive number whose top bit is set. The serial text drops that byte, so
  // 00 80 reads as 80, but the identity keeps it. Without it the identity would carry a negative
  // number and would no longer match the certificate.
  const Case cases[] = {
      {{0x00, 0x80}, "80", "02020080"},
      {{0x00, 0x8F, 0x12, 0x34}, "8f1234", "0204008f1234"},
      {{0x01, 0xA2}, "01a2", "020201a2"},
      // Negative serials keep their sign: two's complement, as written.
      {{0xFF}, "ff", "0201ff"},
      {{0x80, 0x01}, "8001", "02028001"},
  };
  for (const Case& c : cases) {
    X509Draft draft;
    draft.serial = c.serialContent;
    draft.issuer = {{kOidCountry, "CN"}, {kOidCommonName, "Issuer CA"}};
    draft.subject = Cn("Alice");
    auto record = X509Record(MakeX509(draft));
    _WAPIPROTOCOL_CERT_STRING s;
    ASSERT_EQ(get_certificate_serial(record.get(), &s), 0);
    EXPECT_EQ(HexStr(s), c.serialText);

    _WAPIPROTOCOL_IDENTITY id;
    ASSERT_EQ(build_certificate_identity(record.get(), &id), 0);
    // An X.509 identity is the encoded subject name, the encoded issuer name and the encoded
    // serial, one directly after the other in this order.
    Bytes subject = NameDer(draft.subject), issuer = NameDer(draft.issuer);
    EXPECT_EQ(id.type, 1);
    // The expected serial is hex text with two characters per byte, hence the division: 02020080
    // counts as 4 bytes.
    EXPECT_EQ(id.length, subject.size() + issuer.size() + std::strlen(c.identitySerial) / 2);
    EXPECT_EQ(ToHex(id.data, id.length), ToHex(subject) + ToHex(issuer) + c.identitySerial);
  }
}

TEST(X509Fields, TextsTimesAndIssuerName) {
  X509Draft draft;
  draft.issuer = {{kOidCountry, "CN"}, {kOidOrganization, "Korvel"}, {kOidCommonName, "Issuer CA"}};
  draft.subject = Cn("Alice");
  draft.notBefore = "261217090000Z";
  auto record = X509Record(MakeX509(draft));
  _WAPIPROTOCOL_CERT_STRING s;
  ASSERT_EQ(get_certificate_subject(record.get(), &s), 0);
  EXPECT_EQ(Str(s), "Alice");
  ASSERT_EQ(get_certificate_issuer(record.get(), &s), 0);
  EXPECT_EQ(Str(s), "Issuer CA");  // the last entry of the name
  ASSERT_EQ(get_certificate_not_before(record.get(), &s), 0);
  EXPECT_EQ(Str(s), "261217090000Z");
  ASSERT_EQ(get_certificate_not_after(record.get(), &s), 0);
  EXPECT_EQ(Str(s), "361201000000Z");
  // The other issuer getter returns one text; this one returns the complete encoded name with its
  // three entries.
  ASSERT_EQ(get_certificate_issuer_name(record.get(), &s), 0);
  EXPECT_EQ(HexStr(s), ToHex(NameDer(draft.issuer)));
}

TEST(X509Fields, PublicKeyBitString) {
  Bytes d = PrivateKeyFor(3);
  X509Draft draft;
  draft.privateKey = d;
  auto record = X509Record(MakeX509(draft));
  _WAPIPROTOCOL_CERT_STRING s;
  ASSERT_EQ(get_certificate_public_key(record.get(), &s), 0);
  // The key is returned as 48 bytes, two coordinates of 24 bytes each.
  EXPECT_EQ(s.length, 48);
  EXPECT_EQ(HexStr(s), ToHex(PublicKeyFor(d)));

  X509Draft longKey;
  // 65 bytes starting with 04 is an uncompressed point with 32-byte coordinates, too large for the
  // 24-byte curve used here.
  longKey.publicKeyBits = Bytes(65, 0x04);
  auto record65 = X509Record(MakeX509(longKey));
  EXPECT_EQ(get_certificate_public_key(record65.get(), &s), 0xFFFF);

  X509Draft shortKey;
  // 04 announces two coordinates, but 24 bytes after it are enough for just one.
  shortKey.publicKeyBits = Bytes(25, 0x04);
  auto recordShort = X509Record(MakeX509(shortKey));
  EXPECT_EQ(get_certificate_public_key(recordShort.get(), &s), 0xFFFF);

  X509Draft compressed;
  // Here prefix and length agree: 02 followed by one 24-byte coordinate is a compressed point. It
  // is refused as well, so a caller gets both coordinates or an error.
  compressed.publicKeyBits = Bytes(25, 0x02);
  auto record25 = X509Record(MakeX509(compressed));
  EXPECT_EQ(get_certificate_public_key(record25.get(), &s), 0xFFFF);
}

TEST(X509Fields, UndecodableDerFailsEveryGetterWithClearedOutput) {
  // Read as DER, this is a sequence tag followed by the length 0x30, which is 48, with 38 bytes
  // left. The outermost length already runs past the end.
  auto record = X509Record(Bytes(40, 0x30));
  _WAPIPROTOCOL_CERT_STRING s;
  // Filled with a marker so that a length of 0 afterwards must have been written by the getter.
  std::memset(&s, 0x77, sizeof(s));
  using Getter = uint16_t (*)(const Cert*, _WAPIPROTOCOL_CERT_STRING*);
  for (Getter g : {get_certificate_serial, get_certificate_subject, get_certificate_issuer,
                   get_certificate_not_before, get_certificate_not_after, get_certificate_issuer_name,
                   get_certificate_public_key}) {
    EXPECT_EQ(g(record.get(), &s), 0xFFFF);
    EXPECT_EQ(s.length, 0);
  }
  _WAPIPROTOCOL_IDENTITY id;
  EXPECT_EQ(build_certificate_identity(record.get(), &id), 0xFFFF);
  EXPECT_EQ(id.length, 0);
}

TEST(X509Fields, OverlongNameMakesTheIdentityFail) {
  X509Draft draft;
  // A subject of 300 characters must give an error, since an identity with a shortened name would
  // belong to a different holder.
  draft.subject = Cn(std::string(300, 'x'));
  auto record = X509Record(MakeX509(draft));
  _WAPIPROTOCOL_IDENTITY id;
  EXPECT_EQ(build_certificate_identity(record.get(), &id), 0xFFFF);
}

// ------------------------------------------------------------ GBW

TEST(GbwCertificate, FieldsIdentityAndRoundTrip) {
  GbwDraft draft;
  draft.subject = "Alice";
  draft.issuer = "Root CA";
  draft.serial = 0x0A0B0C0D;
  auto record = GbwRecord(draft);
  _WAPIPROTOCOL_CERT_STRING s;
  get_certificate_serial(record.get(), &s);
  EXPECT_EQ(HexStr(s), "0a0b0c0d");
  get_certificate_subject(record.get(), &s);
  EXPECT_EQ(Str(s), "Alice");
  get_certificate_issuer(record.get(), &s);
  EXPECT_EQ(Str(s), "Root CA");
  get_certificate_not_before(record.get(), &s);
  EXPECT_EQ(HexStr(s), "50000000");
  ASSERT_EQ(get_certificate_public_key(record.get(), &s), 0);
  EXPECT_EQ(HexStr(s), ToHex(PublicKeyFor(PrivateKeyFor(77))));
  // A GBW certificate has no encoded issuer name. The getter reports success with length 0, so
  // callers have to check the length as well.
  EXPECT_EQ(get_certificate_issuer_name(record.get(), &s), 0);
  EXPECT_EQ(s.length, 0);

  _WAPIPROTOCOL_IDENTITY id;
  ASSERT_EQ(build_certificate_identity(record.get(), &id), 0);
  EXPECT_EQ(id.type, 2);
  // The length counts the fields without gaps: 5 + 7 bytes of names, a length byte for each and
  // the 4-byte serial, which is 18. In memory the fields lie further apart, so id.length bytes
  // from the start of data are not the packed identity.
  EXPECT_EQ(id.length, 5 + 7 + 6);
  EXPECT_EQ(id.data[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(id.data + 1), 5), "Alice");
  // The first name occupies 257 bytes, a length byte and room for 256 more, so the second length
  // byte is at 257.
  EXPECT_EQ(id.data[257], 7);
  uint32_t serial;
  // Two slots of 257 bytes end at 514, and the serial follows at 516. It is a number in the
  // machine's own byte order here, while get_certificate_serial returns it with the highest byte
  // first.
  std::memcpy(&serial, id.data + 516, 4);
  EXPECT_EQ(serial, 0x0A0B0C0Du);

  // The attribute form carries the body exactly as it was read.
  Bytes body = GbwBody(draft);
  uint8_t buffer[4096];
  // The return value is the offset after the written attribute: start 0, four bytes of type and
  // length, then the body.
  uint16_t end = PackCertificate(record.get(), buffer, 0, sizeof(buffer));
  ASSERT_EQ(end, body.size() + 4);
  EXPECT_EQ(ToHex(buffer + 4, body.size()), ToHex(body));
  auto back = std::make_unique<Cert>();
  ASSERT_EQ(UnpackGBWCertificate(buffer, end, back.get()), 0);
  // Compares the whole records, including unused space, so the parser has to leave the same bytes
  // there both times.
  EXPECT_EQ(std::memcmp(back.get(), record.get(), sizeof(Cert)), 0);
  // No room: refused.
  EXPECT_EQ(PackCertificate(record.get(), buffer, 0, uint16_t(body.size() + 3)), 0xFFFF);
}

TEST(GbwCertificate, FieldsBoundedByTheirRecord) {
  struct Case {
    const char* what;
    GbwDraft draft;
  };
  // Each case starts from a valid default draft and breaks one thing, so a refusal can be traced
  // to that one limit.
  std::vector<Case> cases(5);
  cases[0].what = "nine extensions";
  cases[0].draft.extensions = 9;
  cases[1].what = "key parameter over 256 bytes";
  cases[1].draft.keyParameter = Bytes(300, 1);
  cases[2].what = "signature over 256 bytes";
  cases[2].draft.signature = Bytes(300, 2);
  cases[3].what = "parameter type not 1";
  cases[3].draft.keyParameterType = 2;
  cases[4].what = "parameter length past the body";
  // Changes the length field alone. The parser must compare it with the bytes that are left before
  // it copies.
  cases[4].draft.keyParameterLengthOverride = 2000;
  for (const Case& c : cases) {
    Bytes body = GbwBody(c.draft);
    auto record = std::make_unique<Cert>();
    EXPECT_EQ(UnpackGBWCertificateBody(body.data(), uint32_t(body.size()), record.get()), -1) << c.what;
  }
  // A body cut anywhere is refused.
  Bytes body = GbwBody(GbwDraft());
  // Starts at 0, so an empty body is covered, and stops below the full size, which would be valid.
  for (size_t cut = 0; cut < body.size(); cut += 5) {
    auto record = std::make_unique<Cert>();
    EXPECT_EQ(UnpackGBWCertificateBody(body.data(), uint32_t(cut), record.get()), -1) << cut;
  }
}

class GbwFiles : public ::testing::Test {
 protected:
  // Writes the bytes to one fixed path and loads them, so each call replaces the file of the call
  // before. The result code is returned for the caller to check.
  int Load(const Bytes& file) {
    host.Put("C:\\cert.gbw", file);
    return load_gbw_certificate_file("C:\\cert.gbw", asCert.get(), userCert.get(), key);
  }
  TestMachine host;
  std::unique_ptr<Cert> asCert = std::make_unique<Cert>(), userCert = std::make_unique<Cert>();
  // One length byte followed by up to 24 key bytes; a length of 0 means that the file had no key.
  uint8_t key[25];
};

TEST_F(GbwFiles, LoadsBothCertificatesAndTheKey) {
  GbwDraft as, user;
  as.subject = "Root";
  user.subject = "User";
  Bytes d = PrivateKeyFor(4);
  // Type 4 sits between the two certificates on purpose: an attribute the loader has no use for
  // must be stepped over without ending the walk.
  Bytes file = GbwFile({{1, GbwBody(as)}, {4, Bytes(10, 9)}, {2, GbwBody(user)}, {3, d}});
  ASSERT_EQ(Load(file), 0);
  _WAPIPROTOCOL_CERT_STRING s;
  get_certificate_subject(asCert.get(), &s);
  EXPECT_EQ(Str(s), "Root");
  get_certificate_subject(userCert.get(), &s);
  EXPECT_EQ(Str(s), "User");
  EXPECT_EQ(userCert->cer_length, GbwBody(user).size());
  EXPECT_EQ(key[0], 24);
  EXPECT_EQ(ToHex(key + 1, 24), ToHex(d));
}

// The AS record is marked as GBW although it holds nothing, so a length of 0 is what tells a
// caller that the file had no AS certificate.
TEST_F(GbwFiles, OnlyAUserCertificateLeavesAnEmptyAsForm) {
  ASSERT_EQ(Load(GbwFile({{2, GbwBody(GbwDraft())}})), 0);
  EXPECT_EQ(asCert->cer_identify, 2);
  EXPECT_EQ(asCert->cer_length, 0);
  EXPECT_EQ(key[0], 0);
}

TEST_F(GbwFiles, ResultCodes) {
  Bytes good = GbwFile({{2, GbwBody(GbwDraft())}, {3, PrivateKeyFor(1)}});
  // Changes a copy, so each case differs from the good file in its own way alone.
  auto with = [&](auto change) {
    Bytes f = good;
    change(f);
    return f;
  };
  // L is stored at offsets 18 and 19, high byte first, and counts the bytes after the first 20. A
  // correct file of n bytes has L = n - 20.
  auto setL = [](Bytes& f, uint16_t l) {
    f[18] = uint8_t(l >> 8);
    f[19] = uint8_t(l);
  };
  GbwDraft badBody;
  badBody.extensions = 9;
  struct Case {
    const char* what;
    Bytes file;
    int expected;
  };
  // The first attribute starts at 20: type, length and then the 32-byte digest at 24 to 55, with
  // the digested bytes from 56. A file of 52 bytes ends before the digest does, and L = 20 ends at
  // 40, in the middle of it. The last three files carry a matching digest, so they get as far as
  // the codes -9 to -11 for a bad AS certificate, user certificate or key.
  const Case cases[] = {
      {"23 bytes", Bytes(good.begin(), good.begin() + 23), -2},
      {"L beyond the file", with([&](Bytes& f) { setL(f, uint16_t(f.size())); }), -2},
      {"wrong text", with([](Bytes& f) { f[3] = 'X'; }), -3},
      {"zero at 16", with([](Bytes& f) { f[16] = f[17] = 0; }), -4},
      {"first type 2", with([](Bytes& f) { f[21] = 2; }), -5},
      {"first type 0", with([](Bytes& f) { f[21] = 0; }), -7},
      {"digest length 31", with([](Bytes& f) { f[23] = 31; }), -7},
      {"digest altered", with([](Bytes& f) { f[30] ^= 1; }), -7},
      {"body altered", with([](Bytes& f) { f[70] ^= 1; }), -7},
      {"file of 52 bytes", with([&](Bytes& f) { f.resize(52); setL(f, 32); }), -7},
      {"L ends inside the digest", with([&](Bytes& f) { setL(f, 20); }), -7},
      {"key of 23 bytes", GbwFile({{3, Bytes(23, 1)}}), -11},
      {"AS unreadable", GbwFile({{1, GbwBody(badBody)}}), -9},
      {"user unreadable", GbwFile({{2, GbwBody(badBody)}}), -10},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.file), c.expected) << c.what;
}

TEST_F(GbwFiles, AttributeBoundsWithACorrectDigest) {
  // An attribute whose header or value runs past L, with the digest over the
  // bytes as they stand, so that only the walk can catch it.
  auto rehash = [](Bytes f) {
    uint32_t end = (uint32_t(f[18]) << 8 | f[19]) + 20;
    uint8_t d[32];
    // The digest covers the bytes from 56 up to the end given by L, not up to the end of the file.
    SHA256(f.data() + 56, end - 56, d);
    std::memcpy(f.data() + 24, d, 32);
    return f;
  };
  Bytes valuePast = GbwFile({{7, Bytes(5, 1)}});
  // The attribute starts at 56, so its length is at 58 and 59 and its value at 60. Five bytes
  // follow, but the length now claims 200.
  valuePast[59] = 200;
  EXPECT_EQ(Load(rehash(valuePast)), -8);

  Bytes headerPast = GbwFile({{7, Bytes(5, 1)}});
  // Adds two bytes, a type with no length after it. L is raised to include them, so the walk finds
  // half a header at the end and has to stop there.
  headerPast.push_back(0);
  headerPast.push_back(7);
  uint16_t l = uint16_t(headerPast.size() - 20);
  headerPast[18] = uint8_t(l >> 8);
  headerPast[19] = uint8_t(l);
  EXPECT_EQ(Load(rehash(headerPast)), -8);

  EXPECT_EQ(Load(GbwFile({{3, Bytes(23, 1)}})), -11);
  EXPECT_EQ(Load(Bytes()), -2);
  // A file that cannot be opened gives -1, while an empty one is opened and found too short, which
  // gives -2.
  EXPECT_EQ(load_gbw_certificate_file("C:\\missing.gbw", asCert.get(), userCert.get(), key), -1);
}

// ------------------------------------------------------------ signature, texts, base64

TEST(SignatureAttribute, LengthAndConstants) {
  GbwDraft draft;
  draft.subject = std::string(100, 's');
  draft.issuer = std::string(94, 'i');  // identity length 100 + 94 + 6 = 200
  auto signer = GbwRecord(draft);
  _WAPIPROTOCOL_CERT_STRING sig{};
  sig.length = 48;
  std::memset(sig.data, 0xAB, 48);
  auto attr = std::make_unique<_WAPIPROTOCOL_SIGNATURE>();
  ASSERT_EQ(build_signature_attribute(signer.get(), &sig, attr.get()), 0);
  EXPECT_EQ(attr->type, 1);
  EXPECT_EQ(attr->identity.length, 200);
  // The total is 200 for the identity, 16 for the algorithm and 48 for the signature value, plus 8
  // bytes for the fields around them.
  EXPECT_EQ(attr->length, 272);
  EXPECT_EQ(attr->algorithm.length, 16);
  EXPECT_EQ(attr->algorithm.parameterLength, 11);
  // The parameter is an encoded object identifier: tag 06, length 09, and the same nine bytes that
  // the EC private key test finds.
  EXPECT_EQ(ToHex(attr->algorithm.parameter, 11), "06092a811cd76301010201");
  EXPECT_EQ(attr->value.length, 48);
  EXPECT_EQ(attr->value.value[47], 0xAB);

  // Ten zero bytes cannot be read as a certificate, so there is no identity to put in the
  // attribute and the build must fail.
  auto broken = X509Record(Bytes(10, 0));
  EXPECT_NE(build_signature_attribute(broken.get(), &sig, attr.get()), 0);
}

TEST(CertResultText, Big5TextsAndTheLastRow) {
  char out[64];
  CertResultText(0, out);
  EXPECT_STREQ(out, "\xC3\xD2\xAE\xD1\xA6\xB3\xAE\xC4");
  CertResultText(0x0104, out);  // only the low byte counts
  EXPECT_STREQ(out, "\xC3\xB1\xA6\x57\xBF\xF9\xBB\x7E");
  // Different codes without a text of their own share one, so the function gives a readable result
  // for them too.
  for (uint16_t other : {9, 255}) {
    CertResultText(other, out);
    EXPECT_STREQ(out, "\xA8\xE4\xA5\x4C\xBF\xF9\xBB\x7E");
  }
}

TEST(Base64, DecodesGroupsAndPadding) {
  uint8_t out[16];
  // The result is the number of decoded bytes, so padding shortens it. Q has the value 16, and QQ
  // gives 16 * 4 + 1 = 65, which is 0x41.
  EXPECT_EQ(Base64Decode(out, "QQ==", 4), 1);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(Base64Decode(out, "QUI=", 4), 2);
  EXPECT_EQ(ToHex(out, 2), "4142");
  EXPECT_EQ(Base64Decode(out, "QUJD", 4), 3);
  EXPECT_EQ(ToHex(out, 3), "414243");
  // Five characters leave an incomplete group, which is an error; empty input is valid and gives 0
  // bytes.
  EXPECT_EQ(Base64Decode(out, "QUJDQ", 5), -1);
  EXPECT_EQ(Base64Decode(out, "", 0), 0);
}

}  // namespace
