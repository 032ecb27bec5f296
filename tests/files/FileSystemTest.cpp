/*
 * Checks the file functions against real files in a fresh folder for each test. Files are mostly
 * set up and inspected through the folder helper or system calls, so a mistake in FileSystem
 * cannot hide itself. Two rules run through the tests: a name that is not found exactly is looked
 * up again without regard to case, and reads fold a path by its text while changes hand it to the
 * disk as written. Many tests build on files made by their earlier lines, so the order of steps
 * matters.
 */
#include "files/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Bank.h"
#include "core/Stream.h"
#include "files/Directory.h"
#include "files/FileFactory.h"
#include "support/TestSupport.h"

namespace {
// Each test works in a fresh working folder.
class FileSystemTest : public WorkingFolderTest
{
protected:
    // Returns the names in a folder, sorted because a disk lists them in no fixed order. A failed
    // listing gives the single name "<null>", which keeps it apart from an empty folder.
    std::vector<std::string> List(const std::string& path)
    {
        std::unique_ptr<Directory> listing = FileSystem::LoadDir(path);
        if (listing == nullptr) return {"<null>"};
        std::vector<std::string> names;
        for (int i = 0; i < listing->CountFiles(); ++i) names.push_back(listing->GetFile(i));
        // An index just outside the range on either side must give "" and not read past the list.
        EXPECT_EQ("", listing->GetFile(-1));
        EXPECT_EQ("", listing->GetFile(listing->CountFiles()));
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string ReadText(const std::string& path) { return FileSystem::LoadFile(path); }
};

// The disk factory on its own, for the answers FileSystem turns into its own.
class DiskOnly : public FileFactory
{
};
}

TEST_F(FileSystemTest, OpeningFiles)
{
    folder.Write("Folder/file.txt", "abc");
    // A folder exists but cannot be opened as a stream.
    EXPECT_EQ(nullptr, FileSystem::ReadFile("Folder"));
    EXPECT_EQ(nullptr, FileSystem::OpenFile("missing.txt"));
    EXPECT_EQ(nullptr, FileSystem::ReadFile("missing.txt"));

    Stream* created = FileSystem::WriteFile("new.txt");
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(0, created->GetSize());
    created->Release();
    EXPECT_TRUE(folder.Exists("new.txt"));
    // Opening for writing creates the file but not the folders above it.
    EXPECT_EQ(nullptr, FileSystem::WriteFile("NoSuchFolder/new.txt"));

    Stream* stream = FileSystem::ReadFile("Folder/file.txt");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(3, stream->GetSize());
    stream->Release();
}

TEST_F(FileSystemTest, CreateCopyRenameDeleteFiles)
{
    folder.Write("a.txt", "alpha");
    EXPECT_TRUE(FileSystem::CreateFile("a.txt"));  // empties it
    EXPECT_EQ("", folder.Read("a.txt"));

    // The length is given because the text holds a zero byte, at which a plain C string would end.
    folder.Write("src.txt", std::string("x\0y", 3));
    // Longer than the source, so any bytes left over from the old file would show in the
    // comparison.
    folder.Write("dst.txt", "old contents that are longer");
    EXPECT_TRUE(FileSystem::CopyFile("src.txt", "dst.txt"));
    EXPECT_EQ(std::string("x\0y", 3), folder.Read("dst.txt"));
    EXPECT_FALSE(FileSystem::CopyFile("src.txt", "missing/dst.txt"));
    EXPECT_FALSE(FileSystem::CopyFile("missing.txt", "dst2.txt"));
    EXPECT_EQ(std::string("x\0y", 3), folder.Read("src.txt"));

    // A copy onto itself must not truncate the file before reading it.
    EXPECT_TRUE(FileSystem::CopyFile("src.txt", "./src.txt"));
    EXPECT_EQ(std::string("x\0y", 3), folder.Read("src.txt"));

    // Too big for a small buffer, so a copy made in blocks must join them correctly. The pattern
    // runs through all 256 byte values, as 31 is odd: 0, 31, 62 and, at index 9, 279 - 256 = 23.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    folder.Write("big.bin", big);
    EXPECT_TRUE(FileSystem::CopyFile(folder / "big.bin", folder / "big2.bin"));
    EXPECT_EQ(big, folder.Read("big2.bin"));

    EXPECT_TRUE(FileSystem::RenameFile("dst.txt", "moved.txt"));
    EXPECT_FALSE(folder.Exists("dst.txt"));
    EXPECT_TRUE(folder.Exists("moved.txt"));
    // The source went away with the first rename.
    EXPECT_FALSE(FileSystem::RenameFile("dst.txt", "again.txt"));

    EXPECT_TRUE(FileSystem::DeleteFile("moved.txt"));
    EXPECT_FALSE(FileSystem::DeleteFile("moved.txt"));
}

TEST_F(FileSystemTest, CreateDirRecursiveAndNot)
{
    // Without the recursive flag only the last level may be new, and here a and a/b are missing
    // too.
    EXPECT_FALSE(FileSystem::CreateDir("a/b/c"));
    EXPECT_TRUE(FileSystem::CreateDir("a/b/c", true));
    EXPECT_EQ(FileSystem::Dir, FileSystem::GetFileType("a/b/c"));
    EXPECT_TRUE(FileSystem::CreateDir("a/b/c", true));  // existing levels are fine
    EXPECT_FALSE(FileSystem::CreateDir("a/b/c"));        // exists
    // Its parent a/b exists by now, so the plain form is enough.
    EXPECT_TRUE(FileSystem::CreateDir("a/b/d"));

    folder.Write("file", "");
    EXPECT_FALSE(FileSystem::CreateDir("file/sub", true));  // a level is a file
}

TEST_F(FileSystemTest, DeleteDir)
{
    folder.Write("tree/one.txt", "1");
    folder.Write("tree/sub/two.txt", "2");
    folder.Write("tree/sub/deeper/three.txt", "3");
    // A folder with contents is refused without the recursive flag, and nothing in it may be lost
    // on the way.
    EXPECT_FALSE(FileSystem::DeleteDir("tree"));
    EXPECT_TRUE(folder.Exists("tree/one.txt"));
    EXPECT_TRUE(FileSystem::DeleteDir("tree", true));
    EXPECT_FALSE(folder.Exists("tree"));
    EXPECT_FALSE(FileSystem::DeleteDir("tree", true));

    ASSERT_TRUE(FileSystem::CreateDir("empty"));
    EXPECT_TRUE(FileSystem::DeleteDir("empty"));
    folder.Write("plain.txt", "x");
    // Even with the recursive flag, a path that names a file is refused and the file stays.
    EXPECT_FALSE(FileSystem::DeleteDir("plain.txt", true));
    EXPECT_TRUE(folder.Exists("plain.txt"));

    // Names inside the tree are taken as they are on disk: a backslash is a
    // character there, not a separator.
    folder.Write("named/x\\y/z.txt", "z");
    // Stands beside the folder whose name is x\y. If the backslash were turned into a slash, the
    // delete would go to this folder instead, leave the other one behind and then fail on a folder
    // that is not empty.
    folder.Write("named/x/y/z.txt", "z");
    EXPECT_TRUE(FileSystem::DeleteDir("named", true));
    EXPECT_FALSE(folder.Exists("named"));
}

TEST_F(FileSystemTest, RecursiveDeleteNeverFollowsLinks)
{
    folder.Write("outside/keep.txt", "precious");
    folder.Write("tree/own.txt", "own");
    // The tree gets one link of each sort: to a folder, to a file and to nothing. Each must be
    // removed as a link, without touching its target.
    ASSERT_EQ(0, ::symlink((folder / "outside").c_str(), (folder / "tree/dirlink").c_str()));
    ASSERT_EQ(0, ::symlink((folder / "outside/keep.txt").c_str(), (folder / "tree/filelink").c_str()));
    // The target does not exist, so asking about the target instead of the link would find nothing
    // to delete.
    ASSERT_EQ(0, ::symlink("nowhere", (folder / "tree/dangling").c_str()));
    ASSERT_EQ(0, ::symlink((folder / "outside").c_str(), (folder / "toplink").c_str()));

    // A link named as the folder to delete is not entered.
    EXPECT_FALSE(FileSystem::DeleteDir("toplink", true));
    EXPECT_EQ("precious", folder.Read("outside/keep.txt"));

    // Succeeds only if all three links are gone, since a folder must be empty before it can be
    // removed.
    EXPECT_TRUE(FileSystem::DeleteDir("tree", true));
    EXPECT_FALSE(folder.Exists("tree"));
    EXPECT_EQ("precious", folder.Read("outside/keep.txt"));
}

TEST_F(FileSystemTest, CopyDirMergesAndStopsAtAFailure)
{
    folder.Write("from/a.txt", "a");
    folder.Write("from/sub/b.txt", "b");
    folder.Write("to/existing.txt", "e");
    EXPECT_TRUE(FileSystem::CopyDir("from", "to"));
    EXPECT_EQ("a", folder.Read("to/a.txt"));
    EXPECT_EQ("b", folder.Read("to/sub/b.txt"));
    // Files that only the destination has are kept: the copy merges and does not replace the
    // folder.
    EXPECT_EQ("e", folder.Read("to/existing.txt"));

    // None of the three levels exists yet; the copy makes them all.
    EXPECT_TRUE(FileSystem::CopyDir("from", "new/deep/copy"));
    EXPECT_EQ("b", folder.Read("new/deep/copy/sub/b.txt"));
    EXPECT_FALSE(FileSystem::CopyDir("missing", "other"));

    // Into a folder of its own: what was there is copied once.
    EXPECT_TRUE(FileSystem::CopyDir("from", "from/inner"));
    EXPECT_EQ("b", folder.Read("from/inner/sub/b.txt"));
    // The new folder lies inside the source. If the copy also took it in, it would find inner
    // within inner without end.
    EXPECT_FALSE(folder.Exists("from/inner/inner"));

    // A destination file that cannot be replaced (a folder in its place) stops the copy.
    ASSERT_TRUE(FileSystem::CreateDir("blocked/a.txt", true));
    EXPECT_FALSE(FileSystem::CopyDir("from", "blocked"));
}

TEST_F(FileSystemTest, Listings)
{
    folder.Write("d/x.txt", "");
    folder.Write("d/y/z.txt", "");
    // Only one level is listed, with files and folders alike: z.txt does not appear, and neither
    // do the entries "." and "..".
    EXPECT_EQ((std::vector<std::string>{"x.txt", "y"}), List("d"));
    EXPECT_EQ(std::vector<std::string>{"<null>"}, List("missing"));
    ASSERT_TRUE(FileSystem::CreateDir("e"));
    EXPECT_EQ(std::vector<std::string>{}, List("e"));
    EXPECT_EQ((std::vector<std::string>{"x.txt", "y"}), List("d/y/.."));

    // The root folder, which fixing a path would leave empty.
    std::vector<std::string> root = List("/");
    // Relies on the machine having a /tmp folder.
    EXPECT_NE(root.end(), std::find(root.begin(), root.end(), "tmp"));
    // Only the bits for the kind are compared, because the permissions of the root folder differ
    // between machines.
    EXPECT_EQ(static_cast<int>(S_IFDIR), FileSystem::GetFileMode("/") & S_IFMT);
}

TEST_F(FileSystemTest, QuestionsAboutFiles)
{
    folder.Write("f.bin", "12345");
    EXPECT_EQ(FileSystem::File, FileSystem::GetFileType("f.bin"));
    EXPECT_EQ(FileSystem::Dir, FileSystem::GetFileType("."));
    // 0 stands for neither file nor folder, so a missing path can be tested as false.
    EXPECT_EQ(0, FileSystem::GetFileType("missing"));
    EXPECT_EQ(5, FileSystem::GetFileSize("f.bin"));

    struct stat info;
    ASSERT_EQ(0, ::stat((folder / "f.bin").c_str(), &info));
    EXPECT_EQ(static_cast<int>(info.st_mtime), FileSystem::GetFileTime("f.bin"));
    // Times beyond 32 signed bits answer 0, never a wrapped time.
    for (time_t beyond : {static_cast<time_t>(0x80000005LL), static_cast<time_t>(0x100000064LL)})
    {
        // Sets both the access and the modification time. Cut to 32 bits, the first value would
        // become -2147483643 and the second 100, which looks like a real time.
        struct timespec times[2] = {{beyond, 0}, {beyond, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, (folder / "f.bin").c_str(), times, 0));
        EXPECT_EQ(0, FileSystem::GetFileTime("f.bin")) << beyond;
    }
    EXPECT_TRUE(FileSystem::SetFileMode("f.bin", 0640));
    // The mode holds the kind of file as well as its permissions, so both are expected together.
    EXPECT_EQ(static_cast<int>(S_IFREG | 0640), FileSystem::GetFileMode("f.bin"));

    // The package factory answers 0 for sizes, times and modes of anything.
    EXPECT_EQ(0, FileSystem::GetFileSize("missing"));
    EXPECT_EQ(0, FileSystem::GetFileTime("missing"));
    EXPECT_EQ(0, FileSystem::GetFileMode("missing"));
    EXPECT_FALSE(FileSystem::SetFileMode("missing", 0644));

    // The disk alone answers -1.
    DiskOnly disk;
    EXPECT_EQ(-1, disk.GetFileSize(folder / "missing"));
    EXPECT_EQ(-1, disk.GetFileTime(folder / "missing"));
    EXPECT_EQ(-1, disk.GetFileMode(folder / "missing"));
    // The type is the exception: a missing file gives 0 here too, not -1.
    EXPECT_EQ(0, disk.GetFileType(folder / "missing"));
}

TEST_F(FileSystemTest, LoadFileKeepsEveryByte)
{
    // Holds a zero byte and a line end of two characters, either of which a text-minded reader
    // could drop or change.
    folder.Write("t.txt", std::string("a\0b\r\n", 5));
    EXPECT_EQ(std::string("a\0b\r\n", 5), ReadText("t.txt"));
    // A missing file reads as "", just like an empty one; callers that must tell them apart ask
    // for the type first.
    EXPECT_EQ("", ReadText("missing.txt"));
}

TEST_F(FileSystemTest, LoadBankReadsAWholeFile)
{
    folder.Write("data.bin", std::string("\x01\x02\x00\x03", 4));
    Bank* bank = FileSystem::LoadBank(folder / "data.bin");
    ASSERT_NE(nullptr, bank);
    EXPECT_EQ(std::string("\x01\x02\x00\x03", 4), std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize())));
    bank->Release();

    // An empty file is a success with a bank of size 0. Null is left for a file that cannot be
    // read.
    folder.Write("empty.bin", "");
    Bank* empty = FileSystem::LoadBank(folder / "empty.bin");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->GetSize());
    empty->Release();

    EXPECT_EQ(nullptr, FileSystem::LoadBank(folder / "missing.bin"));
}

