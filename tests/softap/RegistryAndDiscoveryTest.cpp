// The soft-AP's registry client and stored secrets, its adapter discovery
// and its language table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Modules.h"
#include "platform/sim/RegistryService.h"
#include "softap/ApDiscovery.h"
#include "softap/UiStr.h"
#include "tests/softap/ApFixture.h"

using ::testing::ElementsAre;
using aptest::AttachedAp;

// The account is no administrator, so the class key cannot be opened for writing locally, while
// the registry service is listening. The test follows one value through that detour: the open
// succeeds without giving a handle, the write is passed on, and the service's log shows what it
// was given.
TEST(ApRegistryClient, AWriteRefusedLocallyGoesToTheServiceWithItsKeyPath) {
  AttachedAp a("[user]\nadmin=0\n[registry_service]\nstate=listening\n");
  belvane::g_pRegistryClient = belvane::CreateRegistryClient();
  HKEY key = nullptr;
  EXPECT_EQ(belvane::ApRegOpenKey(HKEY_LOCAL_MACHINE, belvane::g_AdapterClassKeyPath, 0, 0xF003F, &key),
            ERROR_SUCCESS)
      << "a write open stands in for the service's writes";
  // Success with a null handle is the sign that writes go to the service. A caller must not take
  // the null for a failed open.
  EXPECT_EQ(key, nullptr);
  // The handle is null and names no key, so the path passed as the last argument is what tells the
  // service where the value belongs.
  EXPECT_EQ(belvane::ApRegSetText(key, "OpMode", "1", belvane::g_AdapterClassKeyPath), ERROR_SUCCESS);
  auto log = a.m.host().machine().Get<sim::RegistryService>().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].opcode, 1);
  EXPECT_EQ(log[0].arguments[0], belvane::g_AdapterClassKeyPath);
  EXPECT_EQ(log[0].arguments[1], "OpMode");
  EXPECT_EQ(log[0].arguments[3], "1");
  // The length is given because a string built from the literal alone would end at its first zero
  // byte and compare as empty.
  EXPECT_EQ(log[0].arguments[5], std::string("\0\0\0\0", 4)) << "hive code of HKLM";
  // The log only proves that the request arrived; this proves that the value really reached the
  // class key.
  EXPECT_EQ(a.m.Value(a.m.classKey(), "OpMode"), "1");
}

// Both routes are closed here: the account may not write the key and the service is stopped. The
// failure has to come out of the write call, since that is where the value is lost.
TEST(ApRegistryClient, AWriteThatReachesNobodyIsReportedAsFailed) {
  // Mended: every operation used to report success.
  AttachedAp a("[user]\nadmin=0\n[registry_service]\nstate=stopped\n");
  belvane::g_pRegistryClient = belvane::CreateRegistryClient();
  HKEY key = nullptr;
  // The result is not checked, because the test rests on the write that follows, whatever the open
  // answered.
  belvane::ApRegOpenKey(HKEY_LOCAL_MACHINE, belvane::g_AdapterClassKeyPath, 0, 0xF003F, &key);
  EXPECT_NE(belvane::ApRegSetText(key, "OpMode", "1", belvane::g_AdapterClassKeyPath), ERROR_SUCCESS);
  HKEY missing = nullptr;
  EXPECT_NE(belvane::ApRegOpenKey(HKEY_LOCAL_MACHINE, "System\\NoSuchKey", 0, KEY_READ, &missing), ERROR_SUCCESS)
      << "a read open reports its failure";
}

TEST(ApSecrets, SecretsPassThroughTheTransformAndComeBack) {
  AttachedAp a;
  auto& transform = a.m.host().machine().Get<sim::KvEncrypt>();
  CString stored;
  ASSERT_TRUE(belvane::EncryptSecret("my passphrase", &stored));
  // Comparing with the simulated library's own output shows that the secret went through that
  // transform, and the next check rules out a transform that changes nothing.
  EXPECT_EQ(std::string(stored.GetString()), transform.Encrypt("my passphrase"));
  EXPECT_NE(std::string(stored.GetString()), "my passphrase");
  EXPECT_EQ(std::string(belvane::DecryptSecret(stored).GetString()), "my passphrase");
  // A text stored in clear reads back as it is.
  EXPECT_EQ(std::string(belvane::DecryptSecret("plain").GetString()), "plain");
}

