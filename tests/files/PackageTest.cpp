/*
 * Builds zip archives on disk, mounts them with Package::Load and reads their entries back through
 * FileSystem, under the archive's path without its extension. The tests cover lookup order and
 * case, stored, deflated and encrypted entries, damaged archives, and what Close writes back when
 * modified is set. Mounting changes state that FileSystem and PackageFile::Find look at, so a test
 * that loads the same path again, or rewrites it, closes or deletes the package first. The damage
 * tests share one rule: a read may give null, but not wrong bytes.
 */
#include "files/Package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Stream.h"
#include "files/Directory.h"
#include "files/FileSystem.h"
#include "files/PackageFile.h"
#include "fixtures/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
// Each test mounts its archives from a fresh working folder, so mount paths
// never meet those of another test.
class PackageTest : public WorkingFolderTest
{
protected:
    // Writes the archive into the working folder, then loads it by its relative name. It uses
    // EXPECT, because ASSERT needs a function that returns void; after a failure the caller still
    // gets the pointer, which may be null.
    Package* Mount(const std::string& name, const std::vector<ZipEntry>& entries, const std::string& password = "")
    {
        EXPECT_TRUE(WriteZip(folder / name, entries));
        Package* package = Package::Load(name, password);
        EXPECT_NE(nullptr, package);
        return package;
    }

    // The whole entry through FileSystem::ReadFile; "<null>" when there is none.
    static std::string Read(const std::string& path)
    {
        // The bytes are copied out before the stream is released. An empty entry gives "", so
        // "<null>" stays distinct from it.
        Stream* stream = FileSystem::ReadFile(path);
        if (stream == nullptr) return "<null>";
        std::string bytes = stream->ReadAll();
        stream->Release();
        return bytes;
    }
};

// Byte i is the low eight bits of (i * 7) ^ (i >> 3): byte 8 is 56 ^ 1 = 57. The shifted part
// stretches the repeat from 256 bytes to 2048, so data that is cut short or shifted rarely matches
// by chance.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) ^ (i >> 3));
    return bytes;
}
}

TEST_F(PackageTest, EntriesAppearAtThePackagesPlace)
{
    Package* package = Mount("Data.zip", {{"Scripts/App.lua", "print('hi')"}, {"Scripts/", ""}, {"empty.txt", ""}});
    // Loaded by a relative name, yet path holds the full one.
    EXPECT_EQ(folder / "Data.zip", package->path);

    EXPECT_EQ("print('hi')", Read("Data/Scripts/App.lua"));
    // Package names match in any case, the mount folder's own name included.
    EXPECT_EQ("print('hi')", Read("data/SCRIPTS/app.LUA"));
    Stream* stream = FileSystem::ReadFile("Data/Scripts/App.lua");
    // The entry is served from memory, not from an open file on disk.
    EXPECT_NE(nullptr, dynamic_cast<BankStream*>(stream));
    stream->Release();

    EXPECT_EQ(FileSystem::Dir, FileSystem::GetFileType("Data"));
    EXPECT_EQ(FileSystem::File, FileSystem::GetFileType("DATA/scripts/app.lua"));
    EXPECT_EQ(0, FileSystem::GetFileType("Data/Scripts"));  // archive folders are not folders here
    // GetFileType knows the entry, but size, time and mode are 0 for it: a 0 here does not mean
    // that the file is missing or empty.
    EXPECT_EQ(0, FileSystem::GetFileSize("Data/Scripts/App.lua"));
    EXPECT_EQ(0, FileSystem::GetFileTime("Data/Scripts/App.lua"));
    EXPECT_EQ(0, FileSystem::GetFileMode("Data/Scripts/App.lua"));
    // Opening and deleting work on disk files only, so a packaged entry is refused even by its
    // full path.
    EXPECT_EQ(nullptr, FileSystem::OpenFile(folder / "Data/Scripts/App.lua"));
    EXPECT_FALSE(FileSystem::DeleteFile(folder / "Data/Scripts/App.lua"));

    // The mount folder can be listed, but the listing does not show the package's entries.
    std::unique_ptr<Directory> listing = FileSystem::LoadDir("Data");
    ASSERT_NE(nullptr, listing);
    EXPECT_EQ(0, listing->CountFiles());

    Bank* bank = FileSystem::LoadBank("data/scripts/app.lua");
    ASSERT_NE(nullptr, bank);
    EXPECT_EQ("print('hi')", std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize())));
    bank->Release();

    // An entry of no bytes still gives a stream, already at its end; null is kept for entries that
    // cannot be read.
    Stream* empty = FileSystem::ReadFile("Data/empty.txt");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->GetSize());
    EXPECT_TRUE(empty->Eof());
    empty->Release();

    // Writing goes to the disk, which has no folder Data yet.
    EXPECT_EQ(nullptr, FileSystem::WriteFile("Data/Scripts/App.lua"));
    // Neither Data nor Scripts exists on disk, so both levels have to be made before WriteFile can
    // succeed.
    ASSERT_TRUE(FileSystem::CreateDir("Data/Scripts", true));
    Stream* written = FileSystem::WriteFile("Data/Scripts/App.lua");
    ASSERT_NE(nullptr, written);
    written->WriteLine("disk");
    written->Release();
    EXPECT_EQ("disk\r\n", Read("Data/Scripts/App.lua"));  // the disk is asked first
}

