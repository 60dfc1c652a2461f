// The outside EAP-FAST method module CiscoEapFast.dll, installed beside the
// station utility:
//
//   [eapfast]
//   folder=C:\Program Files\Korvel   ; where the DLL lies
//   installed=1                      ; 0: the DLL is not there
//   dialog_result=0                  ; what the configuration dialog returns
//                                    ;   (0: the user pressed OK)
//   blob=0A0B0C                      ; the configuration it hands back (hex)
//   xml_result=0                     ; what EapPeerConfigBlob2Xml returns
//   held=0                           ; 1: the dialog stays open for the user
//
// EapPeerInvokeConfigUI (method type, parent, flags, input size and bytes,
// &output size, &output, &error) answers with the scripted result; on
// success the output is a copy of the scripted blob, on failure an error
// record. By default it shows no window and answers at once. Held, it shows
// its dialog (kDialogTitle, owned by the parent's top-level window, which it
// disables meanwhile) on the calling thread and waits there for the user:
// OK (IDOK) gives the scripted answer, Cancel (IDCANCEL) ERROR_CANCELLED.
// The dialog ends only by those buttons: a WM_CLOSE another window posts to
// it leaves it open, as the user's answer can overtake such a message on
// Windows; it goes without an answer only with its process. EapPeerConfigBlob2Xml (flags, method type by value,
// configuration, size, document, &error) writes the method's configuration
// XML into the document (the caller's document record, whose first member is
// its text as a std::string), or fails with the scripted result and an error
// record. Both allocate
// what they return; EapPeerFreeMemory and EapPeerFreeErrorMemory give it
// back, and Outstanding() tells how much a caller has not.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/eaphost.h"
#include "platform/win32/types.h"

namespace sim {

class EapFastMethod : public Component {
 public:
  struct MethodType {  // the EAP host's EAP_METHOD_TYPE
    uint8_t type = 0;
    uint32_t vendorId = 0;
    uint32_t vendorType = 0;
    uint32_t authorId = 0;
  };
  struct Call {
    std::string entry;  // "EapPeerInvokeConfigUI" or "EapPeerConfigBlob2Xml"
    MethodType method;
    DWORD flags = 0;
    HWND parent = nullptr;
    std::vector<uint8_t> input;
    int apartment = 0;  // the caller's COM apartment (sim::ThreadApartment)
  };

  explicit EapFastMethod(Machine& m) : machine_(m) {}
  void Configure(const Description& d) override;

  const std::string& path() const { return path_; }
  void SetInstalled(bool installed);
  static constexpr char kDialogTitle[] = "EAP-FAST Configuration";

  // The dialog's answer: 0 and the configuration, or an error code.
  void SetDialog(DWORD result, std::vector<uint8_t> blob);
  // Whether the dialog stays open until the user answers it.
  void SetHeld(bool held);
  // EapPeerConfigBlob2Xml's result; its XML is made from the configuration.
  void SetXmlResult(DWORD result);
  // The XML EapPeerConfigBlob2Xml writes for a configuration.
  static std::string XmlFor(const std::vector<uint8_t>& config);
  std::vector<Call> Calls();
  // Blocks handed out and not given back yet.
  size_t Outstanding();

 private:
  // The entries, typed as the EAP host's prototypes (platform/win32/eaphost.h).
  static DWORD InvokeConfigUiExport(EAP_METHOD_TYPE* method, HWND parent, DWORD flags, DWORD inSize, const BYTE* in,
                                    DWORD* outSize, BYTE** out, EAP_ERROR** error);
  static DWORD ConfigBlob2XmlExport(DWORD flags, EAP_METHOD_TYPE method, const BYTE* config, DWORD size,
                                    EapXmlDocument* document, EAP_ERROR** error);
  static void FreeMemoryExport(void* memory);
  static void FreeErrorMemoryExport(EAP_ERROR* error);
  void* Allocate(const void* bytes, size_t size);
  void Free(void* block);

  Machine& machine_;
  std::mutex mutex_;
  std::string path_;
  DWORD dialogResult_ = 0;
  std::vector<uint8_t> blob_ = {0x01, 0x00, 0x2B, 0x09};
  DWORD xmlResult_ = 0;
  bool held_ = false;
  std::vector<Call> calls_;
  std::set<void*> outstanding_;
};

}  // namespace sim
