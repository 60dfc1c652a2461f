/*
 * Takes a snapshot of the interface's connection and later connects from it. SaveConnection clears
 * the record first and leaves it cleared when nothing is connected; RestoreConnection does not
 * look at Connected, so that test is the caller's.
 */
#include "station/settings/SavedConnection.h"

#include "station/device/BssIeParser.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

namespace {
// The vendor's own authentication algorithms.
constexpr int kIhvAuthFirst = static_cast<int>(0x80000102u);
constexpr int kIhvAuthSecond = static_cast<int>(0x80000103u);
}  // namespace

void SaveConnection(CWlanInterface& wlan, SAVED_CONNECTION* saved) {
  *saved = SAVED_CONNECTION{};
  int connected = 0;
  wlan.IsConnected(&connected);
  if (!connected) return;
  saved->Connected = 1;
  wlan.GetConnectionMode(&saved->Mode);
  wlan.GetProfileName(saved->ProfileName);
  wlan.GetConnectionBssType(&saved->BssType);
  wlan.GetCurrentSsid(&saved->Ssid);
  wlan.GetAuthAlgorithm(&saved->AuthAlgorithm);
  wlan.GetCipherAlgorithm(&saved->CipherAlgorithm);
  wlan.IsOneXEnabled(&saved->OneX);
  saved->Ihv = saved->AuthAlgorithm == kIhvAuthFirst || saved->AuthAlgorithm == kIhvAuthSecond;
}

void RestoreConnection(CWlanInterface& wlan, const SAVED_CONNECTION& saved, int profileQuiet, int discoveryQuiet) {
  CWlanConnector* connector = wlan.Connector();
  if (!connector) return;
  const int adhoc =
      saved.BssType == 2 && g_pSiteList ? IsAdhocSsidInScan(g_pSiteList, kScanBufferSize, saved.Ssid) : 0;
  // The profile name identifies the network here, so the SSID goes in empty.
  if (saved.Mode == 0 || saved.Mode == 4) {
    NDIS_802_11_SSID none = {};
    connector->Connect(saved.ProfileName, nullptr, saved.BssType, none, 0, 0, adhoc, profileQuiet);
    return;
  }
  // Algorithm 1 is open and cipher 0 is none: that pair connects as mode 3, unsecured discovery,
  // without a quiet window. Open with a WEP cipher still counts as secured and uses mode 2.
  const bool open = saved.AuthAlgorithm == 1 && saved.CipherAlgorithm == 0;
  connector->Connect(nullptr, nullptr, saved.BssType, saved.Ssid, open ? 3 : 2, 0, adhoc,
                     open ? 0 : discoveryQuiet);
}

}  // namespace corvina