TEST_F(PackageTest, DiskFileShadowsPackageEntry)
{
    // The disk folder has the same path as the package's mount place, so both can answer for
    // Stone.tex.
    folder.Write("Pak/Textures/Stone.tex", "on disk");
    Mount("Pak.zip", {{"Textures/Stone.tex", "in package"}, {"Textures/Other.tex", "only packaged"}});
    EXPECT_EQ("on disk", Read("Pak/Textures/Stone.tex"));
    EXPECT_EQ("on disk", Read("pak/textures/stone.tex"));  // the disk's own case fallback wins too
    // The choice is made per file: a disk folder Pak/Textures does not hide the packaged names it
    // lacks.
    EXPECT_EQ("only packaged", Read("Pak/Textures/Other.tex"));
}

TEST_F(PackageTest, NamesDifferingOnlyInCase)
{
    // a.txt and A.TXT fall on one lower-case key, so two archive entries share one listed file.
    Package* package = Mount("Case.zip", {{"a.txt", "first"}, {"A.TXT", "second"}, {"Dir/Nested/File.Bin", "deep"}});
    PackageFile* lower = PackageFile::Find(folder / "Case/a.txt");
    ASSERT_NE(nullptr, lower);
    // Both spellings must give the very same object, not just equal ones.
    EXPECT_EQ(lower, PackageFile::Find(folder / "case/A.TXT"));
    EXPECT_EQ("A.TXT", lower->name);  // the later entry owns the key
    EXPECT_EQ("first", Read("Case/A.TXT"));  // reading finds the first matching name
    EXPECT_EQ("deep", Read("case/dir/nested/file.bin"));
    EXPECT_EQ(3u, package->entries.size());  // the root and two lower-case names
    // An empty path finds nothing, not a package's root.
    EXPECT_EQ(nullptr, PackageFile::Find(""));
}

TEST_F(PackageTest, LaterPackageReplacesSharedNames)
{
    // Data.zip and Data.pak both mount at Data once the extension is gone. The second load takes
    // over shared.txt but leaves onlyzip.txt with the first package, so load order decides who
    // wins.
    Mount("Data.zip", {{"shared.txt", "zip"}, {"onlyzip.txt", "z"}});
    ASSERT_TRUE(WriteZip(folder / "Data.pak", {{"shared.txt", "pak"}}));
    ASSERT_NE(nullptr, Package::Load("Data.pak"));
    EXPECT_EQ("pak", Read("Data/shared.txt"));
    EXPECT_EQ("z", Read("Data/onlyzip.txt"));
}

