/*
 * Reaches the WAPI library at run time: each wrapper gives Call an export name and a function
 * type, and Call forwards the arguments to what Export resolves, or answers with a fixed code.
 * Three helpers build on the wrappers and are meant to run in order: StartWapi initialises and
 * registers the callback, EnumWapiAdapters allocates the adapter records and has them filled,
 * StopWapi frees them and uninitialises. The records and the supported flag belong to the caller.
 * The wrappers report success as 0, whereas StartWapi and EnumWapiAdapters report it as 1.
 */
#include "station/device/WapiBinding.h"

#include <cstdlib>
#include <cstring>

#include "station/device/OsHelpers.h"

namespace corvina {

namespace {

// The export, with the library loaded from the program's folder (never by
// bare name, so a file of that name elsewhere on the search path is not run).
// The reference taken here is kept on purpose: the library stays loaded.
template <class Fn>
Fn Export(const char* name) {
  char path[MAX_PATH];
  if (!PathBesideExecutable("Pellam.dll", path, sizeof path)) return nullptr;
  return ExportAs<Fn>(LoadLibraryA(path), name);
}

// `missing` is what the binding answers without the library or the export:
// the start-up calls read that as a failure, the others as done.
template <class Fn, DWORD missing = WAPI_BINDING_MISSING_OK, class... Args>
DWORD Call(const char* name, Args... args) {
  // Fn is named by the wrapper, while Args are deduced from what it passes. The export is found by
  // its text alone, so nothing checks Fn against the library's real signature: a wrong parameter
  // list or calling convention still compiles and breaks the call at run time.
  Fn fn = Export<Fn>(name);
  // Without the library WapiInitialize yields 1, so StartWapi returns 0;
  // WapiEnumValidWLANAdapterInfo yields 0, so EnumWapiAdapters returns 1 with new records still
  // zeroed by calloc.
  return fn ? fn(args...) : missing;
}

}  // namespace

DWORD WapiInitialize() { return Call<uint32_t (*)(), WAPI_BINDING_MISSING_FAILS>("WAPIAPIInitialize"); }
DWORD WapiUnInitialize() { return Call<uint32_t (*)(), WAPI_BINDING_MISSING_FAILS>("WAPIAPIUnInitialize"); }
DWORD WapiSetIndicateProcCallBack(IndicateProc proc) {
  return Call<uint32_t (*)(IndicateProc), WAPI_BINDING_MISSING_FAILS>("WAPIAPISetIndicateProcCallBack", proc);
}
DWORD WapiEnumValidWLANAdapterInfo(uint32_t* count, _WAPIPROTOCOL_QUERY_ADAPTERINFO* adapters[WAPI_MAX_ADAPTERS]) {
  return Call<uint32_t (*)(uint32_t*, _WAPIPROTOCOL_QUERY_ADAPTERINFO**)>("WAPIAPIEnumValidWLANAdapterInfo", count,
                                                                          adapters);
}
DWORD WapiGetUserSelectAdapterIndex(uint32_t index, uint32_t* adapterType) {
  return Call<uint32_t (*)(uint32_t, uint32_t*)>("WAPIAPIGetUserSelectAdapterIndex", index, adapterType);
}
DWORD WapiLoadX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                  _WAPIPROTOCOL_CERT_STRING* privateKey) {
  return Call<uint32_t (*)(const char*, _WAPIPROTOCOL_CERTIFICATE*, _WAPIPROTOCOL_CERT_STRING*)>(
      "WAPIAPILoadX509UserCertificate", path, certificate, privateKey);
}
DWORD WapiLoadX509ASCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  return Call<uint32_t (*)(const char*, _WAPIPROTOCOL_CERTIFICATE*)>("WAPIAPILoadX509ASCertificate", path,
                                                                       certificate);
}
DWORD WapiSetupX509UserCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate,
                                   _WAPIPROTOCOL_CERT_STRING* privateKey) {
  return Call<uint32_t (*)(const char*, _WAPIPROTOCOL_CERTIFICATE*, _WAPIPROTOCOL_CERT_STRING*)>(
      "WAPIAPISetupX509UserCertificate", path, certificate, privateKey);
}
DWORD WapiSetupX509ASCertificate(const char* path, _WAPIPROTOCOL_CERTIFICATE* certificate) {
  return Call<uint32_t (*)(const char*, _WAPIPROTOCOL_CERTIFICATE*)>("WAPIAPISetupX509ASCertificate", path,
                                                                       certificate);
}
DWORD WapiEnumSystemCertificate(uint32_t* count,
                                _WAPIPROTOCOL_SYSTEM_CERTIFICATE* certificates[WAPI_MAX_SYSTEM_CERTIFICATES]) {
  return Call<uint32_t (*)(uint32_t*, _WAPIPROTOCOL_SYSTEM_CERTIFICATE**)>("WAPIAPIEnumSystemCertificate", count,
                                                                           certificates);
}
DWORD WapiGetCertificateManagerParam(_WAPIPROTOCOL_CERTIFICATE* certificate, _WAPIPROTOCOL_CERT_STRING* serial,
                                     _WAPIPROTOCOL_CERT_STRING* subject, _WAPIPROTOCOL_CERT_STRING* issuer,
                                     uint32_t* isGbw, _WAPIPROTOCOL_CERT_STRING* notBefore,
                                     _WAPIPROTOCOL_CERT_STRING* notAfter) {
  return Call<uint32_t (*)(_WAPIPROTOCOL_CERTIFICATE*, _WAPIPROTOCOL_CERT_STRING*, _WAPIPROTOCOL_CERT_STRING*,
                           _WAPIPROTOCOL_CERT_STRING*, uint32_t*, _WAPIPROTOCOL_CERT_STRING*,
                           _WAPIPROTOCOL_CERT_STRING*)>("WAPIAPIGetCertificateManagerParam", certificate, serial,
                                                        subject, issuer, isGbw, notBefore, notAfter);
}
DWORD WapiDeleteCertificate(uint32_t index) {
  return Call<uint32_t (*)(uint32_t)>("WAPIAPIDeleteCertificate", index);
}
// The export is looked up by exactly this spelling. Changing the quoted text would make the lookup
// fail, and the call would then answer 0 as though it had been carried out.
DWORD WapiAccessUserCancle() { return Call<uint32_t (*)()>("WAPIAPIAccessUserCancle"); }
DWORD WapiDisAssociate() { return Call<uint32_t (*)()>("WAPIAPIDisAssociate"); }
DWORD WapiAcquireAccessAPConfigParam(_WAPIPROTOCOL_ACCESSAP_CONFIG* config) {
  return Call<uint32_t (*)(_WAPIPROTOCOL_ACCESSAP_CONFIG*)>("WAPIAPIAcquireAccessAPConfigParam", config);
}

