// The station utility's binding to the WAPI protocol library Pellam.dll: it
// is not linked; each binding loads the library from the program's folder
// and looks its export up by name at the moment of the call, calls it and
// hands its result back (0 success, anything else a failure). A missing
// library or export reads as failure (WAPI_BINDING_UNAVAILABLE) for every
// binding, and the outputs are then left as the caller set them. A library
// found once stays loaded until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win32.h"

namespace corvina {

constexpr DWORD WAPI_BINDING_UNAVAILABLE = 1;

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

// Filled by the caller (zeroed first); the library keeps its own copy.
struct _WAPIPROTOCOL_ACCESSAP_CONFIG {
  uint8_t bytes[17112];
};
static_assert(sizeof(_WAPIPROTOCOL_ACCESSAP_CONFIG) == 17112);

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
