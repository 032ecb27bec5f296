// The user's cloud files: the availability check, chunked writes with their
// progress, the quota, cancels and refusals, reads, uploads and unsafe names.
#include <filesystem>

#include "core/BankStream.h"
#include "core/Ref.h"
#include "steam/SteamTestSupport.h"

namespace {
// RecordProgress has no object to keep its state in, so the reports are gathered at file level.
// They outlive a test, which is why SetUp empties them.
std::vector<float> progressseen;
int cancelafter = -1;  // the report at which the callback cancels; -1 never

// The index of the report just stored is compared with cancelafter, and a match returns 0, which
// stops the write. With cancelafter 0 the first report makes the size 1, and 1 - 1 == 0 cancels.
// The smallest index is 0, so -1 matches none.
int RecordProgress(float progress)
{
    progressseen.push_back(progress);
    return static_cast<int>(progressseen.size()) - 1 == cancelafter ? 0 : 1;
}

class CloudTest : public SteamTest
{
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        progressseen.clear();
        cancelafter = -1;
    }

    // The lengths of the chunks written since the log was cleared.
    static std::vector<int> ChunkLengths()
    {
        // The length is the second argument of a logged call: the text after the first ", " is
        // parsed, and stoi stops at the first character that is no digit. A line ending in ",
        // 10240)" gives 10240. The order is that of the log.
        std::vector<int> lengths;
        for (const std::string& call : Calls("remotestorage.FileWriteStreamWriteChunk("))
            lengths.push_back(std::stoi(call.substr(call.find(", ") + 2)));
        return lengths;
    }

    // The letters a to z repeat every 26 bytes, which does not divide the chunk length. 10240 is
    // 393 * 26 + 22, so the second chunk starts with 'w' and not 'a'; a chunk written twice or
    // from a wrong offset shows up when the contents are compared.
    static std::string Bytes(int size)
    {
        std::string bytes(static_cast<size_t>(size), '\0');
        for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
        return bytes;
    }
};
}

TEST_F(CloudTest, WritesGoInChunksAndReportAfterEach)
{
    struct Case
    {
        int size;
        bool callback;
        std::vector<int> chunks;
        std::vector<float> reports;
    };
    // A report is the chunk's index divided by the number of chunks, not the share of bytes: after
    // the first of three chunks it is 0, after the second 1/3, and 1.0 is not reached. Without a
    // callback the data goes out in one piece, whatever its size. Zero bytes give no chunk and no
    // report, even with a callback.
    const Case cases[] = {
        {25000, true, {10240, 10240, 4520}, {0.0f, 1.0f / 3, 2.0f / 3}},
        {20480, true, {10240, 10240}, {0.0f, 0.5f}},
        {13, false, {13}, {}},
        {25000, false, {25000}, {}},
        {0, true, {}, {}},
    };
    Start();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.size) + (test.callback ? " bytes with a callback" : " bytes"));
        // The cases share the log, the reports and the file name, so the first two are cleared on
        // each pass. Reusing the name has a use: 20480 bytes follow 25000, and a tail left over
        // from the longer file would fail the content check.
        SteamClientControl::ClearCallLog();
        progressseen.clear();
        std::string bytes = Bytes(test.size);
        EXPECT_TRUE(Steamworks::WriteCloudFile("saves/slot.bin", bytes.data(), test.size,
                                               test.callback ? RecordProgress : nullptr));
        EXPECT_EQ(test.chunks, ChunkLengths());
        EXPECT_EQ(test.reports.size(), progressseen.size());
        // The lengths were compared above without ending the test, so the loop stops at the
        // shorter list and a mismatch does not read past an end.
        for (size_t i = 0; i < std::min(test.reports.size(), progressseen.size()); ++i)
            EXPECT_FLOAT_EQ(test.reports[i], progressseen[i]);
        // This holds for the empty case too: no chunk is written, but the stream is still closed,
        // and that leaves a file of size 0.
        EXPECT_EQ(1, CountCalls("remotestorage.FileWriteStreamClose"));
        EXPECT_EQ(bytes, CloudFile("saves/slot.bin"));
        EXPECT_EQ(test.size, Steamworks::GetCloudFileSize("saves/slot.bin"));
    }
}

