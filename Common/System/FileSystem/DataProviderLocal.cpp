// DataProviderLocal: the data-path provider over the local folders.
#include "Common/System/FileSystem/DataProviderLocal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/ScopeLock.h"
#include "Common/System/FileSystem/PathHelpers.h"

namespace Common
{
namespace
{
// The part of name before its extension: up to its last "." when that dot lies in the last
// path component; the whole name otherwise (a dot of a folder is no extension).
std::string NameStem(const std::string& name)
{
    // "gui/menu.xml" gives "gui/menu", while "gui.v2/menu" stays whole because its dot comes
    // before the separator.
    const size_t dot = name.rfind('.');
    const size_t separator = name.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return name;
    return name.substr(0, dot);
}
} // namespace

// The folders are picked by index, as with FOLDER_DATA, so their order here must match those
// constants.
DataProviderLocal::DataProviderLocal()
    : m_folders{PathRecord("./"), PathRecord("data"), PathRecord("./../Converters"),
                PathRecord("./../Assets")}
{
}

bool DataProviderLocal::Init()
{
    return true;
}

size_t DataProviderLocal::Resolve(char* out, size_t capacity, const char* extension, const char* suffix,
                                  const char* name) const
{
    if (!out || capacity == 0)
        return 0;
    out[0] = '\0';
    if (!name || !*name)
        return 0;
    std::string relative = name;
    // Without an extension the name is used as it stands, and the suffix is ignored too.
    if (extension && *extension)
    {
        relative = NameStem(relative);
        if (suffix && *suffix)
        {
            char crc[16];
            // Equal suffix texts give equal numbers and so the same file name. An underscore, at
            // most ten digits and the terminating zero fit into the 16 bytes.
            std::snprintf(crc, sizeof(crc), "_%u", Crc32String(suffix, 0xFFFFFFFFu));
            relative += crc;
        }
        relative += extension;
    }
    std::string path;
    {
        // Held just long enough to copy the folder, which SetDataFolder may replace from another
        // thread.
        MT::CScopeLock<CMutex> lock(m_lock);
        path = m_folders[FOLDER_DATA].m_path;
    }
    path += '/';
    path += relative;
    // Works in place while path.size() is used afterwards, so the conversion must keep the length.
    ConvertPathSlashes(path.data());
    // The equal case is refused too, since the terminating zero needs a byte. A path that is too
    // long is not cut: out stays empty.
    if (path.size() >= capacity)
        return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return path.size();
}

bool DataProviderLocal::ResolvePath(std::string& out, const char* extension, const char* defines,
                                    const char* logicalPath) const
{
    out.clear();
    if (!logicalPath || !*logicalPath)
        return false;
    const size_t length = std::strlen(logicalPath);
    if (length >= kLogicalPathLimit)
    {
        LogFormat("Resource path of %zu characters refused: longer than %zu\n", length,
                  kLogicalPathLimit - 1);
        return false;
    }
    // The 16 spare bytes cover the added slash, up to 11 characters of "_" and number, and the
    // terminating zero. If the folder grows before Resolve reads it again, Resolve returns 0
    // instead of writing too far.
    std::string buffer(GetDataFolder().size() + length + (extension ? std::strlen(extension) : 0) + 16, '\0');
    const size_t written = Resolve(buffer.data(), buffer.size(), extension, defines, logicalPath);
    if (written == 0)
        return false;
    buffer.resize(written);
    out = std::move(buffer);
    return true;
}

std::string DataProviderLocal::GetDataFolder() const
{
    // The return value is copied while the lock is held, so the caller gets a string of its own.
    MT::CScopeLock<CMutex> lock(m_lock);
    return m_folders[FOLDER_DATA].m_path;
}

void DataProviderLocal::SetDataFolder(const char* folder)
{
    std::string trimmed = folder ? folder : "";
    // Resolve adds the separator itself, so "data//" becomes "data". The size test leaves a lone
    // "/" as the root folder.
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    MT::CScopeLock<CMutex> lock(m_lock);
    m_folders[FOLDER_DATA] = PathRecord(trimmed.c_str());
}

DataProviderLocal& GetDataProvider()
{
    static DataProviderLocal s_provider;
    // The static initialiser runs Init once, even when several threads arrive together. A failure
    // only asserts; the provider is returned all the same.
    static const bool s_ready = []
    {
        if (s_provider.Init())
            return true;
        ShowAssert("Cannot find DataProviderLocal !!!");
        return false;
    }();
    (void)s_ready;
    return s_provider;
}
} // namespace Common
