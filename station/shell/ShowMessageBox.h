// Every warning and error of the station utility goes through this box.
#pragma once

#include "platform/Afx.h"

namespace corvina {

// Shows the one-text message box modally; its DoModal result (1 OK).
int ShowMessageBox(const CString& text);

}  // namespace corvina
