// CFolderListings: the names of folders, read once and kept while the folder's modification
// time stays the same, for finding a name whose case differs from the disk's without reading
// the folder again at every lookup. A listing read less than kRacyMs after the folder last
// changed is not trusted (a change within the same clock tick keeps the time): it is read
// again until the folder is older than that. It also keeps whole resolved paths with the
// identity and time of every folder their lookup read, so a repeated lookup costs one look at
// each of those folders.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Common
{
class CFolderListings
{
public:
    // Folders kept at most; past it every listing is dropped and read again when asked.
    static constexpr size_t kMaxFolders = 256;
    static constexpr size_t kMaxPaths = 4096;
    // Well above the clock tick that file times on Linux file systems are taken from.
    static constexpr int64_t kRacyMs = 100;

    static CFolderListings& GetInstance();

    // What the folder (whose stat the caller took) holds under name: whether an entry of
    // exactly that name is listed, whether it is surely no symbolic link (so it exists), and
    // the entry matching name ignoring ASCII case, the first in name order (empty when none).
    struct Match
    {
        bool listed = false;
        bool plain = false;
        std::string ignoringCase;
        bool trusted = false; // from a listing that is kept
    };
    Match Find(const std::string& folder, const struct stat& folderInfo, const std::string& name);

    // A folder as a lookup saw it.
    struct FolderStamp
    {
        std::string folder;
        dev_t device = 0;
        ino_t inode = 0;
        int64_t changedNs = 0;
    };
    static FolderStamp Stamp(const std::string& folder, const struct stat& folderInfo);
    // The path a lookup of path gave, while every folder it read is unchanged.
    bool FindResolved(const std::string& path, std::string& resolved);
    void KeepResolved(const std::string& path, const std::string& resolved, std::vector<FolderStamp> folders);

    void Clear();

private:
    struct Listing
    {
        dev_t device = 0;
        ino_t inode = 0;
        int64_t changedNs = 0; // the folder's modification time
        bool trusted = false;  // read long enough after that time
        // By lower-case name: the first entry in name order.
        std::unordered_map<std::string, std::string> firstByLowerName;
        std::unordered_map<std::string, bool> plainByName; // entry name: not a symbolic link
    };

    // Reads the folder into listing; false when it cannot be read.
    static bool Read(const std::string& folder, const struct stat& folderInfo, Listing& listing);

    std::mutex m_lock;
    struct Resolved
    {
        std::string path;
        std::vector<FolderStamp> folders;
    };

    std::unordered_map<std::string, Listing> m_folders; // looked up only, never walked
    std::unordered_map<std::string, Resolved> m_paths;  // looked up only, never walked
};
} // namespace Common