TEST_F(FileSystemTest, WorkingFolderRoundTrip)
{
    folder.Write("Sub/f.txt", "");
    std::string start = FileSystem::GetDir();
    EXPECT_TRUE(FileSystem::SetDir("Sub/"));
    // The slash at the end of the requested name does not come back.
    EXPECT_EQ(start + "/Sub", FileSystem::GetDir());
    EXPECT_FALSE(FileSystem::SetDir("NoSuchFolder"));
    // One step up leads back to the start only if the failed SetDir above left the working folder
    // in Sub.
    EXPECT_TRUE(FileSystem::SetDir(".."));
    EXPECT_EQ(start, FileSystem::GetDir());
}

TEST_F(FileSystemTest, AppDataPathFollowsXdgDataHome)
{
    // Both variables are restored afterwards.
    struct SavedVariable
    {
        // Copies the text, because the pointer from getenv may no longer be valid once setenv has
        // changed the variable.
        explicit SavedVariable(const char* name) : name(name)
        {
            const char* value = std::getenv(name);
            present = value != nullptr;
            if (present) text = value;
        }
        // Runs even when an ASSERT leaves the test early, so later tests see the old environment.
        ~SavedVariable()
        {
            if (present)
                ::setenv(name, text.c_str(), 1);
            else
                ::unsetenv(name);
        }
        const char* name;
        // Tells a variable that was not set from one that was set to "", so that the first is
        // unset again and not left empty.
        bool present = false;
        std::string text;
    } xdg("XDG_DATA_HOME"), home("HOME");

    ::setenv("XDG_DATA_HOME", (folder / "xdg/data").c_str(), 1);
    // The folder does not exist beforehand: asking for the path creates it, with the levels above.
    EXPECT_EQ(folder / "xdg/data", FileSystem::GetAppDataPath());
    EXPECT_EQ(FileSystem::Dir, FileSystem::GetFileType(folder / "xdg/data"));

    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", (folder / "home").c_str(), 1);
    // A relative XDG_DATA_HOME is ignored, and the path falls back to .local/share below HOME.
    EXPECT_EQ(folder / "home/.local/share", FileSystem::GetAppDataPath());
    EXPECT_TRUE(folder.Exists("home/.local/share"));
}

