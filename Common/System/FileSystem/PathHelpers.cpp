// Path helpers on POSIX and std::filesystem.
#include "Common/System/FileSystem/PathHelpers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Common/System/FileSystem/FolderListings.h"
#include "Common/Utils/StringBuffer.h"

namespace Common
{
namespace
{
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool MakeFolder(const char* path)
{
    if (::mkdir(path, 0755) == 0)
        return true;
    struct stat info;
    // Made by someone else meanwhile: the folder is there, as asked.
    return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

size_t ConvertPathSlashes(char* path)
{
    if (!path)
        return 0;
    size_t length = 0;
    for (; path[length]; ++length)
        if (path[length] == '\\')
            path[length] = '/';
    return length;
}

void SplitPathDirectory(PathRecord& record)
{
    // For "data/maps/a.dat" the last slash is at 9, so the directory is "data/maps". For "/a" it
    // is at 0 and the directory is empty.
    const int slash = FindLastChar(record.m_path, '/');
    if (slash < 0)
    {
        record.m_directory[0] = '\0';
        return;
    }
    std::memcpy(record.m_directory, record.m_path, size_t(slash));
    record.m_directory[slash] = '\0';
}

bool CreateDirectoryTree(const PathRecord& record)
{
    if (record.IsEmpty())
        return true;
    struct stat info;
    if (::stat(record.m_path, &info) == 0)
        return false;
    // Only a missing path is worth creating; other errors, such as a refused search or a parent
    // that is a file, end here.
    if (errno != ENOENT)
        return false;
    // Create each missing parent from the top down, then the folder itself.
    char prefix[PathRecord::kCapacity];
    // Starting at 1 skips the leading slash of an absolute path, and only the first slash of a run
    // ends a prefix. "data/maps/x" tries "data", then "data/maps"; the last folder is left to the
    // call after the loop.
    for (size_t i = 1; record.m_path[i]; ++i)
    {
        if (record.m_path[i] != '/' || record.m_path[i - 1] == '/')
            continue;
        std::memcpy(prefix, record.m_path, i);
        prefix[i] = '\0';
        if (::stat(prefix, &info) == 0)
            continue;
        if (!MakeFolder(prefix))
            return false;
    }
    // With a trailing slash the loop has already made this folder; MakeFolder accepts an existing
    // one, so the result is still true.
    return MakeFolder(record.m_path);
}

bool FileExists(const char* name)
{
    char path[260];
    if (!name || !CopyBounded(path, name))
        return false;
    ConvertPathSlashes(path);
    FILE* file = std::fopen(path, "r");
    if (!file)
        return false;
    struct stat info;
    // Opening a folder for reading can succeed on Linux, so the open file itself is asked what it
    // is.
    const bool isFile = ::fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
    std::fclose(file);
    return isFile;
}

void NormalizePath(char* out, size_t capacity, const char* path)
{
    if (!out || capacity == 0)
        return;
    size_t used = 0;
    // One place is held back for the terminator, and a null path counts as empty. "a//b/\c"
    // becomes "a\b\c".
    for (const char* c = path ? path : ""; *c && used + 1 < capacity; ++c)
    {
        if (!IsSeparator(*c))
        {
            out[used++] = *c;
            continue;
        }
        if (used == 0 || out[used - 1] != '\\')
            out[used++] = '\\';
    }
    out[used] = '\0';
}

std::string ResolvePathCase(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    CFolderListings& listings = CFolderListings::GetInstance();
    std::string known;
    if (listings.FindResolved(path, known))
        return known;
    std::vector<std::string> components;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash yields a last empty component: "a/"
    // gives "a" and "". A leading slash likewise gives an empty first one, and joining them again
    // restores both slashes.
    while (start <= path.size())
    {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // The longest leading part that exists as written is kept as it is (every shorter part of
    // it exists too); usually only the last components differ in case.
    size_t first = 0;
    std::string resolved;
    struct stat resolvedInfo;
    bool resolvedKnown = false;
    // The whole path is known to be missing, so the search starts one component shorter. For
    // "data/Maps/a.dat" with only "data" on disk, "data/Maps" fails, "data" is found, and matching
    // begins at component 1.
    for (size_t kept = components.size() - 1; kept > 0; --kept)
    {
        std::string prefix = components[0];
        for (size_t i = 1; i < kept; ++i)
            prefix += "/" + components[i];
        if (::stat(prefix.c_str(), &resolvedInfo) == 0)
        {
            first = kept;
            resolved = std::move(prefix);
            resolvedKnown = true;
            break;
        }
    }
    std::vector<CFolderListings::FolderStamp> read; // what the answer depends on
    bool keep = true;
    for (size_t i = first; i < components.size(); ++i)
    {
        const std::string& component = components[i];
        std::string next = i == 0 ? component : resolved + "/" + component;
        // These parts name no entry to match, so they are carried over unchanged.
        const bool special = component.empty() || component == "." || component == "..";
        if (!special)
        {
            // The folder searched: the working folder first, the root after a leading slash.
            const std::string folder = i == 0 ? "." : (resolved.empty() ? "/" : resolved);
            struct stat folderInfo;
            // The stat that found the leading part serves for the first folder searched; it is
            // stale once resolved grows, hence the reset at the end of each round.
            if (resolvedKnown && i != 0 && !resolved.empty())
                folderInfo = resolvedInfo;
            else if (::stat(folder.c_str(), &folderInfo) != 0)
                return path;
            const CFolderListings::Match match = listings.Find(folder, folderInfo, component);
            read.push_back(CFolderListings::Stamp(folder, folderInfo));
            // A name kept only for what a link points to can change with no folder changing.
            keep = keep && match.trusted && (!match.listed || match.plain);
            // A listed name that may be a link counts only if its target exists; a dangling link
            // is treated like a missing name.
            if (!match.listed || (!match.plain && !Exists(next)))
            {
                // One component without a match gives up the whole lookup: the path comes back as
                // written, not half corrected, and nothing is kept.
                if (match.ignoringCase.empty())
                    return path;
                next = i == 0 ? match.ignoringCase : resolved + "/" + match.ignoringCase;
            }
        }
        resolved = std::move(next);
        resolvedKnown = false;
    }
    // The stamps of the folders searched go along, so FindResolved can tell when this answer no
    // longer holds.
    if (keep)
        listings.KeepResolved(path, resolved, std::move(read));
    return resolved;
}
} // namespace Common
