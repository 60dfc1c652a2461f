// The COM runtime, the least the station utility's WMI watch needs: apartment
// initialisation per thread, process security, in-process creation of the
// WMI locator, and the text and variant types its objects hand over.
//
// What the stand-in guarantees:
// - CoInitializeEx counts per thread: the first call gives S_OK, later ones
//   S_FALSE; a call asking for the other concurrency model than the thread
//   has gives RPC_E_CHANGED_MODE and counts nothing. Each successful call
//   needs its CoUninitialize; an extra CoUninitialize does nothing.
// - CoInitializeSecurity works once per process, from a thread that has
//   initialised COM (CO_E_NOTINITIALIZED otherwise); later calls give
//   RPC_E_TOO_LATE.
// - CoCreateInstance needs COM initialised on the thread
//   (CO_E_NOTINITIALIZED); it knows the WMI locator (CLSID_WbemLocator,
//   IID_IWbemLocator, CLSCTX_INPROC_SERVER) and nothing else
//   (REGDB_E_CLASSNOTREG); an unknown interface gives E_NOINTERFACE.
// - Strings (BSTR) are zero-terminated UTF-16 allocated by SysAllocString
//   and freed by SysFreeString; VariantClear frees a VT_BSTR variant's text.
#pragma once

#include "platform/win32/types.h"

// A new GUID from the host's random source (version 4); E_INVALIDARG for a
// null pointer. Needs no COM initialisation, as on Windows.
HRESULT CoCreateGuid(GUID* guid);

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define CLSCTX_INPROC_SERVER 0x1u
#define RPC_C_AUTHN_LEVEL_DEFAULT 0u
#define RPC_C_AUTHN_LEVEL_PKT_PRIVACY 6u
#define RPC_C_IMP_LEVEL_IMPERSONATE 3u
#define EOAC_NONE 0u
#define EOAC_SECURE_REFS 2u
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define RPC_E_TOO_LATE ((HRESULT)0x80010119L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)

typedef WCHAR* BSTR;
typedef unsigned short VARTYPE;
#define VT_EMPTY 0
#define VT_NULL 1
#define VT_BSTR 8

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  BSTR bstrVal = nullptr;
};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

extern const IID IID_IUnknown;

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
HRESULT CoInitializeSecurity(PVOID securityDescriptor, LONG authServiceCount, PVOID authServices, PVOID reserved1,
                             DWORD authnLevel, DWORD impLevel, PVOID authList, DWORD capabilities, PVOID reserved3);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

BSTR SysAllocString(const WCHAR* text);
void SysFreeString(BSTR text);
void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);