TEST_F(PackageTest, StoredAndDeflatedEntriesOfAnySize)
{
    std::vector<ZipEntry> entries;
    // The sizes take in nothing, a single byte, one byte more than 64 KiB and several times that,
    // so reads that work in blocks meet partial and repeated blocks.
    for (size_t size : {0u, 1u, 100u, 65537u, 300000u})
    {
        entries.push_back({"deflated" + std::to_string(size), Pattern(size)});
        // The fourth field set to false stores the bytes without deflating them.
        entries.push_back({"stored" + std::to_string(size), Pattern(size), "", false});
    }
    Mount("Sizes.zip", entries);
    // The original bytes are the expected value, so a wrong length fails just as wrong contents
    // do.
    for (const ZipEntry& entry : entries) EXPECT_EQ(entry.bytes, Read("Sizes/" + entry.name)) << entry.name;
}

TEST_F(PackageTest, EncryptedEntries)
{
    // The entries are read in this order on purpose: the small one has to come first, while
    // nothing has yet proved the password.
    std::vector<ZipEntry> entries = {
        {"small.txt", "fifty bytes or so, under the verifying size.....", "secret"},
        {"stored.bin", Pattern(500), "secret", false},
        {"descriptor.bin", Pattern(3000), "secret", true, true},
        {"plain.txt", "not encrypted"},
    };
    ASSERT_TRUE(WriteZip(folder / "Locked.zip", entries));

    Package* package = Package::Load("Locked.zip", "secret");
    ASSERT_NE(nullptr, package);
    EXPECT_EQ(entries[0].bytes, Read("Locked/small.txt"));
    EXPECT_FALSE(package->verified);  // 100 bytes or fewer prove nothing
    EXPECT_EQ(entries[1].bytes, Read("Locked/stored.bin"));
    // The 500 bytes of stored.bin are over the limit, so reading them correctly settles that the
    // password is right.
    EXPECT_TRUE(package->verified);
    EXPECT_EQ(entries[2].bytes, Read("Locked/descriptor.bin"));
    // A password given for the package does not get in the way of entries that are not encrypted.
    EXPECT_EQ("not encrypted", Read("Locked/plain.txt"));
}

TEST_F(PackageTest, WrongPasswordGivesNull)
{
    // Lengths run from 200 to 239, all above the 100 bytes that can prove a password. Even numbers
    // are deflated and odd ones stored, so both ways of reading have to notice the wrong password.
    std::vector<ZipEntry> entries;
    // Many entries, so that a wrong password whose check byte happens to pass is caught later.
    for (int i = 0; i < 40; ++i) entries.push_back({"e" + std::to_string(i), Pattern(200 + i), "right", i % 2 == 0});
    entries.push_back({"plain.txt", "open"});
    ASSERT_TRUE(WriteZip(folder / "Wrong.zip", entries));
    // Loading succeeds with a wrong password, since names and sizes are listed without it; the
    // failure shows only when an encrypted entry is read.
    Package* package = Package::Load("Wrong.zip", "wrong");
    ASSERT_NE(nullptr, package);
    for (int i = 0; i < 40; ++i) EXPECT_EQ("<null>", Read("Wrong/e" + std::to_string(i))) << i;
    EXPECT_EQ("open", Read("Wrong/plain.txt"));
    // Neither the failed reads nor the plain entry may mark the password as proven.
    EXPECT_FALSE(package->verified);

    // The empty password of the program's own mounts.
    ASSERT_TRUE(WriteZip(folder / "Empty.zip", {{"x", "needs a password", "pw"}}));
    // Without a password the package still mounts, and only its encrypted entry is out of reach.
    ASSERT_NE(nullptr, Package::Load("Empty.zip"));
    EXPECT_EQ("<null>", Read("Empty/x"));
}

