// The EAP host's method-module interface (eaptypes and eapmethodpeerapis
// shapes): the records an EAP method module takes and the prototypes of the
// entries a program looks up in it by name.
//
// What the stand-in guarantees: the simulated EAP methods export these
// entries with exactly these types, so a program that calls through the
// prototypes below calls each entry as it was defined.
#pragma once

#include <string>

#include "platform/win32/types.h"

// EAP method identification as the EAP host passes it.
struct EAP_TYPE {
  BYTE type;
  DWORD dwVendorId;
  DWORD dwVendorType;
};
struct EAP_METHOD_TYPE {
  EAP_TYPE eapType;
  DWORD dwAuthorId;
};
// An error a method reports; given back with EapPeerFreeErrorMemory.
struct EAP_ERROR;

// The XML document EapPeerConfigBlob2Xml fills (in place of the host's DOM
// document): its text is what the method wrote.
struct EapXmlDocument {
  std::string xml;
};

typedef DWORD (*EapPeerInvokeConfigUIFn)(EAP_METHOD_TYPE* methodType, HWND parent, DWORD flags, DWORD inSize,
                                         const BYTE* in, DWORD* outSize, BYTE** out, EAP_ERROR** error);
typedef DWORD (*EapPeerConfigBlob2XmlFn)(DWORD flags, EAP_METHOD_TYPE methodType, const BYTE* config,
                                         DWORD configSize, EapXmlDocument* document, EAP_ERROR** error);
typedef void (*EapPeerFreeMemoryFn)(void* memory);
typedef void (*EapPeerFreeErrorMemoryFn)(EAP_ERROR* error);
