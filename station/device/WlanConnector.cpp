/*
 * Carries a station profile into Native WiFi and runs the side jobs around it. ConnectProfile
 * turns the profile into XML, stores it under its name and has Connect start the connection.
 * CIhvControl sends diagnostic requests to the service, and GetDiagServMessage turns status codes
 * into text and may schedule an address renewal. The EAP-FAST part opens the method's dialog on a
 * worker thread, which hands its result back through a shared answer or the profile store and
 * tells the owner window by posted messages.
 */
#include "station/device/WlanConnector.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "station/device/EapXml.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/WlanProfileXml.h"

namespace corvina {

using kvcrt::time;

// The client handle and interface GUID are borrowed by pointer and read at each call, so both must
// outlive this object. The builder and the profile manager are owned and deleted in the
// destructor. With a null parent the builder gets a default RegistryForwarder.
CWlanConnector::CWlanConnector(CWlanInterface* parent, HANDLE* client, GUID* iface, HWND window, int allUsers)
    : m_hWindow(window),
      m_pClient(client),
      m_pInterface(iface),
      m_pXmlBuilder(new CWlanProfileXmlBuilder(parent ? parent->Registry() : RegistryForwarder())),
      m_pProfileManager(new CWlanProfileManager(parent, client, iface, allUsers)),
      m_pParent(parent),
      m_bAllUsers(allUsers) {}

CWlanConnector::~CWlanConnector() {
  delete m_pXmlBuilder;
  delete m_pProfileManager;
}

// Starts a connection without waiting for it: a 0 from WlanConnect means the request was accepted,
// not that the link is up. The mode decides which argument counts: 0 the stored profile's name, 1
// the XML, 3 and the remaining values the SSID.
DWORD CWlanConnector::Connect(const WCHAR* profileName, const WCHAR* profileXml, int bssType,
                              const NDIS_802_11_SSID& ssid, int mode, int hidden, int adhocJoinOnly, int quiet) {
  WLAN_CONNECTION_PARAMETERS p{};
  DOT11_SSID dot11Ssid{};
  dot11Ssid.uSSIDLength = ssid.SsidLength > 32 ? 32 : ssid.SsidLength;
  std::memcpy(dot11Ssid.ucSSID, ssid.Ssid, dot11Ssid.uSSIDLength);
  static const WCHAR kEmpty[1] = {0};
  switch (mode) {
    case 0:
      p.wlanConnectionMode = wlan_connection_mode_profile;
      p.strProfile = profileName;
      break;
    case 1:
      p.wlanConnectionMode = wlan_connection_mode_temporary_profile;
      p.strProfile = profileXml;
      break;
    case 3:
      p.wlanConnectionMode = wlan_connection_mode_discovery_unsecure;
      p.pDot11Ssid = &dot11Ssid;
      p.strProfile = kEmpty;
      break;
    default:
      p.wlanConnectionMode = wlan_connection_mode_discovery_secure;
      p.pDot11Ssid = &dot11Ssid;
      p.strProfile = kEmpty;
      break;
  }
  p.dot11BssType = static_cast<DOT11_BSS_TYPE>(bssType);
  p.dwFlags = adhocJoinOnly ? WLAN_CONNECTION_ADHOC_JOIN_ONLY : 0;
  if (mode == 3 && hidden == 1) p.dwFlags = WLAN_CONNECTION_HIDDEN_NETWORK;
  const DWORD r = WlanConnect(*m_pClient, m_pInterface, &p, nullptr);
  const int64_t now = static_cast<int64_t>(time(nullptr));
  // Unless the connection is quiet and has bssType 1, it is dated 20 seconds back: at 1000 the
  // stored time is 980, so a check of elapsed time finds 20 seconds already gone.
  g_LastConnectTime = (quiet == 1 && bssType == 1) ? now : now - 20;
  return r;
}

DWORD CWlanConnector::ConnectProfile(_STATION_PROFILE** profile, int adhocInScan, HMODULE* certManager,
                                     HMODULE* eapModule) {
  if (!profile || !*profile) return ERROR_INVALID_PARAMETER;
  const _STATION_PROFILE& p = **profile;
  std::u16string name, cdataName, xml, credentials;
  int bssType = 1;
  int lockBssid = 0;
  m_pXmlBuilder->Build(name, cdataName, p, &bssType, xml, credentials, &lockBssid, certManager, eapModule);
  // A profile Native WiFi could not take is neither stored nor connected
  // with: the stored profile of that name, if any, stays as it was.
  if (xml.empty()) return kConnectMethodNotUsable;
  const int quiet = (p.AuthMode == 0x100 || p.AuthMode == 0x200) ? 1 : 0;
  if (p.Use8021X == 0) {
    // The old profile goes first, then the new one is stored and tagged by name. All this precedes
    // Connect, whose mode 0 finds the profile by that name.
    m_pProfileManager->DeleteProfile(name.c_str());
    m_pProfileManager->SetProfile(xml.c_str(), p.UseDiagnostic);
    m_pProfileManager->SetOwnTag(name.c_str());
  } else {
    const int allUsers = (p.UseDiagnostic != 0 || (p.SSOInfoInProf & 1) != 0) ? 1 : 0;
    m_pProfileManager->DeleteProfile(name.c_str());
    m_pProfileManager->SetProfile(xml.c_str(), allUsers);
    m_pProfileManager->SetOwnTag(name.c_str());
    // WlanSetProfileEapXmlUserData attaches to a profile that already exists, so it follows
    // SetProfile. Flag 0 keeps the credentials to the calling user.
    if (p.UseSmartCard == 0 && !credentials.empty())
      WlanSetProfileEapXmlUserData(*m_pClient, m_pInterface, name.c_str(), 0, credentials.c_str(), nullptr);
  }
  return Connect(name.c_str(), xml.c_str(), bssType, p.SSID, 0, 0, adhocInScan, quiet);
}

// ---- IHV control -----------------------------------------------------------------
// Built-in users may use the diagnostic channel but not change who may
// (write-DAC) or remove it (delete): those rights stay with the system,
// network operators and administrators.
const char* const kIhvSddlOpen =
    "O:SYG:SYD:(A;;CCRC;;;BU)(A;;CCDCWPRC;;;BU)(A;;CCRC;;;NO)(A;;CCDCWPSDRCWD;;;NO)(A;;CCRC;;;BA)(A;;CCDCWPSDRCWD;;;BA)"
    "(D;;FA;;;WD)";
// Differs from the open form in one entry: built-in users lose the one granting DC and WP and keep
// CCRC alone. Entries are weighed in order, so the closing deny for everyone catches what the
// allow entries before it did not grant; at the front it would shut everybody out.
const char* const kIhvSddlRestricted =
    "O:SYG:SYD:(A;;CCRC;;;BU)(A;;CCRC;;;NO)(A;;CCDCWPSDRCWD;;;NO)(A;;CCRC;;;BA)(A;;CCDCWPSDRCWD;;;BA)(D;;FA;;;WD)";

DWORD CIhvControl::Send(int driver, DWORD inSize, void* in, DWORD outSize, void* out, DWORD* returned) {
  return WlanIhvControl(*m_pClient, m_pInterface, driver ? wlan_ihv_control_type_driver : wlan_ihv_control_type_service,
                        inSize, in, outSize, out, returned);
}

DWORD CIhvControl::RequestDiagStatus() {
  IhvDiagRequest request{};
  request.Oui[1] = 0x40;
  request.Oui[2] = 0x96;
  request.One = 1;
  request.Command = 1;
  DWORD returned = 0;
  return Send(0, sizeof request, &request, 0, nullptr, &returned);
}

DWORD CIhvControl::SetDiagChannelSsid(const CString& ssid) {
  WCHAR wide[33];
  AnsiToWide(static_cast<const char*>(ssid), wide, 33);
  // The open rights are set before the request goes out, so that they are in force when access to
  // it is checked.
  SetIhvSecurity(1);
  IhvDiagRequest request{};
  request.Oui[1] = 0x40;
  request.Oui[2] = 0x96;
  request.One = 1;
  request.Command = 0;
  std::memcpy(request.Ssid, wide, sizeof wide);
  BYTE out[37] = {};
  DWORD returned = 0;
  return Send(0, sizeof request, &request, sizeof out, out, &returned);
}

DWORD CIhvControl::SetIhvSecurity(int flag) {
  WCHAR sddl[256];
  AnsiToWide(flag ? kIhvSddlOpen : kIhvSddlRestricted, sddl, 256);
  return WlanSetSecuritySettings(*m_pClient, wlan_secure_ihv_control, sddl);
}

// ---- DiagServ texts --------------------------------------------------------------------

namespace {

// Indexed by the DiagServ code itself, so the order is fixed: 15 gives "Beginning DHCP test.", the
// code that also starts the renewal timer.
const char* const kDiagTexts[34] = {
    "Reserved",
    "The SSID is invalid.",
    "The network settings are invalid.",
    "There is a WLAN capability mismatch.",
    "The user credentials are incorrect.",
    "Please call support.",
    "The problem is resolved.",
    "The problem has not been resolved.",
    "Please try again later.",
    "Please correct the indicated problem.",
    "Troubleshooting is refused by the network.",
    "Retrieving client reports.",
    "Retrieving client logs.",
    "Retrieval complete.",
    "Beginning association test.",
    "Beginning DHCP test.",
    "Beginning network connectivity test.",
    "Beginning DNS ping test.",
    "Beginning name resolution test.",
    "Beginning 802.1X authentication test.",
    "Redirecting client to a specific profile.",
    "Test complete.",
    "Test passed.",
    "Test failed.",
    "Cancel diagnostic channel operation or select a WLAN profile to resume normal operation.",
    "Log retrieval refused by the client.",
    "Client report retrieval refused by the client.",
    "Test request refused by  the client.",
    "Invalid network (IP) setting.",
    "There is a known outage or problem with the network.",
    "Scheduled maintenance period.",
    "The WLAN security method is not correct.",
    "The WLAN encryption method is not correct.",
    "The WLAN authentication method is not correct.",
};

// Indexed by the code less 0x80000000: 0x80000007 picks entry 7, "Received DHCP test request."
const char* const kChannelTexts[17] = {
    "Connected to diagnostic channel",
    "Failed to connect to diagnostic channel",
    "Failed to reconnect to diagnostic channel",
    "Failed to find profile",
    "Diagnostics complete",
    "Received DNS ping test request.",
    "Received name resolution test request.",
    "Received DHCP test request.",
    "Received name resolution test request.",
    "Received association test request.",
    "Received 802.1x authentication test request.",
    "Performing test.",
    "Test cannot be performed at this time.",
    "Test request is not supported.",
    "Sent test response.",
    "Test was aborted by network.",
    "Network has concluded all tests.",
};

void CALLBACK DiagServTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // A Windows timer repeats until killed, so killing it by the id passed in makes it fire once.
  // Having no window, it runs from the message loop of the thread that called SetTimer, which must
  // therefore dispatch messages.
  KillTimer(nullptr, id);
  g_DiagServTimerId = 0;
  // The system folder's program by full path, never whatever "ipconfig" the
  // search path finds first.
  char system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryA(system, sizeof system);
  if (n == 0 || n >= sizeof system) return;
  const std::string command = std::string("\"") + system + "\\ipconfig.exe\" /renew";
  WinExec(command.c_str(), SW_SHOWMINIMIZED);
}

}  // namespace

