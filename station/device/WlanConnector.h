// Between the station utility and Native WiFi: the connector that turns a
// connect record into a stored profile and a WlanConnect, the two EAP-FAST
// configuration threads, the IHV extension's diagnostic channel and the
// texts of its status codes.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/Afx.h"
#include "station/device/StationProfile.h"

namespace corvina {

class CWlanInterface;
class CWlanProfileXmlBuilder;
class CWlanProfileManager;

constexpr UINT UM_ENABLE_UI = WM_USER + 7;
// ConnectProfile's result for a profile whose 802.1X method Native WiFi
// cannot be given (no EAP configuration for it): nothing was stored or
// connected. WlanConnect never returns this code.
constexpr DWORD kConnectMethodNotUsable = ERROR_NOT_SUPPORTED;
constexpr UINT UM_EAP_CONFIG_DONE = WM_USER + 18;
// Posted by the edit of a profile's EAP-FAST settings when the store could
// not take the edited configuration (too large, or a failed write).
constexpr UINT UM_EAP_CONFIG_NOT_STORED = WM_USER + 20;

class CWlanConnector {
 public:
  CWlanConnector(CWlanInterface* parent, HANDLE* client, GUID* iface, HWND window, int allUsers);
  ~CWlanConnector();
  CWlanConnector(const CWlanConnector&) = delete;
  CWlanConnector& operator=(const CWlanConnector&) = delete;

  // mode 0 profile, 1 temporary profile, 3 discovery unsecure, other
  // discovery secure. A quiet connect on an infrastructure network opens
  // the connect quiet window; any other connect closes it.
  DWORD Connect(const WCHAR* profileName, const WCHAR* profileXml, int bssType, const NDIS_802_11_SSID& ssid, int mode,
                int hidden, int adhocJoinOnly, int quiet);
  DWORD ConnectProfile(_STATION_PROFILE** profile, int adhocInScan, HMODULE* certManager, HMODULE* eapModule);
  CWlanProfileManager* ProfileManager() { return m_pProfileManager; }

 private:
  HWND m_hWindow;
  HANDLE* m_pClient;
  GUID* m_pInterface;
  CWlanProfileXmlBuilder* m_pXmlBuilder;
  CWlanProfileManager* m_pProfileManager;
  CWlanInterface* m_pParent;
  int m_bAllUsers;
  int m_Reserved = 0;
};

class CIhvControl {
 public:
  CIhvControl(HANDLE* client, GUID* iface) : m_pClient(client), m_pInterface(iface) {}
  DWORD Send(int driver, DWORD inSize, void* in, DWORD outSize, void* out, DWORD* returned);
  DWORD RequestDiagStatus();
  DWORD SetDiagChannelSsid(const CString& ssid);
  DWORD SetIhvSecurity(int flag);

 private:
  HANDLE* m_pClient;
  GUID* m_pInterface;
};

// The 264-byte request of the IHV extension's diagnostic channel.
struct IhvDiagRequest {
  BYTE Oui[3];
  BYTE One;
  DWORD Command;  // 1 query status, 0 set the channel's SSID
  WCHAR Ssid[128];
};
static_assert(sizeof(IhvDiagRequest) == 264);

// The SDDL texts given to the IHV control object.
extern const char* const kIhvSddlOpen;
extern const char* const kIhvSddlRestricted;

// The text of an IHV status code into `buffer` (240 bytes); unchanged for
// codes without text. Code 15 also renews the addresses one second later.
void GetDiagServMessage(DWORD code, char* buffer);
// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct WlanConnectorGlobals {
  static constexpr char kProgram[] = "Corvina";
  UINT_PTR g_DiagServTimerId_ = 0;
};
AFX_PROCESS_GLOBAL(WlanConnectorGlobals, g_DiagServTimerId)
#define g_DiagServTimerId g_DiagServTimerId_()

// What the EAP-FAST method's dialog handed back for a connect. The thread
// that shows the dialog and whoever waits for it each hold a share: the
// waiter may go while the dialog is open (its window closed by Exit or by
// the loss of the adapter), and the thread then fills only this record,
// which goes with the last share.
struct CEapConfigAnswer {
  // Set once the dialog was answered, after `blob`; UM_EAP_CONFIG_DONE
  // follows.
  std::atomic<bool> answered{false};
  // The configuration the user gave; empty when none (cancelled, failed).
  std::vector<BYTE> blob;
};

// EAP-FAST configuration dialogs on worker threads. The first hands the
// dialog's answer back through the record it returns (null when the thread
// could not be started; UM_ENABLE_UI and UM_EAP_CONFIG_DONE are then not
// posted); the second stores it into the profile store itself.
std::shared_ptr<CEapConfigAnswer> StartEapConfigUiThread(HWND owner, HMODULE* module);
void StartEapConfigEditThread(HWND owner, const CString& profileName, const CString& storeBaseName, HMODULE* module);


}  // namespace corvina