TEST_F(FileSystemTest, CaseInsensitiveFallback)
{
    folder.Write("Data/Textures/Rock.TEX", "rock");
    EXPECT_EQ("rock", ReadText("data/textures/rock.tex"));
    // Backslashes count as separators when reading, so paths written in the Windows way work.
    EXPECT_EQ("rock", ReadText("DATA\\TEXTURES\\ROCK.tex"));
    EXPECT_EQ(FileSystem::File, FileSystem::GetFileType("data/TEXTURES/rock.tex"));
    EXPECT_EQ(FileSystem::Dir, FileSystem::GetFileType("dAtA/textures"));
    EXPECT_EQ(4, FileSystem::GetFileSize("data/textures/rock.tex"));
    // Names come back as they are on disk, not in the case that was asked for.
    EXPECT_EQ((std::vector<std::string>{"Rock.TEX"}), List("data/TEXTURES"));
    Stream* opened = FileSystem::OpenFile("data/textures/ROCK.TEX");
    ASSERT_NE(nullptr, opened);
    opened->Release();

    // An exact match wins over another case.
    folder.Write("same/a.txt", "lower");
    folder.Write("same/A.txt", "upper");
    EXPECT_EQ("lower", ReadText("same/a.txt"));
    EXPECT_EQ("upper", ReadText("same/A.txt"));
    // Also below a folder that was found in another case.
    folder.Write("Lib/Tex/tex.txt", "lower");
    folder.Write("Lib/Tex/Tex.txt", "upper");
    folder.Write("Lib/tex/none.txt", "other folder");
    // No folder is called lib, so Lib is taken. Below it both Tex and tex exist, and the exact
    // name wins at each level.
    EXPECT_EQ("lower", ReadText("lib/Tex/tex.txt"));
    EXPECT_EQ("upper", ReadText("lib/Tex/Tex.txt"));
    EXPECT_EQ("other folder", ReadText("LIB/tex/none.txt"));
    // The folder tex matches exactly but holds only none.txt; tex.txt lies in Tex, which is not
    // tried.
    EXPECT_EQ("", ReadText("LIB/tex/tex.txt"));  // no backtracking into the other spelling

    // Writing into a folder named in another case lands in the folder that exists.
    Stream* save = FileSystem::WriteFile("DATA/save.txt");
    ASSERT_NE(nullptr, save);
    save->WriteString("s");
    save->Release();
    EXPECT_TRUE(folder.Exists("Data/save.txt"));
    EXPECT_FALSE(folder.Exists("DATA"));

    // Replacing a file named in another case replaces that file.
    save = FileSystem::WriteFile("data/textures/rock.tex");
    // WriteLine ends the line with a carriage return and a line feed, as the comparison below
    // expects.
    save->WriteLine("new");
    save->Release();
    EXPECT_EQ("new\r\n", folder.Read("Data/Textures/Rock.TEX"));
    // A second file differing only in case would hide the old one from some lookups, so none may
    // appear.
    EXPECT_FALSE(folder.Exists("Data/Textures/rock.tex"));

    EXPECT_FALSE(FileSystem::CreateDir("data"));  // it exists as Data
    // The first level is found as Data, so only More and Levels are created, with the case given
    // here.
    EXPECT_TRUE(FileSystem::CreateDir("data/More/Levels", true));
    EXPECT_TRUE(folder.Exists("Data/More/Levels"));

    // Uses the save.txt written above. The copy, the rename and the delete that follow each need
    // the file left by the step before.
    EXPECT_TRUE(FileSystem::CopyFile("DATA/SAVE.TXT", "data/copy.txt"));
    EXPECT_TRUE(folder.Exists("Data/copy.txt"));
    EXPECT_TRUE(FileSystem::RenameFile("data/COPY.txt", "data/renamed.txt"));
    EXPECT_TRUE(folder.Exists("Data/renamed.txt"));
    EXPECT_TRUE(FileSystem::DeleteFile("DATA/RENAMED.TXT"));
    EXPECT_FALSE(folder.Exists("Data/renamed.txt"));
    EXPECT_TRUE(FileSystem::DeleteDir("data/more", true));
    EXPECT_FALSE(folder.Exists("Data/More"));
}

