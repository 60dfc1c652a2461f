/*
 * Implements a small COM runtime over the simulated machine. A per-thread count and model record
 * the apartment; CoInitializeEx and CoUninitialize change them, while the security and creation
 * calls refuse to work when the count is 0. Security is kept per process and object creation is
 * passed on to the machine's WMI part.
 */
#include "platform/win32/com.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/sim/Com.h"
#include "platform/sim/Process.h"
#include "platform/sim/Wmi.h"
#include "platform/win32/wmi.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// The calling thread's apartment: how often COM was initialised on it and in
// which concurrency model.
thread_local int t_InitCount = 0;
// Has a meaning only while t_InitCount is above 0; the next first initialisation overwrites it.
thread_local DWORD t_Model = 0;

// 0 stands for a thread that runs outside any simulated process.
uint32_t ProcessId() {
  sim::Process* p = sim::CurrentProcess();
  return p ? p->id : 0;
}

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
  // Only this bit decides the model; other flags are ignored and cannot cause a mode conflict.
  const DWORD model = coInit & COINIT_APARTMENTTHREADED;
  if (t_InitCount > 0) {
    if (model != t_Model) return RPC_E_CHANGED_MODE;
    ++t_InitCount;
    return S_FALSE;
  }
  t_Model = model;
  t_InitCount = 1;
  return S_OK;
}

namespace sim {
// Gives 0 without COM, 1 for multithreaded and 2 for apartment-threaded.
int ThreadApartment() { return t_InitCount == 0 ? 0 : t_Model == COINIT_APARTMENTTHREADED ? 2 : 1; }
}  // namespace sim

void CoUninitialize() {
  if (t_InitCount > 0) --t_InitCount;
}

HRESULT CoInitializeSecurity(PVOID, LONG, PVOID, PVOID, DWORD, DWORD, PVOID, DWORD, PVOID) {
  if (t_InitCount == 0) return CO_E_NOTINITIALIZED;
  return sim::TheMachine().Get<sim::ComRuntime>().SetSecurity(ProcessId()) ? S_OK : RPC_E_TOO_LATE;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (t_InitCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return E_INVALIDARG;  // nothing here aggregates
  if (clsid == CLSID_WbemLocator && (context & CLSCTX_INPROC_SERVER))
    return sim::TheMachine().Get<sim::Wmi>().CreateLocator(iid, object);
  return REGDB_E_CLASSNOTREG;
}

BSTR SysAllocString(const WCHAR* text) {
  if (!text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  // One element more than the text, zeroed by calloc, supplies the terminator: "ab" takes three
  // and copies two.
  auto* out = static_cast<WCHAR*>(std::calloc(n + 1, sizeof(WCHAR)));
  if (out) std::memcpy(out, text, n * sizeof(WCHAR));
  return out;
}

void SysFreeString(BSTR text) { std::free(text); }

void VariantInit(VARIANT* value) {
  if (!value) return;
  value->vt = VT_EMPTY;
  value->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // Only a string variant owns memory. The reset below empties it, so clearing twice does not free
  // the text twice.
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  VariantInit(value);
  return S_OK;
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_INVALIDARG;
  static std::mutex mutex;
  static std::random_device device;
  uint8_t bytes[16];
  {
    // The random device is shared by all threads, so reads from it take turns.
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::memcpy(guid, bytes, sizeof(bytes));
  return S_OK;
}
