// The OpenAL driver on the null device: channels shared among sources, the
// range test, switching drivers, the listener, sounds emitted by entities and
// OpenAL's errors.
#include <functional>

#include "core/GCSuspension.h"
#include "files/DriverRegistry.h"
#include "scene/Listener.h"
#include "scene/Pivot.h"
#include "sound/openal/OpenALChannel.h"
#include "sound/openal/OpenALError.h"
#include "sound/SoundFixture.h"
#include "sound/SoundTestSupport.h"

namespace {
constexpr int ChannelCount = 16;

ALint SourceInt(Channel* channel, ALenum property)
{
    ALint value = 0;
    alGetSourcei(static_cast<OpenALChannel*>(channel)->Voice(), property, &value);
    return value;
}

float SourceFloat(Channel* channel, ALenum property)
{
    ALfloat value = 0;
    alGetSourcef(static_cast<OpenALChannel*>(channel)->Voice(), property, &value);
    return value;
}
}

using SoundDriverTest = SoundTest;

TEST_F(SoundDriverTest, ChannelsGoFirstComeFirstServedAndWaitingSourcesNewestFirst)
{
    std::vector<Source*> sources;
    for (int i = 0; i < ChannelCount; ++i)
    {
        sources.push_back(MakeSource(tone, true));
        sources.back()->Play();
    }
    EXPECT_EQ(ChannelCount, driver->CountChannelsInUse());

    // Two more wait, playing and silent; neither takes a channel from another source.
    Source* older = MakeSource(tone, true);
    older->Play();
    Source* newer = MakeSource(tone, true);
    newer->Play();
    driver->Update();
    for (Source* waiting : {older, newer})
    {
        EXPECT_EQ(Source::Playing, waiting->GetState());
        EXPECT_EQ(nullptr, waiting->channel);
        EXPECT_EQ(0, waiting->GetTime());
    }

    // A freed channel goes to the newest waiting source at the next update.
    sources[3]->Stop();
    EXPECT_EQ(ChannelCount - 1, driver->CountChannelsInUse());
    driver->Update();
    EXPECT_NE(nullptr, newer->channel);
    EXPECT_EQ(nullptr, older->channel);
    sources[7]->Pause();
    driver->Update();
    EXPECT_NE(nullptr, older->channel);
    EXPECT_EQ(ChannelCount, driver->CountChannelsInUse());
    EXPECT_EQ(AL_PLAYING, SourceInt(older->channel, AL_SOURCE_STATE));
}

namespace {
// A source of range 10 placed at a distance from the listener, played, then moved.
struct RangeCase
{
    const char* name;
    bool loop;
    float start;           // distance when played
    bool heardafterplay;   // holds a channel after Play
    bool heardafterupdate; // ... and after the next update
    float moved;           // distance after the move
    bool heardaftermove;   // holds a channel after the next update
};

// Parameters print as their names in test listings.
void PrintTo(const RangeCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class SoundRange : public SoundTest, public testing::WithParamInterface<RangeCase>
{
};

std::string RangeName(const testing::TestParamInfo<RangeCase>& info)
{
    return info.param.name;
}
}

TEST_P(SoundRange, DecidesWhoHoldsAChannel)
{
    const RangeCase& test = GetParam();
    Source* source = MakeSource(tone, test.loop, 10, Vec3(test.start, 0, 0));
    source->Play();
    EXPECT_EQ(test.heardafterplay, source->channel != nullptr);
    driver->Update();
    ASSERT_EQ(test.heardafterupdate, source->channel != nullptr);
    if (source->channel != nullptr)
    {
        // Positional: the linear model up to the range.
        EXPECT_EQ(AL_FALSE, SourceInt(source->channel, AL_SOURCE_RELATIVE));
        EXPECT_EQ(10.0f, SourceFloat(source->channel, AL_MAX_DISTANCE));
        EXPECT_EQ(0.0f, SourceFloat(source->channel, AL_REFERENCE_DISTANCE));
        EXPECT_EQ(1.0f, SourceFloat(source->channel, AL_ROLLOFF_FACTOR));
    }
    source->SetPosition(Vec3(test.moved, 0, 0));
    driver->Update();
    EXPECT_EQ(test.heardaftermove, source->channel != nullptr);
    // Out of reach is not an end: the source plays again once back within reach.
    EXPECT_EQ(Source::Playing, source->GetState());
}

INSTANTIATE_TEST_SUITE_P(Sources, SoundRange,
                         testing::Values(RangeCase{"WithinThenBeyond", false, 9.5f, true, true, 12, false},
                                         RangeCase{"BeyondThenWithin", false, 10.5f, false, false, 9.5f, true},
                                         // Play measures the range for looping sources too; the update does not.
                                         RangeCase{"LoopingBeyond", true, 10.5f, false, true, 100, true},
                                         RangeCase{"LoopingWithinThenFarBeyond", true, 1, true, true, 1000, true}),
                         RangeName);

TEST_F(SoundDriverTest, SourceWithoutRangePlaysAtTheListenerWhereverItIs)
{
    Source* source = MakeSource(tone, false, 0, Vec3(5000, 0, 0));
    source->Play();
    ASSERT_NE(nullptr, source->channel);
    EXPECT_EQ(AL_TRUE, SourceInt(source->channel, AL_SOURCE_RELATIVE));
    ALfloat position[3] = {1, 1, 1};
    alGetSourcefv(static_cast<OpenALChannel*>(source->channel)->Voice(), AL_POSITION, position);
    EXPECT_EQ(0.0f, position[0]);
    // A range set while playing turns it positional at once.
    source->SetRange(20);
    EXPECT_EQ(AL_FALSE, SourceInt(source->channel, AL_SOURCE_RELATIVE));
    EXPECT_EQ(20.0f, SourceFloat(source->channel, AL_MAX_DISTANCE));
    // Values set while it holds a channel reach the channel and read back from it.
    source->SetVolume(0.25f);
    source->SetPitch(1.5f);
    EXPECT_EQ(0.25f, SourceFloat(source->channel, AL_GAIN));
    EXPECT_EQ(0.25f, source->GetVolume());
    EXPECT_EQ(1.5f, source->GetPitch());
}

TEST_F(SoundDriverTest, ListenerIsAnEntityWhoseMovesMoveTheRangeTests)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(100, 0, 0);
    Listener* listener = Listener::Create(parent);
    ASSERT_NE(nullptr, listener);
    EXPECT_EQ(Object::ListenerClass, listener->GetClass());
    EXPECT_EQ("Listener", listener->GetClassName());
    EXPECT_EQ(parent, listener->GetParent());
    EXPECT_EQ(nullptr, listener->Copy(true));
    EXPECT_EQ(nullptr, listener->Instance(true));
    // A listener that has not moved leaves the listener position where it was.
    EXPECT_EQ(0.0f, driver->listenerposition.x);

