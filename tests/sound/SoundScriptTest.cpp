// The source state machine as scripts drive it, on the loopback device so
// that playback advances exactly by what the test renders.
#include "scripting/Interpreter.h"
#include "sound/SoundFixture.h"
#include "sound/SoundTestSupport.h"
#include "support/ScriptTest.h"

namespace {
// 44100 / 4 = 11025 frames, which divides without a remainder, so each rendered quarter moves a
// playing source by exactly 0.250 s in the printed times.
constexpr int Quarter = LoopbackRate / 4;  // frames

class SoundScripts : public ScriptTest
{
protected:
    // CreateLoopbackDriver hands over one reference and current takes its own, so the first is
    // given back here and the driver lives as long as current.
    SoundScripts() : driver(CreateLoopbackDriver()), current(driver) { driver->Release(); }

    // "state time" of the script's source s.
    static std::string StateAndTime() { return Evaluate("string.format('%d %.3f', s:GetState(), s:GetTime())"); }

    // Declared before current because members are initialised in the order of their declaration,
    // and current is built from this pointer.
    OpenALSoundDriver* driver;
    ScopedCurrent<SoundDriver> current;
};
}

// The printed states are 0 for stopped, 1 for playing and 2 for paused. Time moves only in Render,
// so checks with no Render between them must see the same time.
TEST_F(SoundScripts, SourceStatesAndTimes)
{
    folder.Write("tone.wav", ToneFile(1.0));
    Interpreter::ExecuteString("s = Source:Create()");
    EXPECT_EQ("0 1 1 0", Evaluate("s:GetState() .. ' ' .. s:GetVolume() .. ' ' .. s:GetPitch() .. ' ' .. s:GetTime()"));
    Interpreter::ExecuteString("s:Play()");
    EXPECT_EQ("0 0.000", StateAndTime());  // no sound: nothing happens

    // The Play made without a sound was not remembered, so the source needs another one after
    // SetSound.
    Interpreter::ExecuteString("tone = Sound:Load('tone.wav') s:SetSound(tone) s:Play()");
    EXPECT_EQ("1 0.000", StateAndTime());
    Render(driver, Quarter);
    EXPECT_EQ("1 0.250", StateAndTime());
    Interpreter::ExecuteString("s:Pause()");
    EXPECT_EQ("2 0.250", StateAndTime());
    // Without a channel there is nothing to seek: Resume goes on from the pause.
    Interpreter::ExecuteString("s:SetTime(0.75)");
    EXPECT_EQ("2 0.250", StateAndTime());
    Interpreter::ExecuteString("s:Resume()");
    Render(driver, Quarter);
    EXPECT_EQ("1 0.500", StateAndTime());
    Interpreter::ExecuteString("s:Resume()");  // not paused: nothing
    EXPECT_EQ("1 0.500", StateAndTime());

    Interpreter::ExecuteString("s:Stop()");
    EXPECT_EQ("0 0.000", StateAndTime());
    // Pause also takes a stopped source to paused, at time 0, and Resume then starts it from the
    // beginning: one quarter rendered gives 0.250.
    Interpreter::ExecuteString("s:Pause()");
    EXPECT_EQ("2 0.000", StateAndTime());
    Interpreter::ExecuteString("s:Resume()");
    Render(driver, Quarter);
    EXPECT_EQ("1 0.250", StateAndTime());

    Interpreter::ExecuteString("s:SetSound(nil) s:Stop() s:Play()");
    EXPECT_EQ("0 0.000", StateAndTime());
    Interpreter::ExecuteString("s:Release() tone:Release()");
}

TEST_F(SoundScripts, EntitiesEmitSoundsHeardByTheListener)
{
    folder.Write("tone.wav", ToneFile(1.0));
    // The emitter stands 3 units to the listener's right, within the range of 10. The last
    // argument makes the sound loop.
    Interpreter::ExecuteString("listener = Listener:Create() listener:SetPosition(0, 0, 0)"
                               " p = Pivot:Create() p:SetPosition(3, 0, 0)"
                               " tone = Sound:Load('tone.wav') p:EmitSound(tone, 10, 1, 1, true)");
    EXPECT_EQ("Listener 7 Listener nil",
              Evaluate("tolua.type(listener) .. ' ' .. listener:GetClass() .. ' ' .. listener:GetClassName() .. ' ' .."
                       " tostring(listener:Copy())"));
    Rendered heard = Render(driver, Quarter);
    // Side 1 is the right one, where the emitter is. Rms skips the first 1024 of the 11025 frames,
    // so the ramp at the start does not blur the comparison.
    EXPECT_GT(heard.Rms(1), 10 * heard.Rms(0));
    EXPECT_EQ("true", Evaluate("Listener:Create(p):GetParent() == p"));
    Interpreter::ExecuteString("p:Release() tone:Release() listener:Release()");
    // A looping source does not run out by itself, so an empty list shows that it went with its
    // entity.
    EXPECT_EQ(0, driver->sources.Size());
}
