// Blocking calls: a request, then pumps and pauses until its answer is
// delivered, a refusal, a cancel or the time-out.
#include "steam/BlockingCall.h"
#include "steam/SteamTestSupport.h"

namespace {
// The first item belongs to TestUser and the second to another user, TestUser + 1. Differing ids
// let a test tell whose answer it received.
const uint64_t OwnItem = 42;
const uint64_t OtherItem = 43;

// A progress callback that returns 0 asks for the wait to end.
int Cancel(float)
{
    return 0;
}

// Writes both items before Steam starts. Each test calls Start itself, so that it can write
// settings first.
class BlockingCallTest : public SteamTest
{
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        WriteItem(OwnItem, Item(TestUser, "Own", "own.map"), "own");
        WriteItem(OtherItem, Item(TestUser + 1, "Other", "other.map"), "other");
    }

    // An update of the user's own item, ready to commit.
    uint64_t Update()
    {
        RemoteStorageGetPublishedFileDetailsResult_t details{};
        EXPECT_TRUE(Steamworks::GetPublishedFileDetails(OwnItem, &details));
        uint64_t update = Steamworks::CreatePublishedFileUpdateRequest(details);
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(0u, update);
        // Fetching the details has itself pumped and paused. Clearing both records leaves only the
        // calls and pauses of the commit for the test to count.
        SteamClientControl::ClearCallLog();
        pauses.clear();
        return update;
    }
};
}

TEST_F(BlockingCallTest, AWaitPumpsAndPausesUntilTheAnswerIsDelivered)
{
    // The answer is delivered by the third pump, and a pause follows that pump as well, so three
    // pumps come with three pauses.
    WriteSettings({{"answerpumps", "3"}});
    Start();
    RemoteStorageGetPublishedFileDetailsResult_t details{};
    ASSERT_TRUE(Steamworks::GetPublishedFileDetails(OwnItem, &details));
    EXPECT_EQ(OwnItem, details.publishedfileid);
    EXPECT_EQ((std::vector<std::string>{"remotestorage.GetPublishedFileDetails(42, 4294967295)", "SteamAPI_RunCallbacks()",
                                        "SteamAPI_RunCallbacks()", "SteamAPI_RunCallbacks()"}),
              Calls());
    // Queries pause 5 ms after each pump, the workshop's changes 10 ms.
    EXPECT_EQ((std::vector<uint32_t>{5, 5, 5}), pauses);
    // Update runs before the commit and clears the records, so the counts below do not include the
    // query it makes.
    EXPECT_TRUE(Steamworks::CommitPublishedFileUpdate(Update(), ""));
    EXPECT_EQ((std::vector<uint32_t>{10, 10, 10}), pauses);
    EXPECT_EQ(3, CountCalls("SteamAPI_RunCallbacks"));
}

TEST_F(BlockingCallTest, AnAnswerIsKnownByItsDeliveryAndOnlySuccessCounts)
{
    Start();
    // None of these is Steam's success code, which is 1, so each commit must fail although its
    // answer arrived.
    for (int result : {2, 9, 10, 15})
    {
        SCOPED_TRACE(result);
        uint64_t update = Update();
        SteamClientControl::ForceResult("remotestorage.CommitPublishedFileUpdate", result);
        // Even a result code of 10 ends the wait at its delivery.
        EXPECT_FALSE(Steamworks::CommitPublishedFileUpdate(update, ""));
        EXPECT_EQ(std::vector<uint32_t>{10}, pauses);
    }
}

TEST_F(BlockingCallTest, ARefusedRequestFailsAtOnce)
{
    Start();
    uint64_t update = Update();
    // Refused only after Update, and only for the commit. With no answer to wait for, the call
    // must return without a single pump or pause.
    SteamClientControl::Refuse("remotestorage.CommitPublishedFileUpdate");
    EXPECT_FALSE(Steamworks::CommitPublishedFileUpdate(update, ""));
    EXPECT_EQ(0, CountCalls("SteamAPI_RunCallbacks"));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(BlockingCallTest, AWaitEndsAfterItsTimeOut)
{
    // So many pumps are never reached, so only the time-out can end the wait.
    WriteSettings({{"answerpumps", "1000000"}});
    Start();
    RemoteStorageGetPublishedFileDetailsResult_t details{};
    // A marker: the failed call must leave the caller's structure as it was.
    details.result = 77;
    EXPECT_FALSE(Steamworks::GetPublishedFileDetails(OwnItem, &details));
    EXPECT_EQ(77, details.result);
    uint32_t waited = 0;
    for (uint32_t pause : pauses) waited += pause;
    // The time-out is measured by the pauses: 5 ms each, adding up to exactly Timeout.
    EXPECT_EQ(BlockingCall<RemoteStorageGetPublishedFileDetailsResult_t>::Timeout, waited);
    EXPECT_EQ(static_cast<int>(pauses.size()), CountCalls("SteamAPI_RunCallbacks"));
}

TEST_F(BlockingCallTest, ACancelEndsTheWaitEvenWhenTheAnswerHasArrived)
{
    Start();
    // The callback is heeded only after the first pump and pause, hence one of each. The cancel
    // outweighs an answer that pump delivered, and the id returned is 0.
    EXPECT_EQ(0u, Steamworks::PublishVideo("video", "title", "", 0, {}, Cancel));
    EXPECT_EQ(1, CountCalls("SteamAPI_RunCallbacks"));
    EXPECT_EQ(std::vector<uint32_t>{10}, pauses);
}

TEST_F(BlockingCallTest, ALateAnswerNeverReachesTheNextCall)
{
    WriteSettings({{"answerpumps", "2"}});
    Start();
    SteamRemoteStorageInterface* storage = SteamRemoteStorage();
    {
        BlockingCall<RemoteStorageGetPublishedFileDetailsResult_t> first;
        // The callback gives up after one pump, one short of the answer. The block then destroys
        // the call while its request is still pending.
        EXPECT_FALSE(first.Wait(storage->GetPublishedFileDetails(OwnItem, 0), 5, [] { return false; }));
    }
    // The first answer comes due during this wait; nobody waits for it any more.
    BlockingCall<RemoteStorageGetPublishedFileDetailsResult_t> second;
    // This wait's first pump is the second since the first request, so item 42's answer falls due
    // there. Item 43's own answer needs one pump more, and the wait must go on until then.
    ASSERT_TRUE(second.Wait(storage->GetPublishedFileDetails(OtherItem, 0), 5));
    EXPECT_EQ(OtherItem, second.Answer().publishedfileid);
    EXPECT_STREQ("Other", second.Answer().title);
}