TEST_F(FileSystemTest, CaseLookupsFollowFolderChanges)
{
    // Folders that have not changed for a while keep their listings for
    // case-insensitive lookups; any change to them must be seen at once.
    auto settle = [this](const std::string& name) {
        // Puts the folder's times far into the past, so it counts as unchanged for a while and its
        // listing may be kept. A failing ASSERT leaves only this lambda, not the test.
        struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, (folder / name).c_str(), past, 0));
    };
    folder.Write("Old/First.txt", "1");
    settle("Old");
    EXPECT_EQ("1", ReadText("old/FIRST.txt"));
    // A second spelling may now be answered from the kept listing and must give the same file.
    EXPECT_EQ("1", ReadText("OLD/first.TXT"));

    // Adding a file makes the listing kept by the two reads above out of date.
    folder.Write("Old/Second.txt", "2");
    EXPECT_EQ("2", ReadText("old/second.txt"));
    // Gives the folder the same modification time it had before Second.txt was added. A kept
    // listing therefore cannot be judged by that time alone.
    settle("Old");
    EXPECT_EQ("2", ReadText("old/SECOND.txt"));
    // Renames behind the back of FileSystem, as another program would, so the change can only be
    // noticed on the disk itself.
    ASSERT_EQ(0, std::rename((folder / "Old/Second.txt").c_str(), (folder / "Old/Moved.txt").c_str()));
    EXPECT_EQ("", ReadText("old/second.txt"));
    EXPECT_EQ("2", ReadText("old/MOVED.txt"));

    // Relative lookups follow the working folder.
    folder.Write("A/Same.TXT", "a");
    folder.Write("B/Same.TXT", "b");
    settle("A");
    settle("B");
    // Passes the relative name straight to the disk factory, so the lookup itself must depend on
    // the current folder.
    DiskOnly disk;
    // Going back to A shows that the result for B is not used again under the same relative name.
    for (const char* place : {"A", "B", "A"})
    {
        ASSERT_TRUE(FileSystem::SetDir(folder / place));
        Stream* stream = disk.ReadFile("same.txt");
        ASSERT_NE(nullptr, stream);
        // Each file holds its folder's letter in lower case: 'A' is 65, and 65 + 32 = 97 is 'a'.
        EXPECT_EQ(static_cast<unsigned char>(place[0] + 32), stream->ReadUChar());
        stream->Release();
    }
}

