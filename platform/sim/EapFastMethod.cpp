/*
 * Plays an EAP method DLL inside the simulated machine: Modules gets four entry points under
 * path_, and each entry finds its instance through the current machine. Configure and the setters
 * script the answers. The two configuration entries log a Call before they answer, then hand out a
 * blob, XML or an error record. mutex_ guards the log and the set of blocks handed out, and is
 * released while a dialog is open. Blocks come from Allocate and go back through Free, which
 * accepts only what Allocate recorded.
 */
#include "platform/sim/EapFastMethod.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sim/Com.h"
#include "platform/sim/Modules.h"
#include "platform/win32/controls.h"
#include "platform/win32/user.h"

namespace sim {

namespace {

// The entries are plain function pointers without a context argument, so the instance has to come
// from the current machine; null when there is none.
EapFastMethod* Self() {
  Machine* m = Machine::Current();
  return m ? &m->Get<EapFastMethod>() : nullptr;
}

constexpr char kErrorRecord[] = "EAP-FAST method error";

INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // The button's id becomes the return value of DialogBoxIndirectParamA, and so the answer
        // InvokeConfigUiExport chooses its result by.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    // Returning TRUE marks the message as handled; otherwise the default dialog procedure would
    // turn it into a Cancel click.
    case WM_CLOSE:
      return TRUE;  // only the buttons answer
  }
  return FALSE;
}

// The method's dialog on the calling thread until the user answers it:
// IDOK or IDCANCEL, or -1 when it could not be shown.
INT_PTR ShowDialog(HWND parent) {
  static const DLGITEMTEMPLATEDATA items[] = {
      {0xFFFF, "Static", "EAP-FAST method settings", WS_VISIBLE, 0, 10, 10, 160, 10},
      {IDOK, "Button", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 66, 34, 50, 14},
      {IDCANCEL, "Button", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 120, 34, 50, 14},
  };
  DLGTEMPLATEDATA dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.cx = 180;
  dialog.cy = 56;
  dialog.caption = EapFastMethod::kDialogTitle;
  dialog.faceName = "MS Shell Dlg";
  dialog.pointSize = 8;
  dialog.items = items;
  dialog.itemCount = static_cast<int>(sizeof items / sizeof items[0]);
  return DialogBoxIndirectParamA(nullptr, &dialog, parent, &DialogProc, 0);
}

EapFastMethod::MethodType MethodOf(const EAP_METHOD_TYPE& t) {
  EapFastMethod::MethodType m;
  m.type = t.eapType.type;
  m.vendorId = t.eapType.dwVendorId;
  m.vendorType = t.eapType.dwVendorType;
  m.authorId = t.dwAuthorId;
  return m;
}

}  // namespace

void EapFastMethod::Configure(const Description& d) {
  std::string folder = "C:\\Program Files\\Korvel";
  bool installed = true;
  if (const Section* s = d.First("eapfast")) {
    if (s->Has("folder")) folder = s->Get("folder");
    installed = s->GetBool("installed", true);
    dialogResult_ = static_cast<DWORD>(s->GetInt("dialog_result", 0));
    xmlResult_ = static_cast<DWORD>(s->GetInt("xml_result", 0));
    held_ = s->GetBool("held", false);
    std::vector<uint8_t> blob;
    // The blob is replaced only when ParseHexBytes succeeds, so text it rejects leaves the default
    // bytes in place.
    if (s->Has("blob") && ParseHexBytes(s->Get("blob"), &blob)) blob_ = blob;
  }
  // One trailing backslash is dropped so that the join below does not double it: "C:\X\" and
  // "C:\X" both give "C:\X\CiscoEapFast.dll".
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  path_ = folder + "\\CiscoEapFast.dll";
  // Comes after path_ is set, because SetInstalled registers or removes the module under that
  // path.
  SetInstalled(installed);
}

void EapFastMethod::SetInstalled(bool installed) {
  Modules& modules = machine_.Get<Modules>();
  if (!installed) {
    modules.RemoveStandIn(path_);
    return;
  }
  modules.RegisterStandIn(path_,
                          {{"EapPeerInvokeConfigUI", &EapFastMethod::InvokeConfigUiExport},
                           {"EapPeerConfigBlob2Xml", &EapFastMethod::ConfigBlob2XmlExport},
                           {"EapPeerFreeMemory", &EapFastMethod::FreeMemoryExport},
                           {"EapPeerFreeErrorMemory", &EapFastMethod::FreeErrorMemoryExport}});
}

void EapFastMethod::SetDialog(DWORD result, std::vector<uint8_t> blob) {
  std::lock_guard<std::mutex> lock(mutex_);
  dialogResult_ = result;
  blob_ = std::move(blob);
}

void EapFastMethod::SetHeld(bool held) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = held;
}

void EapFastMethod::SetXmlResult(DWORD result) {
  std::lock_guard<std::mutex> lock(mutex_);
  xmlResult_ = result;
}

