// Every warning and error of the station utility goes through this box.
#pragma once

#include "platform/Afx.h"

namespace corvina {

// Shows the one-text message box modally; its DoModal result (1 OK).
int ShowMessageBox(const CString& text);

// Tells a user who may change the adapter's settings that the registry did
// not take some of them (IDS_REGISTRYFAIL): what the driver was sent is
// lost at the next start. A user who may not change them was never meant
// to write them, and hears nothing.
void ReportAdapterSettingsNotStored();

}  // namespace corvina
