/*
 * Runs the Win32 file calls, the C runtime's file functions and the file version calls against the
 * disk of a simulated machine. Tests boot their own machine, act through the public calls and
 * often check the outcome through sim::Disk, which sees the stored names and bytes directly.
 * Relative paths depend on a RunAs scope, which supplies the process whose current directory is
 * used. Last-error codes are read straight after the call they belong to, since a later call may
 * replace them. Where a test boots twice, both machines share one folder and the first is gone
 * before the second starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "tests/platform/SysFixture.h"

namespace {

// Returns the full path, or an empty string with the error code when the call is refused. The
// error is set to 0 first, so a code left by an earlier call cannot be taken for this one's.
std::string FullPath(const char* path, DWORD* error) {
  char buf[MAX_PATH];
  SetLastError(0);
  DWORD n = GetFullPathNameA(path, sizeof buf, buf, nullptr);
  *error = n ? 0 : GetLastError();
  return n ? std::string(buf, n) : std::string();
}

TEST(Paths, AreMadeFullAgainstTheProcessFolderAndNeverLeaveTheDrive) {
  systest::Machine m;
  systest::RunAs corvina("User", true);  // current directory C:\Program Files\Korvel
  // Rows with a full path check the text, the others check the error. Going up past the root stops
  // at the root: four parents from a folder two levels deep still give a path directly under C:\.
  // Forward slashes, single dots and trailing dots or blanks are cleaned away, while the letter
  // case stays as given.
  struct Case {
    const char* in;
    const char* full;  // null: refused with `error`
    DWORD error;
  } cases[] = {
      {"Corvina.ini", "C:\\Program Files\\Korvel\\Corvina.ini", 0},
      {".\\setting", "C:\\Program Files\\Korvel\\setting", 0},
      {"..\\Other\\x.txt", "C:\\Program Files\\Other\\x.txt", 0},
      {"\\Windows\\win.ini", "C:\\Windows\\win.ini", 0},
      {"c:/program files/KORVEL/./a.txt", "C:\\program files\\KORVEL\\a.txt", 0},
      {"C:\\..\\..\\..\\etc\\passwd", "C:\\etc\\passwd", 0},
      {"..\\..\\..\\..\\..\\escape.txt", "C:\\escape.txt", 0},
      {"C:..\\..\\..\\x", "C:\\x", 0},
      {"C:\\dir.\\file. ", "C:\\dir\\file", 0},
      {"\\\\?\\C:\\Temp\\a", "C:\\Temp\\a", 0},
      {"C:\\", "C:\\", 0},
      {"D:\\x", nullptr, ERROR_PATH_NOT_FOUND},
      {"", nullptr, ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\x", nullptr, ERROR_BAD_NETPATH},
      {"C:\\a<b", nullptr, ERROR_INVALID_NAME},
      {"C:\\a|b\\c", nullptr, ERROR_INVALID_NAME},
      {"C:\\a\\b:c", nullptr, ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    std::string full = FullPath(c.in, &error);
    if (c.full) {
      EXPECT_EQ(full, c.full) << c.in;
    } else {
      EXPECT_EQ(error, c.error) << c.in;
    }
  }
  DWORD error = 0;
  // The name alone has MAX_PATH characters, so with the drive in front the path is too long for
  // any buffer of that size.
  FullPath(("C:\\" + std::string(MAX_PATH, 'a')).c_str(), &error);
  EXPECT_EQ(error, ERROR_FILENAME_EXCED_RANGE);
}

TEST(Paths, AnEscapeAttemptLandsInsideTheMachineFolder) {
  systest::Machine m;
  systest::RunAs corvina("User", true);
  // Six parents from a folder two levels deep would climb well past the drive's root. The file
  // must still be created, just at the root.
  HANDLE h = CreateFileA("..\\..\\..\\..\\..\\..\\escape.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  std::string host = (*m).Get<sim::Disk>().HostPath("C:\\escape.txt");
  // Searching backwards from position 0 can match only at the start, so this tests that the real
  // path begins with the machine's folder.
  EXPECT_EQ(host.rfind(m.folder(), 0), 0u) << host;
  EXPECT_TRUE(std::filesystem::exists(host));
}

// The folder is entered in capitals but reported as it was created, both to the caller and in the
// process's own state.
TEST(Paths, CurrentDirectoryFollowsSetCurrentDirectoryWithTheDiskCase) {
  systest::Machine m;
  systest::RunAs corvina("User", true);
  ASSERT_TRUE(CreateDirectoryA("C:\\Work", nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\WORK"));
  char buf[MAX_PATH];
  // The result counts characters without the closing zero: C:\Work has 7. A buffer of 7 has no
  // room for the zero, so the second call answers 8.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 7u);
  EXPECT_STREQ(buf, "C:\\Work");
  EXPECT_EQ(GetCurrentDirectoryA(7, buf), 8u);  // too small: the size needed with the zero
  EXPECT_EQ(corvina.process().currentDirectory, "C:\\Work");

  EXPECT_FALSE(SetCurrentDirectoryA("C:\\Nowhere"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The failed change above leaves C:\Work current, so the relative name lands there, as the
  // look-up by full path confirms.
  HANDLE h = CreateFileA("f.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE((*m).Get<sim::Disk>().Exists("C:\\work\\F.TXT"));
  // The path exists but is a file, which gives a different error from a path that is missing.
  EXPECT_FALSE(SetCurrentDirectoryA("f.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST(Files, WriteSeekAndReadBack) {
  systest::Machine m;
  HANDLE h = CreateFileA("C:\\Corvina_test.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 0u);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  // Five back from the end of 11 bytes is position 6, the w of world. The read then asks for 16
  // bytes and gets the 5 that are left.
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);  // end of file reads nothing and succeeds
  // A position before the start is refused with an error; the absolute seek that follows sets a
  // known position again.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // SetEndOfFile cuts at the current position, so the seek to 5 has to come first. What remains is
  // hello.
  SetFilePointer(h, 5, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  CloseHandle(h);
  EXPECT_EQ((*m).Get<sim::Disk>().ReadFile("c:\\corvina_TEST.txt"), "hello");
}

TEST(Files, DispositionsAndTheirErrors) {
  systest::Machine m;
  // Shares reading and writing, so the results below come from the disposition and the access
  // asked for, not from sharing.
  auto open = [](const char* path, DWORD access, DWORD disposition) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, 0, nullptr);
  };
  EXPECT_EQ(open("C:\\none.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder is told apart from a missing file, and CREATE_ALWAYS does not make the folder
  // either.
  EXPECT_EQ(open("C:\\NoFolder\\none.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(open("C:\\NoFolder\\new.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  HANDLE h = open("C:\\a.txt", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The name differs in case alone from the existing file, so CREATE_NEW counts it as taken.
  EXPECT_EQ(open("C:\\A.TXT", GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  h = open("C:\\a.txt", GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The open succeeds and still leaves a code: with OPEN_ALWAYS, ERROR_ALREADY_EXISTS tells the
  // caller that the file was there before.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  DWORD n = 0;
  char c = 0;
  EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);
  // Folders cannot be opened as files through this call. The trailing backslash below asks for a
  // folder where a file is, and is refused as well.
  EXPECT_EQ(open("C:\\Windows", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open("C:\\a.txt\\", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(open("C:\\a.txt", GENERIC_READ, 9), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Files, NamesMatchWithoutCaseAndKeepTheirFirstCase) {
  systest::Machine m;
  // The disk's own WriteFile also makes the missing folder C:\Data, which CreateFileA would not
  // do.
  ASSERT_TRUE((*m).Get<sim::Disk>().WriteFile("C:\\Data\\Profile.INI", "x=1"));
  HANDLE h = CreateFileA("c:\\DATA\\profile.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[8] = {};
  DWORD n = 0;
  ReadFile(h, buf, sizeof buf, &n, nullptr);
  EXPECT_EQ(std::string(buf, n), "x=1");
  CloseHandle(h);
  // Opening under another spelling must not rename the file: the listing keeps the case it was
  // created with.
  EXPECT_EQ((*m).Get<sim::Disk>().List("C:\\data"), std::vector<std::string>{"Profile.INI"});
}

// A name looked up while missing (or in its old case) and then made,
// renamed, or deleted and made again in another case is found in its new case
// by every later call: nothing remembered of the folders outlives a change.
TEST(Files, NamesLookedUpBeforeAChangeFollowTheChange) {
  // Reports success as a bool so that the rows can chain several steps with &&. CREATE_NEW makes
  // it fail when the name is still taken, which also proves that a preceding delete really took
  // effect.
  auto create = [](const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  };
  // One way to make or change the file behind the back of an earlier look-up. Rows that need the
  // disk ask sim::TheMachine() for it, because the machine is booted later, inside the loop.
  struct Case {
    const char* name;
    std::function<bool()> change;  // run between two look-ups of C:\Data\note.txt
    std::string onDisk;            // the one name in C:\Data afterwards
  };
  const std::vector<Case> cases = {
      {"file made in another case", [&] { return create("C:\\Data\\NOTE.TXT"); }, "NOTE.TXT"},
      {"file made through the INI functions",
       [] { return WritePrivateProfileStringA("s", "k", "v", "C:\\Data\\Note.Txt") != FALSE; }, "Note.Txt"},
      {"file made through the C runtime",
       [] {
         // Closing is part of the result, so a file that cannot be closed properly fails the row
         // too.
         kvcrt::FILE* f = kvcrt::fopen("C:\\Data\\NoTe.txt", "w");
         return f && kvcrt::fclose(f) == 0;
       },
       "NoTe.txt"},
      {"file renamed to another case",
       [&] { return create("C:\\Data\\old.txt") && MoveFileA("C:\\Data\\old.txt", "C:\\Data\\Note.TXT"); },
       "Note.TXT"},
      {"file deleted and made again in another case",
       [&] {
         return create("C:\\Data\\note.txt") && DeleteFileA("C:\\Data\\note.txt") && create("C:\\Data\\nOTE.txt");
       },
       "nOTE.txt"},
      {"file deleted on close and made again in another case",
       [&] {
         HANDLE h = CreateFileA("C:\\Data\\note.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE,
                                nullptr);
         // Looking the file up while it is still open puts its old spelling in use just before the
         // close deletes it.
         if (h == INVALID_HANDLE_VALUE || GetFileAttributesA("C:\\Data\\note.txt") == INVALID_FILE_ATTRIBUTES)
           return false;
         CloseHandle(h);
         return create("C:\\Data\\NOTE.txt");
       },
       "NOTE.txt"},
      {"file copied in another case",
       [&] { return create("C:\\src.txt") && CopyFileA("C:\\src.txt", "C:\\Data\\NOTe.txt", TRUE); }, "NOTe.txt"},
      {"file written by the machine in another case",
       [] { return sim::TheMachine().Get<sim::Disk>().WriteFile("C:\\Data\\NoTE.txt", "x"); }, "NoTE.txt"},
      {"folder removed by the machine and made again in another case with the file",
       [] {
         sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
         // The folder changes its case along with the file, so a remembered spelling of either one
         // would lead the later look-ups astray.
         return disk.Remove("C:\\Data") && disk.MakeDirectories("C:\\DATA") && disk.WriteFile("C:\\data\\NOTE.tXt", "x");
       },
       "NOTE.tXt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each row, so no spelling from the row before is left on the disk.
    systest::Machine m;
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));
    // This failed look-up is the point of the test: it gives the machine a chance to remember that
    // the name is missing before the change makes it exist.
    EXPECT_EQ(GetFileAttributesA("C:\\Data\\note.txt"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(c.change());
    EXPECT_NE(GetFileAttributesA("C:\\Data\\note.txt"), INVALID_FILE_ATTRIBUTES);
    // A write through the old spelling lands in the one file.
    EXPECT_TRUE(WritePrivateProfileStringA("t", "k", "1", "C:\\Data\\note.txt"));
    // Comparing the whole listing catches a second file under the old spelling, which a mere
    // look-up by name would not show.
    EXPECT_EQ((*m).Get<sim::Disk>().List("C:\\Data"), std::vector<std::string>{c.onDisk});
  }
}

TEST(Files, FoldersMadeInAnotherCaseAfterALookUpAreFound) {
  systest::Machine m;
  // Looks up a path whose folders are both missing, before either of them is made.
  EXPECT_EQ(GetFileAttributesA("C:\\korvel\\data\\a.ini"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(CreateDirectoryA("C:\\KORVEL", nullptr));
  ASSERT_TRUE(CreateDirectoryA("C:\\korvel\\Data", nullptr));
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", "C:\\korvel\\data\\a.ini"));
  const std::vector<std::string> root = (*m).Get<sim::Disk>().List("C:\\");
  // The root also holds the standard folders, so the two spellings are counted instead of
  // comparing the whole list.
  EXPECT_EQ(std::count(root.begin(), root.end(), "KORVEL"), 1);
  EXPECT_EQ(std::count(root.begin(), root.end(), "korvel"), 0);
  EXPECT_EQ((*m).Get<sim::Disk>().List("C:\\KORVEL"), std::vector<std::string>{"Data"});
  ASSERT_TRUE(DeleteFileA("C:\\korvel\\DATA\\a.ini"));
  // The folder must be empty to be removed, hence the file goes first. It is then made again as
  // dATA, and that new spelling must win.
  ASSERT_TRUE(RemoveDirectoryA("C:\\Korvel\\data"));
  ASSERT_TRUE(CreateDirectoryA("C:\\korvel\\dATA", nullptr));
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", "C:\\korvel\\data\\a.ini"));
  EXPECT_EQ((*m).Get<sim::Disk>().List("C:\\KORVEL"), std::vector<std::string>{"dATA"});
}

TEST(Files, SharingModesAreEnforced) {
  systest::Machine m;
  // The writer allows others to read but not to write. The second open asks for writing and is
  // refused, although it is itself willing to share both.
  HANDLE a = CreateFileA("C:\\log.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  HANDLE b = CreateFileA("C:\\LOG.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  EXPECT_EQ(b, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // A reader that lets the writer go on may open it.
  b = CreateFileA("C:\\log.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // Sharing is checked both ways: the writer permits readers, and the reader has to permit the
  // writer that is already there.
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  // Neither handle was opened with delete sharing, so the file can be neither deleted nor moved
  // until both are closed.
  EXPECT_FALSE(DeleteFileA("C:\\log.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileA("C:\\log.txt", "C:\\log2.txt"));
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_TRUE(DeleteFileA("C:\\log.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\log.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, DeleteOnCloseAndReadOnly) {
  systest::Machine m;
  HANDLE h = CreateFileA("C:\\tmp.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The file is an ordinary visible one while its handle is open and vanishes with CloseHandle.
  EXPECT_NE(GetFileAttributesA("C:\\tmp.bin"), INVALID_FILE_ATTRIBUTES);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesA("C:\\tmp.bin"), INVALID_FILE_ATTRIBUTES);

  (*m).Get<sim::Disk>().WriteFile("C:\\ro.txt", "keep");
  // The attribute blocks both opening for writing and deleting, even with no handle open. It has
  // to be taken off before the file can be deleted.
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("C:\\ro.txt") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(CreateFileA("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA("C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ((*m).Get<sim::Disk>().ReadFile("C:\\ro.txt"), "keep");
  ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
}

TEST(Files, FoldersMoveAndCopy) {
  systest::Machine m;
  EXPECT_TRUE(CreateDirectoryA("C:\\Korvel", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\korvel", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Just the last folder of a path is made; A is missing here, so B is refused.
  EXPECT_FALSE(CreateDirectoryA("C:\\A\\B", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("C:\\Korvel") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);

  (*m).Get<sim::Disk>().WriteFile("C:\\Korvel\\a.prof", "[A]\n");
  // A folder with a file in it is not removed, and a file is not accepted as a folder. The two
  // refusals have different errors.
  EXPECT_FALSE(RemoveDirectoryA("C:\\Korvel"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(RemoveDirectoryA("C:\\Korvel\\a.prof"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);

  // TRUE forbids overwriting, and B.PROF counts as the existing b.prof. Copy and move report a
  // taken name with different codes.
  EXPECT_TRUE(CopyFileA("C:\\Korvel\\a.prof", "C:\\Korvel\\b.prof", TRUE));
  EXPECT_FALSE(CopyFileA("C:\\Korvel\\a.prof", "C:\\Korvel\\B.PROF", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(MoveFileA("C:\\Korvel\\a.prof", "C:\\Korvel\\b.prof"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The target name matches the source itself, which must not count as a name already taken.
  EXPECT_TRUE(MoveFileA("C:\\Korvel\\a.prof", "C:\\Korvel\\A.PROF"));  // a change of case only
  EXPECT_EQ((*m).Get<sim::Disk>().List("C:\\Korvel"), (std::vector<std::string>{"A.PROF", "b.prof"}));
  // With the replace flag the move succeeds over the existing file, so just one of the two names
  // is left.
  EXPECT_TRUE(MoveFileExA("C:\\Korvel\\A.PROF", "C:\\Korvel\\b.prof", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ((*m).Get<sim::Disk>().List("C:\\Korvel"), std::vector<std::string>{"b.prof"});
  EXPECT_FALSE(CopyFileA("C:\\Korvel\\none", "C:\\x", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, FindFirstFileWithWildcardsAndWithout) {
  systest::Machine m;
  auto& disk = (*m).Get<sim::Disk>();
  disk.WriteFile("C:\\Lang\\Lang0409.ini", "12345");
  disk.WriteFile("C:\\Lang\\lang0804.INI", "");
  disk.WriteFile("C:\\Lang\\readme.txt", "");
  disk.MakeDirectories("C:\\Lang\\Sub");

  // Collects the names a pattern finds, in the order given. A pattern that finds nothing returns
  // early and leaves the error of FindFirstFileA for the caller to read.
  auto list = [](const char* pattern) {
    std::vector<std::string> r;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern, &d);
    if (h == INVALID_HANDLE_VALUE) return r;
    do r.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    // Running out of names is the normal end of a search, told apart from a failure by this code.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return r;
  };
  EXPECT_EQ(list("C:\\Lang\\*.ini"), (std::vector<std::string>{"Lang0409.ini", "lang0804.INI"}));
  EXPECT_EQ(list("C:\\lang\\LANG????.ini"), (std::vector<std::string>{"Lang0409.ini", "lang0804.INI"}));
  // A lone asterisk also brings the two dot entries, and they come first. The rest is ordered
  // without regard to case: Sub follows readme.txt, though a plain byte comparison would put the
  // capital S ahead.
  EXPECT_EQ(list("C:\\Lang\\*"),
            (std::vector<std::string>{".", "..", "Lang0409.ini", "lang0804.INI", "readme.txt", "Sub"}));
  EXPECT_EQ(list("C:\\Lang\\*.doc"), std::vector<std::string>{});
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  WIN32_FIND_DATAA d;
  // Without wildcards the search finds the one entry itself and reports its stored spelling. The
  // size is 5 for the text 12345.
  HANDLE h = FindFirstFileA("c:\\LANG\\lang0409.INI", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(d.cFileName, "Lang0409.ini");
  EXPECT_EQ(d.nFileSizeLow, 5u);
  EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  FindClose(h);
  h = FindFirstFileA("C:\\Lang\\Sub", &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  EXPECT_EQ(FindFirstFileA("C:\\Lang\\none.ini", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The root is not an entry in any folder, so there is nothing to find.
  EXPECT_EQ(FindFirstFileA("C:\\", &d), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x7777)));
}

TEST(Files, StandardFoldersFollowTheWindowsVersion) {
  // One Windows version with the folders it uses. Version 6.0 keeps users under C:\Users, 5.1
  // under C:\Documents and Settings, and the Windows folder itself differs in case.
  struct Case {
    const char* os;
    const char* system;
    const char* common;
    const char* local;
    const char* temp;
  } cases[] = {
      {"[os]\nmajor=6\nminor=0\n", "C:\\Windows\\system32", "C:\\ProgramData", "C:\\Users\\Ann\\AppData\\Local",
       "C:\\Users\\Ann\\AppData\\Local\\Temp\\"},
      {"[os]\nmajor=5\nminor=1\n", "C:\\WINDOWS\\system32", "C:\\Documents and Settings\\All Users\\Application Data",
       "C:\\Documents and Settings\\Ann\\Local Settings\\Application Data",
       "C:\\Documents and Settings\\Ann\\Local Settings\\Temp\\"},
  };
  for (const auto& c : cases) {
    // The user's name becomes part of the local and temporary paths, so it is fixed here to make
    // them predictable.
    systest::Machine m(std::string(c.os) + "[user]\nname=Ann\n");
    char buf[MAX_PATH];
    EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), std::strlen(c.system));
    EXPECT_STREQ(buf, c.system);
    // When the buffer is too small, the result is the size needed with the closing zero, one more
    // than the length returned on success.
    EXPECT_EQ(GetSystemDirectoryA(buf, 5), std::strlen(c.system) + 1);
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf), S_OK);
    EXPECT_STREQ(buf, c.common);
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf), S_OK);
    EXPECT_STREQ(buf, c.local);
    // The temporary path ends with a backslash, unlike the other folders, and the returned length
    // includes it.
    EXPECT_EQ(GetTempPathA(sizeof buf, buf), std::strlen(c.temp));
    EXPECT_STREQ(buf, c.temp);
    EXPECT_EQ(GetFileAttributesA(c.common) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  }
}

TEST(Files, MissingStandardFolderIsReportedOrCreated) {
  systest::Machine m;
  (*m).Get<sim::Disk>().Remove("C:\\ProgramData");
  char buf[MAX_PATH] = "x";
  // The folder was removed above. Without the create flag the call reports that; with the flag it
  // makes the folder and succeeds.
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buf),
            S_OK);
  EXPECT_TRUE((*m).Get<sim::Disk>().IsDirectory("C:\\ProgramData"));
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x77, nullptr, SHGFP_TYPE_CURRENT, buf), E_INVALIDARG);
}

TEST(Files, DescriptionPlacesFilesOnTheFirstBootOnly) {
  std::string folder = systest::FreshFolder();
  // The text value writes its line ends as backslash and n, because a real line end would finish
  // the entry in the description. The file on disk gets real ones.
  const char* desc = "[file]\npath=C:\\Program Files\\Korvel\\Corvina.ini\ntext=[Advance]\\nOpenFile=1\\n\n"
                     "[file]\npath=C:\\bin.dat\nhex=00 01 ff\n";
  {
    systest::Machine m(desc, folder, true);
    auto& disk = (*m).Get<sim::Disk>();
    EXPECT_EQ(disk.ReadFile("C:\\Program Files\\Korvel\\Corvina.ini"), "[Advance]\nOpenFile=1\n");
    // The length is given because the data begins with a zero byte, where a plain C string would
    // already end.
    EXPECT_EQ(disk.ReadFile("C:\\bin.dat"), std::string("\0\1\xff", 3));
    disk.WriteFile("C:\\bin.dat", "changed");
  }
  systest::Machine m(desc, folder);
  // The same description is used again, yet the changed content stays: files that a description
  // places do not overwrite what is on the disk at a later boot.
  EXPECT_EQ((*m).Get<sim::Disk>().ReadFile("C:\\bin.dat"), "changed");
}

TEST(Files, DevicePathsGoToTheDevices) {
  systest::Machine m;
  // The device prefix takes the path out of the ordinary disk look-up. No such device is present,
  // so the error is that of a missing file, not the ERROR_BAD_NETPATH that a server path gets.
  HANDLE h = CreateFileA("\\\\.\\{00000000-0000-0000-0000-000000000000}", 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace

namespace {

TEST(Crt, TextModeWritesWindowsLineEndsAndAppends) {
  systest::Machine m;
  // Opening twice with a+ creates the file the first time and adds to its end the second time.
  for (int i = 0; i < 2; ++i) {
    kvcrt::FILE* f = kvcrt::fopen("C:\\Corvina_test.txt", "a+");
    ASSERT_NE(f, nullptr);
    // The text has 32 characters and a line end, 33 in all. On disk each line takes 34 bytes,
    // since the line end becomes two.
    EXPECT_EQ(kvcrt::fprintf(f, "ActionExec: PhyMode = %d, MCS = %d\n", 5 + i, 7), 33);  // characters given, before the line end grows
    EXPECT_EQ(kvcrt::fclose(f), 0);
  }
  EXPECT_EQ((*m).Get<sim::Disk>().ReadFile("C:\\corvina_test.TXT"),
            "ActionExec: PhyMode = 5, MCS = 7\r\nActionExec: PhyMode = 6, MCS = 7\r\n");

  kvcrt::FILE* f = kvcrt::fopen("c:\\CORVINA_TEST.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[64];
  ASSERT_NE(kvcrt::fgets(line, sizeof line, f), nullptr);
  // Reading in text mode folds the two bytes back into one line end, so the program sees what it
  // wrote.
  EXPECT_STREQ(line, "ActionExec: PhyMode = 5, MCS = 7\n");
  kvcrt::fclose(f);

  f = kvcrt::fopen("C:\\bin.dat", "wb");
  ASSERT_NE(f, nullptr);
  // Binary mode leaves the line end as a single byte, so the disk holds the same three bytes.
  EXPECT_EQ(kvcrt::fwrite("a\nb", 1, 3, f), 3u);
  kvcrt::fclose(f);
  EXPECT_EQ((*m).Get<sim::Disk>().ReadFile("C:\\bin.dat"), "a\nb");

  EXPECT_EQ(kvcrt::fopen("C:\\missing.txt", "r"), nullptr);
  EXPECT_EQ(kvcrt::fopen("C:\\NoFolder\\x.txt", "w"), nullptr);
  HANDLE h = CreateFileA("C:\\bin.dat", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(kvcrt::fopen("C:\\bin.dat", "a"), nullptr);  // held without sharing
  CloseHandle(h);
}

}  // namespace

namespace {

TEST(Versions, FilesGivenAVersionAnswerTheVersionCalls) {
  std::string folder = systest::FreshFolder();
  // Just the first file is given a version; the plain one shows what the calls answer for a file
  // without it.
  const char* desc = "[file]\npath=C:\\Windows\\system32\\drivers\\kvwapi.sys\nversion=6.0.12.3\n"
                     "[file]\npath=C:\\plain.txt\ntext=x\n";
  {
    systest::Machine m(desc, folder, true);
    DWORD handle = 7;
    // The size must be asked for first, as it decides how large a block the next call needs. The
    // handle output is set to 0, which replaces the 7.
    DWORD size = GetFileVersionInfoSizeA("C:\\WINDOWS\\System32\\Drivers\\KVWAPI.SYS", &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    // One byte less than the reported size is refused, so a caller cannot work with a partial
    // block.
    EXPECT_FALSE(GetFileVersionInfoA("C:\\Windows\\system32\\drivers\\kvwapi.sys", 0, size - 1, block.data()));
    ASSERT_TRUE(GetFileVersionInfoA("C:\\Windows\\system32\\drivers\\kvwapi.sys", 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The pointer that comes back lies inside the block, so the block has to outlive its use.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
    EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // Each half packs two parts of the version, 16 bits each: 6 and 0 give 0x00060000, 12 and 3
    // give 0x000C0003.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00060000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x000C0003u);
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", reinterpret_cast<LPVOID*>(&text),
                               &len));
    EXPECT_STREQ(text, "6.0.12.3");
    // A string that the version data does not hold is refused, not returned as empty text.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\Comments", reinterpret_cast<LPVOID*>(&text),
                                &len));

    // A size of 0 is the failure value. The error tells an existing file without version data from
    // a missing file.
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\plain.txt", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\none.sys", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  systest::Machine m("", folder);  // kept across a restart
  DWORD handle = 0;
  EXPECT_GT(GetFileVersionInfoSizeA("C:\\Windows\\system32\\drivers\\kvwapi.sys", &handle), 0u);
}

}  // namespace
