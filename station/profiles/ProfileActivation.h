// Activation of the stored current profile at start-up and the WPS settings
// of the profile store.
// Present form: the current profile's name is kept; connecting with it and
// loading the WPS settings come with the profile pages.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// The active profile's name, set by the device start-up.
extern CString g_CurrentProfileName;
// The text the profile page's activation keeps.
extern CString g_ProfileActivationText;

// Activates the current profile; returns 0.
int ApplyActiveProfile(int fromStart, int force, DWORD wlanAnswer);
void LoadWscSettings();

}  // namespace corvina
