/*
 * Runs two asynchronous WMI queries in ROOT\WMI and turns each matching event into a message
 * posted to one window. Start connects to the service, hands the window to both sinks and
 * subscribes them; the service then calls Indicate on a sink, which reads the event's class and
 * posts. Stop cancels the queries before it releases the connection and deletes the sinks, so an
 * object that was stopped cannot be started again.
 */
#include "station/device/WmiEventWatch.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace corvina {

namespace {

// Debug texts are formatted and dropped.
template <class... Args>
void DebugText(const char* format, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
}

// A UTF-16 copy of an ASCII text, for the service's BSTR arguments.
struct Wide {
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended. The pointer
  // from get() points into chars, so the Wide has to outlive the call it is passed to.
  explicit Wide(const char* text) {
    for (; *text; ++text) chars.push_back(static_cast<WCHAR>(static_cast<unsigned char>(*text)));
    chars.push_back(0);
  }
  BSTR get() { return chars.data(); }
  std::u16string chars;
};

// A value that is not a string, or is a null one, gives an empty text, which matches no event
// class in Indicate.
std::string ClassText(const VARIANT& v) {
  std::string out;
  if (v.vt != VT_BSTR || !v.bstrVal) return out;
  for (const WCHAR* c = v.bstrVal; *c; ++c) out.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return out;
}

}  // namespace

HRESULT CMySink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IWbemObjectSink) {
    *object = static_cast<IWbemObjectSink*>(this);
    // COM expects a returned interface to carry its own reference, which the caller gives back
    // with Release.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CMySink::Indicate(LONG count, IWbemClassObject** objects) {
  // A null array skips the loop, and a null entry ends it.
  for (LONG i = 0; objects && i < count; ++i) {
    if (!objects[i]) break;
    VARIANT value;
    VariantInit(&value);
    if (FAILED(objects[i]->Get(u"__CLASS", 0, &value, nullptr, nullptr))) {
      DebugText("Failed to get __CLASS from event.\n");
      break;  // the rest of the batch is skipped
    }
    // The name is copied out first, because VariantClear frees the string it was read from.
    const std::string name = ClassText(value);
    VariantClear(&value);
    // The class of the delivered object decides the message; the sink's m_EventClass plays no
    // part, so either sink could handle either event.
    if (name == "KvWLANMessageEvent") {
      // Posting returns without waiting for the window's thread, so the service's delivery is not
      // held up by it.
      PostMessageA(m_hWindow, UM_WMI_WLAN_MESSAGE, 0, 0);
    } else if (name == "MSNdis_StatusMediaConnect") {
      if (!g_pfnSuppressMediaConnect || !g_pfnSuppressMediaConnect()) PostMessageA(m_hWindow, UM_WMI_MEDIA_CONNECT, 0, 0);
    }
  }
  return 0;
}

CWmiEventWatch::CWmiEventWatch() : m_pFirstSink(new CMySink()), m_pSecondSink(new CMySink()) {}

CWmiEventWatch::~CWmiEventWatch() { Stop(); }

void CWmiEventWatch::SetEventClasses(const char* first, const char* second) {
  if (m_pFirstSink) m_pFirstSink->m_EventClass = first ? first : "";
  if (m_pSecondSink) m_pSecondSink->m_EventClass = second ? second : "";
}

int CWmiEventWatch::Start() {
  // Started twice, or after Stop gave the sinks back: nothing more to do.
  if (IsRunning()) return 1;
  if (!m_pFirstSink || !m_pSecondSink) return 0;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) {
    DebugText("CoInitializeEx() failed - returned 0x%x", static_cast<unsigned>(hr));
    return 0;
  }
  hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY, RPC_C_IMP_LEVEL_IMPERSONATE,
                            nullptr, EOAC_SECURE_REFS, nullptr);
  // Not fatal: security can be set only once per process, so this call also fails when something
  // else has already set it.
  if (FAILED(hr)) DebugText("CoInitializeSecurity() failed - returned 0x%x", static_cast<unsigned>(hr));

  hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                        reinterpret_cast<void**>(&m_pLocator));
  if (FAILED(hr)) {
    DebugText("CoCreateInstance() failed - returned 0x%x\n", static_cast<unsigned>(hr));
    m_pLocator = nullptr;
  } else {
    Wide nameSpace("ROOT\\WMI");
    hr = m_pLocator->ConnectServer(nameSpace.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &m_pServices);
    if (FAILED(hr)) {
      DebugText("Could not connect to server - error 0x%x\n", static_cast<unsigned>(hr));
      m_pServices = nullptr;
    }
  }

  // The sinks get the window as it is now; a SetWindow after this point does not reach them.
  m_pFirstSink->m_hWindow = m_hWindow;
  m_pSecondSink->m_hWindow = m_hWindow;
  if (m_pServices) {
    Wide language("WQL");
    // Without a live window there is nobody to post to, so the query is not made. If neither
    // subscription is made, Start ends in the failure path below.
    if (IsWindow(m_pFirstSink->m_hWindow)) {
      Wide query("SELECT * FROM KvWLANMessageEvent");
      m_bFirstSubscribed =
          SUCCEEDED(m_pServices->ExecNotificationQueryAsync(language.get(), query.get(), 0, nullptr, m_pFirstSink));
    }
    if (IsWindow(m_pSecondSink->m_hWindow)) {
      Wide query("SELECT * FROM MSNdis_StatusMediaConnect");
      m_bSecondSubscribed =
          SUCCEEDED(m_pServices->ExecNotificationQueryAsync(language.get(), query.get(), 0, nullptr, m_pSecondSink));
    }
  }
  if (IsRunning()) return 1;

  DebugText("Unable to execute the event query\n");
  // Nothing subscribed: what was obtained goes back with the apartment, so
  // that a failed start leaves no reference behind.
  if (m_pServices) m_pServices->Release();
  m_pServices = nullptr;
  if (m_pLocator) m_pLocator->Release();
  m_pLocator = nullptr;
  CoUninitialize();
  return 0;
}

// May be called without a Start, or twice: the flags then skip the COM part, and deleting a null
// sink does nothing.
void CWmiEventWatch::Stop() {
  const bool any = IsRunning();
  if (m_bFirstSubscribed) {
    // The query is cancelled while m_pServices is still held. The sink's Release only lowers its
    // count; the memory goes with the delete at the end.
    m_pServices->CancelAsyncCall(m_pFirstSink);
    m_pFirstSink->Release();
    m_bFirstSubscribed = 0;
  }
  if (m_bSecondSubscribed) {
    m_pServices->CancelAsyncCall(m_pSecondSink);
    m_pSecondSink->Release();
    m_bSecondSubscribed = 0;
  }
  if (any) {
    if (m_pServices) m_pServices->Release();
    m_pServices = nullptr;
    if (m_pLocator) m_pLocator->Release();
    m_pLocator = nullptr;
    CoUninitialize();
  }
  delete m_pFirstSink;
  m_pFirstSink = nullptr;
  delete m_pSecondSink;
  m_pSecondSink = nullptr;
}

void CWmiEventWatch::OnWlanMessageEvent(int* wepKeyError, int firstGenChip) {
  if (!firstGenChip && wepKeyError) *wepKeyError = 0;
}

}  // namespace corvina