TEST_F(CloudTest, TheQuotaRefusesWhatDoesNotFitBeforeAStreamOpens)
{
    WriteSettings({{"quota", "1000"}});
    WriteCloudFile("old.bin", Bytes(400));
    Start();
    std::string bytes = Bytes(600);
    // 400 bytes are in use, so 600 of the 1000 are free and the write fits exactly. A comparison
    // that refused equality would fail here.
    EXPECT_TRUE(Steamworks::WriteCloudFile("new.bin", bytes.data(), 600));

    SteamClientControl::ClearCallLog();
    PrintCapture printed;
    // The quota is now used up to the last byte, so a single byte is enough to be refused.
    EXPECT_FALSE(Steamworks::WriteCloudFile("more.bin", bytes.data(), 1));
    EXPECT_EQ(std::vector<std::string>{"Warning: File quata exceeded."}, printed.Lines());
    // The name is cut short on purpose, so that opening, writing, closing and cancelling a stream
    // are all counted.
    EXPECT_EQ(0, CountCalls("remotestorage.FileWriteStream"));
    EXPECT_FALSE(std::filesystem::exists(CloudFolder() + "/more.bin"));
    // The whole size counts, also for a file that replaces one of the same name.
    EXPECT_FALSE(Steamworks::WriteCloudFile("old.bin", bytes.data(), 400));
    EXPECT_EQ(Bytes(400), CloudFile("old.bin"));
}

TEST_F(CloudTest, ACancelledOrRefusedWriteKeepsTheOlderFile)
{
    WriteCloudFile("save.bin", "older");
    Start();
    std::string bytes = Bytes(25000);

    // The callback cancels at its first report, after chunk 1.
    cancelafter = 0;
    EXPECT_FALSE(Steamworks::WriteCloudFile("save.bin", bytes.data(), 25000, RecordProgress));
    // One length in the log shows that the 0 from the callback takes effect before chunk 2 is
    // sent.
    EXPECT_EQ(std::vector<int>{10240}, ChunkLengths());
    EXPECT_EQ(1, CountCalls("remotestorage.FileWriteStreamCancel"));
    EXPECT_EQ(0, CountCalls("remotestorage.FileWriteStreamClose"));
    // A failed write gives up its own stream and must not clean up by deleting the name, since
    // that would take the older file with it.
    EXPECT_EQ(0, CountCalls("remotestorage.FileDelete"));
    EXPECT_EQ("older", CloudFile("save.bin"));

    // The client refuses chunk 2, then chunk 1.
    SteamClientControl::ClearCallLog();
    // The index counts from 0 within each stream and stays in force, so both of the next writes
    // lose their second chunk. Their callback returns 1, so that the refusal and not the callback
    // ends them.
    SteamClientControl::FailWriteChunk(1);
    EXPECT_FALSE(Steamworks::WriteCloudFile("save.bin", bytes.data(), 25000, [](float) { return 1; }));
    EXPECT_FALSE(Steamworks::WriteCloudFile("fresh.bin", bytes.data(), 25000, [](float) { return 1; }));
    SteamClientControl::FailWriteChunk(0);
    EXPECT_FALSE(Steamworks::WriteCloudFile("save.bin", bytes.data(), 25000, nullptr));
    // Refused chunks are logged as well. The first two writes each log 10240 twice, and the third,
    // without a callback, logs its single piece of 25000.
    EXPECT_EQ((std::vector<int>{10240, 10240, 10240, 10240, 25000}), ChunkLengths());
    EXPECT_EQ(3, CountCalls("remotestorage.FileWriteStreamCancel"));
    EXPECT_EQ(0, CountCalls("remotestorage.FileWriteStreamClose"));
    EXPECT_EQ("older", CloudFile("save.bin"));
    EXPECT_FALSE(Steamworks::CloudFileExists("fresh.bin"));
}

TEST_F(CloudTest, ReadsGiveTheWholeFileOrNothing)
{
    WriteCloudFile("empty.bin", "");
    WriteCloudFile("folder/data.bin", "cloud data");
    Start();

    // ReadCloudFile returns a raw pointer, and Adopt puts it into a Ref. The assertion that
    // follows ends the test on null, before the stream is used.
    Ref<Stream> data = Ref<Stream>::Adopt(Steamworks::ReadCloudFile("folder/data.bin"));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(0, data->GetPos());
    EXPECT_EQ("cloud data", data->ReadAll());

    Ref<Stream> empty = Ref<Stream>::Adopt(Steamworks::ReadCloudFile("empty.bin"));
    // An empty file gives a stream of size 0, while a missing one gives null further down; callers
    // can tell the two apart.
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->GetSize());

    SteamClientControl::ClearCallLog();
    EXPECT_EQ(nullptr, Steamworks::ReadCloudFile("missing.bin"));
    EXPECT_FALSE(Steamworks::DeleteCloudFile("missing.bin"));
    // A missing file is noticed before the client is asked to read or delete it.
    EXPECT_EQ(0, CountCalls("remotestorage.FileRead"));
    EXPECT_EQ(0, CountCalls("remotestorage.FileDelete"));

    EXPECT_TRUE(Steamworks::DeleteCloudFile("folder/data.bin"));
    EXPECT_FALSE(Steamworks::CloudFileExists("folder/data.bin"));
    // empty.bin was not deleted, yet the list is expected to be empty: a file of 0 bytes is not
    // listed.
    EXPECT_EQ(std::vector<std::string>{}, Steamworks::ListCloudFiles());
}

