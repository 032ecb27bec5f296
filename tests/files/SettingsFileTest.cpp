/*
 * Loads and saves settings files and compares the result with the properties held by System. Load
 * sets properties from key=value lines, and Save writes the current ones back as sorted lines. The
 * properties are shared by the whole process, so the fixture clears them before and after each
 * test.
 */
#include "files/SettingsFile.h"

#include <unistd.h>

#include <memory>

#include "core/System.h"
#include "files/FileSystem.h"
#include "files/Package.h"
#include "fixtures/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override { System::ClearProperties(); }
    void TearDown() override { System::ClearProperties(); }

    TempDir dir;
};
}

TEST_F(SettingsFileTest, ParsesTrimmedKeyValueLines)
{
    // Lines end in CR LF, LF or CR alone. The second width wins, with its trailing space trimmed,
    // while a line with two equals signs, no equals sign or no key sets nothing.
    dir.Write("a.cfg", "width = 1024\r\nname=a=b\nflag=\r#size=5\rnoequals\n=5\nwidth=800 ");
    ASSERT_TRUE(SettingsFile::Load(dir / "a.cfg"));
    EXPECT_EQ("800", System::GetProperty("width"));
    EXPECT_EQ("missing", System::GetProperty("name", "missing"));
    EXPECT_EQ("missing", System::GetProperty("flag", "missing"));
    EXPECT_EQ("5", System::GetProperty("#size")) << "there is no comment syntax";
    EXPECT_FALSE(SettingsFile::Load(dir / "absent.cfg"));
    EXPECT_EQ("800", System::GetProperty("width")) << "a failed load changes nothing";
}

TEST_F(SettingsFileTest, SaveWritesSortedCrLfLinesAndRefusesLineBreaks)
{
    System::SetProperty("width", "1024");
    System::SetProperty("Fullscreen", "1");
    System::SetProperty("gone", "x");
    // An empty value takes the property out of what is saved.
    System::SetProperty("gone", "");
    // Written as it is, this would load back as a second setting named injected.
    System::SetProperty("evil", "1\r\ninjected=2");
    // The length of 8 keeps the text after the zero byte, where a plain literal would end. Save
    // treats that byte as a line break.
    System::SetProperty("nul", std::string("1\0zero=2", 8));
    System::SetProperty("key\rcr=3", "1");
    System::SetProperty("lf", "1\n");
    {
        PrintCapture capture;
        ASSERT_TRUE(SettingsFile::Save(dir / "a.cfg"));
        // Warnings come in key order, not in the order the properties were set, and skipped
        // settings do not make Save fail.
        EXPECT_EQ((std::vector<std::string>{"Warning: Setting \"evil\" holds a line break and was not saved.",
                                            "Warning: Setting \"key\rcr=3\" holds a line break and was not saved.",
                                            "Warning: Setting \"lf\" holds a line break and was not saved.",
                                            "Warning: Setting \"nul\" holds a line break and was not saved."}),
                  capture.Lines());
    }
    EXPECT_EQ("Fullscreen=1\r\nwidth=1024\r\n", dir.Read("a.cfg"));
}

TEST_F(SettingsFileTest, SaveReportsAFileThatCannotBeWritten)
{
    System::SetProperty("a", "1");
    EXPECT_FALSE(SettingsFile::Save(dir / "missing-folder/a.cfg"));
    // /dev/full opens normally and refuses the data, so this reaches a failed write rather than a
    // failed open.
    if (::access("/dev/full", W_OK) == 0)
    {
        EXPECT_FALSE(SettingsFile::Save("/dev/full")) << "a full disk is a failure";
    }
}

// The file is found as FileSystem finds files: in another case, and inside a mounted package.
TEST_F(SettingsFileTest, LoadFindsTheFileWhereFileSystemDoes)
{
    dir.Write("User/Game.CFG", "volume=3\r\n");
    ASSERT_TRUE(SettingsFile::Load(dir / "user/game.cfg"));
    EXPECT_EQ("3", System::GetProperty("volume"));

    ASSERT_TRUE(WriteZip(dir / "Data.zip", {ZipEntry("packed.cfg", "depth=24\r\n")}));
    // Owned here, so the package is deleted when the test ends, even if a check fails.
    std::unique_ptr<Package> package(Package::Load(dir / "Data.zip"));
    ASSERT_NE(nullptr, package);
    // No folder Data exists on disk; only the mounted package can answer.
    ASSERT_TRUE(SettingsFile::Load(dir / "Data/packed.cfg"));
    EXPECT_EQ("24", System::GetProperty("depth"));
    EXPECT_EQ("3", System::GetProperty("volume")) << "a load keeps the settings it does not name";
}