void WapiIndicateProc(uint32_t, uint32_t, const char*, uint32_t) {}

int StartWapi() {
  if (WapiInitialize() != 0) return 0;
  WapiSetIndicateProcCallBack(&WapiIndicateProc);
  return 1;
}

int EnumWapiAdapters(_WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS]) {
  // Every slot the library may write gets a record: it reports up to 16
  // adapters and is told no capacity.
  for (size_t i = 0; i < WAPI_MAX_ADAPTERS; ++i) {
    // A record from an earlier call is reused without being cleared. If calloc fails midway, the
    // slots already filled stay with the caller until StopWapi releases them.
    if (!slots[i])
      slots[i] = static_cast<_WAPIPROTOCOL_QUERY_ADAPTERINFO*>(std::calloc(1, sizeof(_WAPIPROTOCOL_QUERY_ADAPTERINFO)));
    if (!slots[i]) return 0;
  }
  uint32_t count = 0;
  if (WapiEnumValidWLANAdapterInfo(&count, slots) != 0) return 0;
  uint32_t type = 0;
  WapiGetUserSelectAdapterIndex(0, &type);
  return 1;
}

DWORD StopWapi(_WAPIPROTOCOL_QUERY_ADAPTERINFO* slots[WAPI_MAX_ADAPTERS], int* wapiSupported) {
  for (size_t i = 0; i < WAPI_MAX_ADAPTERS; ++i) {
    // Pairs with the calloc in EnumWapiAdapters and accepts null, so stopping after a partial or
    // absent enumeration works. Nulling the slot lets a second stop pass over it and makes the
    // next enumeration allocate anew.
    std::free(slots[i]);
    slots[i] = nullptr;
  }
  DWORD result = WapiUnInitialize();
  // Cleared whatever WapiUnInitialize answered; the returned code alone tells of a failure, and is
  // 1 when the library is missing.
  if (wapiSupported) *wapiSupported = 0;
  return result;
}

}  // namespace corvina