// The path rule of FileSystem.h: reads and questions fold the path by text, as
// package entries need; changes and removals give the disk the path as written.
TEST_F(FileSystemTest, ReadsFoldPathsChangesTakeThemAsWritten)
{
    folder.Write("f.txt", "here");
    EXPECT_EQ("here", ReadText("missing/../f.txt")) << "folded by text: the missing folder never counts";
    EXPECT_EQ(FileSystem::File, FileSystem::GetFileType("missing/../f.txt"));

    // Through a link, ".." is the parent of the link's target for the system.
    folder.Write("outside/inner/.keep", "");
    folder.Write("outside/victim.txt", "outside");
    // Two files share the name, so the one that disappears shows how the path was taken.
    folder.Write("victim.txt", "working folder");
    ASSERT_EQ(0, ::symlink((folder / "outside/inner").c_str(), (folder / "link").c_str()));
    // The link leads to outside/inner, so the system takes link/.. as outside. Folded by text, the
    // path would name the victim.txt in the working folder.
    EXPECT_TRUE(FileSystem::DeleteFile("link/../victim.txt"));
    EXPECT_FALSE(folder.Exists("outside/victim.txt"));
    EXPECT_TRUE(folder.Exists("victim.txt"));

    // "" names nothing to change, never the working folder.
    EXPECT_FALSE(FileSystem::DeleteDir("", true));
    EXPECT_FALSE(FileSystem::RenameDir("", "moved"));
    // Mode 0 would take away all permissions, so applying it to the working folder would spoil the
    // checks below.
    EXPECT_FALSE(FileSystem::SetFileMode("", 0));
    // Still there, so the recursive delete of "" did not empty the working folder.
    EXPECT_TRUE(folder.Exists("f.txt"));
    EXPECT_EQ(FileSystem::Dir, FileSystem::GetFileType("")) << "a question about \"\" is about the working folder";
}
