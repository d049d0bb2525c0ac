// CFolderListings: reading a folder's names, keeping them, and checking them against the
// folder's identity and modification time at every lookup.
#include "Common/System/FileSystem/FolderListings.h"

#include <dirent.h>

#include <ctime>

namespace Common
{
namespace
{
int64_t ChangedNs(const struct stat& info)
{
    // The seconds are widened to 64 bits before the multiplication; 5 s and 20 ns give 5000000020.
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

int64_t NowNs()
{
    // File times are wall-clock times, so only the real-time clock can be compared with them.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Only A to Z change, whatever the locale; the bytes of UTF-8 letters outside ASCII stay as they
// are.
std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}
} // namespace

CFolderListings& CFolderListings::GetInstance()
{
    static CFolderListings s_listings;
    return s_listings;
}

bool CFolderListings::Read(const std::string& folder, const struct stat& folderInfo, Listing& listing)
{
    DIR* search = ::opendir(folder.c_str());
    if (!search)
        return false;
    listing.device = folderInfo.st_dev;
    listing.inode = folderInfo.st_ino;
    // The time comes from a stat taken before the folder is read. A change in between leaves an
    // older time here, so the next lookup sees a difference and reads again.
    listing.changedNs = ChangedNs(folderInfo);
    // kRacyMs is turned into nanoseconds: a folder changed 40 ms ago is not trusted, one changed
    // 150 ms ago is. A time in the future gives a negative age and is not trusted either.
    listing.trusted = NowNs() - listing.changedNs >= kRacyMs * 1000000;
    // The listing may be an outdated one being refilled, so names that have since gone must be
    // dropped.
    listing.firstByLowerName.clear();
    listing.plainByName.clear();
    while (const dirent* entry = ::readdir(search))
    {
        const std::string name = entry->d_name;
        // An entry of unknown type may be a link: such names are checked on the disk.
        listing.plainByName[name] = entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
        // readdir gives no fixed order, so the smaller name is kept to make the answer repeatable:
        // of "map.dat" and "Map.dat", "Map.dat" wins because 'M' sorts before 'm'.
        const auto [first, added] = listing.firstByLowerName.try_emplace(Lower(name), name);
        if (!added && name < first->second)
            first->second = name;
    }
    ::closedir(search);
    return true;
}

CFolderListings::Match CFolderListings::Find(const std::string& folder, const struct stat& folderInfo,
                                             const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_folders.find(folder);
    const bool current =
        found != m_folders.end() && found->second.trusted && found->second.device == folderInfo.st_dev &&
        found->second.inode == folderInfo.st_ino && found->second.changedNs == ChangedNs(folderInfo);
    if (!current)
    {
        // Refilling a listing already held adds no folder, so only a new one can trigger the
        // clearing.
        if (found == m_folders.end() && m_folders.size() >= kMaxFolders)
            m_folders.clear();
        Listing& listing = m_folders[folder];
        if (!Read(folder, folderInfo, listing))
        {
            // The subscript above has already added an entry; left in place, it would be an empty
            // listing. The default Match is untrusted, which stops the caller from keeping its
            // result.
            m_folders.erase(folder);
            return Match{};
        }
        found = m_folders.find(folder);
    }
    const Listing& listing = found->second;
    Match match;
    const auto plain = listing.plainByName.find(name);
    match.trusted = listing.trusted;
    match.listed = plain != listing.plainByName.end();
    match.plain = match.listed && plain->second;
    const auto first = listing.firstByLowerName.find(Lower(name));
    if (first != listing.firstByLowerName.end())
        match.ignoringCase = first->second;
    return match;
}

CFolderListings::FolderStamp CFolderListings::Stamp(const std::string& folder, const struct stat& folderInfo)
{
    return FolderStamp{folder, folderInfo.st_dev, folderInfo.st_ino, ChangedNs(folderInfo)};
}

bool CFolderListings::FindResolved(const std::string& path, std::string& resolved)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_paths.find(path);
    if (found == m_paths.end())
        return false;
    // A name that appears, goes or changes case below any of these folders changes its time;
    // a folder renamed or replaced on the way is no longer found or is another inode.
    for (const FolderStamp& stamp : found->second.folders)
    {
        // Each folder is looked at afresh; a single difference drops the kept path and the caller
        // must resolve it again.
        struct stat info;
        if (::stat(stamp.folder.c_str(), &info) != 0 || info.st_dev != stamp.device ||
            info.st_ino != stamp.inode || ChangedNs(info) != stamp.changedNs)
        {
            m_paths.erase(found);
            return false;
        }
    }
    resolved = found->second.path;
    return true;
}

void CFolderListings::KeepResolved(const std::string& path, const std::string& resolved,
                                   std::vector<FolderStamp> folders)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_paths.size() >= kMaxPaths)
        m_paths.clear();
    // A later answer for the same path replaces the earlier one together with its stamps.
    m_paths[path] = Resolved{resolved, std::move(folders)};
}

void CFolderListings::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_folders.clear();
    m_paths.clear();
}
} // namespace Common
