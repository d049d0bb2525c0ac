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
} // namespace

bool WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    const std::string fresh = path + ".new";
    const int descriptor = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || std::rename(fresh.c_str(), path.c_str()) != 0)
    {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}
} // namespace Common
