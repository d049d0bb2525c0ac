// Case-insensitive lookups keep each folder's listing and each answer while the folders they
// read keep their modification time, and read again when a time changes or is too recent to
// be sure of.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Common/System/FileSystem/FolderListings.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Support/TempFolder.h"

using namespace Common;
using TestSupport::CTempFolder;
using TestSupport::WriteFile;

namespace
{
// Gives the folder a fixed modification time (seconds since 1970).
void SetFolderTime(const std::string& folder, int64_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}
} // namespace

TEST(FolderListings, AListingServesUntilItsFolderTimeChanges)
{
    CFolderListings::GetInstance().Clear();
    CTempFolder tree;
    WriteFile(tree / "Data/Lua/Init.lua", "x");
    SetFolderTime(tree / "Data", 1000000000);
    SetFolderTime(tree / "Data/Lua", 1000000000);
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/init.lua"), tree / "Data/Lua/Init.lua");

    // A name added within the same tick of the folder's clock: the kept listing does not hold it.
    WriteFile(tree / "Data/Lua/Boot.lua", "x");
    SetFolderTime(tree / "Data/Lua", 1000000000);
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/boot.lua"), tree / "data/lua/boot.lua");
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/init.lua"), tree / "Data/Lua/Init.lua");

    // Any other time: the folder is read again.
    SetFolderTime(tree / "Data/Lua", 1000000001);
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/boot.lua"), tree / "Data/Lua/Boot.lua");

    // A kept answer goes with its file: the removal changes the folder's time.
    std::filesystem::remove(tree / "Data/Lua/Init.lua");
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/init.lua"), tree / "data/lua/init.lua");
    // And another spelling that sorts first takes over once the folder says it changed.
    WriteFile(tree / "Data/Lua/BOOT.lua", "x");
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/boot.lua"), tree / "Data/Lua/BOOT.lua");
}

TEST(FolderListings, AFolderChangedTooRecentlyIsReadAtEveryLookup)
{
    CFolderListings::GetInstance().Clear();
    CTempFolder tree;
    WriteFile(tree / "Sounds/Rain.wav", "x");
    // A time not yet passed: the listing may miss a change made within the same tick.
    const int64_t ahead = int64_t(std::time(nullptr)) + 3600;
    SetFolderTime(tree / "Sounds", ahead);
    EXPECT_EQ(ResolvePathCase(tree / "sounds/rain.wav"), tree / "Sounds/Rain.wav");
    WriteFile(tree / "Sounds/Wind.wav", "x");
    SetFolderTime(tree / "Sounds", ahead);
    EXPECT_EQ(ResolvePathCase(tree / "sounds/wind.wav"), tree / "Sounds/Wind.wav");
}

TEST(FolderListings, FindTellsExactNamesFromOtherSpellings)
{
    CFolderListings::GetInstance().Clear();
    CTempFolder tree;
    WriteFile(tree / "Maps/keep.txt", "x");
    WriteFile(tree / "Maps/Keep.TXT", "x");
    std::filesystem::create_symlink(tree / "Maps/none", tree / "Maps/link");
    const std::string folder = tree / "Maps";
    struct stat info;
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    CFolderListings& listings = CFolderListings::GetInstance();

    const CFolderListings::Match exact = listings.Find(folder, info, "keep.txt");
    EXPECT_TRUE(exact.listed);
    EXPECT_TRUE(exact.plain);
    EXPECT_EQ(exact.ignoringCase, "Keep.TXT") << "first in name order";
    const CFolderListings::Match other = listings.Find(folder, info, "KEEP.txt");
    EXPECT_FALSE(other.listed);
    EXPECT_EQ(other.ignoringCase, "Keep.TXT");
    const CFolderListings::Match link = listings.Find(folder, info, "link");
    EXPECT_TRUE(link.listed);
    EXPECT_FALSE(link.plain) << "a link may point nowhere";
    EXPECT_EQ(listings.Find(folder, info, "gone").ignoringCase, "");
    EXPECT_EQ(listings.Find(tree / "Missing", info, "keep.txt").ignoringCase, "")
        << "a folder that cannot be read";
}
