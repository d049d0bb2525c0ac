// Writing a whole file through a new file renamed over the old.
#include "Common/System/FileSystem/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Common
{
namespace
{
bool WriteAll(int descriptor, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += size_t(result);
    }
    return true;
}

// Writes bytes to a new file beside path; false (and nothing left behind) on failure.
bool WriteFresh(const std::string& fresh, const std::string& bytes)
{
    const int descriptor = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed)
    {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

const char* const kFreshSuffix = ".new";
} // namespace

bool WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    const std::string fresh = path + kFreshSuffix;
    if (!WriteFresh(fresh, bytes))
        return false;
    if (std::rename(fresh.c_str(), path.c_str()) != 0)
    {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string>>& files)
{
    size_t staged = 0;
    for (; staged < files.size(); ++staged)
        if (files[staged].first.empty() ||
            !WriteFresh(files[staged].first + kFreshSuffix, files[staged].second))
            break;
    const auto dropStaged = [&files](size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
            std::remove((files[i].first + kFreshSuffix).c_str());
    };
    if (staged != files.size())
    {
        dropStaged(0, staged);
        return false;
    }
    // The old bytes, to put back should a later rename fail.
    std::vector<std::pair<bool, std::string>> old(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        old[i].first = ReadWholeFile(files[i].first, old[i].second);
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (std::rename((files[i].first + kFreshSuffix).c_str(), files[i].first.c_str()) == 0)
            continue;
        dropStaged(i, files.size());
        for (size_t j = 0; j < i; ++j)
        {
            if (old[j].first)
                WriteFileReplacing(files[j].first, old[j].second);
            else
                std::remove(files[j].first.c_str());
        }
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    char piece[4096];
    size_t read = 0;
    while ((read = std::fread(piece, 1, sizeof(piece), file)) > 0)
        bytes.append(piece, read);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}
} // namespace Common
