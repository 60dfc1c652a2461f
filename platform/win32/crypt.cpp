/*
 * Carries out a subset of the Windows CryptoAPI with OpenSSL: random bytes, certificate stores and
 * contexts, and per-user data protection. Stores and contexts are reference-counted objects behind
 * the Windows handle types; a context owns a decoded copy of its certificate and a reference on
 * its store, so it stays usable after CertCloseStore. The certificate records themselves are
 * shared, so a property set through one context shows in others on the same record. Certificate
 * lists and properties are worked on under the one CertStore mutex. CryptProtectData and
 * CryptUnprotectData agree on a blob layout and a key derived from the current user.
 */
#include "platform/win32/crypt.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/objects.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <strings.h>
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/CertStore.h"
#include "platform/win32/errors.h"
#include "platform/win32/memory.h"

namespace {
// LMEM_FIXED memory is its own handle, so a blob is freed with LocalFree as
// on Windows.
BYTE* AllocateBlob(size_t bytes) { return static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes)); }
}  // namespace

namespace {

using sim::CertStore;
using sim::StoredCertificate;

CertStore& Stores() { return sim::TheMachine().Get<CertStore>(); }

// ------------------------------------------------------------------ stores

struct StoreObject {
  bool memory = false;
  bool readOnly = false;
  std::string key;                                              // system stores
  std::vector<std::shared_ptr<StoredCertificate>> memoryCerts;  // memory stores
  // One for the open handle, plus one for each live context made from this store.
  std::atomic<int> references{1};
};

// Call with the CertStore mutex held and keep it while using the result: this is a reference to
// the live list, not a copy.
std::vector<std::shared_ptr<StoredCertificate>>& CertsOf(StoreObject* s) {
  return s->memory ? s->memoryCerts : Stores().Open(s->key);
}

// Owns the bytes and strings that CERT_INFO's raw pointers refer to, so it must not change once
// MakeContext has set those pointers.
struct DecodedCert {
  std::string sigOid, keyOid;
  std::vector<uint8_t> serial, issuer, subject, sigParams, keyParams, keyBits;
};

// A certificate as handed to callers. context points into der and info, and info points into
// decoded, so the object stays at one heap address for its whole life and is not copied.
struct ContextObject {
  CERT_CONTEXT context{};  // first member: PCCERT_CONTEXT points here
  CERT_INFO info{};
  DecodedCert decoded;
  std::vector<uint8_t> der;
  // The shared record in the store's list. Enumeration and deletion find their place by this
  // pointer, and properties are kept in it.
  std::shared_ptr<StoredCertificate> cert;
  StoreObject* store = nullptr;
  std::atomic<int> references{1};
};

// Valid only for contexts built by MakeContext. The const is cast away because reference counts
// change through the caller's const pointer.
ContextObject* Obj(PCCERT_CONTEXT c) {
  return reinterpret_cast<ContextObject*>(const_cast<CERT_CONTEXT*>(c));
}

void ReleaseStore(StoreObject* s) {
  // The result of the atomic decrement itself is tested, so just one of several concurrent callers
  // sees zero and deletes.
  if (s && --s->references == 0) delete s;
}

FILETIME ToFileTime(const ASN1_TIME* t) {
  FILETIME ft{0, 0};
  struct tm tm {};
  if (!t || !ASN1_TIME_to_tm(t, &tm)) return ft;
  long long seconds = timegm(&tm);
  // FILETIME counts 100-nanosecond steps from 1601, and 11644473600 seconds lie between then and
  // 1970. The start of 1970 (seconds = 0) becomes 116444736000000000. A missing or unreadable time
  // has already returned as zero.
  unsigned long long v = (unsigned long long)(seconds + 11644473600LL) * 10000000ULL;
  ft.dwLowDateTime = DWORD(v);
  ft.dwHighDateTime = DWORD(v >> 32);
  return ft;
}

std::vector<uint8_t> NameDer(const X509_NAME* name) {
  unsigned char* p = nullptr;
  // Given a null p, OpenSSL allocates the output itself, so it has to be freed here once copied.
  int n = i2d_X509_NAME(name, &p);
  std::vector<uint8_t> out;
  if (n > 0) out.assign(p, p + n);
  OPENSSL_free(p);
  return out;
}

std::string ObjText(const ASN1_OBJECT* o) {
  char buf[128] = {};
  if (o) OBJ_obj2txt(buf, sizeof(buf), o, 1);
  return buf;
}

// Parses a DER certificate and copies out what contexts need, since the X509 is freed before
// returning. With a null out it only tells whether the bytes parse; otherwise info must be given
// too. Of info, only the version and dates are set here, and MakeContext fills in the pointers.
bool Decode(const std::vector<uint8_t>& der, DecodedCert* out, CERT_INFO* info) {
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, long(der.size()));
  if (!x) return false;
  if (!out) {
    X509_free(x);
    return true;
  }
  const ASN1_INTEGER* serial = X509_get0_serialNumber(x);
  // OpenSSL holds the serial with its highest byte first, so 01 02 03 is kept here as 03 02 01.
  out->serial.assign(serial->data, serial->data + serial->length);
  std::reverse(out->serial.begin(), out->serial.end());  // little-endian, as CryptoAPI keeps it
  out->issuer = NameDer(X509_get_issuer_name(x));
  out->subject = NameDer(X509_get_subject_name(x));
  const X509_ALGOR* sigAlg = nullptr;
  X509_get0_signature(nullptr, &sigAlg, x);
  const ASN1_OBJECT* sigObj = nullptr;
  if (sigAlg) X509_ALGOR_get0(&sigObj, nullptr, nullptr, sigAlg);
  out->sigOid = ObjText(sigObj);
  X509_PUBKEY* pub = X509_get_X509_PUBKEY(x);
  ASN1_OBJECT* keyObj = nullptr;
  X509_ALGOR* keyAlg = nullptr;
  if (pub && X509_PUBKEY_get0_param(&keyObj, nullptr, nullptr, &keyAlg, pub)) {
    out->keyOid = ObjText(keyObj);
    const void* pval = nullptr;
    int ptype = 0;
    X509_ALGOR_get0(nullptr, &ptype, &pval, keyAlg);
    // Only parameters that are an object identifier, such as a named EC curve, are kept, encoded
    // again as DER. An RSA key's NULL parameters leave keyParams empty.
    if (ptype == V_ASN1_OBJECT && pval) {
      unsigned char* q = nullptr;
      int n = i2d_ASN1_OBJECT(static_cast<const ASN1_OBJECT*>(pval), &q);
      if (n > 0) out->keyParams.assign(q, q + n);
      OPENSSL_free(q);
    }
  }
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(x);
  if (bits) out->keyBits.assign(bits->data, bits->data + bits->length);
  // Both sides count versions from zero, so a version 3 certificate gives 2.
  info->dwVersion = DWORD(X509_get_version(x));
  info->NotBefore = ToFileTime(X509_get0_notBefore(x));
  info->NotAfter = ToFileTime(X509_get0_notAfter(x));
  X509_free(x);
  return true;
}

