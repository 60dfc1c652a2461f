/*
 * Turns a date and a picture string into text for GetDateFormatA. The public function checks its
 * arguments, picks the picture and the date, and lets Format build the whole text in a string.
 * Only then is the caller's buffer looked at, so a buffer that is too small is left untouched.
 */
#include "platform/win32/nls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"

namespace {

const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// Appends to *out and returns false before adding anything when a field is out of range. That
// check also keeps the table lookups below in bounds. The weekday is taken from wDayOfWeek, not
// worked out from the date.
bool Format(const SYSTEMTIME& t, const std::string& picture, std::string* out) {
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wDayOfWeek > 6) return false;
  size_t i = 0;
  char number[16];
  while (i < picture.size()) {
    char c = picture[i];
    if (c == '\'') {
      size_t end = picture.find('\'', i + 1);
      // An unclosed quote takes the rest of the picture as literal text.
      if (end == std::string::npos) end = picture.size();
      *out += picture.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (c == 'd') {
      if (run == 1) std::snprintf(number, sizeof number, "%u", t.wDay);
      if (run == 2) std::snprintf(number, sizeof number, "%02u", t.wDay);
      // "%.3s" cuts the full name, so "Wednesday" gives "Wed". Runs of four or more bypass
      // `number`, which is not set for them.
      if (run == 3) std::snprintf(number, sizeof number, "%.3s", kDays[t.wDayOfWeek]);
      *out += run >= 4 ? kDays[t.wDayOfWeek] : number;
    } else if (c == 'M') {
      if (run == 1) std::snprintf(number, sizeof number, "%u", t.wMonth);
      if (run == 2) std::snprintf(number, sizeof number, "%02u", t.wMonth);
      if (run == 3) std::snprintf(number, sizeof number, "%.3s", kMonths[t.wMonth - 1]);
      *out += run >= 4 ? kMonths[t.wMonth - 1] : number;
    } else if (c == 'y') {
      // For 2005, "y" gives 5 and "yy" gives 05; three or more give 2005.
      if (run <= 2)
        std::snprintf(number, sizeof number, run == 1 ? "%u" : "%02u", t.wYear % 100);
      else
        std::snprintf(number, sizeof number, "%u", t.wYear);
      *out += number;
    } else {
      out->append(run, c);
    }
    i += run;
  }
  return true;
}

}  // namespace

int GetDateFormatA(LCID, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size) {
  if (size < 0 || (size > 0 && !out) || (format && flags != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SYSTEMTIME now;
  if (!date) {
    GetLocalTime(&now);
    date = &now;
  }
  std::string picture = format ? format : (flags & DATE_LONGDATE) ? "dddd, MMMM d, yyyy" : "M/d/yyyy";
  std::string text;
  if (!Format(*date, picture, &text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Counts the closing zero: "1/2/2024" has 8 characters, so 9 are needed.
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, text.c_str(), needed);
  return needed;
}
