// Writing a whole file, or a set of files, through new files renamed over the old.
#include "Common/System/FileSystem/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace Common
{
namespace
{
bool WriteAll(int descriptor, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += size_t(result);
    }
    return true;
}

FileSetStepHook s_stepHook = nullptr;

// Hands a step of a file set to the hook; always true, so steps chain with &&.
bool Step(const char* step)
{
    if (s_stepHook)
        s_stepHook(step);
    return true;
}

// Writes bytes to a new file beside path; false (and nothing left behind) on failure.
bool WriteFresh(const std::string& fresh, const std::string& bytes, bool steps = false)
{
    const int descriptor = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = WriteAll(descriptor, bytes) && (!steps || Step("written")) &&
                         ::fsync(descriptor) == 0 && (!steps || Step("flushed"));
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed)
    {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder's names (new, renamed and removed files) last on disk.
bool FlushFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool flushed = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return flushed && Step("folder flushed");
}

bool EntryExists(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// True when nothing is left under path.
bool RemoveIfThere(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

const char* const kRecordText = "the new set is whole\n";

// The second half of a replacement, once its record stands: each fresh file not yet renamed is
// renamed over its old one, then the record is removed.
bool MoveSetIn(const std::string& record, const std::vector<std::string>& paths)
{
    bool moved = true;
    for (const std::string& path : paths)
    {
        const std::string fresh = path + kFreshFileSuffix;
        if (EntryExists(fresh))
            moved = std::rename(fresh.c_str(), path.c_str()) == 0 && Step("renamed") && moved;
    }
    const std::string folder = FolderOf(record);
    return moved && FlushFolder(folder) && RemoveIfThere(record) && Step("record removed") &&
           FlushFolder(folder);
}
} // namespace

void SetFileSetStepHook(FileSetStepHook hook)
{
    s_stepHook = hook;
}

bool WriteFileSet(const std::string& record, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.first);
    if (record.empty() || std::find(paths.begin(), paths.end(), std::string()) != paths.end() ||
        !RecoverFileSet(record, paths))
        return false;
    const std::string folder = FolderOf(record);
    const std::string freshRecord = record + kFreshFileSuffix;
    bool staged = true;
    for (size_t i = 0; i < files.size() && staged; ++i)
        staged = WriteFresh(paths[i] + kFreshFileSuffix, files[i].second, true);
    // The record is written as the files are; renaming it into place is the one step that
    // makes the new set the current one.
    staged = staged && FlushFolder(folder) && WriteFresh(freshRecord, kRecordText, true);
    if (!staged || std::rename(freshRecord.c_str(), record.c_str()) != 0)
    {
        for (const std::string& path : paths)
            RemoveIfThere(path + kFreshFileSuffix);
        RemoveIfThere(freshRecord);
        return false;
    }
    Step("record");
    // Should the rest fail, the record keeps the new set current until a recovery moves it in.
    if (FlushFolder(folder))
        MoveSetIn(record, paths);
    return true;
}

std::vector<std::string> CurrentFileSetNames(const std::string& record, const std::vector<std::string>& paths)
{
    if (!EntryExists(record))
        return paths;
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(EntryExists(path + kFreshFileSuffix) ? path + kFreshFileSuffix : path);
    return names;
}

bool RecoverFileSet(const std::string& record, const std::vector<std::string>& paths)
{
    const bool freshRecordGone = RemoveIfThere(record + kFreshFileSuffix);
    if (EntryExists(record))
        return MoveSetIn(record, paths) && freshRecordGone;
    bool removed = freshRecordGone;
    for (const std::string& path : paths)
        removed = RemoveIfThere(path + kFreshFileSuffix) && removed;
    return removed;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return false;
    const std::string fresh = path + kFreshFileSuffix;
    if (!WriteFresh(fresh, bytes))
        return false;
    if (std::rename(fresh.c_str(), path.c_str()) != 0)
    {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string>>& files)
{
    size_t staged = 0;
    for (; staged < files.size(); ++staged)
        if (files[staged].first.empty() ||
            !WriteFresh(files[staged].first + kFreshFileSuffix, files[staged].second))
            break;
    const auto dropStaged = [&files](size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
            std::remove((files[i].first + kFreshFileSuffix).c_str());
    };
    if (staged != files.size())
    {
        dropStaged(0, staged);
        return false;
    }
    // The old bytes, to put back should a later rename fail.
    std::vector<std::pair<bool, std::string>> old(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        old[i].first = ReadWholeFile(files[i].first, old[i].second);
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (std::rename((files[i].first + kFreshFileSuffix).c_str(), files[i].first.c_str()) == 0)
            continue;
        dropStaged(i, files.size());
        for (size_t j = 0; j < i; ++j)
        {
            if (old[j].first)
                WriteFileReplacing(files[j].first, old[j].second);
            else
                std::remove(files[j].first.c_str());
        }
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    char piece[4096];
    size_t read = 0;
    while ((read = std::fread(piece, 1, sizeof(piece), file)) > 0)
        bytes.append(piece, read);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}
} // namespace Common
