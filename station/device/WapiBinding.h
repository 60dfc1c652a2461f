// The station utility's binding to the WAPI protocol library Pellam.dll: it
// is not linked; each binding loads the library from the program's folder
// and looks its export up by name at the moment of the call, calls it and
// hands its result back (0 success, anything else a failure). A missing
// library or export reads as failure (WAPI_BINDING_MISSING_FAILS) for the
// three start-up bindings (WapiInitialize, WapiUnInitialize,
// WapiSetIndicateProcCallBack) and as done (WAPI_BINDING_MISSING_OK) for
// all the others, whose outputs are then left as the caller set them. A
// library found once stays loaded until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win32.h"

namespace corvina {

constexpr DWORD WAPI_BINDING_MISSING_FAILS = 1;
constexpr DWORD WAPI_BINDING_MISSING_OK = 0;

#pragma pack(push, 1)
struct _WAPIPROTOCOL_CERTIFICATE {
  uint16_t cer_identify;  // 1 X.509 (DER), 2 GBW
  uint16_t cer_length;
  uint8_t data[8192];
};
static_assert(sizeof(_WAPIPROTOCOL_CERTIFICATE) == 8196);

struct _WAPIPROTOCOL_CERT_STRING {
  uint8_t length;
  uint8_t data[256];  // not zero-terminated
};
static_assert(sizeof(_WAPIPROTOCOL_CERT_STRING) == 257);
#pragma pack(pop)

struct _WAPIPROTOCOL_SYSTEM_CERTIFICATE {
  uint32_t kind;    // 0 X.509, 1 GBW
  uint32_t isUser;  // 1 user certificate, 0 authentication server
  _WAPIPROTOCOL_CERTIFICATE certificate;
  uint8_t privateKeyLength;
  uint8_t privateKey[255];
  uint8_t rest[8464 - 8 - 8196 - 256];
};
static_assert(sizeof(_WAPIPROTOCOL_SYSTEM_CERTIFICATE) == 8464);
static_assert(offsetof(_WAPIPROTOCOL_SYSTEM_CERTIFICATE, certificate) == 8);

struct _WAPIPROTOCOL_QUERY_ADAPTERINFO {
  uint32_t AdapterIndex;
  uint32_t Mtu;
  uint8_t Address[6];
  char Name[256];
  char Desc[256];
  uint8_t Padding[2];
};
static_assert(sizeof(_WAPIPROTOCOL_QUERY_ADAPTERINFO) == 528);
static_assert(offsetof(_WAPIPROTOCOL_QUERY_ADAPTERINFO, Name) == 14);

#pragma pack(push, 1)
// The WAPI information element as a record (16-bit fields little-endian).
struct _WAPIPROTOCOL_WIE {
  uint8_t ElementId;  // 0x44
  uint8_t Length;     // bytes after these two
  uint16_t Version;   // 1
  uint16_t AkmSuiteCount;
  uint8_t Reserved1[2];
  uint32_t AkmSuites[16];
  uint16_t UnicastSuiteCount;
  uint8_t Reserved2[2];
  uint32_t UnicastSuites[16];
  uint32_t MulticastSuite;
  uint16_t Capability;
  uint16_t BkidCount;
  uint8_t Bkids[16][16];
};
static_assert(sizeof(_WAPIPROTOCOL_WIE) == 404);
static_assert(offsetof(_WAPIPROTOCOL_WIE, AkmSuites) == 8);
static_assert(offsetof(_WAPIPROTOCOL_WIE, UnicastSuiteCount) == 72);
static_assert(offsetof(_WAPIPROTOCOL_WIE, UnicastSuites) == 76);
static_assert(offsetof(_WAPIPROTOCOL_WIE, MulticastSuite) == 140);
static_assert(offsetof(_WAPIPROTOCOL_WIE, Bkids) == 148);

// The WAPI suite 00-14-72 type 1, as the element's suite fields hold it.
constexpr uint32_t WAPI_SUITE = 0x00147201;

// Filled by the caller (zeroed first); the library keeps its own copy. The
// pre-shared-key fields and the certificate fields overlay one another from
// byte 460: the mode says which are meant.
struct _WAPIPROTOCOL_ACCESSAP_CONFIG {
  uint32_t Mode;  // 0 open, 1 WAPI pre-shared key, 2 WAPI certificate
  uint32_t SsidLength;
  uint8_t Ssid[32];
  uint8_t Bssid[6];
  uint8_t Reserved1[2];
  _WAPIPROTOCOL_WIE Wie;
  uint32_t Infrastructure;  // 1 infrastructure, 0 ad hoc
  // The station writes the adapter's DSConfig (kHz); the library reads it
  // as the channel only for an ad hoc record.
  uint32_t Frequency;
  union {
    struct {
      uint32_t KeyKind;  // 0 text, 1 hexadecimal
      char Key[128];     // zero-terminated
    } Psk;
    _WAPIPROTOCOL_CERTIFICATE UserCertificate;
  };
  _WAPIPROTOCOL_CERT_STRING UserPrivateKey;
  uint8_t Reserved2[3];
  _WAPIPROTOCOL_CERTIFICATE AsCertificate;
};
#pragma pack(pop)
static_assert(sizeof(_WAPIPROTOCOL_ACCESSAP_CONFIG) == 17112);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, Ssid) == 8);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, Bssid) == 40);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, Wie) == 48);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, Infrastructure) == 452);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, Frequency) == 456);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, Psk) == 460);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, UserCertificate) == 460);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, UserPrivateKey) == 8656);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, AsCertificate) == 8916);

