// Script lines that act on the machine itself rather than on a window:
//
//   menu 32773                  choose this item in the next popup menu
//                               (then: tray rclick)
//   session 2                   switch the console to another session (1 is
//                               the interactive user's)
//   driver ready 0              the driver's "ready" answer (after resume)
//   driver signal -75           pin the received signal strength (dBm)
//   radio off                   the adapter's hardware radio switch (on/off)
//   wps HomeNet                 press the adapter's WPS button next to the
//                               access point HomeNet (it must offer WPS)
//   row "Title" 1014 HomeNet    click the first row of list 1014 (a lone
//                               id or a path of ids) that shows the cell
//                               HomeNet
#pragma once

#include <string>
#include <vector>

#include "platform/testing/Host.h"

namespace kvtest {

bool IsMachineCommand(const std::string& command);
// Runs one such line (its words after the command); empty when it ran, else
// why it failed.
std::string RunMachineCommand(Host& host, const std::string& command, const std::vector<std::string>& words);

}  // namespace kvtest
