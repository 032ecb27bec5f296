// What the OpenAL driver really plays, rendered from OpenAL Soft's loopback
// device in floats: silence, panning by the listener's orientation, the linear
// fall of gain with distance, pausing, sounds that end, and the channels they
// leave to waiting sources.
#include "scene/Listener.h"
#include "scene/Pivot.h"
#include "sound/SoundFixture.h"
#include "sound/SoundTestSupport.h"

namespace {
constexpr int Tenth = LoopbackRate / 10;  // frames
constexpr int ChannelCount = 16;
constexpr float Range = 10;

class Loopback : public SoundTest
{
protected:
    Loopback() : SoundTest(CreateLoopbackDriver()) {}

    // What plays once a change has settled: OpenAL Soft fades a voice's gains
    // to new values over the next mix.
    Rendered Settled()
    {
        Render(driver, Tenth);
        return Render(driver, Tenth);
    }
};
}

TEST_F(Loopback, SilentToTheLastBitBeforeAnythingPlays)
{
    MakeSource(tone, true)->Cue();  // playing, but started by the next update only
    EXPECT_TRUE(Render(driver, Tenth).Silent());
    driver->Update();
    EXPECT_FALSE(Render(driver, Tenth).Silent());
}

namespace {
// A tone at +X, three units away, heard by a listener placed and turned.
struct PanCase
{
    const char* name;
    float listenerx;
    float yaw;  // degrees about Y
    bool right;  // louder on the right
};

// Parameters print as their names in test listings.
void PrintTo(const PanCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class Panning : public Loopback, public testing::WithParamInterface<PanCase>
{
};

std::string PanName(const testing::TestParamInfo<PanCase>& info)
{
    return info.param.name;
}
}

TEST_P(Panning, TheListenersPlusXIsOnTheRight)
{
    const PanCase& test = GetParam();
    Listener* listener = Listener::Create();
    listener->SetRotation(0, test.yaw, 0);
    listener->SetPosition(test.listenerx, 0, 0);
    MakeSource(tone, true, Range, Vec3(3, 0, 0))->Play();
    Rendered heard = Render(driver, Tenth);
    double louder = test.right ? heard.Rms(1) : heard.Rms(0);
    double quieter = test.right ? heard.Rms(0) : heard.Rms(1);
    EXPECT_GT(louder, 0.05);
    EXPECT_LT(quieter, louder / 10);
    listener->Release();
}

INSTANTIATE_TEST_SUITE_P(Listeners, Panning,
                         testing::Values(PanCase{"FacingAhead", 0, 0, true}, PanCase{"TurnedRound", 0, 180, false},
                                         PanCase{"BeyondTheSource", 6, 0, false}),
                         PanName);

TEST_F(Loopback, GainFallsLinearlyWithDistanceToNothingAtTheRange)
{
    // The listener faces its +Y: a source straight ahead is heard on both sides alike.
    Listener* listener = Listener::Create();
    listener->SetPosition(0, 0, 0);
    Source* source = MakeSource(tone, true, Range, Vec3(0, 0, 0));
    source->Play();
    double full = Settled().Rms(0);
    ASSERT_GT(full, 0.1);
    for (float distance : {2.5f, 5.0f, 7.5f, 9.0f})
    {
        source->SetPosition(Vec3(0, distance, 0));
        Rendered heard = Settled();
        EXPECT_NEAR(1 - distance / Range, heard.Rms(0) / full, 0.01) << distance;
        EXPECT_NEAR(heard.Rms(0), heard.Rms(1), 1e-6) << distance;
    }
    for (float distance : {Range, 2 * Range})
    {
        source->SetPosition(Vec3(0, distance, 0));
        driver->Update();  // a looping source keeps its channel beyond its range
        EXPECT_TRUE(Settled().Silent()) << distance;
    }
    // Without a range it is heard at full volume wherever it is.
    source->SetRange(0);
    source->SetPosition(Vec3(5000, 0, 0));
    Rendered unplaced = Settled();
    EXPECT_NEAR(full, unplaced.Rms(0), full * 0.01);
    EXPECT_NEAR(unplaced.Rms(0), unplaced.Rms(1), 1e-6);
    listener->Release();
}

TEST_F(Loopback, PauseIsSilentAndResumeGoesOnFromThere)
{
    Source* source = MakeSource(tone);
    source->Play();
    EXPECT_FALSE(Render(driver, Tenth).Silent());
    source->Pause();
    EXPECT_EQ(Source::Paused, source->GetState());
    EXPECT_NEAR(0.1, source->GetTime(), 1e-4);
    EXPECT_TRUE(Render(driver, Tenth).Silent());
    source->Resume();
    Render(driver, Tenth);
    EXPECT_NEAR(0.2, source->GetTime(), 1e-4);
}

TEST_F(Loopback, ASourceBackWithinRangeStartsFromTheBeginning)
{
    Source* source = MakeSource(tone, false, Range, Vec3(1, 0, 0));
    source->Play();
    Render(driver, 3 * Tenth);
    EXPECT_NEAR(0.3, source->GetTime(), 1e-4);
    source->SetPosition(Vec3(20, 0, 0));
    driver->Update();
    EXPECT_EQ(nullptr, source->channel);
    source->SetPosition(Vec3(1, 0, 0));
    driver->Update();
    ASSERT_NE(nullptr, source->channel);
    EXPECT_EQ(0, source->GetTime());
}

TEST_F(Loopback, SoundsThatEndAreReleasedWhenNothingElseHoldsThem)
{
    Pivot* entity = Pivot::Create();
    entity->EmitSound(blip);
    blip->Play();
    // Made by Source::Create, a source stays when its sound ends.
    Source* kept = MakeSource(blip);
    kept->Play();
    EXPECT_EQ(3, driver->sources.Size());
    EXPECT_EQ(4, blip->GetRefCount());

    Render(driver, Tenth);
    driver->Update();
    EXPECT_TRUE(entity->sounds.empty());
    EXPECT_EQ(1, driver->sources.Size());
    EXPECT_EQ(Source::Stopped, kept->GetState());
    EXPECT_EQ(2, blip->GetRefCount());
    EXPECT_EQ(0, driver->CountChannelsInUse());
    entity->Release();

    // The channels that played it are free, yet the last of them still holds its
    // buffer: deleting the sound takes the buffer off first.
    kept->SetSound(nullptr);
    blip->Release();
    blip = nullptr;
}

namespace {
// How the one channel that frees up during an update does so, the other
// fifteen playing on.
struct HandOverCase
{
    const char* name;
    bool ends;  // its sound ends; otherwise its source moves beyond its range
};

// Parameters print as their names in test listings.
void PrintTo(const HandOverCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class HandOver : public Loopback, public testing::WithParamInterface<HandOverCase>
{
};

std::string HandOverName(const testing::TestParamInfo<HandOverCase>& info)
{
    return info.param.name;
}
}

// The update walks the sources newest first: a channel that frees up during
// the walk goes at once to the next waiting source walked, older than the
// source that held it, while newer waiting sources, walked already, wait on.
TEST_P(HandOver, AChannelFreedDuringTheUpdateGoesToTheNextWaitingSourceWalked)
{
    Source* older = MakeSource(tone, true);
    std::vector<Source*> holders;
    for (int i = 0; i < ChannelCount; ++i)
    {
        bool first = i == 0;
        holders.push_back(MakeSource(first && GetParam().ends ? blip : tone, !first, Range, Vec3(1, 0, 0)));
        holders.back()->Play();
    }
    older->Play();
    Source* newer = MakeSource(tone, true);
    newer->Play();
    ASSERT_EQ(ChannelCount, driver->CountChannelsInUse());
    ASSERT_EQ(nullptr, older->channel);

    Channel* freed = holders[0]->channel;
    if (GetParam().ends)
        Render(driver, Tenth);
    else
        holders[0]->SetPosition(Vec3(2 * Range, 0, 0));
    driver->Update();
    EXPECT_EQ(nullptr, holders[0]->channel);
    EXPECT_EQ(freed, older->channel);
    EXPECT_EQ(nullptr, newer->channel);
    EXPECT_EQ(ChannelCount, driver->CountChannelsInUse());
    driver->Update();
    EXPECT_EQ(nullptr, newer->channel);
    EXPECT_EQ(Source::Playing, newer->GetState());
    for (int i = 1; i < ChannelCount; ++i) EXPECT_NE(nullptr, holders[i]->channel) << i;
}

INSTANTIATE_TEST_SUITE_P(Channels, HandOver,
                         testing::Values(HandOverCase{"SoundEnds", true}, HandOverCase{"SourceMovesBeyondItsRange", false}),
                         HandOverName);