TEST_F(PackageTest, ArchivesThatCannotBeOpened)
{
    {
        PrintCapture capture;
        EXPECT_EQ(nullptr, Package::Load("Missing.zip"));
        // The message names the full path, although Load was given a relative one.
        EXPECT_EQ(std::vector<std::string>{"Failed to load " + folder / "Missing.zip"}, capture.Lines());
    }
    EXPECT_EQ(0, FileSystem::GetFileType("Missing"));

    folder.Write("Garbage.zip", "this is not a zip archive at all");
    // A folder with an archive's name exists on disk but cannot be read as a file.
    ASSERT_TRUE(FileSystem::CreateDir("Folder.zip"));
    ASSERT_TRUE(WriteZip(folder / "Whole.zip", {{"a.txt", Pattern(5000)}, {"b.txt", Pattern(7000)}}));
    std::string whole = folder.Read("Whole.zip");
    // A zip keeps its directory at the end, so the first half has entry data but no list of it.
    folder.Write("Truncated.zip", whole.substr(0, whole.size() / 2));
    for (const char* name : {"Garbage.zip", "Folder.zip", "Truncated.zip"})
    {
        // A fresh capture for each name checks that a failed load prints exactly one line.
        PrintCapture capture;
        EXPECT_EQ(nullptr, Package::Load(name)) << name;
        EXPECT_EQ(1u, capture.Lines().size()) << name;
    }
}

TEST_F(PackageTest, ArchiveCutAnywhereNeverGivesWrongBytes)
{
    std::vector<ZipEntry> entries = {{"a.txt", Pattern(3000)}, {"b.bin", Pattern(2000), "", false},
                                     {"c.bin", Pattern(1500), "pw"}};
    ASSERT_TRUE(WriteZip(folder / "Whole.zip", entries));
    std::string whole = folder.Read("Whole.zip");
    // Cuts at 0, 37, 74 and so on, always short of the whole file; the first leaves an empty
    // archive.
    for (size_t cut = 0; cut < whole.size(); cut += 37)
    {
        // Each cut gets its own folder, so no mount from an earlier round can answer for this one.
        TempDir place;
        place.Write("Cut.zip", whole.substr(0, cut));
        // Holds back the messages that failing loads print; here only the bytes matter.
        PrintCapture capture;
        Package* package = Package::Load(place / "Cut.zip", "pw");
        // Refusing the archive is a good result, and so is a null stream below.
        if (package == nullptr) continue;
        for (const ZipEntry& entry : entries)
        {
            Stream* stream = FileSystem::ReadFile(place / ("Cut/" + entry.name));
            if (stream == nullptr) continue;
            // The buffer takes the length the stream claims, so a wrong size fails the comparison
            // as well. The check for empty avoids taking the address of a first byte that is not
            // there.
            std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
            if (!bytes.empty()) stream->Read(&bytes[0], stream->GetSize());
            stream->Release();
            EXPECT_EQ(entry.bytes, bytes) << "cut at " << cut;
        }
        delete package;
    }
}

TEST_F(PackageTest, BytesDamagedAnywhereNeverGiveWrongBytes)
{
    std::vector<ZipEntry> entries = {{"a.txt", Pattern(3000)}, {"b.bin", Pattern(200), "", false},
                                     {"c.bin", Pattern(1500), "pw"}, {"d.bin", Pattern(700), "pw", false, true},
                                     {"e.txt", ""}};
    ASSERT_TRUE(WriteZip(folder / "Whole.zip", entries));
    std::string whole = folder.Read("Whole.zip");
    // The fixed seed repeats the same damage from run to run, so the round named in a failure can
    // be replayed.
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round)
    {
        std::string bytes = whole;
        // One to six writes per round. Two may hit the same byte, or put back the value it had, so
        // a round may leave the archive intact; the check below allows for that.
        for (int count = 1 + static_cast<int>(random() % 6); count > 0; --count)
        {
            // 0xff and 0 are offered beside a random value because they push size and offset
            // fields to their extremes.
            char values[] = {static_cast<char>(random()), '\xff', '\0'};
            bytes[random() % bytes.size()] = values[random() % 3];
        }
        folder.Write("Damaged.zip", bytes);
        PrintCapture capture;
        Package* package = Package::Load("Damaged.zip", "pw");
        if (package == nullptr) continue;
        for (const ZipEntry& entry : entries)
        {
            std::string read = Read("Damaged/" + entry.name);
            // Damage to a name or a header may hide an entry, so null passes; bytes that do come
            // back must be the original ones.
            if (read != "<null>")
            {
                EXPECT_EQ(entry.bytes, read) << "round " << round << " " << entry.name;
            }
        }
        // The next round writes and loads the same path, so this mount has to go first.
        delete package;
    }
}

