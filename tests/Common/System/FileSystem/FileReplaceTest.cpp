// Sets of files replaced as one: the order of the steps, where the current set lies at each
// moment a writer can stop, what a recovery makes of it, and failed writes that leave the old
// set as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Common/System/FileSystem/FileReplace.h"
#include "Support/TempFolder.h"

namespace
{
using TestSupport::ReadFile;
using TestSupport::WriteFile;

// The step hook is a plain function that cannot carry state, so the steps are collected in a
// variable that outlives each test; a test clears it before recording.
std::vector<std::string> s_steps;

void RecordStep(const char* step)
{
    s_steps.emplace_back(step);
}

// Gives each test a folder of its own with the names of three files and of their record. The
// helpers look at it in two ways: Current reads the set as a reader would find it, Names shows
// what really lies on disk.
class FileSetTest : public ::testing::Test
{
protected:
    // The hook is shared by the whole process, so it is taken off even when a test stops early.
    void TearDown() override { Common::SetFileSetStepHook(nullptr); }

    std::vector<std::string> Paths() const
    {
        return {m_folder / "a.bin", m_folder / "b.bin", m_folder / "c.bin"};
    }
    // The contents name both the set and the file, as in "old of a.bin", so a mixed set or swapped
    // files would be noticed.
    std::vector<std::pair<std::string, std::string>> Files(const std::string& tag) const
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& path : Paths())
            files.emplace_back(path, tag + " of " + std::filesystem::path(path).filename().string());
        return files;
    }
    // The bytes of the current set.
    std::vector<std::string> Current() const
    {
        // CurrentFileSetNames decides whether a file is read under its own name or its fresh one,
        // so this works before a recovery as well as after it.
        std::vector<std::string> bytes;
        for (const std::string& name : Common::CurrentFileSetNames(m_record, Paths()))
            bytes.push_back(ReadFile(name));
        return bytes;
    }
    static std::vector<std::string> Bytes(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::vector<std::string> bytes;
        for (const auto& file : files)
            bytes.push_back(file.second);
        return bytes;
    }
    // Every name in the folder.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before m_record, which is initialised from it.
    TestSupport::CTempFolder m_folder;
    const std::string m_record = m_folder / "set.set";
};

TEST_F(FileSetTest, ASetIsWrittenFlushedRecordedThenMovedInAndTheRecordGoesLast)
{
    // The old set is written before the hook is installed, so the steps below are those of a
    // replacement.
    ASSERT_TRUE(Common::WriteFileSet(m_record, Files("old")));
    s_steps.clear();
    Common::SetFileSetStepHook(&RecordStep);
    ASSERT_TRUE(Common::WriteFileSet(m_record, Files("new")));
    // Each folder flush is a barrier. The new files are durable before the record that vouches for
    // them, the record before the first old file is overwritten, and the renames before the record
    // goes. With a step moved across a barrier, a crash could leave a record without its files or
    // a half-replaced set without a record.
    const std::vector<std::string> expected = {
        "written",        "flushed", "written",        "flushed",        "written",        "flushed",
        "folder flushed", "written", "flushed",        "record",         "folder flushed", "renamed",
        "renamed",        "renamed", "folder flushed", "record removed", "folder flushed"};
    EXPECT_EQ(s_steps, expected);
    EXPECT_EQ(Current(), Bytes(Files("new")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
    EXPECT_EQ(ReadFile(m_folder / "b.bin"), "new of b.bin");
}

TEST_F(FileSetTest, WhatAStoppedWriterLeftIsTheOldSetUntilTheRecordStandsAndTheNewOneAfter)
{
    const auto oldFiles = Files("old");
    const auto newFiles = Files("new");
    // Each row is a moment at which the writer stops. The renamed files come first and the fresh
    // ones follow: with 1 and 2, a.bin is already new while b.bin and c.bin wait under their fresh
    // names.
    const struct
    {
        const char* what;
        bool record;
        int renamed; // how many of the new files were renamed over the old ones
        int fresh;   // how many new files lie under their fresh names
    } cases[] = {
        {"one new file written", false, 0, 1},
        {"all new files written", false, 0, 3},
        {"the record stands", true, 0, 3},
        {"the record stands, one file moved in", true, 1, 2},
        {"the record stands, all moved in", true, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_folder.Path());
        std::filesystem::create_directories(m_folder.Path());
        for (int i = 0; i < 3; ++i)
        {
            const std::string& path = oldFiles[size_t(i)].first;
            if (i < c.renamed)
                WriteFile(path, newFiles[size_t(i)].second);
            else
                WriteFile(path, oldFiles[size_t(i)].second);
            // Without a record the fresh files hold "half", bytes that belong to neither set, so
            // reading one by mistake fails the comparison.
            if (i >= c.renamed && i < c.renamed + c.fresh)
                WriteFile(path + Common::kFreshFileSuffix, c.record ? newFiles[size_t(i)].second : "half");
        }
        if (c.record)
            WriteFile(m_record, "whole");
        // The record alone decides: once it stands, the new set is current even if no file has
        // been moved in.
        const std::vector<std::string> expected = Bytes(c.record ? newFiles : oldFiles);
        // Checked before the recovery too, since a reader must see the right set while the files
        // are still spread over both names.
        EXPECT_EQ(Current(), expected);
        ASSERT_TRUE(Common::RecoverFileSet(m_record, Paths()));
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));
        EXPECT_EQ(Current(), expected);
        ASSERT_TRUE(Common::RecoverFileSet(m_record, Paths())) << "a second recovery finds nothing to do";
        EXPECT_EQ(Current(), expected);
    }
}

TEST_F(FileSetTest, AFailedWriteLeavesTheOldSetAndNoFileOfTheNewOne)
{
    ASSERT_TRUE(Common::WriteFileSet(m_record, Files("old")));
    // The last file's fresh name is taken by a folder: it cannot be written.
    std::filesystem::create_directory(Paths()[2] + Common::kFreshFileSuffix);
    // The first two files can be written under their fresh names before the third fails, so the
    // call has leftovers to clean up.
    EXPECT_FALSE(Common::WriteFileSet(m_record, Files("new")));
    EXPECT_EQ(Current(), Bytes(Files("old")));
    // This folder is the test's own obstacle and goes before the names are compared; what remains
    // must be the old files alone.
    std::filesystem::remove(Paths()[2] + Common::kFreshFileSuffix);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bin", "b.bin", "c.bin"}));

    EXPECT_FALSE(Common::WriteFileSet("", Files("new"))) << "no record";
    auto unnamed = Files("new");
    // The nameless file is the middle one, so a.bin, which comes before it, must not be replaced
    // either.
    unnamed[1].first.clear();
    EXPECT_FALSE(Common::WriteFileSet(m_record, unnamed)) << "a file without a name";
    EXPECT_FALSE(Common::WriteFileSet(m_folder / "missing/set.set", {{m_folder / "missing/a.bin", "bytes"}}))
        << "a missing folder";
    EXPECT_EQ(Current(), Bytes(Files("old")));
}
} // namespace
