/*
 * Checks the path functions of FileSystem against tables of input and expected text. RealPath
 * depends on the working folder, so its tests run in a fixture that enters a folder of its own;
 * the others work on the text alone and need no setup. An empty result from RealPath means that
 * the path climbs above "/".
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/FileSystem.h"
#include "support/TestSupport.h"

namespace {
struct PathCase
{
    std::string path;
    std::string expected;
};

// Runs the table in a known working folder.
class RealPathTable : public ::testing::Test
{
protected:
    // Writing Game/.keep makes the folder that is then entered. game is read back from GetDir, so
    // the expected values use the same spelling that the working folder is reported in.
    void SetUp() override
    {
        folder.Write("Game/.keep", "");
        working = std::make_unique<ScopedWorkingFolder>(folder / "Game");
        ASSERT_TRUE(working->Entered());
        game = FileSystem::GetDir();
    }
    void TearDown() override { working.reset(); }

    // Declared before working, so it is destroyed after it.
    TempDir folder;
    std::unique_ptr<ScopedWorkingFolder> working;
    std::string game;  // the working folder
};
}

TEST_F(RealPathTable, LinuxForms)
{
    // Scripts and Materials are never created, so paths resolve without the files being there.
    // "/a/.." stops exactly at "/", but "/a/../../b" goes one step too far and stays empty,
    // whatever name follows.
    std::vector<PathCase> cases = {
        {"Scripts/App.lua", game + "/Scripts/App.lua"},
        {"Scripts\\App.lua", game + "/Scripts/App.lua"},
        {"./Scripts/../Materials/a.mat", game + "/Materials/a.mat"},
        {"Scripts//App.lua/", game + "/Scripts/App.lua"},
        {"", game},
        {".", game},
        {"/x/./y/", "/x/y"},
        {"/x/y/../../z", "/z"},
        {"/", "/"},
        {"\\", "/"},
        {"/a/..", "/"},
        {"/.", "/"},
        {"/..", ""},
        {"/a/../..", ""},
        {"/a/../../b", ""},
        {"C:/Game/x", game + "/C:/Game/x"},  // no drive letters here
        {"/Mixed/CASE/kept", "/Mixed/CASE/kept"},
    };
    for (const PathCase& test : cases) EXPECT_EQ(test.expected, FileSystem::RealPath(test.path)) << test.path;

    // Climbing above "/" from the working folder.
    std::string climb;
    // One "../" more than game has characters, which is certain to be more than its folders.
    for (size_t i = 0; i <= game.size(); ++i) climb += "../";
    EXPECT_EQ("", FileSystem::RealPath(climb + "x"));
    // The slashes in game count its folders: "/t/Game" has 2, so "../../x" lands exactly on "/x".
    EXPECT_EQ("/x", FileSystem::RealPath(climb.substr(0, 3 * static_cast<size_t>(std::count(game.begin(), game.end(), '/'))) + "x"));
}

TEST_F(RealPathTable, FromTheRootFolder)
{
    // From "/" a plain join would give "//a"; the result has to have one slash.
    ASSERT_TRUE(FileSystem::SetDir("/"));
    std::vector<PathCase> cases = {
        {"", "/"}, {".", "/"}, {"a", "/a"}, {"a/b/..", "/a"}, {"./a", "/a"}, {"..", ""}, {"../a", ""}, {"a/../..", ""},
    };
    for (const PathCase& test : cases) EXPECT_EQ(test.expected, FileSystem::RealPath(test.path)) << test.path;
}

TEST(PathText, FixPath)
{
    // The slash at the end goes even when it is the whole path, so "/" becomes "", unlike in
    // RealPath.
    std::vector<PathCase> cases = {
        {"a//b///c/", "a/b/c"}, {"\\", ""}, {"", ""}, {"a\\b\\\\c", "a/b/c"}, {"/", ""}, {"//x", "/x"}, {"a", "a"},
    };
    for (const PathCase& test : cases) EXPECT_EQ(test.expected, FileSystem::FixPath(test.path)) << test.path;
}

TEST(PathText, ExtractExt)
{
    std::vector<PathCase> cases = {
        {"Models/rock1.5/box", "5/box"},  // a "." in a folder name counts
        {"a/b.c", "c"},
        {"archive.tar.gz", "gz"},
        {"noext", ""},
        {"trailing.", ""},
        {"", ""},
    };
    for (const PathCase& test : cases) EXPECT_EQ(test.expected, FileSystem::ExtractExt(test.path)) << test.path;
}

TEST(PathText, StripExt)
{
    // Here a dot counts only after the last separator of either kind, so rock1.5/box stays whole,
    // although ExtractExt finds "5/box" in it. Backslashes are kept as they are.
    std::vector<PathCase> cases = {
        {"Models/rock1.5/box", "Models/rock1.5/box"},
        {"a/b.c", "a/b"},
        {"a\\b.c", "a\\b"},
        {"a.b\\c", "a.b\\c"},
        {"/x/Data.zip", "/x/Data"},
        {"archive.tar.gz", "archive.tar"},
        {"noext", "noext"},
        {".hidden", ""},
    };
    for (const PathCase& test : cases) EXPECT_EQ(test.expected, FileSystem::StripExt(test.path)) << test.path;
}

TEST(PathText, StripDirAndStripAll)
{
    std::vector<PathCase> stripdir = {
        {"a\\b\\c.txt", "c.txt"}, {"/x/y/z.lua", "z.lua"}, {"file.txt", "file.txt"}, {"folder/", ""}, {"", ""},
    };
    for (const PathCase& test : stripdir) EXPECT_EQ(test.expected, FileSystem::StripDir(test.path)) << test.path;

    // Folders go first, then one extension: "a\\b\\c.tar.gz" becomes "c.tar.gz", then "c.tar".
    std::vector<PathCase> stripall = {
        {"/x/y/z.lua", "z"}, {"a\\b\\c.tar.gz", "c.tar"}, {"orvantesk.debug", "orvantesk"}, {"plain", "plain"},
    };
    for (const PathCase& test : stripall) EXPECT_EQ(test.expected, FileSystem::StripAll(test.path)) << test.path;
}

TEST(PathText, ExtractDir)
{
    // The path is tidied before the last name is cut: "a//b/" becomes "a/b", then "a". "/top"
    // gives "", the same as a bare file name, so the root cannot be told from no folder.
    std::vector<PathCase> cases = {
        {"file.txt", ""},
        {"/x/y/z.lua", "/x/y"},
        {"a\\b\\c.txt", "a/b"},
        {"a//b/", "a"},
        {"/top", ""},
    };
    for (const PathCase& test : cases) EXPECT_EQ(test.expected, FileSystem::ExtractDir(test.path)) << test.path;
}
