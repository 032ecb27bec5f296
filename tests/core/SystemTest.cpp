/*
 * Covers System's properties, printing, hooks, callbacks and message box, together with the Debug
 * calls that report through it. These settings belong to the whole process, so a test that
 * installs a hook or box takes it out again, and the fixture clears the properties around each
 * test. Results are seen through recording functions that append to global lists, or through a
 * PrintCapture that collects the printed lines.
 */
#include "core/System.h"

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Debug.h"
#include "support/TestSupport.h"

namespace {
// Properties outlive a test, so they are cleared on both sides: values from earlier code cannot
// leak in, and none are left for later tests.
class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override { System::ClearProperties(); }
    void TearDown() override { System::ClearProperties(); }
};

// The hook is a plain function without a context argument, so what it records has to go into a
// global. Tests clear the list before they add the hook.
std::vector<std::string> hooktexts;
void RecordHook(const char* text) { hooktexts.push_back(text != nullptr ? text : "(null)"); }

// Every byte a stream over a bank holds.
std::string StreamText(BankStream& stream)
{
    Bank* bank = stream.GetBank();
    // A bank without a buffer is replaced by an empty text, because std::string must not be built
    // from a null pointer.
    return std::string(bank->GetBuffer() != nullptr ? bank->GetBuffer() : "", static_cast<size_t>(bank->GetSize()));
}
}

TEST_F(SystemTest, CommandLineOverridesSettingsAndIsNeverSaved)
{
    struct Case
    {
        std::vector<const char*> arguments;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The first argument is skipped even when it looks like an option. "-name" sets "1", while
    // "+name" takes the next argument as it stands, so "-x" after "+name" is a value and sets no
    // x. A "+name" at the end gets an empty value.
    const Case cases[] = {
        {{"prog", "-fullscreen", "+width", "800", "+height"}, {{"fullscreen", "1"}, {"width", "800"}, {"height", ""}}},
        {{"prog", "+name", "-x"}, {{"name", "-x"}, {"x", ""}}},
        {{"prog", "-", "+", "plain"}, {{"", ""}, {"plain", ""}}},
        {{"-notskipped?", "-a"}, {{"notskipped?", ""}, {"a", "1"}}},
    };
    for (const Case& c : cases)
    {
        // Without this, values parsed for one row could answer the queries of the next.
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
    BankStream saved(nullptr, true);
    ASSERT_TRUE(System::WriteSettings(&saved));
    EXPECT_EQ("volume=3\r\n", StreamText(saved));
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
    // A null object is printed as a zero address of eight digits.
    System::Print(static_cast<Object*>(nullptr));
    System::SetPrintEnabled(false);
    // Disabled printing also keeps the text from the hook, so "hidden" is missing from the list
    // below.
    System::Print("hidden");
    System::SetPrintEnabled(true);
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
    // The error is printed twice, with its prefix and then bare, whereas the hook receives just
    // the bare text.
    EXPECT_EQ((std::vector<std::string>{"Error: Broken.", "Broken."}), capture.Lines());
}

TEST_F(SystemTest, AssertAndStopOutsideAScript)
{
    PrintCapture capture;
    Debug::Assert(true);
    EXPECT_ENGINE_ERROR(Debug::Assert(false), "Assert failed.");
    EXPECT_ENGINE_ERROR(Debug::Assert(false, "Custom."), "Custom.");
    Debug::Stop();
    // Each of the two failed asserts prints two lines, prefixed and bare, which makes 4. The
    // passing assert and Stop add none.
    EXPECT_EQ(4u, capture.Lines().size()) << "Stop outside a script call prints nothing";
}

TEST_F(SystemTest, CallbacksOfUnknownTypesAreIgnoredAndQueriesAnswer)
{
    System::SetCallback(2, reinterpret_cast<void*>(&RecordHook));
    // Type 2 is not the event callback's, so the event callback must still be null afterwards.
    EXPECT_EQ(nullptr, System::GetEventCallback());
    EXPECT_EQ("Linux", System::GetPlatformName());
    EXPECT_GT(System::GetMemoryUsage(), 0);
}

namespace {
std::vector<std::string> shownmessages;
bool ShowBox(const std::string& text)
{
    shownmessages.push_back(text);
    return true;
}
// Stands for a box that cannot be shown; returning false asks the caller to fall back to printing.
bool NoDisplay(const std::string&) { return false; }
}

TEST_F(SystemTest, MessagesGoToTheInstalledBoxElseToThePrintout)
{
    struct Case
    {
        System::MessageBoxFunction box;
        std::vector<std::string> shown;
        std::vector<std::string> printed;
    };
    // A message goes to one place only: a box that returns true keeps it out of the printout,
    // while no box or one that returns false sends it there.
    const Case cases[] = {
        {nullptr, {}, {"Hello."}},
        {ShowBox, {"Hello."}, {}},
        {NoDisplay, {}, {"Hello."}},
    };
    for (const Case& c : cases)
    {
        shownmessages.clear();
        System::SetMessageBox(c.box);
        // Created inside the loop, so each row starts with no captured lines.
        PrintCapture capture;
        System::ShowMessage("Hello.");
        EXPECT_EQ(c.shown, shownmessages);
        EXPECT_EQ(c.printed, capture.Lines());
    }
    System::SetMessageBox(nullptr);
}
