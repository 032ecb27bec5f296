#include "steam/client/ClientFiles.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Beside the file it replaces, so the rename stays on one disk.
const char* const PartialSuffix = ".partial";
}

namespace ClientFiles
{
bool Size(const fs::path& path, uintmax_t limit, uintmax_t& size)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    uintmax_t measured = fs::file_size(path, error);
    if (error || measured > limit) return false;
    size = measured;
    return true;
}

bool Read(const fs::path& path, uintmax_t limit, std::string& bytes)
{
    uintmax_t size = 0;
    if (!Size(path, limit, size)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string content(static_cast<size_t>(size), '\0');
    file.read(content.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since it was measured: only what was read counts.
    content.resize(static_cast<size_t>(file.gcount()));
    bytes.swap(content);
    return true;
}

bool Write(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    fs::path partial = path;
    partial += PartialSuffix;
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file)
        {
            fs::remove(partial, error);
            return false;
        }
    }
    fs::rename(partial, path, error);
    if (error)
    {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

void AppendLine(const fs::path& path, const std::string& line)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << line << '\n';
}

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}
}