    listener->SetPosition(5, 0, 0);
    EXPECT_EQ(105.0f, driver->listenerposition.x);
    Source* near = MakeSource(tone, false, 10, Vec3(110, 0, 0));
    near->Play();
    EXPECT_NE(nullptr, near->channel);

    listener->Release();
    parent->Release();
}

TEST(SoundListener, NoneWithoutASoundDriver)
{
    using Registry = DriverRegistry<SoundDriver>;
    ScopedCurrent<CpuGraphicsDriver> graphics;
    SoundDriver* saved = SoundDriver::SetCurrent(nullptr);
    Registry::Factory saveddefault = Registry::GetDefault();
    Registry::SetDefault(nullptr);
    EXPECT_EQ(nullptr, Listener::Create());
    Registry::SetDefault(saveddefault);
    SoundDriver::SetCurrent(saved);
}

TEST_F(SoundDriverTest, EmittedSoundsFollowTheirEntityAndGoWithIt)
{
    Pivot* entity = Pivot::Create();
    entity->SetPosition(3, 4, 5);
    entity->EmitSound(tone);
    ASSERT_EQ(1u, entity->sounds.size());
    Source* source = entity->sounds.front();
    EXPECT_EQ(entity, source->emitter);
    EXPECT_EQ(50.0f, source->range);
    EXPECT_EQ(1.0f, source->volume);
    EXPECT_EQ(1.0f, source->pitch);
    EXPECT_FALSE(source->loop);
    EXPECT_EQ(tone, source->sound.Get());
    EXPECT_EQ(Source::Playing, source->GetState());
    EXPECT_NE(nullptr, source->channel);

    entity->SetPosition(-7, 0, 0);
    EXPECT_EQ(-7.0f, source->position.x);
    // A stopped source leaves the list at the entity's next move.
    entity->EmitSound(tone, 10, 0.5f, 2, true);
    EXPECT_EQ(2u, entity->sounds.size());
    source->Stop();
    entity->Move(1, 0, 0);
    ASSERT_EQ(1u, entity->sounds.size());
    EXPECT_TRUE(entity->sounds.front()->loop);
    EXPECT_EQ(0.5f, entity->sounds.front()->volume);

    // Destroyed while collection is suspended, the entity leaves its source
    // waiting for deletion without a link back to it.
    Source* looping = entity->sounds.front();
    {
        GCSuspension suspension;
        entity->Free();
        EXPECT_EQ(nullptr, looping->emitter);
        driver->Update();
    }
    EXPECT_EQ(0, driver->sources.Size());
    EXPECT_EQ(0, driver->CountChannelsInUse());
}

TEST_F(SoundDriverTest, EmittingNoSoundIsAnError)
{
    Pivot* entity = Pivot::Create();
    EXPECT_ENGINE_ERROR(entity->EmitSound(nullptr), "Assert failed.");
    EXPECT_TRUE(entity->sounds.empty());
    entity->Release();
}