std::string EapFastMethod::XmlFor(const std::vector<uint8_t>& config) {
  std::string hex;
  // Two hex digits and the terminating null; the bytes 0A FF become "0AFF".
  char digits[3];
  for (uint8_t b : config) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    hex += digits;
  }
  return "<Config xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapFast><Blob>" + hex +
         "</Blob></EapFast></Config>";
}

std::vector<EapFastMethod::Call> EapFastMethod::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

size_t EapFastMethod::Outstanding() {
  std::lock_guard<std::mutex> lock(mutex_);
  return outstanding_.size();
}

// Records the copy in outstanding_ without locking, so the caller must already hold mutex_. Free
// is the opposite: it takes the mutex itself and must be called without it.
void* EapFastMethod::Allocate(const void* bytes, size_t size) {
  // An empty blob still gets a block of one byte, so the caller receives a non-null pointer with
  // size 0 and has to give it back like any other.
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  if (size) std::memcpy(block, bytes, size);
  outstanding_.insert(block);
  return block;
}

void EapFastMethod::Free(void* block) {
  if (!block) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Only what the method handed out is freed; anything else is the caller's
  // fault and is left alone, as a heap check would refuse it.
  if (outstanding_.erase(block)) std::free(block);
}

// Works in two locked stages with the dialog between them: the first logs the call and samples
// held_, the second reads the scripted result and allocates. A test can therefore see the call
// while the dialog is open, and a SetDialog made meanwhile still decides the answer, whereas
// SetHeld no longer affects this call.
DWORD EapFastMethod::InvokeConfigUiExport(EAP_METHOD_TYPE* method, HWND parent, DWORD flags, DWORD inSize,
                                          const BYTE* in, DWORD* outSize, BYTE** out, EAP_ERROR** error) {
  EapFastMethod* self = Self();
  if (!self) return ERROR_NOT_READY;
  // Outputs are cleared up front, so a failing call leaves a null blob and size 0 beside its error
  // record.
  if (out) *out = nullptr;
  if (error) *error = nullptr;
  if (outSize) *outSize = 0;
  bool held = false;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    Call call;
    call.entry = "EapPeerInvokeConfigUI";
    call.apartment = ThreadApartment();
    if (method) call.method = MethodOf(*method);
    call.flags = flags;
    call.parent = parent;
    if (in && inSize) call.input.assign(in, in + inSize);
    self->calls_.push_back(std::move(call));
    held = self->held_;
  }
  // The lock is not held while the user thinks: the test reads the calls.
  const INT_PTR answer = held ? ShowDialog(parent) : IDOK;
  std::lock_guard<std::mutex> lock(self->mutex_);
  // ShowDialog's -1, a dialog that could not be shown, falls through to ERROR_NOT_READY. The
  // scripted result counts only for IDOK, which is also the answer assumed when no dialog is held
  // open.
  const DWORD result = answer == IDOK ? self->dialogResult_ : answer == IDCANCEL ? ERROR_CANCELLED : ERROR_NOT_READY;
  if (result != 0) {
    if (error) *error = static_cast<EAP_ERROR*>(self->Allocate(kErrorRecord, sizeof kErrorRecord));
    return result;
  }
  if (out && outSize) {
    *out = static_cast<BYTE*>(self->Allocate(self->blob_.data(), self->blob_.size()));
    *outSize = static_cast<DWORD>(self->blob_.size());
  }
  return 0;
}

// Nothing here waits for a user, so one lock covers the whole call. The logged Call keeps its
// default parent and apartment, as this entry does not fill them in. On a scripted failure the
// document is left untouched.
DWORD EapFastMethod::ConfigBlob2XmlExport(DWORD flags, EAP_METHOD_TYPE method, const BYTE* config, DWORD size,
                                          EapXmlDocument* document, EAP_ERROR** error) {
  EapFastMethod* self = Self();
  if (!self) return ERROR_NOT_READY;
  std::lock_guard<std::mutex> lock(self->mutex_);
  Call call;
  call.entry = "EapPeerConfigBlob2Xml";
  call.method = MethodOf(method);
  call.flags = flags;
  if (config && size) call.input.assign(config, config + size);
  // Copied before the call is moved into the log, since the XML below is built from these bytes.
  const std::vector<uint8_t> input = call.input;
  self->calls_.push_back(std::move(call));
  if (error) *error = nullptr;
  if (self->xmlResult_ != 0) {
    if (error) *error = static_cast<EAP_ERROR*>(self->Allocate(kErrorRecord, sizeof kErrorRecord));
    return self->xmlResult_;
  }
  if (document) document->xml = XmlFor(input);
  return 0;
}

// Both freeing entries end in the same Free, so blobs and error records share one set of
// outstanding blocks.
void EapFastMethod::FreeMemoryExport(void* memory) {
  if (EapFastMethod* self = Self()) self->Free(memory);
}

void EapFastMethod::FreeErrorMemoryExport(EAP_ERROR* error) {
  if (EapFastMethod* self = Self()) self->Free(error);
}

}  // namespace sim
