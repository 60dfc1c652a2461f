// File version resources (version.dll shapes).
//
// What the stand-in guarantees:
// - A file of the machine's disk has a version resource when the simulation
//   gave it one ([file] version=a.b.c.d); others have none
//   (GetFileVersionInfoSizeA returns 0 with ERROR_RESOURCE_TYPE_NOT_FOUND, or
//   ERROR_FILE_NOT_FOUND when the file is missing).
// - VerQueryValueA answers "\" (VS_FIXEDFILEINFO: file and product version
//   a.b.c.d as MS = a<<16|b, LS = c<<16|d), "\VarFileInfo\Translation"
//   (0x0409, 1200) and "\StringFileInfo\040904b0\FileVersion" and
//   "...\ProductVersion" ("a.b.c.d"), and "...\LegalCopyright" when the
//   simulation gave the file one ([file] copyright=); other names are not
//   found. The block is only read through VerQueryValueA.
#pragma once

#include "platform/win32/types.h"

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_APP 0x00000001u

typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// ERROR_INSUFFICIENT_BUFFER when dwLen is below the size asked.
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
