// DirectoryListing: the entries of one folder, one name per call ("." and ".." included).
#pragma once

#include <dirent.h>

#include <memory>

namespace Common
{
class DirectoryListing
{
public:
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // The search pattern: the folder, a separator unless it ends in one, and "*".
    const char* GetPattern() const { return m_pattern; }

private:
    friend std::unique_ptr<DirectoryListing> OpenDirectoryListing(const char* folder);
    friend const char* NextDirectoryEntry(DirectoryListing& listing);
    DirectoryListing() = default;
    void Close();

    char m_fileName[261] = {};
    DIR* m_pSearch = nullptr;
    bool m_bFirstPending = false;
    char m_pattern[263] = {};
};

// Starts the listing of folder (backslashes allowed, at most 260 characters); null when the
// folder cannot be read.
std::unique_ptr<DirectoryListing> OpenDirectoryListing(const char* folder);
// The next entry's name, valid until the next call; null at the end (the search is closed).
const char* NextDirectoryEntry(DirectoryListing& listing);
} // namespace Common
