// DirectoryListing: the entries of one folder, on POSIX readdir.
#include "Common/System/FileSystem/DirectoryListing.h"

#include <cstring>

#include "Common/System/FileSystem/PathHelpers.h"
#include "Common/Utils/StringBuffer.h"

namespace Common
{
// Also ends a listing dropped before its last entry was read.
DirectoryListing::~DirectoryListing()
{
    Close();
}

void DirectoryListing::Close()
{
    // The search is already null when the end was reached or the folder never opened, so closing
    // twice is harmless.
    if (!m_pSearch)
        return;
    ::closedir(m_pSearch);
    m_pSearch = nullptr;
}

std::unique_ptr<DirectoryListing> OpenDirectoryListing(const char* folder)
{
    char path[261];
    if (!folder || !CopyBounded(path, folder))
        return nullptr;
    ConvertPathSlashes(path);
    std::unique_ptr<DirectoryListing> listing(new DirectoryListing());
    const size_t length = std::strlen(path);
    const bool separated =
        length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/' || folder[length - 1] == ':');
    std::snprintf(listing->m_pattern, sizeof(listing->m_pattern), "%s%s*", folder, separated ? "" : "\\");
    listing->m_pSearch = ::opendir(length == 0 ? "." : path);
    if (!listing->m_pSearch)
        return nullptr;
    // Like a find-first search, the first entry is fetched by the start.
    const dirent* entry = ::readdir(listing->m_pSearch);
    // Returning here destroys listing, and its destructor closes the open search.
    if (!entry)
        return nullptr;
    CopyBounded(listing->m_fileName, entry->d_name);
    listing->m_bFirstPending = true;
    return listing;
}

const char* NextDirectoryEntry(DirectoryListing& listing)
{
    if (listing.m_bFirstPending)
    {
        listing.m_bFirstPending = false;
        return listing.m_fileName;
    }
    if (!listing.m_pSearch)
        return nullptr;
    const dirent* entry = ::readdir(listing.m_pSearch);
    if (!entry)
    {
        // Closing nulls m_pSearch, so further calls keep returning null instead of reading a
        // closed search.
        listing.Close();
        return nullptr;
    }
    CopyBounded(listing.m_fileName, entry->d_name);
    return listing.m_fileName;
}
} // namespace Common