TEST_F(CloudTest, AnUploadLeavesItsSourceWhereItWas)
{
    Start();
    Ref<BankStream> source = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
    source->WriteLine("first");
    source->WriteLine("second");
    // "first" and its "\r\n" take 7 bytes, so the position is at the start of "second". An upload
    // from the current position would send the second line alone; the whole text must arrive and
    // the position must be 7 again afterwards.
    source->Seek(7);
    EXPECT_TRUE(Steamworks::UploadStream(source, "lines.txt"));
    EXPECT_EQ(7, source->GetPos());
    EXPECT_EQ("first\r\nsecond\r\n", CloudFile("lines.txt"));
}

TEST_F(CloudTest, WithoutTheCloudNoFileIsTouched)
{
    // Row i here belongs to row i of the expected checks, so both lists have to keep the same
    // order.
    const std::pair<const char*, const char*> unavailable[] = {
        {"loggedon", "0"}, {"cloudaccount", "0"}, {"cloudapp", "0"}};
    // The checks stop at the first that fails.
    const std::vector<std::vector<std::string>> checks = {
        {"user.BLoggedOn()"},
        {"user.BLoggedOn()", "remotestorage.IsCloudEnabledForAccount()"},
        {"user.BLoggedOn()", "remotestorage.IsCloudEnabledForAccount()", "remotestorage.IsCloudEnabledForApp()"}};
    WriteCloudFile("save.bin", "kept");
    for (size_t i = 0; i < std::size(unavailable); ++i)
    {
        SCOPED_TRACE(unavailable[i].first);
        // Starting a running client calls nothing, so the client of the previous pass has to stop
        // before the new setting can count.
        Steamworks::Shutdown();
        WriteSettings({{unavailable[i].first, unavailable[i].second}});
        Start();
        EXPECT_FALSE(Steamworks::CloudFileExists("save.bin"));
        // The log is compared as a whole, so this must follow the first cloud query after Start,
        // before the other calls add their own checks.
        EXPECT_EQ(checks[i], Calls());
        EXPECT_EQ(0, Steamworks::GetCloudFileSize("save.bin"));
        EXPECT_FALSE(Steamworks::DeleteCloudFile("save.bin"));
        EXPECT_EQ(nullptr, Steamworks::ReadCloudFile("save.bin"));
        EXPECT_FALSE(Steamworks::WriteCloudFile("save.bin", "new", 3));
        Ref<BankStream> source = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
        EXPECT_FALSE(Steamworks::UploadStream(source, "save.bin"));
        EXPECT_EQ(0, CountCalls("remotestorage.File"));
        // The names of the size and quota queries do not begin with "File", so the count above
        // misses them.
        EXPECT_EQ(0, CountCalls("remotestorage.GetFileSize"));
        EXPECT_EQ(0, CountCalls("remotestorage.GetQuota"));
        EXPECT_EQ("kept", CloudFile("save.bin"));
    }
}

TEST_F(CloudTest, NamesThatLeaveTheCloudFolderNameNoFile)
{
    folder.Write("outside.bin", "outside");
    WriteCloudFile("inside.bin", "inside");
    Start();
    // Names are judged by their spelling and not by where they lead: "a/../inside.bin" and
    // "./inside.bin" would resolve to a file that exists, and are still refused. So are
    // backslashes, drive letters, a trailing slash and empty parts.
    const std::string names[] = {"", "/etc/passwd", "../../../outside.bin", "a/../inside.bin", "a\\b", "C:evil",
                                 "c:/evil", "./inside.bin", "dir/", "a//b"};
    for (const std::string& name : names)
    {
        SCOPED_TRACE("\"" + name + "\"");
        EXPECT_FALSE(Steamworks::CloudFileExists(name));
        EXPECT_EQ(0, Steamworks::GetCloudFileSize(name));
        EXPECT_EQ(nullptr, Steamworks::ReadCloudFile(name));
        EXPECT_FALSE(Steamworks::DeleteCloudFile(name));
        EXPECT_FALSE(Steamworks::WriteCloudFile(name, "evil", 4));
    }
    EXPECT_EQ("outside", folder.Read("outside.bin"));
    EXPECT_EQ("inside", CloudFile("inside.bin"));
    // The whole test folder is listed, so a file written to an unexpected place below it is found
    // too. Directory iteration has no fixed order, hence the sort before the comparison.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file()) entries.push_back(entry.path().lexically_relative(folder.Path()).string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::string>{"outside.bin", "steam_client/calls.log", "steam_client/client.cfg",
                                        "steam_client/users/" + std::to_string(TestUser) + "/cloud/inside.bin"}),
              entries);
}
