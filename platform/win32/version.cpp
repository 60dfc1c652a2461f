/*
 * Answers file version queries for files on the simulated disk. The size call and the fill call
 * share one lookup, which resolves the path, proves the file exists and reads its version text.
 * The fill call then packs a fixed-size block into the caller's buffer, and the query call hands
 * back pointers into that same buffer. The buffer must therefore outlive the pointers taken from
 * it.
 */
#include "platform/win32/version.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/NoCase.h"
#include "platform/win32/errors.h"

namespace {

// The block: a marker, the fixed record, the translation, the version text.
struct Block {
  char marker[8];
  VS_FIXEDFILEINFO fixed;
  DWORD translation;
  char text[48];
  char copyright[160];  // empty: the resource has no LegalCopyright
};
constexpr char kMarker[8] = {'K', 'V', 'V', 'E', 'R', 'S', '1', 0};

bool VersionOf(LPCSTR path, std::string* version, std::string* copyright = nullptr) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
  sim::Disk::Path p;
  if (DWORD e = disk.Resolve(path, &p)) {
    SetLastError(e);
    return false;
  }
  // Opened only to prove the file exists, so a missing file is told apart from a file without a
  // version, which fails further down.
  FILE* probe = std::fopen(p.host.c_str(), "rb");
  if (!probe) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::fclose(probe);
  *version = disk.FileVersion(p.host);
  if (copyright) *copyright = disk.FileCopyright(p.host);
  if (version->empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::string v;
  if (!VersionOf(lptstrFilename, &v)) return 0;
  return sizeof(Block);
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
  std::string v, copyright;
  if (!VersionOf(lptstrFilename, &v, &copyright)) return FALSE;
  if (!lpData || dwLen < sizeof(Block)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(v.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  Block block{};
  std::memcpy(block.marker, kMarker, sizeof kMarker);
  block.fixed.dwSignature = VS_FFI_SIGNATURE;
  block.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  block.fixed.dwFileVersionMS = block.fixed.dwProductVersionMS = ((a & 0xFFFF) << 16) | (b & 0xFFFF);
  block.fixed.dwFileVersionLS = block.fixed.dwProductVersionLS = ((c & 0xFFFF) << 16) | (d & 0xFFFF);
  block.fixed.dwFileFlagsMask = 0x3F;
  block.fixed.dwFileOS = VOS_NT_WINDOWS32;
  block.fixed.dwFileType = VFT_APP;
  // The low word is the language 0x0409 and the high word the code page 0x04B0 (1200), the same
  // pair that the string names spell as 040904b0.
  block.translation = 0x04B00409;
  std::snprintf(block.text, sizeof block.text, "%u.%u.%u.%u", a, b, c, d);
  std::snprintf(block.copyright, sizeof block.copyright, "%s", copyright.c_str());
  std::memcpy(lpData, &block, sizeof block);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) return FALSE;
  auto* block = static_cast<const Block*>(pBlock);
  // Turns away a buffer that GetFileVersionInfoA did not fill, such as a zeroed one.
  if (std::memcmp(block->marker, kMarker, sizeof kMarker) != 0) return FALSE;
  std::string name = lpSubBlock;
  auto* mutableBlock = const_cast<Block*>(block);
  if (name == "\\" || name.empty()) {
    *lplpBuffer = &mutableBlock->fixed;
    *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (sim::EqualNoCase(name, "\\VarFileInfo\\Translation")) {
    *lplpBuffer = &mutableBlock->translation;
    *puLen = sizeof(DWORD);
    return TRUE;
  }
  if (sim::EqualNoCase(name, "\\StringFileInfo\\040904b0\\FileVersion") ||
      sim::EqualNoCase(name, "\\StringFileInfo\\040904b0\\ProductVersion")) {
    *lplpBuffer = mutableBlock->text;
    *puLen = static_cast<UINT>(std::strlen(block->text) + 1);
    return TRUE;
  }
  if (sim::EqualNoCase(name, "\\StringFileInfo\\040904b0\\LegalCopyright") && block->copyright[0]) {
    *lplpBuffer = mutableBlock->copyright;
    *puLen = static_cast<UINT>(std::strlen(block->copyright) + 1);
    return TRUE;
  }
  return FALSE;
}
