// The band texts of the wireless-mode combo and the wireless-mode codes the
// class key's WirelessMode, g_WirelessMode and the driver carry. Adapters
// with 802.11n settings use the 802.11n codes (9, 8, 5), others 0, 2, 3.
#pragma once

#include "platform/Afx.h"

namespace corvina {

// The code of a band text (IDS_PHY_24G, IDS_PHY_5G, IDS_PHY_24_5G of the
// language table); any other text gives 0.
int BandTextToWirelessMode(const CString& bandText);
// The band text of a code: with 802.11n settings 8 is 5 GHz, 5 dual band;
// without them 2 is 5 GHz, 3 dual band; every other code 2.4 GHz.
void WirelessModeToBandText(CString& out, int mode);

}  // namespace corvina
