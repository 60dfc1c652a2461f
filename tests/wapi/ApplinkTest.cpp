// The application link table the library exports for the cryptography
// library: found by name through the loader, shaped as the convention fixes,
// and holding the library's own C runtime functions, which work on the
// machine's disk.
#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "platform/testing/Host.h"
#include "wapi/Applink.h"

using namespace pellam;

namespace {

TEST(Applink, TheExportedTableHoldsTheRuntimesStreamFunctionsInTheirPlaces) {
  kvtest::Host host;
  host.AttachAs("Corvina");
  HMODULE library = LoadLibraryA("C:\\Program Files\\Korvel\\Pellam.dll");
  ASSERT_NE(library, nullptr);
  auto applink = reinterpret_cast<void** (*)()>(GetProcAddress(library, "OPENSSL_Applink"));
  ASSERT_NE(applink, nullptr);
  void** table = applink();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, applink());  // one table for the library's life
  EXPECT_EQ(reinterpret_cast<uintptr_t>(table[0]), 22u);

  const struct {
    ApplinkEntry entry;
    void* function;
  } present[] = {
      {kApplinkFprintf, reinterpret_cast<void*>(&kvcrt::fprintf)},
      {kApplinkFgets, reinterpret_cast<void*>(&kvcrt::fgets)},
      {kApplinkFread, reinterpret_cast<void*>(&kvcrt::fread)},
      {kApplinkFwrite, reinterpret_cast<void*>(&kvcrt::fwrite)},
      {kApplinkFeof, reinterpret_cast<void*>(&kvcrt::feof)},
      {kApplinkFclose, reinterpret_cast<void*>(&kvcrt::fclose)},
      {kApplinkFopen, reinterpret_cast<void*>(&kvcrt::fopen)},
      {kApplinkFseek, reinterpret_cast<void*>(&kvcrt::fseek)},
      {kApplinkFtell, reinterpret_cast<void*>(&kvcrt::ftell)},
      {kApplinkFflush, reinterpret_cast<void*>(&kvcrt::fflush)},
      {kApplinkFerror, reinterpret_cast<void*>(&kvcrt::ferror)},
      {kApplinkClearerr, reinterpret_cast<void*>(&kvcrt::clearerr)},
  };
  for (const auto& p : present) EXPECT_EQ(table[p.entry], p.function) << "entry " << p.entry;
  // Console streams and descriptor I/O: none in a windowed program here.
  for (ApplinkEntry absent : {kApplinkStdin, kApplinkStdout, kApplinkStderr, kApplinkFsetmod, kApplinkFileno,
                              kApplinkOpen, kApplinkRead, kApplinkWrite, kApplinkLseek, kApplinkClose})
    EXPECT_EQ(table[absent], nullptr) << "entry " << absent;

  // Called through the table, the entries write and read the machine's disk.
  auto open = reinterpret_cast<kvcrt::FILE* (*)(const char*, const char*)>(table[kApplinkFopen]);
  auto print = reinterpret_cast<int (*)(kvcrt::FILE*, const char*, ...)>(table[kApplinkFprintf]);
  auto gets = reinterpret_cast<char* (*)(char*, int, kvcrt::FILE*)>(table[kApplinkFgets]);
  auto eof = reinterpret_cast<int (*)(kvcrt::FILE*)>(table[kApplinkFeof]);
  auto close = reinterpret_cast<int (*)(kvcrt::FILE*)>(table[kApplinkFclose]);
  kvcrt::FILE* out = open("C:\\Program Files\\Korvel\\applink.txt", "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(print(out, "serial %d\n", 42), 10);
  EXPECT_EQ(close(out), 0);
  EXPECT_EQ(host.machine().Get<sim::Disk>().ReadFile("C:\\Program Files\\Korvel\\applink.txt"),
            std::string("serial 42\r\n"));
  kvcrt::FILE* in = open("C:\\Program Files\\Korvel\\applink.txt", "r");
  ASSERT_NE(in, nullptr);
  char line[32] = {};
  ASSERT_NE(gets(line, sizeof line, in), nullptr);
  EXPECT_STREQ(line, "serial 42\n");
  EXPECT_EQ(gets(line, sizeof line, in), nullptr);
  EXPECT_NE(eof(in), 0);
  EXPECT_EQ(close(in), 0);

  // A write the full disk refuses shows in the error flag until it is cleared.
  auto write = reinterpret_cast<size_t (*)(const void*, size_t, size_t, kvcrt::FILE*)>(table[kApplinkFwrite]);
  auto error = reinterpret_cast<int (*)(kvcrt::FILE*)>(table[kApplinkFerror]);
  auto clear = reinterpret_cast<void (*)(kvcrt::FILE*)>(table[kApplinkClearerr]);
  kvcrt::FILE* full = open("C:\\Program Files\\Korvel\\full.bin", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(error(full), 0);
  host.machine().Get<sim::Disk>().SetFreeSpace(4);
  EXPECT_EQ(write("12345678", 1, 8, full), 4u);
  EXPECT_NE(error(full), 0);
  clear(full);
  EXPECT_EQ(error(full), 0);
  EXPECT_EQ(close(full), 0);
  EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
