// Cloud files in the user folder.
#include "Platform/Online/RemoteStorage.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "Common/System/FileSystem/FileReplace.h"

namespace Platform
{
// Reads and writes whole files in one flat folder, refusing names that could lead out of it. Each
// public call checks the name before a path is built from it, and sizes are held to what an
// int32_t can carry. Writes create the folder when needed and leave the replacing to the shared
// file helpers. The account and application switches are only reported to callers; no read or
// write here consults them.
bool CRemoteStorage::IsPlainName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

int32_t CRemoteStorage::GetFileSize(const char* name) const
{
    if (!IsPlainName(name))
        return 0;
    std::error_code error;
    const auto size = std::filesystem::file_size(PathOf(name), error);
    // A file over 2147483647 bytes reports 0, the same as a missing one, rather than a negative
    // size.
    if (error || size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(size);
}

int32_t CRemoteStorage::FileRead(const char* name, void* data, int32_t size) const
{
    if (!IsPlainName(name) || !data || size <= 0)
        return 0;
    FILE* file = std::fopen(PathOf(name).c_str(), "rb");
    if (!file)
        return 0;
    const size_t read = std::fread(data, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    return static_cast<int32_t>(read);
}

bool CRemoteStorage::FileWrite(const char* name, const void* data, int32_t size) const
{
    if (!IsPlainName(name) || size < 0 || (size > 0 && !data))
        return false;
    // data may be null for an empty file, but std::string must not be built from a null pointer.
    if (size == 0)
        data = "";
    std::error_code error;
    // The error is not looked at here: without the folder the write below fails and reports it.
    std::filesystem::create_directories(m_folder, error);
    return Common::WriteFileReplacing(PathOf(name),
                                      std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
}

bool CRemoteStorage::FileWriteGroup(const std::vector<std::pair<std::string, std::string>>& files) const
{
    std::vector<std::pair<std::string, std::string>> paths;
    // All names and sizes are checked before the disk is touched, so one bad entry stops the whole
    // group.
    for (const auto& [name, bytes] : files)
    {
        if (!IsPlainName(name.c_str()) || bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
            return false;
        paths.emplace_back(PathOf(name.c_str()), bytes);
    }
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    return Common::WriteFilesReplacing(paths);
}
} // namespace Platform
