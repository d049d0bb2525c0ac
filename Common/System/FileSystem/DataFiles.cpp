// The game's entry points to its data files.
#include "Common/System/FileSystem/DataFiles.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <iterator>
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
    // Resolve only builds the path, so a nonzero length does not mean that the file exists. It is
    // 0 for an empty or null name and for a path that does not fit into out.
    size_t length = GetDataProvider().Resolve(out, kDataPathSize, extension.c_str(), "", name);
    if (length == 0)
    {
        if (!quiet)
            ShowAssert("GetDataPath failed");
        return 0;
    }
    // Only the letter case may differ, so the found path has the same length.
    const std::string onDisk = ResolvePathCase(out);
    // A result of another length is ignored and the path stays as resolved. The length check also
    // keeps the copy, with its terminating zero, inside out.
    if (onDisk.size() == length)
        std::memcpy(out, onDisk.c_str(), length + 1);
    return length;
}

// Gives an empty string on failure, since the other overload empties the buffer first.
std::string GetDataPath(const char* name, int kind, bool quiet)
{
    char path[kDataPathSize];
    GetDataPath(path, name, kind, quiet);
    return path;
}

bool OpenDataFile(FilePtr& outFile, const char* name, int kind)
{
    // Closes a file the caller still held, so that failure never leaves an old one behind.
    outFile.reset();
    char path[kDataPathSize];
    if (GetDataPath(path, name, kind) == 0)
        return false;
    outFile.reset(std::fopen(path, "rb"));
    // A folder opens for reading here; it is no data file.
    struct stat info;
    // Asks the open handle rather than the path, so the check is about the very file that will be
    // read.
    if (outFile && (::fstat(fileno(outFile.get()), &info) != 0 || S_ISDIR(info.st_mode)))
        outFile.reset();
    return outFile != nullptr;
}

long ReadWholeFile(FILE* file, std::unique_ptr<char[]>& outBuffer)
{
    outBuffer.reset();
    // The size is found by seeking to the end, so the file must be seekable; its position on entry
    // does not matter.
    if (std::fseek(file, 0, SEEK_END) != 0)
    {
        ShowAssert("read error");
        return -1;
    }
    const long size = std::ftell(file);
    if (size < 0)
    {
        ShowAssert("read error");
        return -1;
    }
    if (size == 0)
        return 0;
    std::rewind(file);
    // The nothrow form turns a failed allocation into a null pointer, which is reported as -1
    // instead of an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size)]);
    if (!buffer)
    {
        ShowAssert("not enough memory ?");
        return -1;
    }
    if (std::fread(buffer.get(), 1, size_t(size), file) != size_t(size))
    {
        ShowAssert("read error");
        return -1;
    }
    // Handed over only after a complete read, so a failed call leaves outBuffer empty. No
    // terminating zero is added; the caller must go by the returned size.
    outBuffer = std::move(buffer);
    return size;
}

long ReadWholeDataFile(const char* name, std::unique_ptr<char[]>& outBuffer)
{
    outBuffer.reset();
    FilePtr file;
    if (!OpenDataFile(file, name, DATA_KIND_LOCALIZATION))
    {
        ShowAssert("Cannot open font info file");
        // An empty file gives 0 as well; outBuffer is null in both cases.
        return 0;
    }
    return ReadWholeFile(file.get(), outBuffer);
}

bool ParseXmlText(TiXmlDocument& document, std::string_view text)
{
    // More than the longest UTF-8 sequence the parser may step over.
    constexpr size_t kPadding = 8;
    std::string copy;
    copy.reserve(text.size() + kPadding);
    // Both "\r\n" and a lone "\r" become one "\n": "a\r\nb\rc" turns into "a\nb\nc".
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\r')
        {
            copy.push_back(text[i]);
            continue;
        }
        copy.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    copy.append(kPadding, '\0');
    document.Clear();
    document.Parse(copy.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

bool LoadXmlFile(TiXmlDocument& document, const char* path)
{
    // A null path becomes an empty one, which does not open and so ends in the error branch.
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
    {
        document.Clear();
        // TinyXML keeps the first error it was given, so an old one must be cleared before
        // SetError can take effect.
        document.ClearError();
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseXmlText(document, text);
}

bool LoadXmlDocument(TiXmlDocument& document, const char* name, int kind)
{
    char path[kDataPathSize];
    // When no path results, LoadXmlFile is not called and the document keeps its earlier content.
    const bool loaded = GetDataPath(path, name, kind) != 0 && LoadXmlFile(document, path);
    if (loaded && document.FirstChildElement())
        return true;
    LogMessage(LOG_POS, "Missing xml file %s", name ? name : "");
    return false;
}
} // namespace Common
