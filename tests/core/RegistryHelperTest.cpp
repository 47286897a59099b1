#include "RegistryHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace win;

namespace {

class RegistryHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("registry-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path File() const { return RegistryFilePath(); }

  // A raw value, as another program (or an older version) may have left it.
  void WriteRaw(const char16_t* name, uint32_t type, const std::string& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  fs::path dir_;
};

TEST_F(RegistryHelperTest, InputFolderSurvivesARestart) {
  EXPECT_EQ(File(), (dir_ / "vozivo" / "registry").string());
  std::u16string folder = u"/home/anna/Dokumente/Übersicht \"2024\"\\x";
  ASSERT_TRUE(LoadSaveInputFolder(&folder, /*save=*/true));
  ASSERT_TRUE(fs::exists(File()));
  // Nothing but the file is left behind (the temporary copy was renamed into place).
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "vozivo"), fs::directory_iterator()), 1);

  std::u16string loaded = u"default";
  ASSERT_TRUE(LoadSaveInputFolder(&loaded, /*save=*/false));
  EXPECT_EQ(loaded, folder);

  // Saving again replaces the value; the key's name compares without letter case, as on Windows.
  std::u16string other = u"/tmp";
  ASSERT_TRUE(LoadSaveInputFolder(&other, true));
  CRegistryHelper reader(u"SOFTWARE\\orvane soft\\VOZIVO ZAR ODIZU", HKEY_CURRENT_USER, false);
  std::u16string read;
  ASSERT_TRUE(reader.TransferString(u"pdftoolsinputfolder", &read));
  EXPECT_EQ(read, u"/tmp");
}

