// CryptoAPI-shaped calls: the random generator, certificate stores and
// per-user data protection.
//
// Stand-in guarantees:
// - CryptGenRandom draws from the host's cryptographic generator (getrandom).
// - System stores ("MY", "ROOT", "WAPICertificateStore", any name) belong to
//   the current simulated process's user (CERT_SYSTEM_STORE_CURRENT_USER,
//   the default of CertOpenSystemStoreA) or to the machine
//   (CERT_SYSTEM_STORE_LOCAL_MACHINE); they persist in the machine's folder.
//   Opening a system store that does not exist creates it, as on Windows,
//   unless CERT_STORE_OPEN_EXISTING_FLAG is given.
// - Certificates are decoded as X.509 DER; undecodable bytes are refused with
//   CRYPT_E_ASN1_BADTAG. Certificates are equal when their DER bytes are.
// - Store order is the order of addition.
// - CryptProtectData output can be undone by CryptUnprotectData only for the
//   same simulated user on the same machine; any other user, or a changed
//   byte, fails with ERROR_INVALID_DATA. Output buffers come from LocalAlloc
//   and are freed with LocalFree.
#pragma once

#include "platform/win32/types.h"

typedef ULONG_PTR HCRYPTPROV;
typedef void* HCERTSTORE;

#define PROV_RSA_FULL 1
#define CRYPT_VERIFYCONTEXT 0xF0000000u

#define X509_ASN_ENCODING 0x00000001u
#define PKCS_7_ASN_ENCODING 0x00010000u

#define CERT_STORE_PROV_MEMORY ((LPCSTR)2)
#define CERT_STORE_PROV_SYSTEM_A ((LPCSTR)9)
#define CERT_STORE_PROV_SYSTEM CERT_STORE_PROV_SYSTEM_A
#define CERT_SYSTEM_STORE_CURRENT_USER (1u << 16)
#define CERT_SYSTEM_STORE_LOCAL_MACHINE (2u << 16)
#define CERT_STORE_CREATE_NEW_FLAG 0x00002000u
#define CERT_STORE_OPEN_EXISTING_FLAG 0x00004000u
#define CERT_STORE_READONLY_FLAG 0x00008000u
#define CERT_CLOSE_STORE_FORCE_FLAG 0x00000001u
#define CERT_CLOSE_STORE_CHECK_FLAG 0x00000002u

#define CERT_STORE_ADD_NEW 1
#define CERT_STORE_ADD_USE_EXISTING 2
#define CERT_STORE_ADD_REPLACE_EXISTING 3
#define CERT_STORE_ADD_ALWAYS 4

#define CERT_FIND_ANY 0u
#define CERT_FIND_SHA1_HASH (1u << 16)
#define CERT_FIND_HASH CERT_FIND_SHA1_HASH
#define CERT_FIND_ISSUER_STR_A ((7u << 16) | 4u)
#define CERT_FIND_SUBJECT_STR_A ((7u << 16) | 7u)
#define CERT_FIND_EXISTING (13u << 16)

#define CERT_KEY_PROV_INFO_PROP_ID 2u
#define CERT_SHA1_HASH_PROP_ID 3u
#define CERT_HASH_PROP_ID CERT_SHA1_HASH_PROP_ID
#define CERT_FRIENDLY_NAME_PROP_ID 11u

#define CERT_NAME_RDN_TYPE 2u
#define CERT_NAME_ATTR_TYPE 3u
#define CERT_NAME_SIMPLE_DISPLAY_TYPE 4u
#define CERT_NAME_FRIENDLY_DISPLAY_TYPE 5u
#define CERT_NAME_ISSUER_FLAG 0x1u

#define szOID_COMMON_NAME "2.5.4.3"
#define szOID_ORGANIZATION_NAME "2.5.4.10"
#define szOID_ORGANIZATIONAL_UNIT_NAME "2.5.4.11"

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u

#define CRYPT_E_NOT_FOUND ((DWORD)0x80092004L)
#define CRYPT_E_EXISTS ((DWORD)0x80092005L)
#define CRYPT_E_ASN1_BADTAG ((DWORD)0x8009310BL)
#define E_ACCESSDENIED_CRYPT ((DWORD)0x80070005L)

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} CRYPT_INTEGER_BLOB, *PCRYPT_INTEGER_BLOB, CERT_NAME_BLOB, *PCERT_NAME_BLOB, CRYPT_OBJID_BLOB, CRYPT_DATA_BLOB,
    *PCRYPT_DATA_BLOB, CRYPT_HASH_BLOB, DATA_BLOB, *PDATA_BLOB;

typedef struct _CRYPT_BIT_BLOB {
  DWORD cbData;
  BYTE* pbData;
  DWORD cUnusedBits;
} CRYPT_BIT_BLOB;

typedef struct _CRYPT_ALGORITHM_IDENTIFIER {
  LPSTR pszObjId;
  CRYPT_OBJID_BLOB Parameters;
} CRYPT_ALGORITHM_IDENTIFIER;

