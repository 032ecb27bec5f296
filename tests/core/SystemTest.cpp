#include "core/System.h"

#include <unistd.h>

#include "core/Debug.h"
#include "support/TestSupport.h"

namespace {
class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override { System::ClearProperties(); }
    void TearDown() override { System::ClearProperties(); }
};

std::vector<std::string> hooktexts;
void RecordHook(const char* text) { hooktexts.push_back(text != nullptr ? text : "(null)"); }
}

TEST_F(SystemTest, SettingsFileParsesTrimmedKeyValueLines)
{
    TempDir dir;
    dir.Write("a.cfg", "width = 1024\r\nname=a=b\nflag=\r#size=5\rnoequals\n=5\nwidth=800 ");
    ASSERT_TRUE(System::LoadSettings(dir / "a.cfg"));
    EXPECT_EQ("800", System::GetProperty("width"));
    EXPECT_EQ("missing", System::GetProperty("name", "missing"));
    EXPECT_EQ("missing", System::GetProperty("flag", "missing"));
    EXPECT_EQ("5", System::GetProperty("#size")) << "there is no comment syntax";
    EXPECT_FALSE(System::LoadSettings(dir / "absent.cfg"));
    EXPECT_EQ("800", System::GetProperty("width")) << "a failed load changes nothing";
}

TEST_F(SystemTest, SaveWritesSortedCrLfLinesAndRefusesLineBreaks)
{
    TempDir dir;
    System::SetProperty("width", "1024");
    System::SetProperty("Fullscreen", "1");
    System::SetProperty("gone", "x");
    System::SetProperty("gone", "");
    System::SetProperty("evil", "1\r\ninjected=2");
    System::SetProperty("nul", std::string("1\0zero=2", 8));
    System::SetProperty("key\rcr=3", "1");
    System::SetProperty("lf", "1\n");
    {
        PrintCapture capture;
        ASSERT_TRUE(System::SaveSettings(dir / "a.cfg"));
        EXPECT_EQ((std::vector<std::string>{"Warning: Setting \"evil\" holds a line break and was not saved.",
                                            "Warning: Setting \"key\rcr=3\" holds a line break and was not saved.",
                                            "Warning: Setting \"lf\" holds a line break and was not saved.",
                                            "Warning: Setting \"nul\" holds a line break and was not saved."}),
                  capture.Lines());
    }
    EXPECT_EQ("Fullscreen=1\r\nwidth=1024\r\n", dir.Read("a.cfg"));
}

TEST_F(SystemTest, SaveReportsAFileThatCannotBeWritten)
{
    TempDir dir;
    System::SetProperty("a", "1");
    EXPECT_FALSE(System::SaveSettings(dir / "missing-folder/a.cfg"));
    if (::access("/dev/full", W_OK) == 0)
    {
        EXPECT_FALSE(System::SaveSettings("/dev/full")) << "a full disk is a failure";
    }
}

TEST_F(SystemTest, CommandLineOverridesSettingsAndIsNeverSaved)
{
    struct Case
    {
        std::vector<const char*> arguments;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {{"prog", "-fullscreen", "+width", "800", "+height"}, {{"fullscreen", "1"}, {"width", "800"}, {"height", ""}}},
        {{"prog", "+name", "-x"}, {{"name", "-x"}, {"x", ""}}},
        {{"prog", "-", "+", "plain"}, {{"", ""}, {"plain", ""}}},
        {{"-notskipped?", "-a"}, {{"notskipped?", ""}, {"a", "1"}}},
    };
    for (const Case& c : cases)
    {
        System::ClearProperties();
        System::ParseCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
        for (const auto& expected : c.expected)
            EXPECT_EQ(expected.second, System::GetProperty(expected.first)) << expected.first;
    }

    System::ClearProperties();
    System::SetProperty("volume", "3");
    const char* arguments[] = {"prog", "+volume", "5"};
    System::ParseCommandLine(3, arguments);
    EXPECT_EQ("5", System::GetProperty("volume"));
    TempDir dir;
    ASSERT_TRUE(System::SaveSettings(dir / "a.cfg"));
    EXPECT_EQ("volume=3\r\n", dir.Read("a.cfg"));
    System::SetProperty("volume", "4");
    EXPECT_EQ("4", System::GetProperty("volume")) << "SetProperty drops the command-line value";
}

TEST_F(SystemTest, PrintFormsAndHooks)
{
    hooktexts.clear();
    System::AddHook(System::PrintHook, RecordHook);
    System::Print(1.0);
    System::Print(0.5f);
    System::Print(-3);
    System::Print(static_cast<Object*>(nullptr));
    SetPrintEnabled(false);
    System::Print("hidden");
    SetPrintEnabled(true);
    System::RemoveHook(System::PrintHook, RecordHook);
    System::Print("after removal");
    EXPECT_EQ((std::vector<std::string>{"1", "0.5", "-3", "0x00000000"}), hooktexts);
}

TEST_F(SystemTest, ErrorHookSeesTheTextBeforeTheException)
{
    hooktexts.clear();
    System::AddHook(System::ErrorHook, RecordHook);
    PrintCapture capture;
    EXPECT_ENGINE_ERROR(Debug::Error("Broken."), "Broken.");
    System::RemoveHook(System::ErrorHook, RecordHook);
    EXPECT_EQ(std::vector<std::string>{"Broken."}, hooktexts);
    EXPECT_EQ((std::vector<std::string>{"Error: Broken.", "Broken."}), capture.Lines());
}

TEST_F(SystemTest, AssertAndStopOutsideAScript)
{
    PrintCapture capture;
    Debug::Assert(true);
    EXPECT_ENGINE_ERROR(Debug::Assert(false), "Assert failed.");
    EXPECT_ENGINE_ERROR(Debug::Assert(false, "Custom."), "Custom.");
    Debug::Stop();
    EXPECT_EQ(4u, capture.Lines().size()) << "Stop outside a script call prints nothing";
}

TEST_F(SystemTest, CallbacksOfUnknownTypesAreIgnoredAndQueriesAnswer)
{
    System::SetCallback(2, reinterpret_cast<void*>(&RecordHook));
    EXPECT_EQ(nullptr, System::GetEventCallback());
    EXPECT_EQ("Linux", System::GetPlatformName());
    EXPECT_GT(System::GetMemoryUsage(), 0);
    EXPECT_GT(GetProcessMemory(), 0);
    EXPECT_FALSE(PointerDown(0));
    EXPECT_FALSE(PointerHit(25));
    EXPECT_EQ(0.0f, PointerX(-1));
}