// Each case runs the same secret twice on one machine, first with encryption on, where it must be
// refused, then with it off, where it must be stored unchanged. The cases differ in why the
// transform cannot serve: no library, no export, or a secret too long for it.
TEST(ApSecrets, ASecretTheTransformCannotTakeIsRefusedWhileEncryptionIsOnAndStoredAsGivenWhileOff) {
  // Mended: the setting was read and never consulted, so a secret was
  // refused without the transform even where the administrator had turned
  // encryption off, and one the transform gave back unchanged (254 or 255
  // characters) was stored in the clear with encryption on.
  struct Case {
    const char* name;
    // Settings laid over the simulated machine's defaults; an empty text leaves the library
    // installed.
    const char* overlay;
    bool keepOnlyDecrypt;  // the library without its KV_Encrypt export
    std::string secret;
  };
  const Case cases[] = {
      {"library missing", "[kvencrypt]\ninstalled=0\n", false, "my passphrase"},
      {"export missing", "", true, "my passphrase"},
      {"254 characters", "", false, std::string(254, 'x')},
      {"255 characters", "", false, std::string(255, 'x')},
      {"beyond the transform's buffer", "", false, std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so that a library removed or cut down in one does not carry
    // over to the next.
    AttachedAp a(c.overlay);
    auto& transform = a.m.host().machine().Get<sim::KvEncrypt>();
    if (c.keepOnlyDecrypt) {
      auto& modules = a.m.host().machine().Get<sim::Modules>();
      modules.RemoveStandIn(transform.path());
      modules.RegisterStandIn(transform.path(), {{"KV_Decrypt", &sim::KvEncrypt::DecryptExport}});
    }
    belvane::g_bEncryptedPasswords = 1;
    // A marker text: if it is still there after the refusal, a failed call leaves the caller's
    // string alone.
    CString stored = "untouched";
    EXPECT_FALSE(belvane::EncryptSecret(c.secret.c_str(), &stored)) << c.name;
    EXPECT_EQ(std::string(stored.GetString()), "untouched") << c.name;
    // An empty secret needs no transform, so it succeeds even without the library, and it replaces
    // the marker with an empty text.
    EXPECT_TRUE(belvane::EncryptSecret("", &stored)) << c.name << ": an empty secret stays empty";
    EXPECT_EQ(std::string(stored.GetString()), "") << c.name;
    belvane::g_bEncryptedPasswords = 0;
    ASSERT_TRUE(belvane::EncryptSecret(c.secret.c_str(), &stored)) << c.name;
    EXPECT_EQ(std::string(stored.GetString()), c.secret) << c.name;
    // The switch is a global that outlives the case, so it is turned on again for the tests that
    // follow.
    belvane::g_bEncryptedPasswords = 1;
  }
}

namespace {

// Both cards share one hardware id, so matching by id cannot tell them apart; only the instance
// and the last address digit differ. Their order counts: the second is entry 1 of the adapter list
// and has class subkey 0001.
const char kTwoAdapters[] =
    "[adapter]\nfamily=Elvast\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
    "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000000}\nmac=00:0C:43:12:34:56\n"
    "[adapter]\nfamily=Elvast\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
    "instance={6E4F1A20-0001-4C8B-9D3E-5A7B00000000}\nmac=00:0C:43:12:34:57\n";

// Names a connection "Home LAN" for the adapter with that instance id and
// makes it the sharing preference.
void PreferConnection(aptest::ApMachine& m, const std::string& instance) {
  // The preference holds a connection's name, not an adapter. Discovery has to get from "Home LAN"
  // to the instance whose Connection key carries that name, so both values must be written alike,
  // and before discovery runs.
  const std::string network =
      "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" + instance +
      "\\Connection";
  m.registry().CreateKey(network);
  m.registry().SetString(network, "Name", "Home LAN");
  m.registry().CreateKey("HKLM\\SOFTWARE\\Poolgate");
  m.registry().SetString("HKLM\\SOFTWARE\\Poolgate", "Lan", "Home LAN");
}

}  // namespace

TEST(ApDiscovery, TheSharingPreferenceChoosesTheAdapterWithoutTheDialog) {
  AttachedAp a(kTwoAdapters);
  PreferConnection(a.m, "{6E4F1A20-0001-4C8B-9D3E-5A7B00000000}");
  belvane::CHideDlg dlg;
  ASSERT_TRUE(dlg.DiscoverAdapter());
  EXPECT_STREQ(belvane::DeviceIoPath, "\\\\.\\{6E4F1A20-0001-4C8B-9D3E-5A7B00000000}");
  EXPECT_STREQ(belvane::g_AdapterClassKeyPath,
               "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001");
  // The id is kept without its SUBSYS and REV parts: "PCI\VEN_1A2B&DEV_0601" is exactly 21
  // characters.
  EXPECT_STREQ(belvane::g_HardwareId, "PCI\\VEN_1A2B&DEV_0601");
  EXPECT_EQ(belvane::g_ChipKind, 6);
  EXPECT_EQ(belvane::g_bMatchedPci, 1);
  EXPECT_TRUE(a.m.host().DescribeWindows().find("Select wireless lan card") == std::string::npos);
}

TEST(ApDiscovery, APreferredAdapterThatDoesNotOpenIsPassedOver) {
  // Mended: the preference used to be noted before the device was tried.
  AttachedAp a(kTwoAdapters);
  PreferConnection(a.m, "{6E4F1A20-0001-4C8B-9D3E-5A7B00000000}");
  // Entry 1 is the preferred card, the one ending its first groups in 0001. With it closed,
  // discovery must settle on entry 0 rather than fail.
  a.m.host().machine().Get<sim::Adapters>().All()[1]->SetOpenable(false);
  belvane::CHideDlg dlg;
  ASSERT_TRUE(dlg.DiscoverAdapter());
  EXPECT_STREQ(belvane::DeviceIoPath, "\\\\.\\{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}");
}

TEST(ApDiscovery, SettingsFileEntriesSwitchTheBuiltInTablesOff) {
  AttachedAp a("", std::string(kvtest::DefaultBelvaneIni()) + "[Firnel]\r\nDeviceID_1=USB\\VID_9999&PID_0001\r\n");
  belvane::CHideDlg dlg;
  EXPECT_FALSE(dlg.DiscoverAdapter()) << "the default adapter is only in the built-in table";
  EXPECT_EQ(belvane::MatchIniDeviceFamily(0, "X"), 1);
  // The entry in the settings file has 21 characters and matches although the id goes on with a
  // revision.
  EXPECT_EQ(belvane::MatchIniDeviceFamily(1, "USB\\VID_9999&PID_0001&REV_0001"), 1);
  EXPECT_EQ(belvane::g_ChipKind, 7);
  EXPECT_EQ(belvane::g_bMatchedUsb, 1);
}

TEST(ApDiscovery, OnlyTheFirst21CharactersOfAHardwareIdCount) {
  // The match flags are globals that earlier tests may have left set.
  belvane::g_bMatchedUsb = belvane::g_bMatchedPci = 0;
  EXPECT_EQ(belvane::MatchBuiltInHardwareId("PCI\\VEN_1A2B&DEV_0601&SUBSYS_FFFF"), 1);
  // One digit short makes 20 characters, which is no match; a shorter id is not taken as a prefix
  // of a table entry.
  EXPECT_EQ(belvane::MatchBuiltInHardwareId("PCI\\VEN_1A2B&DEV_060"), 0);
}

TEST(ApLanguage, TheEnglishFileStandsInForAMissingLocaleFile) {
  AttachedAp a("[os]\nlangid=0x0404\n");
  belvane::CUISTR table;
  table.Load();
  EXPECT_EQ(std::string(table.IDS_TAB_CONFIG.GetString()), "Config");
  EXPECT_EQ(table.CharSet, 0) << "ANSI_CHARSET";
  // The count is fixed here, so adding or removing a text in the table means changing this number
  // too.
  EXPECT_EQ(belvane::CUISTR::KeyCount(), 343);
}

TEST(ApLanguage, WithoutAnyFileEveryTextIsEmpty) {
  AttachedAp a;
  // The file has to go before Load, which then leaves the texts empty and the font at its built-in
  // character set and face.
  a.m.disk().Remove(kvtest::kBelvaneEnglish);
  belvane::CUISTR table;
  table.Load();
  EXPECT_TRUE(table.IDS_TAB_CONFIG.IsEmpty());
  EXPECT_EQ(table.CharSet, 1);
  EXPECT_EQ(std::string(table.FaceName.GetString()), "Trebuchet MS");
}

TEST(ApLanguage, CharacterSetNamesAndKeysOfAnyCase) {
  struct Row {
    const char* name;
    int number;
  };
  // Both spellings of the Korean set give 129. The lower-case "ansi_charset" gives 1, the number
  // used without any file, and not the 0 of ANSI_CHARSET: set names are matched with their case,
  // while the lower-case key ids_tab_about is still found.
  for (Row r : {Row{"HANGEUL_CHARSET", 129}, Row{"HANGUL_CHARSET", 129}, Row{"ansi_charset", 1}, Row{"THAI_CHARSET", 222}}) {
    AttachedAp a;
    a.m.disk().WriteFile(kvtest::kBelvaneEnglish, std::string("[Font]\r\nCharSet=") + r.name +
                                                     "\r\n[Strings]\r\nids_tab_about=About it\r\nIDS_OK=" +
                                                     std::string(600, 'x') + "\r\n");
    belvane::CUISTR table;
    table.Load();
    EXPECT_EQ(table.CharSet, r.number) << r.name;
    EXPECT_EQ(std::string(table.IDS_TAB_ABOUT.GetString()), "About it");
    // Of the 600 characters written, 511 are kept and the rest is cut off.
    EXPECT_EQ(table.IDS_OK.GetLength(), 511);
  }
}
