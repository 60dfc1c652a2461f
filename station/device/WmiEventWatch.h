// The WMI watch of the adapter's media events, a member of the hidden window.
// The station utility constructs and stops it but never starts it; Start
// subscribes to the driver's message event and NDIS's media-connect event and
// turns them into WM_APP+1 and WM_APP+3.
#pragma once

#include "platform/Afx.h"

namespace corvina {

constexpr UINT UM_WMI_WLAN_MESSAGE = WM_APP + 1;
constexpr UINT UM_WMI_MEDIA_CONNECT = WM_APP + 3;

// The event sink: a plain reference counter that never deletes the sink (its
// owner does), so the service's references do not decide its lifetime.
class CMySink : public IWbemObjectSink {
 public:
  virtual ~CMySink() = default;
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++m_cRef; }
  ULONG Release() override { return --m_cRef; }
  HRESULT Indicate(LONG count, IWbemClassObject** objects) override;
  HRESULT SetStatus(LONG, HRESULT, BSTR, IWbemClassObject*) override { return 0; }

  ULONG m_cRef = 1;
  CString m_EventClass;
  HWND m_hWindow = nullptr;
};

class CWmiEventWatch {
 public:
  CWmiEventWatch();
  ~CWmiEventWatch();
  CWmiEventWatch(const CWmiEventWatch&) = delete;
  CWmiEventWatch& operator=(const CWmiEventWatch&) = delete;

  void SetWindow(HWND window) { m_hWindow = window; }
  void SetEventClasses(const char* first, const char* second);
  // Subscribes both sinks; 1 when at least one subscription holds. Runs on
  // the thread that will later call Stop (it initialises COM there).
  int Start();
  void Stop();
  bool IsRunning() const { return m_bFirstSubscribed || m_bSecondSubscribed; }
  // The hidden window's WM_APP+1 handler.
  static void OnWlanMessageEvent(int* wepKeyError, int firstGenChip);

 private:
  IWbemLocator* m_pLocator = nullptr;
  IWbemServices* m_pServices = nullptr;
  BYTE m_bFirstSubscribed = 0;
  BYTE m_bSecondSubscribed = 0;
  CMySink* m_pFirstSink = nullptr;
  CMySink* m_pSecondSink = nullptr;
  HWND m_hWindow = nullptr;
};

// Whether the media-connect event is held back for the current connect
// record (its WPA, 802.1X, LEAP or CCX handshake reports the link itself).
// The shell installs it; without it every media-connect event is posted.
typedef bool (*MediaConnectFilterProc)();
// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct WmiEventWatchGlobals {
  static constexpr char kProgram[] = "Corvina";
  MediaConnectFilterProc g_pfnSuppressMediaConnect_ = nullptr;
};
AFX_PROCESS_GLOBAL(WmiEventWatchGlobals, g_pfnSuppressMediaConnect)
#define g_pfnSuppressMediaConnect g_pfnSuppressMediaConnect_()

}  // namespace corvina