// Builds a context holding one reference, which the receiver gives up through
// CertFreeCertificateContext. The DER is copied and decoded anew each time, so two contexts on one
// certificate share just the record and the store.
PCCERT_CONTEXT MakeContext(StoreObject* store, const std::shared_ptr<StoredCertificate>& cert) {
  auto* c = new ContextObject;
  c->cert = cert;
  c->der = cert->der;
  c->store = store;
  if (store) ++store->references;
  Decode(c->der, &c->decoded, &c->info);
  DecodedCert& d = c->decoded;
  CERT_INFO& i = c->info;
  // The pointers are taken after Decode has made its last assignment; changing one of these
  // vectors later could move its storage and leave info dangling.
  i.SerialNumber = {DWORD(d.serial.size()), d.serial.data()};
  i.SignatureAlgorithm.pszObjId = d.sigOid.data();
  i.Issuer = {DWORD(d.issuer.size()), d.issuer.data()};
  i.Subject = {DWORD(d.subject.size()), d.subject.data()};
  i.SubjectPublicKeyInfo.Algorithm.pszObjId = d.keyOid.data();
  i.SubjectPublicKeyInfo.Algorithm.Parameters = {DWORD(d.keyParams.size()), d.keyParams.data()};
  i.SubjectPublicKeyInfo.PublicKey = {DWORD(d.keyBits.size()), d.keyBits.data(), 0};
  c->context.dwCertEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  c->context.pbCertEncoded = c->der.data();
  c->context.cbCertEncoded = DWORD(c->der.size());
  c->context.pCertInfo = &c->info;
  c->context.hCertStore = store;
  return &c->context;
}