TEST_F(RegistryHelperTest, MissingFileLoadsDefaultsAndIsNotCreated) {
  std::u16string folder = u"/home/default";
  EXPECT_FALSE(LoadSaveInputFolder(&folder, false));
  EXPECT_EQ(folder, u"/home/default");
  CRegistryHelper reader(kSettingsKey, HKEY_CURRENT_USER, false);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_FALSE(reader.IsWriting());
  uint32_t number = 7;
  EXPECT_FALSE(reader.TransferDword(u"x", &number));
  EXPECT_EQ(number, 7u);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(RegistryHelperTest, DamagedFileLoadsDefaultsAndIsRepairedBySaving) {
  const std::string damaged[] = {
      std::string("\x00\xff\x13garbage\n[[[\n\"PdfToolsInputFolder\"=1:41", 40),
      "[\"Software\\\\Orvane Soft\\\\Vozivo ZAR Odizu\"]\n\"PdfToolsInputFolder\"=1:4x00\n",  // bad hex
      "[\"Software\\\\Orvane Soft\\\\Vozivo ZAR Odizu\"\n\"PdfToolsInputFolder\"=1:410000\n",  // bad key line
      "\"PdfToolsInputFolder\"=1:410000\n",                                                   // value without key
  };
  for (const std::string& content : damaged) {
    fs::create_directories(fs::path(File()).parent_path());
    std::ofstream(File(), std::ios::binary) << content;
    std::u16string folder = u"/home/default";
    LoadSaveInputFolder(&folder, false);
    EXPECT_EQ(folder, u"/home/default") << content;

    std::u16string saved = u"/srv/pdf";
    ASSERT_TRUE(LoadSaveInputFolder(&saved, true));
    std::u16string loaded;
    ASSERT_TRUE(LoadSaveInputFolder(&loaded, false));
    EXPECT_EQ(loaded, u"/srv/pdf");
  }
}

TEST_F(RegistryHelperTest, ReadingValuesOfEveryKind) {
  WriteRaw(u"Number", REG_SZ, std::string("4\0" "2\0\0\0", 6));  // "42"
  WriteRaw(u"Letter", REG_SZ, std::string("x\0\0\0", 4));
  WriteRaw(u"Empty", REG_SZ, std::string("\0\0", 2));
  WriteRaw(u"OneByte", REG_SZ, std::string("A", 1));
  WriteRaw(u"Unterminated", REG_SZ, std::string("a\0b\0", 4));
  WriteRaw(u"Blob", REG_BINARY, "abcd");

  CRegistryHelper reader(kSettingsKey, HKEY_CURRENT_USER, false);
  ASSERT_TRUE(reader.IsOpen());
  uint32_t number = 0;
  EXPECT_TRUE(reader.TransferDword(u"Number", &number));
  EXPECT_EQ(number, 42u);
  EXPECT_FALSE(reader.TransferDword(u"Letter", &number));
  std::u16string text = u"old";
  EXPECT_TRUE(reader.TransferString(u"Empty", &text));
  EXPECT_EQ(text, u"");
  text = u"old";
  EXPECT_TRUE(reader.TransferString(u"OneByte", &text));
  EXPECT_EQ(text, u"");
  EXPECT_TRUE(reader.TransferString(u"Unterminated", &text));
  EXPECT_EQ(text, u"ab");
  EXPECT_FALSE(reader.TransferString(u"Blob", &text));  // not a string value

  char four[4] = {};
  char five[5] = {};
  EXPECT_TRUE(reader.TransferBinary(u"Blob", four, 4));
  EXPECT_EQ(std::string(four, 4), "abcd");
  EXPECT_FALSE(reader.TransferBinary(u"Blob", five, 5));

  std::string unchanged = "keep";
  EXPECT_FALSE(reader.TransferCString(u"Missing", &unchanged));
  EXPECT_EQ(unchanged, "keep");
}

TEST_F(RegistryHelperTest, WritingAndReadingBackEveryKind) {
  {
    CRegistryHelper writer(kSettingsKey, HKEY_CURRENT_USER, true);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.IsWriting());
    int i = -5;
    bool b = true;
    uint32_t d = 0xDEADBEEF;
    std::string s = "Grüße";
    unsigned char blob[3] = {1, 0, 255};
    EXPECT_TRUE(writer.TransferInt(u"Int", &i));
    EXPECT_TRUE(writer.TransferBool(u"Bool", &b));
    EXPECT_TRUE(writer.TransferDword(u"Dword", &d));
    EXPECT_TRUE(writer.TransferCString(u"Text", &s));
    EXPECT_TRUE(writer.TransferBinary(u"Blob", blob, 3));
    CRegistryHelper sub(u"unused", HKEY_CURRENT_USER, false);
    writer.OpenSubKey(&sub, u"Window");
    EXPECT_TRUE(sub.IsOpen());
    EXPECT_TRUE(sub.IsWriting());
    int width = 640;
    EXPECT_TRUE(sub.TransferInt(u"Width", &width));
  }
  CRegistryHelper reader(kSettingsKey, HKEY_CURRENT_USER, false);
  int i = 0;
  bool b = false;
  uint32_t d = 0;
  std::string s;
  unsigned char blob[3] = {};
  EXPECT_TRUE(reader.TransferInt(u"Int", &i));
  EXPECT_TRUE(reader.TransferBool(u"Bool", &b));
  EXPECT_TRUE(reader.TransferDword(u"Dword", &d));
  EXPECT_TRUE(reader.TransferCString(u"Text", &s));
  EXPECT_TRUE(reader.TransferBinary(u"Blob", blob, 3));
  EXPECT_EQ(i, -5);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(s, "Grüße");
  EXPECT_EQ(blob[2], 255);
  CRegistryHelper window(u"Software\\Orvane Soft\\Vozivo ZAR Odizu\\Window", HKEY_CURRENT_USER, false);
  int width = 0;
  EXPECT_TRUE(window.TransferInt(u"Width", &width));
  EXPECT_EQ(width, 640);
  // A reader cannot write.
  EXPECT_NE(RegSetValueEx(HKEY_CURRENT_USER, u"x", REG_DWORD, &width, 4), ERROR_SUCCESS);
}

}  // namespace
