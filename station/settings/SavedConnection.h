// The current Native WiFi connection as a page notes it before it takes the
// connection down, and the reconnect that brings it back: the advanced
// page's apply and the QoS page's switches.
#pragma once

#include "platform/Win32.h"
#include "station/device/NdisTypes.h"

namespace corvina {

class CWlanInterface;

struct SAVED_CONNECTION {
  int Connected = 0;
  int Mode = 0;                 // WLAN connection mode: 0 profile, 4 ...
  WCHAR ProfileName[256] = {};  // as Native WiFi names it
  int BssType = 0;              // 1 infrastructure, 2 independent
  NDIS_802_11_SSID Ssid = {};
  int AuthAlgorithm = 0;
  int CipherAlgorithm = 0;
  int OneX = 0;
  int Ihv = 0;                  // the vendor's own authentication
};

// Notes the current connection of the interface; Connected stays 0 when
// there is none.
void SaveConnection(CWlanInterface& wlan, SAVED_CONNECTION* saved);
// Connects again: by profile name for a connection made from a profile
// (modes 0 and 4), else by discovery with the SSID, unsecured when it was
// open without a cipher. `profileQuiet` is the quiet-window argument of a
// profile connect; a secured discovery connect opens the window when
// `discoveryQuiet` is set.
void RestoreConnection(CWlanInterface& wlan, const SAVED_CONNECTION& saved, int profileQuiet, int discoveryQuiet);

}  // namespace corvina
