// CRemoteStorage: the cloud files of the online service, kept in a folder of the user folder.
// Names are plain file names; a write goes to a temporary file renamed over the old one.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{
class CRemoteStorage
{
public:
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    void SetEnabled(bool account, bool application)
    {
        m_bAccount = account;
        m_bApplication = application;
    }

    bool IsCloudEnabledForAccount() const { return m_bAccount; }
    bool IsCloudEnabledForApp() const { return m_bApplication; }
    // The size of a file; 0 when it is missing or the name is not a plain file name.
    int32_t GetFileSize(const char* name) const;
    // Reads up to size bytes; the count read.
    int32_t FileRead(const char* name, void* data, int32_t size) const;
    // Writes the whole file; false when it cannot be written (the old file stays).
    bool FileWrite(const char* name, const void* data, int32_t size) const;
    // Writes files that belong together, in order: each is written in full before any is
    // replaced; false when one fails, and then every old file stays as it was.
    bool FileWriteGroup(const std::vector<std::pair<std::string, std::string>>& files) const;

    // True for a name without folders, "." or "..".
    static bool IsPlainName(const char* name);

private:
    std::string PathOf(const char* name) const { return m_folder + "/" + name; }

    std::string m_folder;
    bool m_bAccount = true;
    bool m_bApplication = true;
};
} // namespace Platform
