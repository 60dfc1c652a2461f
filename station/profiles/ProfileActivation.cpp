#include "station/profiles/ProfileActivation.h"

namespace corvina {

CString g_CurrentProfileName;
CString g_ProfileActivationText;

int ApplyActiveProfile(int, int, DWORD) { return 0; }

void LoadWscSettings() {}

}  // namespace corvina