TEST_F(PackageTest, DamagedEntriesGiveNull)
{
    // One header field and the wrong value to put there. With local set, the entry's local header
    // is patched along with its central record; without it the two disagree.
    struct Damage
    {
        const char* what;
        ZipField field;
        uint32_t value;
        bool local;
    };
    std::string bytes = Pattern(20000);
    // The true size is 20000, so 19999 and 20001 miss it by one, while the largest values would
    // ask for gigabytes if they were believed.
    std::vector<Damage> damages = {
        {"larger size", ZipField::Size, 20001, true},
        {"smaller size", ZipField::Size, 19999, true},
        {"absurd size", ZipField::Size, 0x7fffffffu, true},
        {"huge size", ZipField::Size, 0xffffffffu, true},
        {"zero size", ZipField::Size, 0, true},
        {"wrong crc", ZipField::Crc, 0x12345678u, true},
        {"central crc only", ZipField::Crc, 0x12345678u, false},
        {"compressed size beyond the archive", ZipField::CompressedSize, 0x7ffffff0u, true},
        {"smaller compressed size", ZipField::CompressedSize, 100, true},
        {"unknown method", ZipField::Method, 12, true},
        {"unknown method, central record only", ZipField::Method, 99, false},
        {"local header beyond the archive", ZipField::LocalOffset, 0x7ffffff0u, false},
        {"local header inside the data", ZipField::LocalOffset, 0x30, false},
    };
    // Four kinds of entry times 13 damages make 52 archives, as a stored or encrypted entry may
    // catch a wrong field at another step than a deflated one.
    for (bool compressed : {true, false})
    {
        for (bool encrypted : {false, true})
        {
            for (const Damage& damage : damages)
            {
                TempDir place;
                ZipEntry entry{"entry.bin", bytes, encrypted ? "pw" : "", compressed};
                // good.txt sits beside the damaged entry to show that the damage stays with that
                // entry.
                ASSERT_TRUE(WriteZip(place / "Damaged.zip", {entry, {"good.txt", "fine"}}));
                ASSERT_TRUE(PatchZipEntry(place / "Damaged.zip", "entry.bin", damage.field, damage.value, damage.local));
                Package* package = Package::Load(place / "Damaged.zip", "pw");
                // The directory can still be listed, so loading succeeds and the fault appears
                // only on reading.
                ASSERT_NE(nullptr, package) << damage.what;
                EXPECT_EQ(nullptr, FileSystem::ReadFile(place / "Damaged/entry.bin"))
                    << damage.what << (compressed ? " deflated" : " stored") << (encrypted ? " encrypted" : "");
                Stream* good = FileSystem::ReadFile(place / "Damaged/good.txt");
                ASSERT_NE(nullptr, good) << damage.what;
                good->Release();
                delete package;  // closes it
            }
        }
    }
}

