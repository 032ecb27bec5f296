/*
 * Gives tests their temporary folders, whole-file reading and writing, captured engine output and
 * a way to run a program as a child process. The scoped types undo in their destructors what their
 * constructors did: the folder is deleted, the working folder restored, the print hook removed.
 * RunProgram passes the child's output through a file in the home folder, which it reads once the
 * child has ended and then deletes.
 */
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/System.h"
#include "files/FileSystem.h"

namespace fs = std::filesystem;

namespace {
// The random suffix that mkdtemp puts in place of the X's may hold capitals. It writes into its
// argument, hence the buffer with its own final zero.
std::string MakeMixedCaseFolder()
{
    std::string pattern = (fs::temp_directory_path() / "orvantesk-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

// Named after the process and a count, taking the next count while a name is in use.
std::string MakeLowerCaseFolder()
{
    // Atomic, so that threads of one process draw different numbers; the process id keeps parallel
    // test programs apart.
    static std::atomic<int> count{0};
    for (;;)
    {
        std::string name = "orvantesk-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
        std::string path = (fs::temp_directory_path() / name).string();
        // Creating the folder is itself the test for a free name, which leaves no gap for another
        // process. Errors other than a taken name throw, as the next count would not help.
        if (::mkdir(path.c_str(), 0700) == 0) return path;
        if (errno != EEXIST) throw std::runtime_error("mkdir failed");
    }
}
}

TempDir::TempDir(Naming naming) : path(naming == LowerCase ? MakeLowerCaseFolder() : MakeMixedCaseFolder())
{
}

TempDir::~TempDir()
{
    std::error_code error;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, error);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    fs::path file = fs::path(path) / name;
    fs::create_directories(file.parent_path());
    WriteWholeFile(file.string(), bytes);
}

std::string TempDir::Read(const std::string& name) const
{
    return ReadWholeFile(path + "/" + name);
}

bool TempDir::Exists(const std::string& name) const
{
    return fs::exists(fs::path(path) / name);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteErrorScript(const TempDir& folder)
{
    folder.Write("Scripts/Error.lua", ReadWholeFile(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Scripts/Error.lua"));
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& path) : previous(FileSystem::GetDir())
{
    entered = FileSystem::SetDir(path);
}

ScopedWorkingFolder::~ScopedWorkingFolder()
{
    // A folder that was never entered leaves nothing to restore.
    if (entered) FileSystem::SetDir(previous);
}

// The hook is a plain function without an object, so it finds its capture here; one capture at a
// time receives the lines.
PrintCapture* PrintCapture::current = nullptr;

PrintCapture::PrintCapture()
{
    current = this;
    System::AddHook(System::PrintHook, Hook);
}

PrintCapture::~PrintCapture()
{
    // Unhooked first, so that no print arrives for a capture that is going away.
    System::RemoveHook(System::PrintHook, Hook);
    current = nullptr;
}

void PrintCapture::Hook(const char* text)
{
    if (current != nullptr) current->lines.push_back(text);
}

std::string PrintCapture::Text() const
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

ProgramRun RunProgram(const std::string& workingfolder, const std::string& home,
                      const std::vector<std::string>& arguments, int timeoutseconds, const std::string& program)
{
    ProgramRun run;
    std::string outputfile = home + "/.program-output";
    pid_t child = ::fork();
    if (child == 0)
    {
        // Comes before the output file is opened, so home must be an absolute path for parent and
        // child to mean the same file. Here _exit is used because exit would run the test
        // program's own exit handlers in the child.
        if (::chdir(workingfolder.c_str()) != 0) ::_exit(127);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        FILE* out = std::freopen(outputfile.c_str(), "w", stdout);
        if (out == nullptr) ::_exit(127);
        ::dup2(::fileno(stdout), 2);
        ::alarm(static_cast<unsigned>(timeoutseconds));
        // The pending alarm survives execv and ends a program that overruns its time, unless the
        // program handles the signal.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal is reported as a shell does: a timeout by SIGALRM, 14 on Linux, gives 142. 127 also
    // stands for a child that failed before or at execv.
    if (WIFEXITED(status))
        run.exitcode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.exitcode = 128 + WTERMSIG(status);
    run.output = ReadWholeFile(outputfile);
    ::unlink(outputfile.c_str());
    return run;
}

// Takes both line endings: "a\r\nb\n" gives "a" and "b". A final line break adds no empty line,
// while empty lines in between are kept.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
