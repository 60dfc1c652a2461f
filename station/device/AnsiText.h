// The station keeps profile names, SSIDs and the other texts it hands Native
// WiFi as ANSI text of the system code page; Native WiFi names profiles in
// UTF-16. Every conversion between the two goes through here, so that a
// name written and a name looked up are the same characters, whatever bytes
// an SSID holds.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Win32.h"

namespace corvina {

// ANSI text (the system code page, CP_ACP) to UTF-16, one character a byte.
std::u16string AnsiToUtf16(const char* text, size_t length);
std::u16string AnsiToUtf16(const std::string& text);
// The zero-terminated `text` into a zeroed buffer of `chars` characters, at
// most chars - 1 of them taken.
void AnsiToWide(const char* text, WCHAR* out, size_t chars);
// The zero-terminated UTF-16 `text` (at most `capacity` characters of it)
// into a zeroed ANSI buffer of `outSize` bytes, at most outSize - 1 taken; a
// character the code page cannot hold becomes '?'.
void WideToAnsi(const WCHAR* text, size_t capacity, char* out, size_t outSize);

}  // namespace corvina
