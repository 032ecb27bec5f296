#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// True in the sanitizer build (scripts/sanitize). The few tests that cannot
// run under the sanitizers skip there, each saying why.
#ifdef ORVANTESK_SANITIZE
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir
{
public:
    // mkdtemp's names mix cases. Script classes are read through their
    // lower-case real path, which a case-sensitive disk finds only when the
    // folders are named that way: LowerCase keeps the whole path lower case.
    enum Naming
    {
        MixedCase,
        LowerCase,
    };

    explicit TempDir(Naming naming = MixedCase);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // Path of a file or folder inside.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Writes a file (parent folders created).
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string path;
};

// Reads a whole file; "" when it cannot be opened.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// Writes the engine's own Scripts/Error.lua into the folder: a Lua state
// starts by running it from the working folder.
void WriteErrorScript(const TempDir& folder);

// Makes a folder the working folder while it lives; the one before comes back at the end.
class ScopedWorkingFolder
{
public:
    explicit ScopedWorkingFolder(const std::string& path);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    // False when the folder could not be entered: the working folder stays as it was.
    bool Entered() const { return entered; }

private:
    std::string previous;
    bool entered = false;
};

// A test that runs inside a fresh working folder of its own.
class WorkingFolderTest : public testing::Test
{
protected:
    explicit WorkingFolderTest(TempDir::Naming naming = TempDir::MixedCase) : folder(naming) {}

    void SetUp() override
    {
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
        ASSERT_TRUE(working->Entered());
    }
    void TearDown() override { working.reset(); }

    TempDir folder;

private:
    std::unique_ptr<ScopedWorkingFolder> working;
};

// Expects statement to raise the engine error "Error: " + text.
#define EXPECT_ENGINE_ERROR(statement, text)                                                  \
    do                                                                                         \
    {                                                                                          \
        try                                                                                    \
        {                                                                                      \
            statement;                                                                         \
            ADD_FAILURE() << "expected the engine error \"" << (text) << "\"";                 \
        }                                                                                      \
        catch (const std::runtime_error& error)                                                \
        {                                                                                      \
            EXPECT_EQ(std::string("Error: ") + (text), error.what());                          \
        }                                                                                      \
    } while (0)

// Captures what System::Print writes while it lives (through the print hook).
class PrintCapture
{
public:
    PrintCapture();
    ~PrintCapture();
    const std::vector<std::string>& Lines() const { return lines; }
    std::string Text() const;

private:
    static void Hook(const char* text);
    static PrintCapture* current;
    std::vector<std::string> lines;
};

// Result of running a program.
struct ProgramRun
{
    int exitcode = -1;
    std::string output;  // standard output and standard error, interleaved
};

// Runs the game program in a working folder with arguments; HOME and
// XDG_DATA_HOME point into home so settings stay inside the test.
ProgramRun RunProgram(const std::string& workingfolder, const std::string& home,
                      const std::vector<std::string>& arguments = {}, int timeoutseconds = 120,
                      const std::string& program = ORVANTESK_PROGRAM);

// Splits text into lines (LF, with a trailing CR dropped).
std::vector<std::string> SplitLines(const std::string& text);
