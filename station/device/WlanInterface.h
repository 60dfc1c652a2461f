// The station utility's one handle on the Native WiFi service for the adapter
// it manages: the WLAN client, the interface record and the sub-objects that
// talk to Native WiFi and the driver. A member of the hidden window.
//
// For 15 seconds after each marked connect (the connect quiet window) every
// Native WiFi query of this object and its profile manager returns at once
// with success and default outputs, so that the service is not disturbed
// while it associates.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"
#include "station/device/NdisTypes.h"
#include "station/device/StationProfile.h"
#include "station/device/WlanProfileXml.h"

namespace corvina {

// Appends one Native WiFi entry, converted, to a list in the driver's layout
// (count, then entries) at *end, the offset after the last entry, and moves
// *end past it; an entry that would pass the end of the buffer is left out
// and the count stays as it was.
void ConvertBssEntry(const WLAN_BSS_ENTRY& entry, BYTE* buffer, DWORD size, size_t* end);

class CWlanConnector;
class CPrivateOidAccess;
class CWlanNotifier;
class CWlanProfileXmlBuilder;
class CWlanProfileManager;
class CIhvControl;

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct WlanInterfaceGlobals {
  static constexpr char kProgram[] = "Corvina";
  // Seconds (C run-time time) of the last WlanConnect. Written on the UI
  // thread, read by the scan worker too.
  std::atomic<int64_t> g_LastConnectTime_{0};
};
AFX_PROCESS_GLOBAL(WlanInterfaceGlobals, g_LastConnectTime)
#define g_LastConnectTime g_LastConnectTime_()
constexpr int64_t kConnectQuietSeconds = 15;
bool IsInConnectQuietWindow();

// The argument of CWlanInterface::Connect.
struct _CONNECT_REQUEST {
  int WpsFlag;
  _STATION_PROFILE* Profile;
  int AdhocInScan;
  HMODULE* CertManager;
  HMODULE* EapModule;
};

class CWlanInterface {
 public:
  CWlanInterface();
  ~CWlanInterface();
  CWlanInterface(const CWlanInterface&) = delete;
  CWlanInterface& operator=(const CWlanInterface&) = delete;

  // Opens the client afresh, finds the interface whose description is the
  // adapter's name and creates the sub-objects; returns the enumeration's
  // result.
  DWORD Attach(const char* adapterName, HWND notifyWindow = nullptr, int allUsers = 1);
  void Detach();
  int IsAutoConfigAvailable() const { return m_bAutoConfigAvailable; }

  // Queries: each returns the Native WiFi result (0 success) and leaves its
  // outputs untouched on failure and in the quiet window.
  DWORD IsConnected(int* connected);
  DWORD GetCurrentSsid(NDIS_802_11_SSID* ssid);
  DWORD GetCurrentBssid(BYTE bssid[6]);
  DWORD GetBssType(int* mode);
  DWORD GetChannel(int* channel);
  DWORD GetRadioState(int* softwareOn, int* hardwareOn);
  DWORD GetAuthAlgorithm(int* algorithm);
  DWORD GetCipherAlgorithm(int* algorithm);
  DWORD IsOneXEnabled(int* enabled);
  DWORD GetConnectionBssType(int* type);
  DWORD IsInfrastructure(int* infrastructure);
  DWORD GetConnectionMode(int* mode);
  DWORD GetProfileName(WCHAR* name);  // 256 characters
  int SupportsAdhocWpa2Psk();
  DWORD IsAutoConfigEnabled(int* enabled);
  DWORD SetAutoConfig(int enabled);
  DWORD SetBackgroundScan(int enabled);
  DWORD GetRssi(LONG* rssi);
  DWORD GetCurrentPhy(int* phyType, int* phyIndex);
  int HasMulticastReceive();
  DWORD GetOneXState(int* enabled) { return IsOneXEnabled(enabled); }

  DWORD Scan();
  DWORD Disconnect();
  DWORD SetRadio(int on);
  // Fills `buffer` (size bytes, at most 65536 used) in the
  // NDIS_802_11_BSSID_LIST_EX layout; entries that would not fit are left out.
  static DWORD GetBssList(HANDLE* client, const GUID* iface, BYTE* buffer, DWORD size = 65536);
  DWORD GetBssList(BYTE* buffer, DWORD size) { return GetBssList(&m_hClient, &m_Interface.InterfaceGuid, buffer, size); }
  DWORD Connect(_CONNECT_REQUEST request);
  void OnConnectionComplete(int profileMode);
  int GetConnectProgress();
  DWORD Is5GHzSupported(int* supported);
  DWORD Supports5GHz(int* supported) { return Is5GHzSupported(supported); }
  BOOL QueryStatistics(BYTE* statistics, ULONGLONG* counter);
  BOOL FlushBssList();
  // The channel of a centre frequency in kHz; -1 when not in the table.
  static int ChannelOfFrequency(DWORD khz);

  HANDLE ClientHandle() const { return m_hClient; }
  const GUID& InterfaceGuid() const { return m_Interface.InterfaceGuid; }
  CWlanProfileManager* ProfileManager() { return m_pProfileManager; }
  CWlanConnector* Connector() { return m_pConnector; }
  CIhvControl* IhvControl() { return m_pIhvControl; }
  CPrivateOidAccess* PrivateOids() { return m_pPrivateOids; }
  // The registry forwarders the profile builders write the WAPI settings
  // through; the hidden window gives its own before Attach makes them.
  void SetRegistryForwarder(RegistryForwarder registry) { m_Registry = std::move(registry); }
  const RegistryForwarder& Registry() const { return m_Registry; }

 private:
  void DestroySubObjects();
  void OpenClient();
  void FindInterface(const char* adapterName, DWORD* result);
  DWORD QueryConnection(WLAN_CONNECTION_ATTRIBUTES* out);
  // The current connection's attributes handed to `take` when the query
  // succeeds; silent (0, nothing taken) in the connect quiet window.
  template <class Take>
  DWORD QueryConnectionField(Take take);

  int m_bConnectPending = 0;
  int m_SavedNetworkType = 0;
  int m_SavedRtsThresh = 0;
  int m_SavedFragThresh = 0;
  int m_SavedPSMode = 0;
  HWND m_hNotifyWindow = nullptr;
  HANDLE m_hClient = nullptr;
  WLAN_INTERFACE_INFO m_Interface{};
  CWlanConnector* m_pConnector = nullptr;
  CPrivateOidAccess* m_pPrivateOids = nullptr;
  CWlanNotifier* m_pNotifier = nullptr;
  CWlanProfileXmlBuilder* m_pXmlBuilder = nullptr;
  CWlanProfileManager* m_pProfileManager = nullptr;
  CIhvControl* m_pIhvControl = nullptr;
  int m_bAllUsers = 1;
  int m_bAutoConfigAvailable = 0;
  RegistryForwarder m_Registry;
};

// PSModeToPowerLevel: 1 gives 16, 2 gives 8, 3 gives 24, anything else 0.
DWORD PSModeToPowerLevel(int mode);

}  // namespace corvina