typedef struct _CERT_PUBLIC_KEY_INFO {
  CRYPT_ALGORITHM_IDENTIFIER Algorithm;
  CRYPT_BIT_BLOB PublicKey;
} CERT_PUBLIC_KEY_INFO;

typedef struct _CERT_INFO {
  DWORD dwVersion;                 // 0 v1, 1 v2, 2 v3
  CRYPT_INTEGER_BLOB SerialNumber;  // little-endian, as on Windows
  CRYPT_ALGORITHM_IDENTIFIER SignatureAlgorithm;
  CERT_NAME_BLOB Issuer;  // DER of the name
  FILETIME NotBefore;     // UTC
  FILETIME NotAfter;
  CERT_NAME_BLOB Subject;
  CERT_PUBLIC_KEY_INFO SubjectPublicKeyInfo;
  CRYPT_BIT_BLOB IssuerUniqueId;
  CRYPT_BIT_BLOB SubjectUniqueId;
  DWORD cExtension;
  void* rgExtension;
} CERT_INFO, *PCERT_INFO;

typedef struct _CERT_CONTEXT {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  PCERT_INFO pCertInfo;
  HCERTSTORE hCertStore;
} CERT_CONTEXT, *PCERT_CONTEXT;
typedef const CERT_CONTEXT* PCCERT_CONTEXT;

// Random bytes. The context is a token; any provider type is accepted.
BOOL CryptAcquireContextA(HCRYPTPROV* provider, LPCSTR container, LPCSTR providerName, DWORD type, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);
BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer);

// `systemStore` is a UTF-16 name (WCHAR*), as on Windows; flags choose the
// location (CERT_SYSTEM_STORE_CURRENT_USER or _LOCAL_MACHINE).
BOOL CertRegisterSystemStore(const void* systemStore, DWORD flags, void* storeInfo, void* reserved);
// The current user's system store of that name (created when missing).
HCERTSTORE CertOpenSystemStoreA(HCRYPTPROV provider, LPCSTR name);
// CERT_STORE_PROV_SYSTEM_A (para: ANSI name, flags: location and open
// flags) and CERT_STORE_PROV_MEMORY (an empty store that lives until closed).
HCERTSTORE CertOpenStore(LPCSTR storeProvider, DWORD encoding, HCRYPTPROV provider, DWORD flags, const void* para);
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);

// Frees `previous`; null at the end (GetLastError CRYPT_E_NOT_FOUND).
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous);
// FALSE with CRYPT_E_ASN1_BADTAG for bytes that are no certificate, with
// CRYPT_E_EXISTS for CERT_STORE_ADD_NEW of a present certificate,
// ERROR_ACCESS_DENIED for a read-only store.
BOOL CertAddEncodedCertificateToStore(HCERTSTORE store, DWORD encoding, const BYTE* encoded, DWORD length,
                                      DWORD disposition, PCCERT_CONTEXT* added);
// Always frees the context; FALSE (CRYPT_E_NOT_FOUND) when it is no longer in its store.
BOOL CertDeleteCertificateFromStore(PCCERT_CONTEXT context);
// CERT_FIND_ANY, CERT_FIND_SUBJECT_STR_A / CERT_FIND_ISSUER_STR_A (a
// case-insensitive substring of the name's text, para: const char*),
// CERT_FIND_SHA1_HASH (para: CRYPT_HASH_BLOB*), CERT_FIND_EXISTING (para:
// PCCERT_CONTEXT). Frees `previous`.
PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD encoding, DWORD findFlags, DWORD findType,
                                          const void* para, PCCERT_CONTEXT previous);
// Properties travel with the certificate in its store. CERT_SHA1_HASH_PROP_ID
// is computed from the DER. Size protocol as on Windows (null buffer asks the
// size; ERROR_MORE_DATA when too small; CRYPT_E_NOT_FOUND when unset).
BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT context, DWORD propId, void* data, DWORD* size);
// data: CRYPT_DATA_BLOB* (null removes the property).
BOOL CertSetCertificateContextProperty(PCCERT_CONTEXT context, DWORD propId, DWORD flags, const void* data);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context);
PCCERT_CONTEXT CertDuplicateCertificateContext(PCCERT_CONTEXT context);
// CERT_NAME_SIMPLE_DISPLAY_TYPE / _FRIENDLY_DISPLAY_TYPE: the common name,
// else the first organisational unit / organisation / first entry;
// CERT_NAME_ATTR_TYPE: the entry of the OID in typePara (const char*);
// CERT_NAME_RDN_TYPE: "CN=..., O=..." form. Returns the characters written
// including the NUL (1 for an empty text); with a null buffer the size needed.
DWORD CertGetNameStringA(PCCERT_CONTEXT context, DWORD type, DWORD flags, void* typePara, LPSTR name,
                         DWORD size);
// TRUE when the two DER names are equal.
BOOL CertCompareCertificateName(DWORD encoding, PCERT_NAME_BLOB a, PCERT_NAME_BLOB b);

// User-scope protection (see above). description, entropy, prompt optional.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, void* reserved, void* prompt,
                      DWORD flags, DATA_BLOB* out);
BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, void* reserved, void* prompt,
                        DWORD flags, DATA_BLOB* out);