TEST_F(PackageTest, FlippedDataBytesAreCaught)
{
    ASSERT_TRUE(WriteZip(folder / "Flip.zip", {{"stored.bin", Pattern(4000), "", false}, {"packed.bin", Pattern(4000)}}));
    std::string bytes = folder.Read("Flip.zip");
    // Both entries' data lie in the first few kilobytes; flip a byte inside each.
    std::string damaged = bytes;
    // stored.bin comes first and holds 4000 bytes, so offset 2000 is well inside its data. A
    // single flipped bit changes no length, which leaves only a check of the contents to notice
    // it.
    damaged[2000] = static_cast<char>(damaged[2000] ^ 0x40);
    // The first match is the name in the local header, since the directory comes at the end. The
    // name takes 10 bytes, so 40 bytes on from its start lies past it, in the deflated data.
    size_t packedheader = damaged.find("packed.bin");
    ASSERT_NE(std::string::npos, packedheader);
    damaged[packedheader + 40] = static_cast<char>(damaged[packedheader + 40] ^ 0x01);
    folder.Write("Flip.zip", damaged);
    ASSERT_NE(nullptr, Package::Load("Flip.zip"));
    EXPECT_EQ("<null>", Read("Flip/stored.bin"));
    EXPECT_EQ("<null>", Read("Flip/packed.bin"));
}

TEST_F(PackageTest, CloseUnmountsAndOpenListsAgain)
{
    Package* package = Mount("Closing.zip", {{"a.txt", "a"}});
    EXPECT_TRUE(package->Close());
    EXPECT_EQ("<null>", Read("Closing/a.txt"));
    EXPECT_EQ(0, FileSystem::GetFileType("Closing"));
    EXPECT_TRUE(package->entries.empty());
    // Open only fills entries again, with the root and a.txt; mounting under Closing is left to
    // Load.
    EXPECT_TRUE(package->Open());
    EXPECT_EQ(2u, package->entries.size());
    EXPECT_EQ("<null>", Read("Closing/a.txt"));  // listed, not mounted
    EXPECT_TRUE(package->Close());
    delete package;
}

TEST_F(PackageTest, RewriteStoresEveryEntry)
{
    std::vector<ZipEntry> entries = {{"Scripts/App.lua", Pattern(3000)}, {"locked.bin", Pattern(200), "pw"},
                                     {"Scripts/", ""}};
    // The password is needed for the rewrite too: Close has to decrypt locked.bin to store it
    // again.
    Package* package = Mount("Rewrite.zip", entries, "pw");
    package->modified = true;
    // With modified set, Close writes the archive anew before it lets go of it.
    EXPECT_TRUE(package->Close());
    delete package;

    // Rewritten uncompressed and unencrypted: it opens without the password.
    Package* again = Package::Load("Rewrite.zip");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(entries[0].bytes, Read("Rewrite/Scripts/App.lua"));
    EXPECT_EQ(entries[1].bytes, Read("Rewrite/locked.bin"));
    // The root and three entries: the folder entry Scripts/ is carried over as well.
    EXPECT_EQ(4u, again->entries.size());
    std::vector<std::string> names;
    std::unique_ptr<Directory> listing = FileSystem::LoadDir(".");
    for (int i = 0; i < listing->CountFiles(); ++i) names.push_back(listing->GetFile(i));
    EXPECT_EQ(std::vector<std::string>{"Rewrite.zip"}, names);  // no temporary file left
}

TEST_F(PackageTest, FailedRewriteKeepsTheOriginal)
{
    // With the wrong password locked.bin cannot be read, so a rewrite would lose it. Close has to
    // give up on the whole archive, even though open.txt is readable.
    Package* package = Mount("Keep.zip", {{"open.txt", "open"}, {"locked.bin", Pattern(300), "right"}}, "wrong");
    std::string original = folder.Read("Keep.zip");
    package->modified = true;
    {
        PrintCapture capture;
        EXPECT_FALSE(package->Close());
        EXPECT_EQ(std::vector<std::string>{"Error: Failed to save package \"" + folder / "Keep.zip" + "\"."},
                  capture.Lines());
    }
    EXPECT_EQ(original, folder.Read("Keep.zip"));
    EXPECT_EQ("<null>", Read("Keep/open.txt"));  // released all the same
    delete package;

    // A folder that cannot take the temporary file.
    ASSERT_TRUE(FileSystem::CreateDir("Sub"));
    Package* second = Mount("Sub/Locked.zip", {{"x.txt", "x"}});
    // Mode 0500 lets the folder be entered and listed but takes no new files. It is set back to
    // 0700 right after Close, before the checks, so a failing check does not leave it locked.
    ASSERT_EQ(0, ::chmod((folder / "Sub").c_str(), 0500));
    second->modified = true;
    bool rewritten = true;
    {
        // The output is captured but not compared, because the outcome depends on the user who
        // runs the test.
        PrintCapture capture;
        rewritten = second->Close();
    }
    ::chmod((folder / "Sub").c_str(), 0700);
    delete second;
    // Root is not held by the folder's mode, so for root the rewrite may succeed.
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(rewritten);
    }
    // Whether or not the rewrite went through, the archive has to open and hold x.txt.
    ASSERT_NE(nullptr, Package::Load("Sub/Locked.zip"));
    EXPECT_EQ("x", Read("Sub/Locked/x.txt"));
}

