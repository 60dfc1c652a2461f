// The pictures of the lists' image strip (bitmap 167): the survey's, the
// profile list's and the WPS lists' marks, 16 by 16 each, white is clear.
#pragma once

#include "platform/Win32.h"

namespace corvina {

// The images by their index in the strip.
enum SurveyImage : int {
  IMG_ADHOC = 0,
  IMG_INFRASTRUCTURE = 1,
  IMG_BAND_A = 2,
  IMG_BAND_B = 3,
  IMG_BAND_G = 4,
  IMG_SECURED = 5,
  IMG_CONNECTED = 6,
  IMG_CONNECTING = 7,
  IMG_WPS = 8,
  IMG_HT = 9,  // 802.11n
  IMG_WAPI = 10,
  kSurveyImageCount = 11,
};

// The strip, kept for the life of the process.
const IMAGERESOURCEDATA& SurveyImageStrip();

}  // namespace corvina