// Progress (kind 0) and error (kind 1) reports, called from the library's
// worker threads.
typedef void (*IndicateProc)(uint32_t kind, uint32_t code, const char* text, uint32_t length);

// The library may report up to this many adapters and takes no capacity:
// callers of the enumeration offer this many slots.
constexpr size_t WAPI_MAX_ADAPTERS = 16;
constexpr size_t WAPI_MAX_SYSTEM_CERTIFICATES = 32;

DWORD WapiInitialize();
DWORD WapiUnInitialize();
DWORD WapiSetIndicateProcCallBack(IndicateProc proc);
DWORD WapiEnumValidWLANAdapterInfo(uint32_t* count, _WAPIPROTOCOL_QUERY_ADAPTERINFO* adapters[WAPI_MAX_ADAPTERS]);
DWORD WapiGetUserSelectAdapterIndex(uint32_t index, uint32_t* adapterType);
DWORD WapiLoadX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                  _WAPIPROTOCOL_CERT_STRING* privateKey);
DWORD WapiLoadX509ASCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate);
DWORD WapiSetupX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                   _WAPIPROTOCOL_CERT_STRING* privateKey);
DWORD WapiSetupX509ASCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate);
DWORD WapiEnumSystemCertificate(uint32_t* count,
                                _WAPIPROTOCOL_SYSTEM_CERTIFICATE* certificates[WAPI_MAX_SYSTEM_CERTIFICATES]);
DWORD WapiGetCertificateManagerParam(_WAPIPROTOCOL_CERTIFICATE* certificate, _WAPIPROTOCOL_CERT_STRING* serial,
                                     _WAPIPROTOCOL_CERT_STRING* subject, _WAPIPROTOCOL_CERT_STRING* issuer,
                                     uint32_t* isGbw, _WAPIPROTOCOL_CERT_STRING* notBefore,
                                     _WAPIPROTOCOL_CERT_STRING* notAfter);
DWORD WapiDeleteCertificate(uint32_t index);
DWORD WapiAccessUserCancle();
DWORD WapiDisAssociate();
DWORD WapiAcquireAccessAPConfigParam(_WAPIPROTOCOL_ACCESSAP_CONFIG* config);

// The start and stop sequence the system carries. `slots` is the hidden
// window's array of adapter records, null until EnumWapiAdapters fills it.
void WapiIndicateProc(uint32_t kind, uint32_t code, const char* text, uint32_t length);
int StartWapi();
int EnumWapiAdapters(_WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS]);
// Frees the records, uninitialises the library and clears *wapiSupported.
DWORD StopWapi(_WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS], int* wapiSupported);

}  // namespace corvina