TEST(SoundDriverFamily, SwitchingDriversHandsChannelsAndTheOpenALContextOver)
{
    SoundDriver* saved = SoundDriver::SetCurrent(nullptr);
    auto made = dynamic_cast<OpenALSoundDriver*>(SoundDriver::GetCurrent());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, SoundDriver::GetCurrent());

    TempDir folder;
    folder.Write("tone.wav", ToneFile(1.0));
    Sound* tone = Sound::Load(folder / "tone.wav");
    Source* source = Source::Create();
    source->SetSound(tone);
    source->SetLoopMode(true);
    source->Play();
    EXPECT_EQ(1, made->CountChannelsInUse());

    auto other = new OpenALSoundDriver;
    EXPECT_EQ(made, SoundDriver::SetCurrent(other));
    EXPECT_EQ(nullptr, source->channel);
    EXPECT_EQ(Source::Playing, source->GetState());
    EXPECT_EQ(0, made->CountChannelsInUse());
    EXPECT_EQ(other->GetDevice(), alcGetContextsDevice(alcGetCurrentContext()));

    // Back again, the source plays at once, in its own driver's context.
    SoundDriver::SetCurrent(made);
    EXPECT_NE(nullptr, source->channel);
    EXPECT_EQ(made->GetDevice(), alcGetContextsDevice(alcGetCurrentContext()));

    // Null: the old driver gives back its channels and none is current until the next GetCurrent.
    SoundDriver::SetCurrent(nullptr);
    EXPECT_EQ(0, made->CountChannelsInUse());
    EXPECT_EQ(nullptr, DriverRegistry<SoundDriver>::Current());

    source->Release();
    tone->Release();
    other->Release();
    made->Release();
    SoundDriver::SetCurrent(saved);
}

TEST(SoundDriverFamily, ADriverDestroyedFirstLeavesItsSourcesSilentAndUsable)
{
    auto driver = new OpenALSoundDriver;
    SoundDriver* saved = SoundDriver::SetCurrent(driver);
    TempDir folder;
    folder.Write("tone.wav", ToneFile(1.0));
    Sound* tone = Sound::Load(folder / "tone.wav");
    Source* source = Source::Create();
    source->SetSound(tone);
    source->Play();
    tone->Play();  // a source of the driver's own
    ASSERT_EQ(2, driver->sources.Size());

    SoundDriver::SetCurrent(saved);
    driver->Release();
    EXPECT_EQ(nullptr, source->driver);
    EXPECT_EQ(Source::Stopped, source->GetState());
    EXPECT_EQ(nullptr, source->sound.Get());
    source->SetSound(nullptr);
    source->Play();
    source->Release();
}

namespace {
struct ErrorCase
{
    const char* name;
    std::function<void(OpenALSoundDriver*, ALuint)> force;  // given the driver and an OpenAL source
    bool device;                                            // the check reads the device's error
    const char* text;
};

// Parameters print as their names in test listings.
void PrintTo(const ErrorCase& test, std::ostream* stream)
{
    *stream << test.name;
}

class OpenALErrors : public testing::TestWithParam<ErrorCase>
{
};

std::string ErrorName(const testing::TestParamInfo<ErrorCase>& info)
{
    return info.param.name;
}
}

TEST_P(OpenALErrors, EndInTheEngineError)
{
    const ErrorCase& test = GetParam();
    Ref<OpenALSoundDriver> driver = Ref<OpenALSoundDriver>::Adopt(new OpenALSoundDriver);
    driver->MakeContextCurrent();
    ALuint voice = 0;
    alGenSources(1, &voice);
    CheckALError();
    test.force(driver, voice);
    EXPECT_ENGINE_ERROR(CheckALError(test.device ? driver->GetDevice() : nullptr), test.text);
    // Reading the error clears it.
    CheckALError(test.device ? driver->GetDevice() : nullptr);
    alDeleteSources(1, &voice);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OpenALErrors,
    testing::Values(
        ErrorCase{"InvalidEnum", [](OpenALSoundDriver*, ALuint voice) { alSourcei(voice, 0x7777, 1); }, false,
                  "OpenAL: AL_INVALID_ENUM"},
        ErrorCase{"InvalidName", [](OpenALSoundDriver*, ALuint voice) { alSourcePlay(voice + 1000); }, false,
                  "OpenAL: AL_INVALID_NAME"},
        ErrorCase{"InvalidValue", [](OpenALSoundDriver*, ALuint voice) { alSourcef(voice, AL_GAIN, -1); }, false,
                  "OpenAL: AL_INVALID_VALUE"},
        // The device's codes share the numbers and the texts: ALC_INVALID_ENUM is 0xA003.
        ErrorCase{"DeviceError",
                  [](OpenALSoundDriver* driver, ALuint) {
                      ALCint value = 0;
                      alcGetIntegerv(driver->GetDevice(), 0x7777, 1, &value);
                  },
                  true, "OpenAL: AL_INVALID_VALUE"}),
    ErrorName);