// Position of a context's certificate in its store, or -1.
long IndexOf(std::vector<std::shared_ptr<StoredCertificate>>& certs, const StoredCertificate* cert) {
  // Compares addresses, not contents, so identical certificates added with CERT_STORE_ADD_ALWAYS
  // keep separate positions.
  for (size_t i = 0; i < certs.size(); ++i)
    if (certs[i].get() == cert) return long(i);
  return -1;
}

// Call after the change, with the CertStore mutex still held. Memory stores vanish with their
// StoreObject, so nothing is saved for them.
void Persist(StoreObject* s) {
  if (!s->memory) Stores().Save();
}

// Text of one name entry (by NID) or the first/last usable entry.
std::string NameEntry(const std::vector<uint8_t>& der, int nid) {
  const unsigned char* p = der.data();
  X509_NAME* name = d2i_X509_NAME(nullptr, &p, long(der.size()));
  if (!name) return "";
  std::string out;
  // Searching from -1 starts at the first entry, so when an attribute occurs more than once the
  // first one encoded is used.
  int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index >= 0) {
    ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n > 0) out.assign(reinterpret_cast<char*>(utf8), size_t(n));
    OPENSSL_free(utf8);
  }
  X509_NAME_free(name);
  return out;
}

// Lists the entries in encoded order, as in "C=US, O=Example, CN=host". A type OpenSSL does not
// know is labelled "OID". Both CertFindCertificateInStore and CertGetNameStringA rely on this
// format.
std::string NameText(const std::vector<uint8_t>& der) {
  const unsigned char* p = der.data();
  X509_NAME* name = d2i_X509_NAME(nullptr, &p, long(der.size()));
  if (!name) return "";
  std::string out;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
    int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(e));
    const char* sn = nid != NID_undef ? OBJ_nid2sn(nid) : "OID";
    unsigned char* utf8 = nullptr;
    int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(e));
    if (!out.empty()) out += ", ";
    out += sn;
    out += "=";
    if (n > 0) out.append(reinterpret_cast<char*>(utf8), size_t(n));
    OPENSSL_free(utf8);
  }
  X509_NAME_free(name);
  return out;
}

// HMAC-SHA-256 of the user name under the store's protection secret. The 32-byte result is the
// size AES-256 needs, and a different user or secret gives a key that cannot open the blob.
std::vector<uint8_t> UserKey(const std::string& user) {
  std::vector<uint8_t> secret = Stores().ProtectionSecret();
  unsigned char key[32];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(user.data()),
       user.size(), key, &length);
  return std::vector<uint8_t>(key, key + 32);
}

// Starts each protected blob, so that CryptUnprotectData can turn away other data before it
// derives a key.
const uint8_t kProtectMagic[4] = {'K', 'V', 'D', 'P'};

}  // namespace

// ------------------------------------------------------------------ random

BOOL CryptAcquireContextA(HCRYPTPROV* provider, LPCSTR, LPCSTR, DWORD, DWORD) {
  if (!provider) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *provider = 1;
  return TRUE;
}

// There is nothing to release: the handle given out is the constant 1, which CryptGenRandom only
// tests for being nonzero.
BOOL CryptReleaseContext(HCRYPTPROV, DWORD) { return TRUE; }

BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer) {
  if (!provider || (!buffer && length)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD got = 0;
  // getrandom may deliver fewer bytes than asked, so each round goes on where the last one
  // stopped. A length of zero succeeds without a call, even with a null buffer.
  while (got < length) {
    ssize_t n = getrandom(buffer + got, length - got, 0);
    if (n < 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    got += DWORD(n);
  }
  return TRUE;
}

// ------------------------------------------------------------------ stores

BOOL CertRegisterSystemStore(const void* systemStore, DWORD flags, void*, void*) {
  if (!systemStore) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  // The name arrives as wide text but store keys are built from narrow strings; characters outside
  // ASCII become '?'.
  for (const WCHAR* w = static_cast<const WCHAR*>(systemStore); *w; ++w) name += char(*w < 0x80 ? *w : '?');
  CertStore& stores = Stores();
  std::lock_guard<std::mutex> lock(stores.mutex());
  std::string key = (flags & CERT_SYSTEM_STORE_LOCAL_MACHINE) ? CertStore::MachineStoreKey(name)
                                                              : stores.CurrentUserStoreKey(name);
  stores.Open(key);
  stores.Save();
  return TRUE;
}

HCERTSTORE CertOpenStore(LPCSTR storeProvider, DWORD, HCRYPTPROV, DWORD flags, const void* para) {
  // Provider constants are compared as pointer values, not as text. A memory store belongs to its
  // handle alone and needs neither a key nor the lock.
  if (storeProvider == CERT_STORE_PROV_MEMORY) {
    auto* s = new StoreObject;
    s->memory = true;
    return s;
  }
  if (storeProvider != CERT_STORE_PROV_SYSTEM_A || !para) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = static_cast<const char*>(para);
  CertStore& stores = Stores();
  std::lock_guard<std::mutex> lock(stores.mutex());
  std::string key = (flags & CERT_SYSTEM_STORE_LOCAL_MACHINE) ? CertStore::MachineStoreKey(name)
                                                              : stores.CurrentUserStoreKey(name);
  // The existence checks and the Open below run under one lock, so no other thread can create the
  // store in between. With neither flag, the store is opened whether or not it existed.
  if ((flags & CERT_STORE_OPEN_EXISTING_FLAG) && !stores.Exists(key)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if ((flags & CERT_STORE_CREATE_NEW_FLAG) && stores.Exists(key)) {
    SetLastError(ERROR_FILE_EXISTS);
    return nullptr;
  }
  stores.Open(key);
  auto* s = new StoreObject;
  s->key = key;
  // The restriction belongs to this handle, not to the store: another handle on the same key can
  // still add and delete.
  s->readOnly = (flags & CERT_STORE_READONLY_FLAG) != 0;
  return s;
}

HCERTSTORE CertOpenSystemStoreA(HCRYPTPROV provider, LPCSTR name) {
  return CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, provider, CERT_SYSTEM_STORE_CURRENT_USER, name);
}

BOOL CertCloseStore(HCERTSTORE store, DWORD) {
  if (!store) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Gives up just the handle's reference. Contexts still held keep the StoreObject alive until the
  // last of them is freed.
  ReleaseStore(static_cast<StoreObject*>(store));
  return TRUE;
}

// Pass null to start, then the context returned last. Each step frees previous, so a loop run to
// the end leaves nothing to free, while one left early must free its current context.
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous) {
  auto* s = static_cast<StoreObject*>(store);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  PCCERT_CONTEXT result = nullptr;
  {
    std::lock_guard<std::mutex> lock(Stores().mutex());
    auto& certs = CertsOf(s);
    size_t next = 0;
    if (previous) {
      // The place is found again by record on each call, so certificates added in between do not
      // upset the walk. If the record has been deleted, the walk ends.
      long at = IndexOf(certs, Obj(previous)->cert.get());
      next = at < 0 ? certs.size() : size_t(at + 1);
    }
    if (next < certs.size()) result = MakeContext(s, certs[next]);
  }
  // Freed only now because its record gave the position, and because the new context must take its
  // store reference first: previous may hold the last one when the handle is already closed.
  if (previous) CertFreeCertificateContext(previous);
  if (!result) SetLastError(CRYPT_E_NOT_FOUND);
  return result;
}

BOOL CertAddEncodedCertificateToStore(HCERTSTORE store, DWORD, const BYTE* encoded, DWORD length,
                                      DWORD disposition, PCCERT_CONTEXT* added) {
  auto* s = static_cast<StoreObject*>(store);
  if (added) *added = nullptr;
  if (!s || !encoded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> der(encoded, encoded + length);
  // Checked ahead of the read-only test, so malformed bytes report a bad tag even on a read-only
  // handle.
  if (!Decode(der, nullptr, nullptr)) {
    SetLastError(CRYPT_E_ASN1_BADTAG);
    return FALSE;
  }
  if (s->readOnly) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(Stores().mutex());
  auto& certs = CertsOf(s);
  auto existing = std::find_if(certs.begin(), certs.end(), [&](auto& c) { return c->der == der; });
  std::shared_ptr<StoredCertificate> cert;
  // Equal DER bytes make a duplicate. CERT_STORE_ADD_NEW refuses it,
  // CERT_STORE_ADD_REPLACE_EXISTING clears the old record's properties and uses it,
  // CERT_STORE_ADD_ALWAYS appends a second record, and other dispositions return the existing one
  // unchanged.
  if (existing != certs.end() && disposition != CERT_STORE_ADD_ALWAYS) {
    if (disposition == CERT_STORE_ADD_NEW) {
      SetLastError(CRYPT_E_EXISTS);
      return FALSE;
    }
    if (disposition == CERT_STORE_ADD_REPLACE_EXISTING) (*existing)->properties.clear();
    cert = *existing;
  } else {
    cert = std::make_shared<StoredCertificate>();
    cert->der = der;
    certs.push_back(cert);
    Persist(s);
  }
  if (added) *added = MakeContext(s, cert);
  return TRUE;
}

// Uses up the caller's context whether or not the deletion succeeds. Other contexts on the same
// certificate stay readable, since they share ownership of the record.
BOOL CertDeleteCertificateFromStore(PCCERT_CONTEXT context) {
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ContextObject* c = Obj(context);
  BOOL ok = FALSE;
  if (c->store && c->store->readOnly) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else if (c->store) {
    std::lock_guard<std::mutex> lock(Stores().mutex());
    auto& certs = CertsOf(c->store);
    long at = IndexOf(certs, c->cert.get());
    if (at >= 0) {
      certs.erase(certs.begin() + at);
      Persist(c->store);
      ok = TRUE;
    } else {
      SetLastError(CRYPT_E_NOT_FOUND);
    }
  }
  CertFreeCertificateContext(context);
  return ok;
}

PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD, DWORD, DWORD findType, const void* para,
                                          PCCERT_CONTEXT previous) {
  // Each enumeration step frees the context passed to it, so rejected candidates and the caller's
  // previous need no cleanup here. A match leaves with its one reference, now the caller's.
  PCCERT_CONTEXT c = previous;
  while ((c = CertEnumCertificatesInStore(store, c)) != nullptr) {
    ContextObject* o = Obj(c);
    bool match = false;
    switch (findType) {
      case CERT_FIND_ANY:
        match = true;
        break;
      case CERT_FIND_SUBJECT_STR_A:
      case CERT_FIND_ISSUER_STR_A: {
        std::string text = NameText(findType == CERT_FIND_SUBJECT_STR_A ? o->decoded.subject : o->decoded.issuer);
        const char* want = static_cast<const char*>(para);
        // A substring test that ignores case, run on NameText's output: "cn=exam" finds
        // "CN=Example". A null para matches nothing.
        match = want && strcasestr(text.c_str(), want) != nullptr;
        break;
      }
      case CERT_FIND_SHA1_HASH: {
        auto* blob = static_cast<const CRYPT_HASH_BLOB*>(para);
        unsigned char hash[20];
        SHA1(o->der.data(), o->der.size(), hash);
        match = blob && blob->cbData == 20 && std::memcmp(blob->pbData, hash, 20) == 0;
        break;
      }
      case CERT_FIND_EXISTING: {
        auto other = static_cast<PCCERT_CONTEXT>(para);
        // Compares encoded bytes, not records, so a context from another store can be used to look
        // for its copy here.
        match = other && Obj(other)->der == o->der;
        break;
      }
      default:
        break;
    }
    if (match) return c;
  }
  SetLastError(CRYPT_E_NOT_FOUND);
  return nullptr;
}

BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT context, DWORD propId, void* data, DWORD* size) {
  if (!context || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ContextObject* c = Obj(context);
  std::vector<uint8_t> value;
  // The hash is worked out from the DER on request and not stored, which is why
  // CertSetCertificateContextProperty refuses this id.
  if (propId == CERT_SHA1_HASH_PROP_ID) {
    value.resize(20);
    SHA1(c->der.data(), c->der.size(), value.data());
  } else {
    std::lock_guard<std::mutex> lock(Stores().mutex());
    auto it = c->cert->properties.find(propId);
    if (it == c->cert->properties.end()) {
      SetLastError(CRYPT_E_NOT_FOUND);
      return FALSE;
    }
    // Copied so that the lock is released before the caller's buffer is written.
    value = it->second;
  }
  if (!data) {
    *size = DWORD(value.size());
    return TRUE;
  }
  // For the 20-byte hash, a *size of 10 comes back as 20 with ERROR_MORE_DATA and data untouched;
  // a null data gets the same answer as a success.
  if (*size < value.size()) {
    *size = DWORD(value.size());
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  if (!value.empty()) std::memcpy(data, value.data(), value.size());
  *size = DWORD(value.size());
  return TRUE;
}

BOOL CertSetCertificateContextProperty(PCCERT_CONTEXT context, DWORD propId, DWORD, const void* data) {
  if (!context || propId == CERT_SHA1_HASH_PROP_ID) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ContextObject* c = Obj(context);
  std::lock_guard<std::mutex> lock(Stores().mutex());
  // Null data removes the property. Otherwise data is read as a blob, whatever the id, and its
  // bytes are copied, so the caller keeps its own buffer.
  if (!data) {
    c->cert->properties.erase(propId);
  } else {
    auto* blob = static_cast<const CRYPT_DATA_BLOB*>(data);
    c->cert->properties[propId].assign(blob->pbData, blob->pbData + blob->cbData);
  }
  if (c->store) Persist(c->store);
  return TRUE;
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
  if (!context) return TRUE;
  ContextObject* c = Obj(context);
  // The last release also ends the life of the pointers reached through the context, such as
  // pCertInfo and pbCertEncoded, and may delete a store whose handle is already closed.
  if (--c->references == 0) {
    ReleaseStore(c->store);
    delete c;
  }
  return TRUE;
}

PCCERT_CONTEXT CertDuplicateCertificateContext(PCCERT_CONTEXT context) {
  // Returns the same pointer with one more reference, so each duplicate needs its own
  // CertFreeCertificateContext.
  if (context) ++Obj(context)->references;
  return context;
}

DWORD CertGetNameStringA(PCCERT_CONTEXT context, DWORD type, DWORD flags, void* typePara, LPSTR name,
                         DWORD size) {
  std::string text;
  if (context) {
    ContextObject* c = Obj(context);
    const std::vector<uint8_t>& der = (flags & CERT_NAME_ISSUER_FLAG) ? c->decoded.issuer : c->decoded.subject;
    switch (type) {
      case CERT_NAME_ATTR_TYPE: {
        int nid = typePara ? OBJ_txt2nid(static_cast<const char*>(typePara)) : NID_undef;
        if (nid != NID_undef) text = NameEntry(der, nid);
        break;
      }
      case CERT_NAME_RDN_TYPE:
        text = NameText(der);
        break;
      case CERT_NAME_SIMPLE_DISPLAY_TYPE:
      case CERT_NAME_FRIENDLY_DISPLAY_TYPE:
        // The first attribute with text wins, so the organization is shown only when both common
        // name and organizational unit are absent or empty.
        for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName}) {
          text = NameEntry(der, nid);
          if (!text.empty()) break;
        }
        break;
      default:
        break;
    }
  }
  // Counts include the terminator: "Example" needs 8. With a size of 4 the caller gets "Exa" and a
  // return of 4. A null context acts as an empty name and gives 1.
  if (!name || size == 0) return DWORD(text.size() + 1);
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(name, text.data(), n);
  name[n] = 0;
  return DWORD(n + 1);
}

