// DataProviderLocal: the data-path provider. It turns a data-file name into a path under the
// data folder ("data", relative to the working folder) and knows the other local folders.
#pragma once

#include <cstddef>
#include <string>

#include "Common/Mutex.h"
#include "Common/System/FileSystem/PathRecord.h"

namespace Common
{
class DataProviderLocal
{
public:
    DataProviderLocal();

    // Always succeeds for the local folders.
    bool Init();

    // Writes the path of name (backslashes allowed) with its extension replaced by extension,
    // after "_<CRC-32 of suffix>" when suffix is not empty, under the data folder. An empty
    // extension keeps the name whole (its own extension). Returns the length written, 0 when
    // the path does not fit capacity (out is then empty).
    size_t Resolve(char* out, size_t capacity, const char* extension, const char* suffix,
                   const char* name) const;

    // The longest logical path ResolvePath takes is one character less than this.
    static constexpr size_t kLogicalPathLimit = 1024;

    // The resource form of Resolve: the logical path of a resource with its extension
    // replaced by extension and "_<CRC-32 of defines>" before it when defines is not empty.
    // A path of kLogicalPathLimit characters or more is refused with a log line (out empty).
    bool ResolvePath(std::string& out, const char* extension, const char* defines,
                     const char* logicalPath) const;

    // The data folder; "data" unless changed (tests point it at their own tree).
    std::string GetDataFolder() const;
    void SetDataFolder(const char* folder);

private:
    enum EFolder
    {
        FOLDER_CURRENT,
        FOLDER_DATA,
        FOLDER_CONVERTERS,
        FOLDER_ASSETS,
        FOLDER_COUNT
    };

    mutable CMutex m_lock;
    PathRecord m_folders[FOLDER_COUNT];
};

// The provider singleton, created and initialised on first use.
DataProviderLocal& GetDataProvider();
} // namespace Common
