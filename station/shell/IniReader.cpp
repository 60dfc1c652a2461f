#include "station/shell/IniReader.h"

#include <cstring>

namespace corvina {

namespace {

// Copies at most outSize-1 characters and always ends with a zero.
void CopyBounded(char* out, size_t outSize, const char* text) {
  if (!out || outSize == 0) return;
  size_t n = std::strlen(text);
  if (n >= outSize) n = outSize - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

char* ReadIniString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, char* out, size_t outSize, LPCSTR extension) {
  char path[256] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) path[0] = '\0';
  // Cut after the last '.' of the file name, so that a dot in a folder name
  // never becomes the place the extension goes.
  char* slash = std::strrchr(path, '\\');
  char* dot = std::strrchr(path, '.');
  const char* ext = extension ? extension : "";
  if (dot && (!slash || dot > slash) && static_cast<size_t>(dot + 1 - path) + std::strlen(ext) < sizeof(path)) {
    std::strcpy(dot + 1, ext);
  } else {
    path[0] = '\0';  // no usable path: every read gives the default
  }
  char value[256] = {};
  if (path[0])
    GetPrivateProfileStringA(section, key, defaultValue, value, sizeof(value), path);
  else
    CopyBounded(value, sizeof(value), defaultValue ? defaultValue : "");
  CopyBounded(out, outSize, value);
  return out;
}

void ReadIniStringForDiscovery(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD outSize) {
  ReadIniString(section, key, defaultValue, out, outSize, "INI");
}

bool IniFlagIs(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR expected) {
  char value[64] = {};
  ReadIniString(section, key, defaultValue, value);
  return std::strcmp(value, expected) == 0;
}

}  // namespace corvina