BOOL CertCompareCertificateName(DWORD, PCERT_NAME_BLOB a, PCERT_NAME_BLOB b) {
  if (!a || !b) return FALSE;
  // Compares the encodings byte for byte, so names that differ only in letter case or string type
  // are unequal. Two empty names are equal without reading their pointers.
  return a->cbData == b->cbData && (a->cbData == 0 || std::memcmp(a->pbData, b->pbData, a->cbData) == 0);
}

// ------------------------------------------------------- data protection

BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR, DATA_BLOB* entropy, void*, void*, DWORD, DATA_BLOB* out) {
  if (!in || !out || (!in->pbData && in->cbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> key = UserKey(Stores().CurrentUser());
  // A fresh nonce per call makes equal inputs give different blobs; GCM depends on a nonce not
  // being reused under the same key.
  uint8_t nonce[12];
  if (getrandom(nonce, sizeof(nonce), 0) != sizeof(nonce)) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // The layout is the mark at 0, the nonce at 4, the tag at 16 and the ciphertext from 32. GCM
  // adds no padding, so 5 bytes of input make a 37-byte blob.
  std::vector<uint8_t> blob(4 + 12 + 16 + in->cbData);
  std::memcpy(blob.data(), kProtectMagic, 4);
  std::memcpy(blob.data() + 4, nonce, 12);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1;
  // A null output buffer feeds the entropy in as authenticated data. It is not stored in the blob,
  // so the caller must supply the same bytes again to unprotect.
  if (ok && entropy && entropy->cbData)
    ok = EVP_EncryptUpdate(ctx, nullptr, &len, entropy->pbData, int(entropy->cbData)) == 1;
  if (ok && in->cbData) ok = EVP_EncryptUpdate(ctx, blob.data() + 32, &len, in->pbData, int(in->cbData)) == 1;
  // Final writes no more ciphertext in GCM but completes the tag, so the tag can be read only
  // after it.
  if (ok) ok = EVP_EncryptFinal_ex(ctx, blob.data() + 32, &len) == 1;
  if (ok) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, blob.data() + 16) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  auto* buffer = AllocateBlob(blob.size());
  if (!buffer) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(buffer, blob.data(), blob.size());
  out->pbData = buffer;
  out->cbData = DWORD(blob.size());
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, void*, void*, DWORD,
                        DATA_BLOB* out) {
  // CryptProtectData does not store its description, so none can be given back.
  if (description) *description = nullptr;
  if (!in || !out || (!in->pbData && in->cbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The length test comes first: it keeps memcmp within the input and stops the subtraction of 32
  // below from wrapping.
  if (in->cbData < 32 || std::memcmp(in->pbData, kProtectMagic, 4) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::vector<uint8_t> key = UserKey(Stores().CurrentUser());
  DWORD plainLength = in->cbData - 32;
  // The extra byte keeps the buffer non-empty when the plaintext has no bytes.
  std::vector<uint8_t> plain(plainLength + 1);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), in->pbData + 4) == 1;
  if (ok && entropy && entropy->cbData)
    ok = EVP_DecryptUpdate(ctx, nullptr, &len, entropy->pbData, int(entropy->cbData)) == 1;
  if (ok && plainLength) ok = EVP_DecryptUpdate(ctx, plain.data(), &len, in->pbData + 32, int(plainLength)) == 1;
  // The tag must be set before Final, which checks it. A different user, other entropy or an
  // altered byte fails there, and the decrypted bytes are not handed out.
  if (ok) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, in->pbData + 16) == 1;
  if (ok) ok = EVP_DecryptFinal_ex(ctx, plain.data() + len, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // An empty plaintext still gets a one-byte allocation, so the caller has a block to free while
  // cbData says 0.
  auto* buffer = AllocateBlob(plainLength ? plainLength : 1);
  if (!buffer) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (plainLength) std::memcpy(buffer, plain.data(), plainLength);
  out->pbData = buffer;
  out->cbData = plainLength;
  return TRUE;
}
