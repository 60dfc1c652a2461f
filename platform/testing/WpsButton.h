// The user presses the adapter's WPS push button next to an access point of
// the air that offers WPS: the driver reports the button once, runs the
// exchange and then answers its WPS status (success) and the credential of
// that network (SSID, authentication, encryption, key and address).
#pragma once

#include <string>

#include "platform/testing/Host.h"

namespace kvtest {

// False when the machine has no adapter or the air has no network of that
// name that offers WPS.
bool PressWpsButton(Host& host, const std::string& ssid);

}  // namespace kvtest
