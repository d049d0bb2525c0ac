// The game's entry points to its data files.
#include "Common/System/FileSystem/DataFiles.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <cstring>
#include <new>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Common/System/FileSystem/PathHelpers.h"

namespace Common
{
size_t GetDataPath(char (&out)[kDataPathSize], const char* name, int kind, bool quiet)
{
    out[0] = '\0';
    // A name of kind 8 keeps its own extension whole, dots and all.
    const std::string extension = kind == DATA_KIND_ANY ? std::string() : GetDataKindExtension(kind, name);
    size_t length = GetDataProvider().Resolve(out, kDataPathSize, extension.c_str(), "", name);
    if (length == 0)
    {
        if (!quiet)
            ShowAssert("GetDataPath failed");
        return 0;
    }
    // Only the letter case may differ, so the found path has the same length.
    const std::string onDisk = ResolvePathCase(out);
    if (onDisk.size() == length)
        std::memcpy(out, onDisk.c_str(), length + 1);
    return length;
}

std::string GetDataPath(const char* name, int kind, bool quiet)
{
    char path[kDataPathSize];
    GetDataPath(path, name, kind, quiet);
    return path;
}

bool OpenDataFile(FilePtr& outFile, const char* name, int kind)
{
    outFile.reset();
    char path[kDataPathSize];
    if (GetDataPath(path, name, kind) == 0)
        return false;
    outFile.reset(std::fopen(path, "rb"));
    // A folder opens for reading here; it is no data file.
    struct stat info;
    if (outFile && (::fstat(fileno(outFile.get()), &info) != 0 || S_ISDIR(info.st_mode)))
        outFile.reset();
    return outFile != nullptr;
}

long ReadWholeDataFile(const char* name, std::unique_ptr<char[]>& outBuffer)
{
    outBuffer.reset();
    FilePtr file;
    if (!OpenDataFile(file, name, DATA_KIND_LOCALIZATION))
    {
        ShowAssert("Cannot open font info file");
        return 0;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
    {
        ShowAssert("read error");
        return -1;
    }
    const long size = std::ftell(file.get());
    if (size < 0)
    {
        ShowAssert("read error");
        return -1;
    }
    if (size == 0)
        return 0;
    std::rewind(file.get());
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size)]);
    if (!buffer)
    {
        ShowAssert("not enough memory ?");
        return 0;
    }
    if (std::fread(buffer.get(), 1, size_t(size), file.get()) != size_t(size))
    {
        ShowAssert("read error");
        return -1;
    }
    outBuffer = std::move(buffer);
    return size;
}

bool LoadXmlDocument(TiXmlDocument& document, const char* name, int kind)
{
    char path[kDataPathSize];
    const bool loaded = GetDataPath(path, name, kind) != 0 && document.LoadFile(path);
    if (loaded && document.FirstChildElement())
        return true;
    LogMessage(LOG_POS, "Missing xml file %s", name ? name : "");
    return false;
}
} // namespace Common
