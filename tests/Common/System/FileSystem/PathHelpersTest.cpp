// Path records, separator conversion, folder creation, existence, normalisation and listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/System/FileSystem/DirectoryListing.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Common/System/FileSystem/PathRecord.h"
#include "Support/TempFolder.h"

using namespace Common;
using TestSupport::CTempFolder;
using TestSupport::WriteFile;

// The text is converted in place, and the result is its length, with null giving 0.
TEST(PathHelpers, ConvertSlashesInPlace)
{
    char path[] = "lua\\Utility\\\\Base.luac";
    // Each backslash becomes one slash, so the double separator stays double and the length is
    // unchanged: 3 + 1 + 7 + 2 + 9 = 22.
    EXPECT_EQ(ConvertPathSlashes(path), 22u);
    EXPECT_STREQ(path, "lua/Utility//Base.luac");
    EXPECT_EQ(ConvertPathSlashes(nullptr), 0u);
}

TEST(PathHelpers, RecordSplitsTheDirectory)
{
    // The directory is what stands before the last slash, found after conversion: "a/b/" gives
    // "a/b". A slash at the very start leaves nothing before it, so "/top" has the same empty
    // directory as "abc".
    const struct
    {
        const char* path;
        const char* converted;
        const char* directory;
    } cases[] = {
        {"a/b/", "a/b/", "a/b"}, {"abc", "abc", ""}, {"data\\gui\\Menu.xml", "data/gui/Menu.xml", "data/gui"},
        {"/top", "/top", ""},    {"", "", ""},
    };
    for (const auto& c : cases)
    {
        const PathRecord record(c.path);
        EXPECT_STREQ(record.m_path, c.converted) << c.path;
        EXPECT_STREQ(record.m_directory, c.directory) << c.path;
    }
}

TEST(PathHelpers, RecordCutsAt2047Characters)
{
    const std::string longPath(3000, 'p');
    const PathRecord record(longPath.c_str());
    EXPECT_EQ(std::string(record.m_path), longPath.substr(0, 2047));
}

TEST(PathHelpers, NormalizeToSingleBackslashes)
{
    // The capacity counts the terminator: "abcdef" with 4 keeps three characters. A run of
    // separators of either kind is joined into one before it counts against the room, so "ab//cd"
    // with 4 still fits its backslash and ends as "ab\".
    const struct
    {
        const char* path;
        size_t capacity;
        const char* normalized;
    } cases[] = {
        {"a//b/c", 64, "a\\b\\c"}, {"a\\/\\b", 64, "a\\b"}, {"/lead/", 64, "\\lead\\"},
        {"abcdef", 4, "abc"},      {"ab//cd", 4, "ab\\"},   {"", 8, ""},
    };
    for (const auto& c : cases)
    {
        char out[64];
        // Filled with 'x' so that a terminator NormalizePath fails to write is not hidden by a
        // zero that happened to be in the buffer.
        std::fill(std::begin(out), std::end(out), 'x');
        NormalizePath(out, c.capacity, c.path);
        EXPECT_STREQ(out, c.normalized) << c.path;
    }
}

TEST(PathHelpers, CreateDirectoryTree)
{
    CTempFolder tree;
    // An empty path leaves nothing to create, and that counts as success, unlike a folder that
    // already exists.
    EXPECT_TRUE(CreateDirectoryTree(PathRecord("")));

    const std::string deep = tree / "one/two/three";
    // The last component is created as well, although the record's own directory part ends at
    // "one/two".
    EXPECT_TRUE(CreateDirectoryTree(PathRecord(deep.c_str())));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // An existing folder is not created again.
    EXPECT_FALSE(CreateDirectoryTree(PathRecord(deep.c_str())));

    const std::string backslashed = tree.Path().string() + "\\four\\five\\";
    EXPECT_TRUE(CreateDirectoryTree(PathRecord(backslashed.c_str())));
    EXPECT_TRUE(std::filesystem::is_directory(tree / "four/five"));

    // A file in the way: nothing can be created below it, and that is no success.
    WriteFile(tree / "file", "x");
    const std::string blocked = tree / "file/below";
    EXPECT_FALSE(CreateDirectoryTree(PathRecord(blocked.c_str())));
}

TEST(PathHelpers, FileExistsOnlyForFiles)
{
    CTempFolder tree;
    WriteFile(tree / "sub/here.txt", "x");
    EXPECT_TRUE(FileExists((tree / "sub/here.txt").c_str()));
    // Backslashes are accepted here too, so callers need not convert a path first.
    EXPECT_TRUE(FileExists((tree.Path().string() + "\\sub\\here.txt").c_str()));
    EXPECT_FALSE(FileExists((tree / "sub").c_str()));
    EXPECT_FALSE(FileExists((tree / "sub/none.txt").c_str()));
    EXPECT_FALSE(FileExists(nullptr));
    // Too long for the 260-character buffer: not cut into another name.
    const std::string longName = tree / (std::string(300, 'n'));
    EXPECT_FALSE(FileExists(longName.c_str()));
}

TEST(PathHelpers, ResolveCaseWalksEveryComponent)
{
    CTempFolder tree;
    WriteFile(tree / "Data/Lua/Init.lua", "x");
    EXPECT_EQ(ResolvePathCase(tree / "data/lua/init.lua"), tree / "Data/Lua/Init.lua");
    EXPECT_EQ(ResolvePathCase(tree / "DATA/LUA/INIT.LUA"), tree / "Data/Lua/Init.lua");
    EXPECT_EQ(ResolvePathCase(tree / "Data/Lua/Init.lua"), tree / "Data/Lua/Init.lua");
    // One missing component gives back the whole path as it was asked for: "data" is not corrected
    // to "Data" even though that folder exists.
    EXPECT_EQ(ResolvePathCase(tree / "data/none/init.lua"), tree / "data/none/init.lua");
    EXPECT_EQ(ResolvePathCase(""), "");
}

TEST(DirectoryListing, ListsEveryEntryOnce)
{
    CTempFolder tree;
    WriteFile(tree / "list/a.txt", "a");
    WriteFile(tree / "list/B.dat", "b");
    std::filesystem::create_directories(tree / "list/sub");

    const std::string folder = tree / "list";
    std::unique_ptr<DirectoryListing> listing = OpenDirectoryListing(folder.c_str());
    ASSERT_TRUE(listing);
    // The pattern keeps a backslash before the star, whatever separators the folder itself uses.
    EXPECT_EQ(std::string(listing->GetPattern()), folder + "\\*");
    std::vector<std::string> names;
    // The limit of 16 names ends the loop, and fails the comparison below, if the listing should
    // never reach its end.
    for (const char* name = NextDirectoryEntry(*listing); name && names.size() < 16;
         name = NextDirectoryEntry(*listing))
        names.emplace_back(name);
    // The file system gives entries in no fixed order. Sorting goes by byte value, which puts
    // "B.dat" before "a.txt".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B.dat", "a.txt", "sub"}));
    // At the end it stays at the end.
    EXPECT_EQ(NextDirectoryEntry(*listing), nullptr);

    // A separator already at the end is not doubled in the pattern.
    EXPECT_EQ(std::string(OpenDirectoryListing((folder + "\\").c_str())->GetPattern()), folder + "\\*");
    EXPECT_FALSE(OpenDirectoryListing((tree / "missing").c_str()));
    EXPECT_FALSE(OpenDirectoryListing(nullptr));
}
