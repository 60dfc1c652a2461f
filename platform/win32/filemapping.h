// Memory sections shared between processes (kernel32 shapes): page-file
// backed file mappings.
//
// What the stand-in guarantees:
// - Only page-file backed sections (hFile INVALID_HANDLE_VALUE): a file
//   handle gives ERROR_NOT_SUPPORTED. The size must be above 0 and at most
//   1 GB (else ERROR_INVALID_PARAMETER); the memory starts zeroed.
// - Protection PAGE_READWRITE or PAGE_READONLY (other values give
//   ERROR_INVALID_PARAMETER). Sections carry no access control list: a
//   security descriptor is accepted and not applied, as for files.
// - Names are per machine, shared by all its processes. Creating a name that
//   exists opens that section (its size stays) and sets ERROR_ALREADY_EXISTS;
//   a name held by an event, mutex or semaphore gives ERROR_INVALID_HANDLE
//   (the check is made here; creating an event under a section's name is not
//   refused). OpenFileMappingA fails with ERROR_FILE_NOT_FOUND when no
//   section has the name.
// - A section lives while a handle to it or a view of it is open; closing
//   the last one frees the memory and the name.
// - MapViewOfFile: FILE_MAP_WRITE (or FILE_MAP_ALL_ACCESS) needs a handle
//   that allows writing (ERROR_ACCESS_DENIED); the offset is a multiple of
//   64 KB (ERROR_MAPPED_ALIGNMENT); a range beyond the section gives
//   ERROR_ACCESS_DENIED; 0 bytes maps the rest. Copy-on-write views
//   (FILE_MAP_COPY alone) give ERROR_NOT_SUPPORTED. Every view has its own
//   address, a read-only view cannot be written, and all views of a section
//   show the same bytes at once.
// - UnmapViewOfFile takes a view's base address in the calling process
//   (ERROR_INVALID_ADDRESS otherwise). A process's views go when it ends.
// - CloseHandle closes a mapping handle; views stay valid.
#pragma once

#include "platform/win32/types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName);
HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
