/*
 * Checks the profile store: INI files with one section per profile, and blob files beside them
 * that hold the long EAP data as <name>hex} blocks. Tests write through the store and look at the
 * raw bytes on the simulated disk, or put raw bytes there and read them through the store. On the
 * way SSIDs turn into hex and secrets pass through an encryption library. Many tests are about
 * refusals, where the files must stay exactly as they were. The settings folder, the chip kind and
 * the encryption switch are globals, which the fixture sets anew for each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Modules.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

const char kFolder[] = "C:\\Program Files\\Korvel\\";
const char kBase[] = "{B1E2}";

// Ends in a backslash because the folder and the file name are joined without adding one. The
// store calls this through g_pfnGetSettingsFolder.
CString SettingsFolder() { return CString(kFolder); }

class ProfileStoreTest : public ::testing::Test {
 protected:
  // The work is done in the constructor and not in SetUp so that a derived fixture can pass its
  // own machine description. machine_ is a member, so it is complete before this body asks
  // TheMachine() for the disk.
  explicit ProfileStoreTest(const std::string& description = "") : machine_(description) {
    sim::TheMachine().Get<sim::Disk>().MakeDirectories("C:\\Program Files\\Korvel");
    sim::TheMachine().Get<sim::KvEncrypt>();
    g_pfnGetSettingsFolder = &SettingsFolder;
    // Decides the "Bricor_" prefix of the file names. A test may change this or the encryption
    // switch without putting it back, as each test gets a new fixture.
    g_ChipKind = CHIP_BRICOR;  // "Bricor_"
    g_bProfileSecretsEncrypted = 1;
  }
  // The pointer is a process global, so it is cleared to keep code that runs later from calling
  // into this test's folder.
  ~ProfileStoreTest() override { g_pfnGetSettingsFolder = nullptr; }

  std::string File(int role) { return GetProfileFileName(kBase, role); }
  // Gives the raw file contents. "<missing>" keeps a file that does not exist apart from one that
  // is empty.
  std::string Bytes(const std::string& path) {
    return sim::TheMachine().Get<sim::Disk>().ReadFile(path).value_or("<missing>");
  }
  // The ASSERT only leaves this helper: after a failed write the test is marked as failed but goes
  // on.
  void Put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(sim::TheMachine().Get<sim::Disk>().WriteFile(path, bytes));
  }
  // Reads through the store, so hex SSIDs and secrets come back decoded, unlike the raw text from
  // Bytes. A key that is not there gives an empty string.
  std::string Get(int role, const char* section, const char* key) {
    char out[256] = {};
    ProfileGetString(kBase, role, section, key, out, sizeof out);
    return out;
  }
  const sim::KvEncrypt& Kv() { return sim::TheMachine().Get<sim::KvEncrypt>(); }

  devtest::DeviceMachine machine_;
};

TEST_F(ProfileStoreTest, FileNamesJoinFolderChipPrefixBaseAndRole) {
  EXPECT_EQ(File(ROLE_PROF), "C:\\Program Files\\Korvel\\Bricor_{B1E2}_prof");
  EXPECT_EQ(File(ROLE_STA_BLOB), "C:\\Program Files\\Korvel\\Bricor_{B1E2}_STAconfigBlob");
  // A role without a suffix of its own yields the name without any ending, and without the
  // underscore that would come before it.
  EXPECT_EQ(GetProfileFileName(kBase, 9), "C:\\Program Files\\Korvel\\Bricor_{B1E2}");
  g_ChipKind = CHIP_TOVRIN;
  EXPECT_EQ(File(ROLE_WSC), "C:\\Program Files\\Korvel\\AldaneUSB_{B1E2}_wsc");
}

TEST_F(ProfileStoreTest, SsidIsStoredAsHexAndReadBack) {
  // The control character 0x01 is why the text is kept as hex: as plain text in an INI file it
  // might not survive. The flag SSID_inHex is written along with it and tells the reader to
  // decode.
  ProfileSetString(kBase, ROLE_PROF, "Office", "SSID", "AB\x01z");
  EXPECT_EQ(Bytes(File(ROLE_PROF)), "[Office]\r\nSSID=4142017a\r\nSSID_inHex=1\r\n");
  EXPECT_EQ(Get(ROLE_PROF, "Office", "SSID"), "AB\x01z");
  // Without the hex flag the stored text is the SSID itself.
  Put(File(ROLE_PROF), "[Old]\r\nSSID=4142\r\n");
  EXPECT_EQ(Get(ROLE_PROF, "Old", "SSID"), "4142");
}

TEST_F(ProfileStoreTest, SecretsPassThroughTheTransformBothWays) {
  ProfileSetString(kBase, ROLE_PROF, "Office", "WPAPSK", "secret pass");
  ProfileSetString(kBase, ROLE_PROF, "Office", "ServerName", "radius");
  std::string stored = Bytes(File(ROLE_PROF));
  // Only keys that count as secrets go through the transform. ServerName is stored as given, even
  // with encryption on.
  EXPECT_EQ(stored, "[Office]\r\nWPAPSK=" + Kv().Encrypt("secret pass") + "\r\nServerName=radius\r\n");
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  EXPECT_EQ(Get(ROLE_PROF, "Office", "WPAPSK"), "secret pass");

  // With encryption off secrets are written as given and still read intact.
  g_bProfileSecretsEncrypted = 0;
  ProfileSetString(kBase, ROLE_PROF, "Home", "WEPKey1", "1234567890");
  EXPECT_NE(Bytes(File(ROLE_PROF)).find("WEPKey1=1234567890"), std::string::npos);
  EXPECT_EQ(Get(ROLE_PROF, "Home", "WEPKey1"), "1234567890");
}

TEST_F(ProfileStoreTest, TransformRoundTripsEveryPrintableText) {
  std::string all;
  for (int c = 0x20; c < 0x7F; ++c) all += static_cast<char>(c);
  // Outer quotes and leading blanks are what an INI reader strips, so the transform has to carry
  // them through intact. 253 characters is the longest text tried here, and the next test shows
  // that 254 is refused.
  for (const std::string& text : {all, std::string("\"quoted\""), std::string(" lead"), std::string(253, 'x')}) {
    CString enc;
    ASSERT_TRUE(EncryptProfileSecret(text.c_str(), &enc));
    EXPECT_NE(enc.str(), text);
    // 255 characters and the terminating zero fill the 256-byte buffers that profile values are
    // read into.
    EXPECT_LE(enc.GetLength(), 255);
    EXPECT_EQ(DecryptProfileSecret(enc).str(), text);
  }
  // Starts out non-empty, to show that an empty secret succeeds and does overwrite the output,
  // which a refused one leaves alone.
  CString empty = "x";
  EXPECT_TRUE(EncryptProfileSecret("", &empty));
  EXPECT_EQ(empty.str(), "");
}

TEST_F(ProfileStoreTest, ASecretTheTransformCannotTakeIsRefusedWhileEncryptionIsOn) {
  // Mended: such a secret was stored in the clear, without a word, while
  // the setting promised encryption. With the setting off (an
  // administrator's choice) it is stored as given.
  auto& modules = sim::TheMachine().Get<sim::Modules>();
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string secret;
  };
  const Case cases[] = {
      {"254 characters, given back unchanged", [] {}, std::string(254, 'y')},
      {"255 characters, given back unchanged", [] {}, std::string(255, 'y')},
      {"beyond the transform's buffer", [] {}, std::string(300, 'y')},
      {"export missing",
       [&] {
         // Puts a library in place that has the decrypt function but not KV_Encrypt.
         modules.RemoveStandIn(Kv().path());
         modules.RegisterStandIn(Kv().path(), {{"KV_Decrypt", &sim::KvEncrypt::DecryptExport}});
       },
       "pass phrase"},
      {"library missing", [&] { modules.RemoveStandIn(Kv().path()); }, "pass phrase"},
  };
  // The order of the cases matters. The size cases need the complete library, and what the last
  // two take away is not put back.
  for (const Case& c : cases) {
    c.prepare();
    // Written anew each time, because the previous round ended by storing its secret in this file.
    Put(File(ROLE_PROF), "[Office]\r\nSSID=4f6666696365\r\nSSID_inHex=1\r\n");
    const std::string before = Bytes(File(ROLE_PROF));
    g_bProfileSecretsEncrypted = 1;
    CString out = "untouched";
    EXPECT_FALSE(EncryptProfileSecret(c.secret.c_str(), &out)) << c.name;
    EXPECT_EQ(out.str(), "untouched") << c.name;
    EXPECT_FALSE(ProfileSetString(kBase, ROLE_PROF, "Office", "WPAPSK", c.secret.c_str())) << c.name;
    // A refusal must not touch the file at all, not even to leave an empty WPAPSK key, which would
    // wipe a key stored earlier.
    EXPECT_EQ(Bytes(File(ROLE_PROF)), before) << c.name;
    g_bProfileSecretsEncrypted = 0;
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_PROF, "Office", "WPAPSK", c.secret.c_str())) << c.name;
    // With encryption off, the same secret is appended as it is, even the 300 characters that the
    // transform could not take.
    EXPECT_EQ(Bytes(File(ROLE_PROF)), before + "WPAPSK=" + c.secret + "\r\n") << c.name;
  }
}

// Runs the tests with a machine on which the encryption library was never installed. The rest of
// the fixture stays the same, including the encryption switch, which starts out on.
class ProfileStoreWithoutLibrary : public ProfileStoreTest {
 protected:
  ProfileStoreWithoutLibrary() : ProfileStoreTest("[kvencrypt]\ninstalled=0\n") {}
};

// Without the library a stored secret cannot be decrypted, so the read hands back the stored text
// and does not fail.
TEST_F(ProfileStoreWithoutLibrary, StoredSecretsStillReadAsTheyAre) {
  Put(File(ROLE_PROF), "[Office]\r\nPassword=pw\r\n");
  EXPECT_EQ(Get(ROLE_PROF, "Office", "Password"), "pw");
}

TEST_F(ProfileStoreWithoutLibrary, AnExportIsRefusedWholeWhileEncryptionIsOn) {
  // A profile stored while encryption was off, exported without the
  // transform: no `.prof` file at all, rather than one with the secret in
  // the clear.
  Put(File(ROLE_PROF), "[Office]\r\nSSID=4f6666696365\r\nSSID_inHex=1\r\nAuthMode=7\r\nWPAPSK=office-key\r\n");
  const std::string exported = "C:\\Program Files\\Korvel\\Office.prof";
  // The question can be asked ahead of the export, but CopyProfileSection also refuses by itself,
  // so a caller that does not ask still writes nothing.
  EXPECT_FALSE(ProfileSecretsExportable(kBase, "Office"));
  EXPECT_FALSE(CopyProfileSection(kBase, "Office", exported.c_str()));
  EXPECT_EQ(Bytes(exported), "<missing>");
  g_bProfileSecretsEncrypted = 0;
  EXPECT_TRUE(ProfileSecretsExportable(kBase, "Office"));
  // The stored secret is plain here and the switch is off, so it goes into the export as it
  // stands.
  ASSERT_TRUE(CopyProfileSection(kBase, "Office", exported.c_str()));
  EXPECT_NE(Bytes(exported).find("WPAPSK=office-key\r\n"), std::string::npos);
}

TEST_F(ProfileStoreWithoutLibrary, AnImportOrASaveWithASecretStoresNothingWhileEncryptionIsOn) {
  // An existing profile gives both refused operations something they could damage: the import
  // would add a section beside it, the save would change it.
  Put(File(ROLE_PROF), "[Home]\r\nSSID=486f6d65\r\nSSID_inHex=1\r\n");
  const std::string before = Bytes(File(ROLE_PROF));
  const std::string path = "C:\\Program Files\\Korvel\\Office.prof";
  Put(path, "[Office]\r\nSSID=4f6666696365\r\nSSID_inHex=1\r\nAuthMode=7\r\nWPAPSK=office-key\r\n");
  EXPECT_EQ(ImportProfileFile(kBase, path.c_str()), kImportNotStored);
  // One secret that cannot be encrypted stops the whole save. The other keys are not stored
  // either, so no half-written profile is left.
  EXPECT_FALSE(SaveProfile(kBase, "Home", 0, {{"SSID", "Home"}, {"WPAPSK", "home-key"}}));
  EXPECT_EQ(Bytes(File(ROLE_PROF)), before);
  g_bProfileSecretsEncrypted = 0;
  EXPECT_EQ(ImportProfileFile(kBase, path.c_str()), 0);
  EXPECT_EQ(Get(ROLE_PROF, "Office", "WPAPSK"), "office-key");
}

TEST_F(ProfileStoreTest, TheLibraryIsTakenOnlyFromTheProgramFolder) {
  // A library of that name in the current folder or the system folder is
  // never run in place of the one beside the program.
  auto& modules = sim::TheMachine().Get<sim::Modules>();
  modules.RemoveStandIn(Kv().path());
  int calls = 0;
  // A lambda turned into a plain function pointer cannot capture, so it reaches the local counter
  // through this static pointer.
  static int* counter = nullptr;
  counter = &calls;
  // The library here would work: it reports success and writes an "X". If the store took it, both
  // the output and the counter would show it.
  modules.RegisterStandIn("C:\\Windows\\system32\\KvEncrypt.dll",
                          {{"KV_Encrypt", +[](char*, char* out, int) {
                              ++*counter;
                              out[0] = 'X';
                              return 1;
                            }}});
  CString out = "untouched";
  EXPECT_FALSE(EncryptProfileSecret("abc", &out));
  EXPECT_EQ(out.str(), "untouched");
  EXPECT_EQ(calls, 0);
}

TEST_F(ProfileStoreTest, BlobBlockReplacedNotDuplicated) {
  // The length counts bytes and the block holds two hex digits for each, so 3 goes with the six
  // digits A1B2C3.
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "3");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2C3");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Home", "EapConfigBlob", "FF");
  EXPECT_EQ(Bytes(File(ROLE_PROF_BLOB)), "<Office>A1B2C3}<Home>FF}");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "D4E5F6");
  // The old block is taken out and the new one added at the end, so the order of the blocks
  // changes. Code that reads the file must find a block by its name, not by its position.
  EXPECT_EQ(Bytes(File(ROLE_PROF_BLOB)), "<Home>FF}<Office>D4E5F6}");

  char blob[7] = {};
  // The size passed is the number of hex digits wanted. The seventh byte of the buffer is zero
  // from the start and ends the string.
  ProfileGetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", blob, 6);
  EXPECT_STREQ(blob, "D4E5F6");
  // A block shorter than asked leaves the buffer alone.
  char untouched[16] = "keep";
  // The block of Home has two digits and four are asked for. No part of it is handed over.
  ProfileGetString(kBase, ROLE_PROF_BLOB, "Home", "EapConfigBlob", untouched, 4);
  EXPECT_STREQ(untouched, "keep");
}

TEST_F(ProfileStoreTest, ActivationCopiesKeysAndReplacesTheActiveBlob) {
  ProfileSetString(kBase, ROLE_PROF, "Office", "SSID", "AB");
  ProfileSetString(kBase, ROLE_PROF, "Office", "AuthMode", "7");
  ProfileSetString(kBase, ROLE_PROF, "Office", "WPAPSK", "k3y");
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "3");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2C3");
  // Puts two old blocks in the active file, to show below that activation replaces the file's
  // whole content and not just the Config block.
  Put(File(ROLE_STA_BLOB), "<Config>0000}<Other>11}");
  // Activation copies the profile's keys into the fixed section "Config" of the active file,
  // whatever the profile is called.
  CopyProfile(kBase, "Office");
  EXPECT_EQ(Get(ROLE_STA, "Config", "SSID"), "AB");
  EXPECT_EQ(Get(ROLE_STA, "Config", "AuthMode"), "7");
  EXPECT_EQ(Get(ROLE_STA, "Config", "WPAPSK"), "k3y");
  EXPECT_EQ(Bytes(File(ROLE_STA_BLOB)), "<Config>A1B2C3}");

  // A profile without a blob leaves the active blob file alone.
  ProfileSetString(kBase, ROLE_PROF, "Plain", "AuthMode", "0");
  CopyProfile(kBase, "Plain");
  EXPECT_EQ(Bytes(File(ROLE_STA_BLOB)), "<Config>A1B2C3}");
  // The old blob stays in its file, but the length key is now empty, and that is what marks the
  // active profile as having none.
  EXPECT_NE(Bytes(File(ROLE_STA)).find("EapConfigBlobLen=\r\n"), std::string::npos);
}

TEST_F(ProfileStoreTest, DeleteIgnoresCaseKeepsOtherSectionsAndAnUnterminatedLastLine) {
  Put(File(ROLE_PROF), "; header\r\n[Home]\r\nAuthMode=0\r\n[Office]\r\nAuthMode=7\r\n[Cafe]\r\nAuthMode=4");
  Put(File(ROLE_PROF_BLOB), "<Home>00}<Office>A1B2C3}");
  // The name is matched without regard to case, in the INI file and in the blob file alike.
  EXPECT_EQ(DeleteStoredProfile(kBase, "office"), 1);
  // The rest is copied unchanged, including the last line without a line end. The comment ahead of
  // the first section is not kept.
  EXPECT_EQ(Bytes(File(ROLE_PROF)), "[Home]\r\nAuthMode=0\r\n[Cafe]\r\nAuthMode=4");
  EXPECT_EQ(Bytes(File(ROLE_PROF_BLOB)), "<Home>00}");
  EXPECT_EQ(DeleteStoredProfile(kBase, "cafe"), 1);
  EXPECT_EQ(Bytes(File(ROLE_PROF)), "[Home]\r\nAuthMode=0\r\n");
}

TEST_F(ProfileStoreTest, ListingFindsEveryProfileHoweverManyAndExistsIgnoresCase) {
  std::string text;
  // Enough names to run past a small fixed buffer, numbered 0 to 149, so the name with 150 checked
  // below is the first one that is not there.
  for (int i = 0; i < 150; ++i) text += "[Profile number " + std::to_string(i) + "]\r\nAuthMode=0\r\n";
  Put(File(ROLE_PROF), text);
  // The old entry must be gone afterwards: the list is replaced, not added to.
  std::vector<CString> names = {CString("stale")};
  ListProfileNames(kBase, &names);
  ASSERT_EQ(names.size(), 150u);
  EXPECT_EQ(names.front().str(), "Profile number 0");
  EXPECT_EQ(names.back().str(), "Profile number 149");
  EXPECT_TRUE(ProfileExists(kBase, "PROFILE NUMBER 149"));
  EXPECT_FALSE(ProfileExists(kBase, "Profile number 150"));
}

TEST_F(ProfileStoreTest, ClearEmptiesKeysButBlobsAndActiveTimeUnlessAsked) {
  ProfileSetString(kBase, ROLE_PROF, "Office", "AuthMode", "7");
  ProfileSetString(kBase, ROLE_PROF, "Office", "ActiveTime", "5");
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "3");
  // With 0 as the last argument, the activation time and the blob length keep their values while
  // the other keys are emptied.
  ClearProfileKeys(kBase, "Office", 0);
  EXPECT_EQ(Get(ROLE_PROF, "Office", "AuthMode"), "");
  EXPECT_EQ(Get(ROLE_PROF, "Office", "ActiveTime"), "5");
  EXPECT_EQ(Get(ROLE_PROF, "Office", "EapConfigBlobLen"), "3");
  // With 1 the activation time is emptied too.
  ClearProfileKeys(kBase, "Office", 1);
  EXPECT_EQ(Get(ROLE_PROF, "Office", "ActiveTime"), "");
}

// An export holds more than the stored section: keys the profile does not have appear with nothing
// after the equals sign, and the blob is placed inside the same file. Its tag there is
// <Office_ConfigBlob>, not the <Office> of the blob file.
TEST_F(ProfileStoreTest, ExportWritesTheProfFileByteForByte) {
  g_bProfileSecretsEncrypted = 0;  // plain secrets keep the expected bytes readable
  ProfileSetString(kBase, ROLE_PROF, "Office", "AuthMode", "7");
  ProfileSetString(kBase, ROLE_PROF, "Office", "CipherMode", "6");
  ProfileSetString(kBase, ROLE_PROF, "Office", "SSID", "AB");
  ProfileSetString(kBase, ROLE_PROF, "Office", "WPAPSK", "k");
  ProfileSetString(kBase, ROLE_PROF, "Office", "ActiveTime", "9");
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "2");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2");
  const char out[] = "C:\\Program Files\\Korvel\\office.prof";
  CopyProfileSection(kBase, "Office", out);
  // Every key of the profile once, in the store's key order, AuthenType and
  // Encryption right after the keys they copy, no ActiveTime, and the blob's
  // block where the export reaches its key.
  const std::string expected =
      "[Office]\r\n"
      "ACPowerCam=\r\nAuthenProtocol=\r\nAuthMode=7\r\nAuthenType=7\r\nChannel=\r\nClientCertData=\r\n"
      "ClientCertLen=\r\nCipherMode=6\r\nEncryption=6\r\nFragThresh=\r\nID=\r\nIntermediateCert=\r\n"
      "LeapEnabled=\r\nLeapEncryType=\r\nLeapPassword=\r\nLeapUserName=\r\nLeapDomainName=\r\nNameRule=\r\n"
      "NetworkType=\r\nPassword=\r\nPasswordMode=\r\nPreambleType=\r\nProvisioningTunnel=\r\nProvisionMode=\r\n"
      "PSMode=\r\nProfilePSMode=\r\nRtsThresh=\r\nServerCertData=\r\nServerCertLen=\r\nServerName=\r\n"
      "SessionResumption=\r\nSSID=4142\r\nSSID_inHex=1\r\nTunnelID=\r\nTunnelPassword=\r\nTunnelProtocol=\r\n"
      "DomainName=\r\nTXPower=\r\nUse8021X=\r\nUseClientCert=\r\nUseFrag=\r\nUsePAC=\r\nUseRts=\r\n"
      "UseServerCert=\r\nWEPKey1=\r\nWEPKey1Type=\r\nWEPKey2=\r\nWEPKey2Type=\r\nWEPKey3=\r\nWEPKey3Type=\r\n"
      "WEPKey4=\r\nWEPKey4Type=\r\nWEPKeyUse=\r\nWPAPSK=k\r\nPACFilePath=\r\nUseSmartCard=\r\nUserCertPath=\r\n"
      "ASCertPath=\r\nWAPIPSK_KEYTYPE=\r\n"
      "<Office_ConfigBlob>A1B2}\r\n"
      "EapConfigBlobLen=2\r\nSSOInfoInProf=\r\nUseDiagnostic=\r\nDiagnosticSSID=\r\n";
  EXPECT_EQ(Bytes(out), expected);
}

TEST_F(ProfileStoreTest, ExportWithoutABlobWritesEveryKeyInOrder) {
  g_bProfileSecretsEncrypted = 0;
  // UseDiagnostic lies near the end of the key order, so its value shows that a profile without a
  // blob does not end the export early.
  Put(File(ROLE_PROF), "[Office]\r\nAuthMode=7\r\nCipherMode=6\r\nSSID=4142\r\nSSID_inHex=1\r\nUseDiagnostic=1\r\n");
  const char out[] = "C:\\Program Files\\Korvel\\office.prof";
  ASSERT_TRUE(CopyProfileSection(kBase, "Office", out));
  std::string expected = "[Office]\r\n";
  for (const char* key : ProfileKeyNames) {
    const std::string k = key;
    // ActiveTime is left out of exports, and EapConfigBlob has no line of its own when there is no
    // blob.
    if (k == "ActiveTime" || k == "EapConfigBlob") continue;
    const std::string value = k == "AuthMode" ? "7" : k == "CipherMode" ? "6" : k == "SSID" ? "4142"
                              : k == "SSID_inHex" || k == "UseDiagnostic" ? "1" : "";
    expected += k + "=" + value + "\r\n";
    if (k == "AuthMode") expected += "AuthenType=7\r\n";
    if (k == "CipherMode") expected += "Encryption=6\r\n";
    if (k == "SSID") expected += "SSID_inHex=1\r\n";
  }
  // SSID_inHex stays where the SSID put it.
  const std::string late = "SSID_inHex=1\r\n";
  // The loop has added this line twice, once behind the SSID and once where the key itself comes
  // up. rfind takes out the later one.
  expected.erase(expected.rfind(late), late.size());
  EXPECT_EQ(Bytes(out), expected);
}

// Reading a profile's section whole answers every key as reading the key
// on its own does: quotes, keys without a value, a key twice, a section
// twice, SSIDs in hex or not, values cut to the buffer, files and sections
// that are not there.
TEST_F(ProfileStoreTest, TheSectionReaderReadsEveryKeyAsTheKeyReadDoes) {
  // Longer than the 256-byte buffer, so both readers have to cut the value, and they have to cut
  // it alike.
  const std::string longValue(300, 'x');
  const std::vector<std::string> files = {
      "[Office]\r\nSSID=4f6666696365\r\nSSID_inHex=1\r\nChannel=\"6\"\r\nAuthMode='3'\r\nID=\"half\r\n",
      "[Office]\r\nSSID=plain\r\nDiagnosticSSID=4142\r\nChannel\r\nChannel=5\r\nAUTHMODE = 2 \r\n",
      "[Office]\r\nSSID=4142\r\nSSID_inHex=0\r\n[office]\r\nChannel=9\r\n[Office]\r\nAuthMode=1\r\n",
      "; note\r\n[ Office ]\r\n  ; inside\r\nWPAPSK=" + longValue + "\r\nTXPower=\"\"\r\n=lonely\r\n",
      "[Other]\r\nSSID=4142\r\n",
      "",
  };
  const std::string path = File(ROLE_PROF);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Put(path, file);
    const CProfileReader reader(kBase, ROLE_PROF, "Office");
    for (const char* key : ProfileKeyNames) {
      // This key's data lies in the blob file, not in the section, so neither of the two readers
      // is asked for it.
      if (std::string(key) == "EapConfigBlob") continue;
      // The 4-byte buffer has room for three characters and the zero, so nearly all values are cut
      // there, including SSIDs decoded from hex.
      for (DWORD size : {256u, 4u}) {
        // Filled with '#', so that a reader which leaves the buffer alone is not taken for one
        // that returned an empty value.
        std::vector<char> whole(size, '#'), single(size, '#');
        const DWORD a = reader.Read(key, whole.data(), size);
        const DWORD b = ReadProfileKey(path.c_str(), "Office", key, single.data(), size);
        EXPECT_EQ(a, b) << key << " " << size;
        EXPECT_EQ(std::string(whole.data()), std::string(single.data())) << key << " " << size;
        char raw[256] = {}, rawSingle[256] = {};
        // ReadRaw is held against the Windows call itself, so it must give the text before hex or
        // secrets are decoded, but with quotes and blanks handled as Windows does.
        reader.ReadRaw(key, raw, sizeof raw);
        GetPrivateProfileStringA("Office", key, "", rawSingle, sizeof rawSingle, path.c_str());
        EXPECT_STREQ(raw, rawSingle) << key;
      }
    }
  }
  // A file that is not there reads empty.
  const CProfileReader missing("C:\\Program Files\\Korvel\\none.prof", "Office");
  char out[8] = "#";
  EXPECT_EQ(missing.Read("SSID", out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
}

TEST_F(ProfileStoreTest, ExportThenImportUnderAnotherAdapterRoundTrips) {
  ProfileSetString(kBase, ROLE_PROF, "Office", "SSID", "Net");
  ProfileSetString(kBase, ROLE_PROF, "Office", "Password", "pw!");
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "3");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2C3");
  const char out[] = "C:\\Program Files\\Korvel\\office.prof";
  CopyProfileSection(kBase, "Office", out);
  // The password is still encrypted in the exported file. The import below reads it back with the
  // same transform.
  EXPECT_EQ(Bytes(out).find("pw!"), std::string::npos);

  // The other base name leads to files of its own, such as Bricor_{OTHER}_prof, so the profile
  // called Office in the first store does not stand in the way.
  EXPECT_EQ(ImportProfileFile("{OTHER}", out), 0);
  char text[256] = {};
  ProfileGetString("{OTHER}", ROLE_PROF, "Office", "SSID", text, sizeof text);
  EXPECT_STREQ(text, "Net");
  ProfileGetString("{OTHER}", ROLE_PROF, "Office", "Password", text, sizeof text);
  EXPECT_STREQ(text, "pw!");
  // The import turns the export's <Office_ConfigBlob> tag back into the store's <Office>.
  EXPECT_EQ(Bytes(GetProfileFileName("{OTHER}", ROLE_PROF_BLOB)), "<Office>A1B2C3}");
}

TEST_F(ProfileStoreTest, ImportRefusals) {
  const std::string path = "C:\\Program Files\\Korvel\\in.prof";
  struct Case {
    const char* file;
    int result;
  };
  ProfileSetString(kBase, ROLE_PROF, "Office", "AuthMode", "1");
  const std::string before = Bytes(File(ROLE_PROF));
  // Result 1 means more than one section in the file, 2 means none, and 3 means that a profile of
  // that name exists already, compared without case. The store must be unchanged after each.
  for (const Case& c : {Case{"[A]\r\nAuthMode=0\r\n[B]\r\nAuthMode=0\r\n", 1}, Case{"; nothing\r\n", 2},
                        Case{"[OFFICE]\r\nAuthMode=4\r\n", 3}, Case{"[Office]\r\nAuthMode=4\r\n", 3}}) {
    Put(path, c.file);
    EXPECT_EQ(ImportProfileFile(kBase, path.c_str()), c.result) << c.file;
    EXPECT_EQ(Bytes(File(ROLE_PROF)), before) << c.file;
  }
}

TEST_F(ProfileStoreTest, ImportWithAnOversizedBlobLengthIsRefused) {
  // A profile stored with the length and without its block would pass a
  // blob on that is not there; the import says it could not store it.
  const std::string path = "C:\\Program Files\\Korvel\\big.prof";
  // 10000 hex digits are 5000 bytes, just what EapConfigBlobLen says. The two agree, so it is the
  // size that is refused, not a mismatch.
  std::string blob(10000, 'A');
  Put(path, "[Big]\r\nAuthMode=0\r\nEapConfigBlobLen=5000\r\n<Big_ConfigBlob>" + blob + "}");
  EXPECT_EQ(ImportProfileFile(kBase, path.c_str()), kImportNotStored);
  // Neither file has been created, so the refusal leaves no profile behind that has a length but
  // no block.
  EXPECT_EQ(Bytes(File(ROLE_PROF)), "<missing>");
  EXPECT_EQ(Bytes(File(ROLE_PROF_BLOB)), "<missing>");
}

}  // namespace

// The one-pass read of the whole store (the profile list's) gives every
// listed profile and every key as the key read does, whatever the file
// holds: comments, keys without "=", blanks and quotes, a section named
// twice, lines before any section, CR-only line ends, a zero byte in a
// name, a UTF-8 mark, a UTF-16 file.
TEST_F(ProfileStoreTest, TheWholeStoreReadAnswersAsEachKeyRead) {
  // The texts with zero bytes need an explicit length (72 and 32), because the string would
  // otherwise end at the first zero. In the UTF-16 text the literal is split before each 1, since
  // "\01" would be read as a single octal escape.
  const std::string files[] = {
      "[Office]\r\nSSID=4F6666696365\r\nSSID_inHex=1\r\nAuthMode = 7 \r\n;AuthMode=1\r\nCipherMode\r\n"
      "WPAPSK=\"  quoted \"\r\n[Home]\r\nauthmode=4\r\nSSID=Home\r\n",
      "Channel=1\r\n[ Lab ]\r\nChannel=6\r\nChannel=7\r\n[lab]\r\nChannel=9\r\n[Cafe]Channel=3\r\nNetworkType=0",
      "[Mac]\rSSID=4D6163\rSSID_inHex=1\r[Unix]\nSSID=556E6978\nSSID_inHex=1\n",
      "[Mixed]\r\nRtsThresh=1\rChannel=5\r\nTXPower=2\r[Next]\r\nChannel=8\r",
      std::string("[Z\0ero]\r\nChannel=2\r\n[Z]\r\nChannel=4\r\n[Key]\r\nCha\0nnel=5\r\nWPAPSK='single'\r\n", 72),
      "\xEF\xBB\xBF[Marked]\r\nTXPower=3\r\n[]\r\nTXPower=1\r\n[Broken\r\nTXPower=2\r\n",
      std::string("\xFF\xFE[\0W\0]\0\r\0\n\0C\0h\0a\0n\0n\0e\0l\0=\0" "1\0" "1\0", 32),
  };
  for (const std::string& text : files) {
    Put(File(ROLE_PROF), text);
    const std::string path = File(ROLE_PROF);
    std::vector<CString> names;
    ListProfileNames(kBase, &names);
    const auto all = CProfileReader::ReadAll(path.c_str());
    // The second read is limited to three keys, to check that a filtered read gives their full
    // values and nothing for the others.
    const auto some = CProfileReader::ReadAll(path.c_str(), {"SSID", "Channel", "WPAPSK"});
    // An ASSERT, as the loop below uses one index for all three lists and needs them to be equally
    // long and in the same order.
    ASSERT_EQ(all.size(), names.size()) << text;
    ASSERT_EQ(some.size(), names.size()) << text;
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(all[i].first.str(), names[i].str()) << text;
      for (const char* key : ProfileKeyNames) {
        if (std::string(key) == "EapConfigBlob") continue;
        char one[256] = {}, whole[256] = {}, filtered[256] = {};
        ProfileGetString(kBase, ROLE_PROF, names[i], key, one, sizeof one);
        all[i].second.Read(key, whole, sizeof whole);
        EXPECT_STREQ(whole, one) << names[i].str() << " " << key;
        some[i].second.Read(key, filtered, sizeof filtered);
        const std::string k = key;
        // SSID_inHex is not in the filter but comes along with the SSID, which could not be
        // decoded without it.
        if (k == "SSID" || k == "Channel" || k == "WPAPSK" || k == "SSID_inHex") {
          EXPECT_STREQ(filtered, one) << names[i].str() << " " << key;
        } else {
          EXPECT_STREQ(filtered, "") << names[i].str() << " " << key;
        }
      }
    }
  }
}

// A new EAP configuration is stored with its length or not at all: with the
// blob file held open by another program (its rename refused), or the
// profile file held open against writers, both files stay as they were.
TEST_F(ProfileStoreTest, ANewEapBlobWithAFileHeldOpenChangesNeitherFile) {
  struct Case {
    int role;
    DWORD share;
  };
  // Each share mode blocks a different step. Without FILE_SHARE_DELETE the blob file cannot be
  // replaced by a rename; without FILE_SHARE_WRITE the profile file cannot be opened for writing.
  for (const Case c : {Case{ROLE_PROF_BLOB, FILE_SHARE_READ | FILE_SHARE_WRITE}, Case{ROLE_PROF, FILE_SHARE_READ}}) {
    // Both files are written again for each case, since a round ends with a store that succeeds
    // and changes them.
    Put(File(ROLE_PROF), "[Office]\r\nSSID=4F6666696365\r\nSSID_inHex=1\r\nEapConfigBlobLen=3\r\n");
    Put(File(ROLE_PROF_BLOB), "<Office>A1B2C3}<Home>D4}");
    const std::string prof = Bytes(File(ROLE_PROF)), blobs = Bytes(File(ROLE_PROF_BLOB));
    HANDLE held = CreateFileA(File(c.role).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(StoreProfileBlob(kBase, "Office", "0102030405")) << c.role;
    // Has to be closed before the second try, which is the same call and fails only as long as the
    // file is held.
    CloseHandle(held);
    EXPECT_EQ(Bytes(File(ROLE_PROF)), prof) << c.role;
    EXPECT_EQ(Bytes(File(ROLE_PROF_BLOB)), blobs) << c.role;
    // Let go, the same store takes both.
    EXPECT_TRUE(StoreProfileBlob(kBase, "Office", "0102030405")) << c.role;
    // Ten hex digits are five bytes. The length changes from 3 to 5 together with the block, so
    // the two files agree again.
    EXPECT_EQ(Get(ROLE_PROF, "Office", "EapConfigBlobLen"), "5") << c.role;
    EXPECT_EQ(Bytes(File(ROLE_PROF_BLOB)), "<Home>D4}<Office>0102030405}") << c.role;
  }
}
