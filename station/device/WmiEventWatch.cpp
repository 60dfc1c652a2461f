#include "station/device/WmiEventWatch.h"

#include <cstring>

namespace corvina {

MediaConnectFilterProc g_pfnSuppressMediaConnect = nullptr;

namespace {

void SinkProc(void* context, const char* className) {
  const char* classes[1] = {className};
  static_cast<CMySink*>(context)->Indicate(1, classes);
}

}  // namespace

HRESULT CMySink::Indicate(LONG count, const char* const* classes) {
  for (LONG i = 0; i < count; ++i) {
    const char* name = classes[i];
    if (!name) break;  // no "__CLASS": the rest of the batch is skipped
    if (std::strcmp(name, "KvWLANMessageEvent") == 0) {
      PostMessageA(m_hWindow, WM_APP + 1, 0, 0);
    } else if (std::strcmp(name, "MSNdis_StatusMediaConnect") == 0) {
      if (!g_pfnSuppressMediaConnect || !g_pfnSuppressMediaConnect()) PostMessageA(m_hWindow, WM_APP + 3, 0, 0);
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
  if (!m_pFirstSink || !m_pSecondSink) return 0;
  m_pFirstSink->m_hWindow = m_hWindow;
  m_pSecondSink->m_hWindow = m_hWindow;
  if (IsWindow(m_hWindow)) {
    m_bFirstSubscribed = WmiExecNotificationQueryAsync("ROOT\\WMI", "WQL", "SELECT * FROM KvWLANMessageEvent", SinkProc,
                                                       m_pFirstSink, &m_FirstCookie) == S_OK;
    m_bSecondSubscribed = WmiExecNotificationQueryAsync("ROOT\\WMI", "WQL", "SELECT * FROM MSNdis_StatusMediaConnect",
                                                        SinkProc, m_pSecondSink, &m_SecondCookie) == S_OK;
  }
  return IsRunning() ? 1 : 0;
}

void CWmiEventWatch::Stop() {
  if (m_bFirstSubscribed) {
    WmiCancelAsyncCall(m_FirstCookie);
    m_pFirstSink->Release();
    m_bFirstSubscribed = 0;
  }
  if (m_bSecondSubscribed) {
    WmiCancelAsyncCall(m_SecondCookie);
    m_pSecondSink->Release();
    m_bSecondSubscribed = 0;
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
