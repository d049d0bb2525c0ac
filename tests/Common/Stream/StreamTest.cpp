// Byte streams: chunked memory, fixed buffers and disk files with replace-on-close writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Support/HeapInUse.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace ZorRenderer;
namespace fs = std::filesystem;

namespace
{
// The bytes run 3, 10, 17 and wrap at 256, so index 37 gives 262, stored as 6. The sequence
// repeats after 256 bytes, so data shifted by fewer than that does not match.
std::vector<unsigned char> Pattern(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

// A fresh folder per test, removed afterwards.
class StreamFiles : public ::testing::Test
{
protected:
    std::string PathOf(const char* name) const { return m_folder / name; }
    // The file is closed when the function returns, so a test can open it straight away.
    void WriteFile(const char* name, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A file that cannot be opened gives an empty result, the same as an empty file. Tests that
    // care about the difference also use FileCount.
    std::vector<unsigned char> ReadFile(const char* name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    // Counts the entries directly in the folder, whatever their names, so a temporary file left
    // beside a target is noticed.
    size_t FileCount() const { return size_t(std::distance(fs::directory_iterator(m_folder.Path()), {})); }

    TestSupport::CTempFolder m_folder;
};
} // namespace

TEST(IOSTreamMemory, FiveThousandBytesMakeTwoChunksAndReadBackWhole)
{
    const std::vector<unsigned char> bytes = Pattern(5000);
    IOSTreamMemory stream;
    ASSERT_TRUE(stream.OpenWrite("unused"));
    EXPECT_FALSE(stream.IsReading());
    EXPECT_EQ(stream.Write(bytes.data(), 5000), 5000);
    // 4096 bytes fill the first chunk and the other 904 go into the second.
    EXPECT_EQ(stream.GetChunkCount(), 2);
    EXPECT_EQ(stream.GetSize(), 5000);
    EXPECT_EQ(stream.GetPosition(), 5000u);

    std::vector<unsigned char> back(5000);
    EXPECT_EQ(stream.Read(back.data(), 5000), 0) << "a writing stream reads nothing";
    stream.SwitchToReading();
    EXPECT_TRUE(stream.IsReading());
    EXPECT_EQ(stream.Write(bytes.data(), 1), 0) << "a reading stream writes nothing";
    EXPECT_EQ(stream.Read(back.data(), 5000), 5000);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(stream.Read(back.data(), 1), 0);

    // Reads across the chunk border in uneven pieces, then a short read at the end.
    stream.Rewind();
    std::vector<unsigned char> pieces(5000);
    EXPECT_EQ(stream.Read(pieces.data(), 4000), 4000);
    // Moves from 4000 to 4100 and so steps over the chunk border at 4096 without copying anything.
    EXPECT_TRUE(stream.Skip(100));
    // 1000 bytes are asked for with 900 left, and the stream gives what it has. Bytes 4000 to 4099
    // of the target were skipped and stay zero, so the comparison starts at 4100.
    EXPECT_EQ(stream.Read(pieces.data() + 4100, 1000), 900);
    EXPECT_TRUE(std::equal(pieces.begin() + 4100, pieces.end(), bytes.begin() + 4100));
    EXPECT_FALSE(stream.Skip(1));
    EXPECT_EQ(stream.GetPosition(), 5000u);

    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.GetChunkCount(), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_TRUE(stream.IsReading()) << "the mode stays after Close";
}

TEST(IOSTreamMemory, ChunkCountFollowsTheBytesWritten)
{
    const struct
    {
        // The expected count is the size divided by 4096 and rounded up. A full chunk does not
        // bring the next one with it: 4096 bytes need one chunk, and the byte after them links the
        // second.
        uint32_t bytes;
        int chunks;
    } cases[] = {{0, 0}, {1, 1}, {4096, 1}, {4097, 2}, {8192, 2}, {8193, 3}};
    for (const auto& c : cases)
    {
        const std::vector<unsigned char> bytes = Pattern(c.bytes);
        IOSTreamMemory stream;
        stream.OpenWrite(nullptr);
        // Written one byte at a time, so every chunk border is crossed by a new piece.
        for (unsigned char byte : bytes)
            ASSERT_EQ(stream.Write(&byte, 1), 1);
        EXPECT_EQ(stream.GetChunkCount(), c.chunks) << c.bytes << " bytes";
        stream.SwitchToReading();
        // One byte more than was written, so the read must stop by itself at the end, and the
        // stream with no bytes still has a valid target.
        std::vector<unsigned char> back(c.bytes + 1);
        EXPECT_EQ(stream.Read(back.data(), c.bytes + 1), int(c.bytes));
        back.resize(c.bytes);
        EXPECT_EQ(back, bytes);
    }
}

TEST(IOSTreamMemory, AStreamAfterAClosedOneHoldsOnlyItsOwnBytes)
{
    // The first stream's chunks (full of nonzero bytes) go back when it closes, and the
    // next streams of the thread take them.
    const std::vector<unsigned char> old = Pattern(9000);
    {
        IOSTreamMemory first;
        first.OpenWrite(nullptr);
        ASSERT_EQ(first.Write(old.data(), 9000), 9000);
    }
    IOSTreamMemory second;
    second.OpenWrite(nullptr);
    EXPECT_EQ(second.GetChunkCount(), 0);
    unsigned char* room = nullptr;
    // The stream has no chunk yet, but asking for a window gives the room of a whole one. The
    // caller fills it directly, with no copy through Write.
    ASSERT_EQ(second.GetWriteWindow(&room), IOSTreamMemory::kChunkSize);
    std::memcpy(room, "abc", 3);
    // The window bytes join the stream only here. Size and position count the 3 bytes committed,
    // not the room that was offered.
    second.CommitWritten(3);
    EXPECT_EQ(second.GetSize(), 3);
    EXPECT_EQ(second.GetChunkCount(), 1);
    second.SwitchToReading();
    const unsigned char* window = nullptr;
    ASSERT_EQ(second.GetReadWindow(&window), 3u);
    EXPECT_EQ(std::memcmp(window, "abc", 3), 0);
    // Byte 3 lies past the readable bytes but inside the chunk. The first stream had 24 at this
    // offset of each chunk, so a zero here shows that old contents do not follow new text.
    EXPECT_EQ(window[3], 0) << "text appended to the stream stays terminated";
    unsigned char back[8] = {};
    EXPECT_EQ(second.Read(back, 8), 3);

    // A stream that writes past one chunk links a second, and reads back across it.
    IOSTreamMemory third;
    third.OpenWrite(nullptr);
    const std::vector<unsigned char> bytes(5000, 0x5A);
    ASSERT_EQ(third.Write(bytes.data(), 5000), 5000);
    EXPECT_EQ(third.GetChunkCount(), 2);
    third.SwitchToReading();
    // More room than was written, so stale bytes behind the 5000 would raise the count returned by
    // the read.
    std::vector<unsigned char> all(6000);
    EXPECT_EQ(third.Read(all.data(), 6000), 5000);
    all.resize(5000);
    EXPECT_EQ(all, bytes);
}

// A file is read whole on the loading thread and dropped on the process thread once its object
// is built: its chunks are freed there, not kept for streams that thread never makes.
TEST(IOSTreamMemory, ChunksMadeOnAnotherThreadAreFreedWhenTheStreamCloses)
{
    // 256 chunks of 4096 bytes make 1 MiB, large enough to stand out from small allocations made
    // meanwhile.
    constexpr size_t kBytes = 256 * IOSTreamMemory::kChunkSize;
    // This thread reads the file (and outlives the other, so their ids differ).
    auto stream = std::make_unique<IOSTreamMemory>();
    const std::vector<unsigned char> bytes = Pattern(kBytes);
    stream->OpenWrite(nullptr);
    stream->Write(bytes.data(), uint32_t(bytes.size()));
    stream->SwitchToReading();
    ASSERT_EQ(stream->GetSize(), int(kBytes));
    // Signed, because a heap that grew between the readings gives a negative difference, which
    // must fail the comparison and not wrap to a huge number.
    long long freed = 0;
    std::thread process(
        [&]
        {
            // The thread's spare list exists before the count is taken.
            IOSTreamMemory own;
            own.OpenWrite(nullptr);
            own.Write("x", 1);
            own.Close();
            const long long before = (long long)TestSupport::HeapInUse();
            // Destroying the stream closes it on this thread, although its chunks were made on the
            // other one.
            stream.reset();
            freed = before - (long long)TestSupport::HeapInUse();
        });
    // The result is written by the other thread, so it may be read only after the join.
    process.join();
    // At least the data bytes have to come back; whatever the chunks need beyond their data may
    // add to that.
    EXPECT_GE(freed, (long long)kBytes);
}

TEST(IOSTreamMemory, WritingAfterRewindOverwritesWithoutGrowing)
{
    const std::vector<unsigned char> bytes = Pattern(6000);
    IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    stream.Write(bytes.data(), 6000);
    // Moves the position to the start and keeps contents and mode, so the next write lands on
    // bytes 0 to 2. Size and chunk count still describe the 6000 bytes.
    stream.Rewind();
    const unsigned char head[3] = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(stream.Write(head, 3), 3);
    EXPECT_EQ(stream.GetSize(), 6000);
    EXPECT_EQ(stream.GetChunkCount(), 2);
    stream.SwitchToReading();
    std::vector<unsigned char> back(6000);
    ASSERT_EQ(stream.Read(back.data(), 6000), 6000);
    EXPECT_EQ(back[0], 0xAA);
    EXPECT_EQ(back[2], 0xCC);
    EXPECT_EQ(back[3], bytes[3]) << "the byte after an overwrite is kept";
    EXPECT_TRUE(std::equal(back.begin() + 3, back.end(), bytes.begin() + 3));
}

TEST(IOSTreamExistingMemory, ReadsSkipsAndWritesStayInsideTheBuffer)
{
    unsigned char buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The flags are ownership, then direction: a borrowed buffer for reading. The stream is bound
    // to it from construction, so both open calls are refused.
    IOSTreamExistingMemory reader(buffer, 8, false, true);
    EXPECT_FALSE(reader.OpenRead("x"));
    EXPECT_FALSE(reader.OpenWrite("x"));
    unsigned char out[8] = {};
    EXPECT_EQ(reader.Read(out, 3), 3);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(reader.Write(out, 1), 0) << "a reading stream writes nothing";
    EXPECT_TRUE(reader.Skip(4)) << "position 7 is before the end";
    EXPECT_EQ(reader.GetPosition(), 7u);
    // A read near the end is cut short: from position 7 of 8, one byte is delivered.
    EXPECT_EQ(reader.Read(out, 4), 1) << "min(length, size - position)";
    EXPECT_EQ(out[0], 8);
    reader.Rewind();
    // The result tells whether bytes remain, not whether the position moved. Skipping 8 of 8
    // returns false, yet the position is 8; skipping 100 also stops at 8.
    EXPECT_FALSE(reader.Skip(8)) << "landing on the end";
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Rewind();
    EXPECT_FALSE(reader.Skip(100));
    EXPECT_EQ(reader.GetPosition(), 8u);
    EXPECT_EQ(reader.GetSize(), 8);

    unsigned char target[6] = {9, 9, 9, 9, 9, 9};
    IOSTreamExistingMemory writer(target, 6, false, false);
    EXPECT_EQ(writer.Read(out, 1), 0) << "a writing stream reads nothing";
    EXPECT_EQ(writer.Write(buffer, 4), 4);
    // Unlike a read, a write is not cut short. Three bytes do not fit in the two left, so none is
    // written and the position stays at 4, which lets the next write of two fill the buffer
    // exactly.
    EXPECT_EQ(writer.Write(buffer, 3), 0) << "a write past the size fails whole";
    EXPECT_EQ(target[4], 9) << "and writes nothing";
    EXPECT_EQ(writer.Write(buffer, 2), 2);
    EXPECT_EQ(std::memcmp(target, "\x01\x02\x03\x04\x01\x02", 6), 0);
    EXPECT_EQ(writer.GetPosition(), 6u);
}

TEST(IOSTreamExistingMemory, FreesOnlyABufferItOwns)
{
    unsigned char local[4] = {1, 2, 3, 4};
    {
        IOSTreamExistingMemory borrowed(local, 4, false, true);
        borrowed.ReleaseCache(); // must not free the caller's buffer
        // After the release the stream no longer refers to the buffer: its size is 0 and reads
        // give nothing, while the caller's bytes are untouched.
        EXPECT_EQ(borrowed.GetSize(), 0);
        unsigned char out = 0;
        EXPECT_EQ(borrowed.Read(&out, 1), 0);
    }
    EXPECT_EQ(local[3], 4);

    // Owned buffers are freed by Close, ReleaseCache or the destructor (the leak checker
    // watches all three).
    IOSTreamExistingMemory closed(std::malloc(16), 16, true, false);
    EXPECT_TRUE(closed.Close());
    EXPECT_EQ(closed.GetSize(), 0);
    IOSTreamExistingMemory released(std::malloc(16), 16, true, false);
    released.ReleaseCache();
    // Neither closed nor released here, so freeing the buffer falls to the destructor.
    IOSTreamExistingMemory destroyed(std::malloc(16), 16, true, false);
    EXPECT_EQ(destroyed.Write("abcd", 4), 4);
}

TEST_F(StreamFiles, DiskReadsWholeItemsOnly)
{
    WriteFile("six.bin", {1, 2, 3, 4, 5, 6});
    IOSTreamDiskNoPackage file;
    EXPECT_FALSE(file.OpenRead(nullptr));
    EXPECT_FALSE(file.OpenRead(PathOf("missing.bin").c_str()));
    ASSERT_TRUE(file.OpenRead(PathOf("six.bin").c_str()));
    EXPECT_TRUE(file.IsReading());
    EXPECT_EQ(file.GetSize(), 6);
    unsigned char out[4] = {};
    // The disk stream returns the number of whole items, so four bytes read as one item give 1,
    // where the memory streams return 4. Callers cannot treat the two results alike.
    EXPECT_EQ(file.Read(out, 4), 1);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.Read(out, 4), 0) << "4 bytes asked with 2 left";
    EXPECT_EQ(file.GetPosition(), 6u) << "the position becomes the file position at the end";
    EXPECT_EQ(file.Write(out, 1), 0) << "a reading stream writes nothing";
    EXPECT_EQ(file.Flush(), 1);

    file.Rewind();
    EXPECT_EQ(file.Read(out, 2), 1);
    EXPECT_EQ(out[0], 1);
    // Moves from position 2 to 4, so the next byte read is the fifth, with value 5.
    EXPECT_TRUE(file.Skip(2));
    EXPECT_EQ(file.Read(out, 1), 1);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Read(out, 1), 0) << "a closed stream reads nothing";
}

TEST_F(StreamFiles, DiskReadBlockCachesTheFirstBlock)
{
    WriteFile("blocks.bin", {10, 11, 12, 13, 14, 15, 16});
    IOSTreamDiskNoPackage file;
    ASSERT_TRUE(file.OpenRead(PathOf("blocks.bin").c_str()));
    unsigned char out[3] = {};
    ASSERT_TRUE(file.ReadBlock(out, 3));
    EXPECT_EQ(out[0], 10);
    // Clears the first result, so the values checked next must come from the second call.
    std::memset(out, 0, sizeof(out));
    ASSERT_TRUE(file.ReadBlock(out, 3)) << "the cache again";
    EXPECT_EQ(out[2], 12);
    // The cache answers only for the length it was filled with. The refused call does not move the
    // file, as the byte read below shows.
    EXPECT_FALSE(file.ReadBlock(out, 2)) << "another length";
    // The second call skipped its length: the file goes on after 3 + 3 bytes.
    unsigned char next = 0;
    EXPECT_EQ(file.Read(&next, 1), 1);
    // Two accepted calls moved the file by 6 bytes, so the next byte is the seventh and last. A
    // cached block still advances the position as a real read would.
    EXPECT_EQ(next, 16);

    // Empties the cache, so the next call reads the file again. Eight bytes are more than the file
    // holds; that failure is then remembered in place of a block.
    file.ReleaseCache();
    unsigned char big[8] = {};
    EXPECT_FALSE(file.ReadBlock(big, 8)) << "a failed first read";
    EXPECT_FALSE(file.ReadBlock(big, 8)) << "stays failed";
}

TEST_F(StreamFiles, DiskWriteReplacesTheTargetOnlyOnClose)
{
    const std::string target = PathOf("save.vsg");
    WriteFile("save.vsg", {1, 2, 3});
    {
        IOSTreamDiskNoPackage file;
        ASSERT_TRUE(file.OpenWrite(target.c_str()));
        EXPECT_FALSE(file.IsReading());
        // A file being written reports -1 as its size, so progress has to be taken from
        // GetPosition.
        EXPECT_EQ(file.GetSize(), -1);
        EXPECT_EQ(file.Write("abcdef", 6), 1);
        EXPECT_EQ(file.GetPosition(), 6u);
        // Flushing pushes the bytes into the new file only. The target still has its old contents
        // afterwards; Close is what replaces it.
        EXPECT_EQ(file.Flush(), 1);
        EXPECT_EQ(ReadFile("save.vsg"), (std::vector<unsigned char>{1, 2, 3})) << "the old file until Close";
        EXPECT_EQ(FileCount(), 2u) << "the new one is written beside it";
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadFile("save.vsg"), (std::vector<unsigned char>{'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(FileCount(), 1u) << "no temporary file is left";

    // An abandoned write keeps the previous file and leaves nothing beside it.
    {
        IOSTreamDiskNoPackage file;
        ASSERT_TRUE(file.OpenWrite(target.c_str()));
        file.Write("xy", 2);
        // Has to come before Close, which would otherwise put the new file in place. Close then
        // still returns true, so its result does not tell that the target was replaced.
        file.Abandon();
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadFile("save.vsg").size(), 6u);
    EXPECT_EQ(FileCount(), 1u);

    // A stream destroyed without Close keeps what it wrote, as Close does.
    {
        IOSTreamDiskNoPackage file;
        ASSERT_TRUE(file.OpenWrite(PathOf("new.bin").c_str()));
        // The scope ends with the stream open, so the destructor does the replacement. Code that
        // leaves early and does not want a partial file must call Abandon first.
        file.Write("z", 1);
    }
    EXPECT_EQ(ReadFile("new.bin"), (std::vector<unsigned char>{'z'}));
}

TEST_F(StreamFiles, DiskWriteIntoAMissingFolderFails)
{
    Common::CLogCapture log;
    IOSTreamDiskNoPackage file;
    // The folder is not created on the way. The open fails, and the later write returns 0 items.
    EXPECT_FALSE(file.OpenWrite(PathOf("nowhere/save.vsg").c_str()));
    EXPECT_TRUE(log.Contains("Cannot create a file beside"));
    EXPECT_EQ(file.Write("a", 1), 0);
    EXPECT_FALSE(file.OpenWrite(""));
}

TEST_F(StreamFiles, MemoryStreamReadsAWholeFile)
{
    const std::vector<unsigned char> bytes = Pattern(9000);
    WriteFile("big.bin", bytes);
    IOSTreamMemory stream;
    ASSERT_TRUE(stream.OpenRead(PathOf("big.bin").c_str()));
    EXPECT_TRUE(stream.IsReading());
    EXPECT_EQ(stream.GetSize(), 9000);
    // 9000 bytes are two full chunks of 4096 and 808 more.
    EXPECT_EQ(stream.GetChunkCount(), 3);
    std::vector<unsigned char> back(9000);
    EXPECT_EQ(stream.Read(back.data(), 9000), 9000);
    EXPECT_EQ(back, bytes);
    // Reuses the open stream: the old contents are dropped even though the new file cannot be
    // opened, so a failed open does not leave the earlier file readable.
    EXPECT_FALSE(stream.OpenRead(PathOf("missing.bin").c_str()));
    EXPECT_EQ(stream.GetSize(), 0) << "the failed open closed the old contents";

    WriteFile("empty.bin", {});
    // An empty file opens with success and has size 0, the same size as after the failed open
    // above. Only the result of OpenRead tells the two apart.
    ASSERT_TRUE(stream.OpenRead(PathOf("empty.bin").c_str()));
    EXPECT_EQ(stream.GetSize(), 0);
}