// Writes up to 240 bytes including the terminator, so the buffer must hold that many. A code
// outside the ranges below, such as 0 or 34, leaves the buffer untouched.
void GetDiagServMessage(DWORD code, char* buffer) {
  if (code >= 1 && code <= 33) {
    std::snprintf(buffer, 240, "[DiagServ]%s", kDiagTexts[code]);
    if (code == 15) g_DiagServTimerId = SetTimer(nullptr, 0, 1000, DiagServTimerProc);
  } else if (code == 0x80000004) {
    std::snprintf(buffer, 240, "%s", "Exited diagnostic mode.");
  } else if (code >= 0x80000005 && code <= 0x80000010) {
    std::snprintf(buffer, 240, "%s", kChannelTexts[code - 0x80000000]);
  }
}

// ---- EAP-FAST configuration threads ---------------------------------------------------------
namespace {

struct _EAP_CONFIG_THREAD_PARAM {
  HWND Owner;
  HMODULE Module;
  std::shared_ptr<CEapConfigAnswer> Answer;
};
struct _EAP_EDIT_THREAD_PARAM {
  HWND Owner;
  CString ProfileName;
  CString BaseName;
  HMODULE Module;
};

// Each thread owns its parameters: the caller's copies may be gone (or
// reused by the next start) before the thread reads them.
template <class Param>
bool StartOwning(LPTHREAD_START_ROUTINE proc, Param* param) {
  // On success the thread function takes over param and deletes it through its unique_ptr; on
  // failure no thread exists to do so, hence the delete. Closing the handle does not stop the
  // thread.
  HANDLE h = CreateThread(nullptr, 0, proc, param, 0, nullptr);
  if (!h) {
    delete param;
    return false;
  }
  CloseHandle(h);
  return true;
}

struct EapEntries {
  EapPeerInvokeConfigUIFn invoke = nullptr;
  EapPeerFreeMemoryFn freeMemory = nullptr;
  EapPeerFreeErrorMemoryFn freeError = nullptr;
};

// A missing module or export leaves its entry null, which the callers test. No reference is taken
// on the module, so it must stay loaded while the thread runs.
EapEntries Resolve(HMODULE module) {
  EapEntries e;
  if (!module) return e;
  e.invoke = ExportAs<EapPeerInvokeConfigUIFn>(module, "EapPeerInvokeConfigUI");
  e.freeMemory = ExportAs<EapPeerFreeMemoryFn>(module, "EapPeerFreeMemory");
  e.freeError = ExportAs<EapPeerFreeErrorMemoryFn>(module, "EapPeerFreeErrorMemory");
  return e;
}

void FreeOutputs(const EapEntries& e, BYTE* out, EAP_ERROR* error) {
  if (out && e.freeMemory) e.freeMemory(out);
  if (error && e.freeError) e.freeError(error);
}

DWORD WINAPI EapFastConfigThreadProc(LPVOID param) {
  const std::unique_ptr<_EAP_CONFIG_THREAD_PARAM> p(static_cast<_EAP_CONFIG_THREAD_PARAM*>(param));
  const EapEntries e = Resolve(p->Module);
  // The method's dialog lives in a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  BYTE* out = nullptr;
  EAP_ERROR* error = nullptr;
  if (e.invoke) {
    EAP_METHOD_TYPE type = EapFastMethodType();
    DWORD outSize = 0;
    // If the dialog is cancelled or fails, the blob stays empty yet answered is still set, so the
    // owner can tell a dialog without a result from one still open.
    if (e.invoke(&type, p->Owner, 0x40000, 0, nullptr, &outSize, &out, &error) == 0 && outSize != 0 && out)
      p->Answer->blob.assign(out, out + outSize);
  }
  // Only the shared answer is written: the connect record it is for may be
  // gone with its page by now.
  p->Answer->answered.store(true, std::memory_order_release);
  // Posted after the release store, so a handler that reads answered with acquire finds the blob
  // complete. Posting does not wait for the owner's thread, as sending would.
  PostMessageA(p->Owner, UM_ENABLE_UI, 1, 0);
  PostMessageA(p->Owner, UM_EAP_CONFIG_DONE, 1, 0);
  FreeOutputs(e, out, error);
  // S_FALSE counts as success and needs its CoUninitialize too; a failed CoInitializeEx must not
  // be paired with one.
  if (SUCCEEDED(com)) CoUninitialize();
  return 1;
}

DWORD WINAPI EapFastEditThreadProc(LPVOID param) {
  const std::unique_ptr<_EAP_EDIT_THREAD_PARAM> owned(static_cast<_EAP_EDIT_THREAD_PARAM*>(param));
  const _EAP_EDIT_THREAD_PARAM& p = *owned;
  const EapEntries e = Resolve(p.Module);
  const char* base = static_cast<const char*>(p.BaseName);
  const char* section = static_cast<const char*>(p.ProfileName);
  std::vector<BYTE> input;
  char lengthText[256] = {};
  ProfileGetString(base, ROLE_PROF, section, "EapConfigBlobLen", lengthText, sizeof lengthText);
  const long n = strtol(lengthText, nullptr, 10);
  // A stored length beyond what a profile's configuration can be is not
  // trusted.
  if (lengthText[0] && n > 0 && n <= kEapConfigBlobMax) {
    // Two digits a byte and a terminator: a length of 3 gives 7 characters, for text such as
    // 0A1B2C. The zero fill keeps hex[0] at zero when the store writes nothing, and the dialog
    // then opens without input.
    std::vector<char> hex(2 * static_cast<size_t>(n) + 1, '\0');
    // 2n characters into the 2n+1-byte buffer: the store copies exactly the
    // count it is given, so one more would find the block too short.
    ProfileGetString(base, ROLE_PROF_BLOB, section, "EapConfigBlob", hex.data(), static_cast<DWORD>(2 * n));
    if (hex[0]) {
      input.assign(static_cast<size_t>(n), 0);
      HexToBytes(hex.data(), input.data(), static_cast<int>(n));
    }
  }
  BYTE* out = nullptr;
  EAP_ERROR* error = nullptr;
  DWORD outSize = 0;
  DWORD result = 1;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (e.invoke) {
    EAP_METHOD_TYPE type = EapFastMethodType();
    result = e.invoke(&type, p.Owner, 0x40000, static_cast<DWORD>(input.size()), input.empty() ? nullptr : input.data(),
                      &outSize, &out, &error);
  }
  PostMessageA(p.Owner, UM_ENABLE_UI, 1, 0);
  if (e.invoke && result == 0) {
    std::string hex;
    char digits[3];
    for (DWORD i = 0; out && i < outSize; ++i) {
      // The padding keeps each byte at two digits, as the reading above counts on: 10 becomes 0A,
      // and digits holds both plus the terminator.
      std::snprintf(digits, sizeof digits, "%02X", out[i]);
      hex += digits;
    }
    // The store takes the blob and its length together or neither; one it
    // cannot carry is refused where the user hears of it, not kept as a
    // length without its block.
    if (!StoreProfileBlob(base, section, hex)) PostMessageA(p.Owner, UM_EAP_CONFIG_NOT_STORED, 0, 0);
  }
  FreeOutputs(e, out, error);
  if (SUCCEEDED(com)) CoUninitialize();
  return 1;
}

}  // namespace

// A null result means that no thread runs and no message will come. A null module pointer still
// starts one, which finds no entry and posts both messages with the blob empty. Caller and thread
// share the answer, so either may let go first.
std::shared_ptr<CEapConfigAnswer> StartEapConfigUiThread(HWND owner, HMODULE* module) {
  auto answer = std::make_shared<CEapConfigAnswer>();
  if (!StartOwning(EapFastConfigThreadProc, new _EAP_CONFIG_THREAD_PARAM{owner, module ? *module : nullptr, answer}))
    return nullptr;
  return answer;
}

// With a null module no dialog opens and nothing is stored, but the thread still posts
// UM_ENABLE_UI.
void StartEapConfigEditThread(HWND owner, const CString& profileName, const CString& storeBaseName, HMODULE* module) {
  StartOwning(EapFastEditThreadProc,
              new _EAP_EDIT_THREAD_PARAM{owner, profileName, storeBaseName, module ? *module : nullptr});
}

}  // namespace corvina