TEST_F(PackageTest, OpeningAnOpenPackageListsAfresh)
{
    Package* package = Mount("Reopen.zip", {{"a.txt", "a"}});
    EXPECT_TRUE(package->Open());
    // The earlier listing is gone with its registrations, the root's included.
    EXPECT_EQ(0, FileSystem::GetFileType("Reopen"));
    EXPECT_EQ(nullptr, PackageFile::Find(folder / "Reopen"));
    EXPECT_EQ("<null>", Read("Reopen/a.txt"));
    // The root and a.txt once each; a listing added to the old one would count more.
    EXPECT_EQ(2u, package->entries.size());
    delete package;
}

// A damaged directory stops the listing early: the package says so when it is
// mounted, and is never rewritten from what was listed (the rest would be lost).
TEST_F(PackageTest, APartlyListedPackageWarnsAndIsNeverRewritten)
{
    ASSERT_TRUE(WriteZip(folder / "Cut.zip", {{"first.txt", "1"}, {"second.txt", "2"}, {"third.txt", "3"}}));
    // Listing stops at a record without its signature, so first.txt is listed, while third.txt is
    // lost although its own record is intact.
    ASSERT_TRUE(PatchZipEntry(folder / "Cut.zip", "second.txt", ZipField::Signature, 0));
    std::string original = folder.Read("Cut.zip");
    Package* package = nullptr;
    {
        PrintCapture capture;
        package = Package::Load("Cut.zip");
        // The root is not counted: 1 is first.txt alone, against the 3 entries that were written.
        EXPECT_EQ(std::vector<std::string>{"Warning: Package \"" + folder / "Cut.zip" +
                                           "\" is damaged: its directory lists 1 of its 3 entries."},
                  capture.Lines());
    }
    ASSERT_NE(nullptr, package);
    EXPECT_EQ("1", Read("Cut/first.txt"));
    EXPECT_EQ("<null>", Read("Cut/third.txt"));
    package->modified = true;
    {
        PrintCapture capture;
        EXPECT_FALSE(package->Close());
        EXPECT_EQ(std::vector<std::string>{"Error: Failed to save package \"" + folder / "Cut.zip" + "\"."},
                  capture.Lines());
    }
    delete package;
    // Compared after the delete, so that neither Close nor the destructor may have touched the
    // file.
    EXPECT_EQ(original, folder.Read("Cut.zip"));
}

// A nameless entry cannot be reached, so it is not listed: a package of such
// entries would be rewritten empty, which no zip reader opens.
TEST_F(PackageTest, APackageWithNothingToWriteIsNotRewritten)
{
    Package* package = Mount("Nameless.zip", {{"", "unreachable"}});
    EXPECT_EQ(1u, package->entries.size());  // the root only
    std::string original = folder.Read("Nameless.zip");
    package->modified = true;
    {
        PrintCapture capture;
        // Close reports failure rather than leave an archive without entries in place of the old
        // one.
        EXPECT_FALSE(package->Close());
        EXPECT_EQ(std::vector<std::string>{"Error: Failed to save package \"" + folder / "Nameless.zip" + "\"."},
                  capture.Lines());
    }
    delete package;
    EXPECT_EQ(original, folder.Read("Nameless.zip"));
}
