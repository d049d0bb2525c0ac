// Resource loaders and processors: which file a path reads, the query that reads done with or
// without a failed mark, the pending-loads count, streamed texture updates through the
// open-file cache, clipmaps set up from their DDS header, and the DDS header reader.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/MetaData.h"
#include "ZorRenderer/ResourceLoader.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/UserData.h"
#include "ZorRenderer/ZefHeader.h"
#include "tools/dds/DDSWriter.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
// An A8R8G8B8 DDS file of mips levels.
std::string MipDDS(uint32_t width, uint32_t height, uint32_t mips)
{
    // Builds the whole mip chain from one generated top level: EncodeLevels derives the smaller
    // levels, so the file carries data for each level its header announces, unlike DDSFile below,
    // which stops just after the header.
    DDSTool::Image image;
    image.width = width;
    image.height = height;
    // Multiplication binds before the shift and the shift before the or, so a texel is the top 24
    // bits of the wrapped 32-bit product under an alpha of 0xFF: i = 0 gives 0xFF000000, i = 1
    // gives 0x9E3779B1 >> 8, that is 0xFF9E3779.
    for (uint32_t i = 0; i < width * height; ++i)
        image.texels.push_back(0xFF000000u | i * 2654435761u >> 8);
    DDSTool::FileDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipCount = mips;
    std::vector<uint8_t> file;
    std::string error;
    // The outer braces make a list of one face. EXPECT is used because a fatal ASSERT cannot stand
    // in a function that returns a value; on an error the caller still gets whatever bytes were
    // written.
    EXPECT_TRUE(DDSTool::WriteFile(desc, {DDSTool::EncodeLevels(image, DDSTool::Format::A8R8G8B8, mips)},
                                   file, error))
        << error;
    return std::string(file.begin(), file.end());
}

// A DDS file of one A8R8G8B8 level, width × 4 texels: its width tells which file was read.
std::string SmallDDS(uint32_t width)
{
    DDSTool::FileDesc desc;
    desc.width = width;
    desc.height = 4;
    desc.mipCount = 1;
    std::vector<uint8_t> file;
    std::string error;
    // The nesting is face, then level, then bytes. One texel takes 4 bytes, so a width of 8 gives
    // 8 * 4 * 4 = 128 bytes, each of value 8.
    const std::vector<std::vector<std::vector<uint8_t>>> faces{
        {std::vector<uint8_t>(width * 4 * 4, uint8_t(width))}};
    EXPECT_TRUE(DDSTool::WriteFile(desc, faces, file, error)) << error;
    return std::string(file.begin(), file.end());
}

// The 128-byte header of a DDS file, then a few bytes of data.
std::string DDSFile(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t flags,
                    const char* code, uint32_t caps2 = 0)
{
    // Zero-filled first, so a field not stored below reads as 0. The 4 bytes after the header let
    // a reader get past it but are far too few for real level data.
    std::string file(128 + 4, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(bytes, "DDS ", 4);
    // Height comes before width in a DDS header, at offsets 12 and 16, the reverse of this
    // function's parameters.
    Common::StoreLittle<uint32_t>(bytes + 12, height);
    Common::StoreLittle<uint32_t>(bytes + 16, width);
    Common::StoreLittle<uint32_t>(bytes + 24, depth);
    Common::StoreLittle<uint32_t>(bytes + 28, mips);
    Common::StoreLittle<uint32_t>(bytes + 80, flags);
    // Copies exactly 4 bytes whatever they hold, so code must point to at least 4 readable bytes;
    // a literal of four zero characters works, where a string copy would stop at once.
    std::memcpy(bytes + 84, code, 4);
    // The bit count is stored whatever the flags say. The tests expect it as the format when flags
    // has 0x40, and the four-character code when flags has 0x4.
    Common::StoreLittle<uint32_t>(bytes + 88, 32);
    Common::StoreLittle<uint32_t>(bytes + 112, caps2);
    return file;
}

std::string DecimalCrc(const char* text)
{
    // zlib inverts the seed on entry, so 0xFFFFFFFF starts its register at zero. The result
    // differs from the usual checksum begun with seed 0, and file names made from it match the
    // loader only with this seed.
    const uLong crc =
        crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text)));
    return std::to_string(static_cast<uint32_t>(crc));
}

// A started render thread working in a temporary folder (the loaders' "data" folder lies in
// it).
class ResourceLoaderTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        // The working directory belongs to the whole process, so it is kept here and put back in
        // TearDown; otherwise later tests would run inside a folder that is gone.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        // The fixture holds one count of its own on this member object. That is the 1 the update
        // tests expect to find once the updates have given theirs back.
        m_reference.AddRef();
        m_texture.m_pRef = &m_reference;
    }
    void TearDown() override
    {
        // Must come before the base TearDown, because the device buffer is released on the render
        // thread, which has to be running still.
        ReleaseDeviceSide();
        RenderThreadFixture::TearDown();
        std::filesystem::current_path(m_previousFolder);
    }

    LoadingThread& Loading() { return m_thread->GetLoadingThread(); }
    // Gives the test texture the shape, layout and contents of the file.
    void CreateFrom(std::string file)
    {
        // The stream works on the bytes of the by-value parameter, so they stay in place until
        // this helper returns, after the Flush.
        IOSTreamExistingMemory stream(file.data(), uint32_t(file.size()), false, true);
        TextureLoadRequest request;
        request.bucket = DefaultBucket();
        request.texture = &m_texture;
        request.stream = &stream;
        request.create = true;
        // A fatal failure here leaves only this helper; the calling test carries on with a texture
        // that was not created.
        ASSERT_TRUE(LoadTextureFromStream(request));
        Flush();
    }
    // The test texture back to no device side, layout or size.
    void ReleaseDeviceSide()
    {
        ASSERT_TRUE(RunOnRenderThread(*m_thread, [&] { m_renderer.ReleaseDeviceBuffer(&m_reference); }));
        m_reference.m_pLayout = nullptr;
        // Width is what the tests read to tell which file was loaded, or that none was. A width
        // left from an earlier load could pass for a new one.
        m_reference.m_width = 0;
    }
    Bucket* DefaultBucket() { return m_thread->GetDefaultBucket(); }

    // Queues a texture loader for path with a query of its own and waits for it to read done.
    spQuery LoadTexture(const char* path)
    {
        // The query is not handed to the loader: it registers itself for the work queued next. It
        // therefore has to be created before AddWork, with no other work queued in between.
        spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
        // The loader is given to the loading thread and not deleted here. It keeps pointers to the
        // bucket and the texture, so both must outlive it.
        Loading().AddWork(new LoaderT<Texture>(DefaultBucket(), &m_texture, path, &Loading()));
        // Done is reached by failed loads too. Callers have to ask HasFailed() to tell the
        // outcomes apart.
        EXPECT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; })) << path;
        return query;
    }
    // Waits until the loading and process threads have nothing left.
    void Settle()
    {
        // An empty loading queue is not enough, since a loader may have passed its stream on to
        // the process thread. The loading queue is looked at first because work moves from there
        // to the process queue.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                return Loading().GetRemainingWork() == 0 &&
                       m_thread->GetProcessThread().GetRemainingWork() == 0 &&
                       Loading().GetPendingLoads() == 0;
            }));
    }

    TestSupport::CTempFolder m_folder;
    std::filesystem::path m_previousFolder;
    BufferReference m_reference;
    Texture m_texture;
};
} // namespace

TEST_F(ResourceLoaderTest, PathsReadTheirFileDirectlyOrThroughTheDataProvider)
{
    TestSupport::WriteFile(m_folder / "data/x.dds", SmallDDS(8));
    TestSupport::WriteFile(m_folder / ("data/x_" + DecimalCrc("2") + ".dds"), SmallDDS(16));
    TestSupport::WriteFile(m_folder / "data/3d/wall.dds", SmallDDS(32));
    struct Case
    {
        const char* path;
        uint32_t width;
    };
    // A path starting with "data/" is opened as it stands. Other paths get the folder put in
    // front, backslashes turned and the extension replaced, so "3d\\wall.tga" reads
    // data/3d/wall.dds. Text after a space becomes a checksum suffix: "x.dds 2" reads data/x_
    // followed by the decimal checksum of "2".
    const Case cases[] = {
        {"data/x.dds", 8},
        {"x.dds 2", 16},
        {"x.dds", 8},
        {"3d\\wall.tga", 32},
    };
    for (const Case& c : cases)
    {
        // The texture takes the size of the file read, and its level reaches the device.
        m_reference.m_pLayout = nullptr;
        spQuery query = LoadTexture(c.path);
        EXPECT_FALSE(query->HasFailed()) << c.path;
        // Query done means the loading side has finished; the flush lets the render thread carry
        // out the upload before the device side is checked.
        Flush();
        EXPECT_EQ(m_reference.m_width, c.width) << c.path;
        EXPECT_TRUE(m_reference.HasDeviceSide()) << c.path;
        EXPECT_TRUE(m_texture.IsReady()) << c.path;
        // Clears the device side and the width, so the next case cannot pass on what this one left
        // behind.
        ReleaseDeviceSide();
    }
}

TEST_F(ResourceLoaderTest, AFailedLoadReadsDoneWithAFailedMark)
{
    TestSupport::WriteFile(m_folder / "data/gtf.dds", "GTF!not a dds file");
    std::string noMips = SmallDDS(8);
    // Offset 28 holds the low byte of the little-endian mip count, so the count of 1 becomes 0
    // while the rest of the file stays well formed.
    noMips[28] = 0;
    TestSupport::WriteFile(m_folder / "data/refused.dds", noMips);
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    struct Case
    {
        const char* path;
        const char* logged;
    };
    // The first two cases find no file, the last two find one whose contents are turned down. For
    // "missing.dds 3" the expected text stops at the underscore, as the checksum number follows
    // it.
    const Case cases[] = {
        {"data/missing.dds", "Cannot read \"data/missing.dds\""},
        {"missing.dds 3", "Cannot read \"data/missing_"},
        {"data/gtf.dds", "platform does not support gtf files"},
        {"data/refused.dds", "Failed to load"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        // Taken before the load, so the comparison after Settle shows whether this case alone put
        // anything through the process thread.
        const int processed = m_thread->GetProcessThread().GetFinishedWork();
        spQuery query = LoadTexture(c.path);
        EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_DONE) << c.path;
        EXPECT_TRUE(query->HasFailed()) << c.path;
        EXPECT_EQ(m_reference.m_width, 0u) << c.path;
        EXPECT_TRUE(log.Contains(c.logged)) << c.path;
        // The query may read done while a worker is still finishing, so the counters are compared
        // only when the threads are idle.
        Settle();
        // A missing file queues no processor at all.
        if (std::strstr(c.path, "missing"))
        {
            EXPECT_EQ(m_thread->GetProcessThread().GetFinishedWork(), processed) << c.path;
        }
    }
    EXPECT_EQ(Loading().GetPendingLoads(), 0);
}

TEST_F(ResourceLoaderTest, EmptyAndOverLongPathsLoadNothing)
{
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    // A path of a single character is already treated as an empty file name: it ends in an assert
    // message and a failed query, with no read error expected.
    spQuery query = LoadTexture("a");
    EXPECT_TRUE(query->HasFailed());
    EXPECT_TRUE(asserts.Contains("Trying to ask for an empty filename"));

    // 4,096 characters do not fit the loader's path with its terminator: refused whole.
    const std::string refused = "data/" + std::string(4091, 'a');
    query = LoadTexture(refused.c_str());
    EXPECT_TRUE(query->HasFailed());
    EXPECT_TRUE(log.Contains("Resource path of 4096 characters refused"));

    // One character fewer is taken as it is (and then not found).
    log.Clear();
    // 5 + 4090 = 4095 characters plus the terminator make 4096, the largest path that fits. The
    // failure now has to come from the missing file and not from the length check.
    const std::string taken = "data/" + std::string(4090, 'a');
    query = LoadTexture(taken.c_str());
    EXPECT_TRUE(query->HasFailed());
    EXPECT_FALSE(log.Contains("characters refused"));
    EXPECT_TRUE(log.Contains("Cannot read \"data/aaaa"));
    EXPECT_EQ(m_reference.m_width, 0u);
}

TEST_F(ResourceLoaderTest, PendingLoadsCountLoadersAliveAndReturnToZero)
{
    TestSupport::WriteFile(m_folder / "data/found.dds", SmallDDS(16));
    Common::CAssertCapture asserts;
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    // Occupies the loading thread until open is set, so the loaders queued behind it stay alive
    // and can be counted without a race.
    Loading().AddWork(MakeThreadWork(
        [&]
        {
            entered = true;
            while (!open.load())
                std::this_thread::yield();
        }));
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    for (const char* path : {"data/found.dds", "data/missing.dds", "x"})
        Loading().AddWork(new LoaderT<Texture>(DefaultBucket(), &m_texture, path, &Loading()));
    // Three loaders, although two of them will fail: they count from the moment they exist, not
    // from a successful read. The blocking work is no loader and is not counted.
    EXPECT_EQ(Loading().GetPendingLoads(), 3);
    // Each loader holds the bucket while it lives.
    EXPECT_EQ(DefaultBucket()->GetRefCount(), 4);
    // Has to be set before Settle, which would otherwise wait for a thread that keeps spinning.
    // Settle then also keeps the captured locals in scope until the work has ended.
    open = true;
    Settle();
    EXPECT_EQ(DefaultBucket()->GetRefCount(), 1);
    EXPECT_EQ(m_reference.m_width, 16u);
}

TEST_F(ResourceLoaderTest, ABucketLoadsALinkFileAndTheLinkBecomesReady)
{
    // A meta record of 52 bytes: a 20-byte header with the magic at offset 4 and the payload size,
    // 32, at offset 12, followed by the payload 0xA0 to 0xBF.
    std::vector<unsigned char> meta(20 + 32, 0);
    Common::StoreLittle<uint32_t>(meta.data() + 4, MetaData::kMagic);
    Common::StoreLittle<uint32_t>(meta.data() + 12, 32);
    for (size_t i = 0; i < 32; ++i)
        meta[20 + i] = uint8_t(0xA0 + i);
    {
        // The source link and its stream end with this block, so what is checked later can only
        // have come from the files on disk.
        Link source;
        auto* record = new UserData();
        record->size = uint32_t(meta.size());
        record->data.reset(new unsigned char[meta.size()]);
        std::memcpy(record->data.get(), meta.data(), meta.size());
        source.AddUserData(record);
        IOSTreamMemory stream;
        stream.OpenWrite("link");
        ASSERT_TRUE(WriteLinkFile(source, 0, &stream));
        stream.SwitchToReading();
        std::string bytes(size_t(stream.GetSize()), '\0');
        stream.ReadExact(bytes.data(), uint32_t(bytes.size()));
        TestSupport::WriteFile(m_folder / "data/models/torch.zef", bytes);
        // Cutting the last 3 bytes leaves a file that starts correctly and fails only when the
        // reader runs out of data near the end.
        TestSupport::WriteFile(m_folder / "data/models/broken.zef", bytes.substr(0, bytes.size() - 3));
    }
    Link link;
    // The caller marks the link before queuing the load. The flag is cleared when the load
    // succeeds and stays set when it fails, as the damaged link shows.
    link.SetNotReady();
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    // The extension asked for is not the one read: "models/torch.mdl" leads to
    // data/models/torch.zef, and "models/broken" below, with no extension, to
    // data/models/broken.zef.
    DefaultBucket()->LoadLink("models/torch.mdl", &link);
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_FALSE(query->HasFailed());
    EXPECT_EQ(link.GetFlags() & Link::LINK_NOT_READY, 0u);
    const unsigned char* entry = GetMetaEntry(&link, 0, 32);
    ASSERT_NE(entry, nullptr);
    // The entry returned points past the 20-byte header, so it is compared with the payload alone.
    EXPECT_EQ(std::memcmp(entry, meta.data() + 20, 32), 0);

    Common::CLogCapture log;
    Link damaged;
    damaged.SetNotReady();
    query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    DefaultBucket()->LoadLink("models/broken", &damaged);
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_TRUE(query->HasFailed());
    EXPECT_TRUE(log.Contains("Failed to load"));
    EXPECT_NE(damaged.GetFlags() & Link::LINK_NOT_READY, 0u);
    // A load that breaks off must not leave part of the file's contents on the link.
    EXPECT_EQ(damaged.GetUserData(), nullptr);
    // Both links are locals that the loaders know by pointer, so the threads must be idle before
    // the test returns.
    Settle();
}

TEST_F(ResourceLoaderTest, StreamedUpdatesWithTheCacheShareOneOpenFile)
{
    m_texture.m_desc.SetPath((m_folder / "data/streamed.dds").c_str());
    const std::string file = MipDDS(128, 64, 4);
    TestSupport::WriteFile(m_texture.m_desc.GetPath(), file);
    CreateFrom(file);
    // Open streams are looked up by an id made from the full path, so the key has to come from the
    // same string as the texture's own path.
    const uint32_t key = Common::MakeClassId(m_texture.m_desc.GetPath());
    // 64 x 32 is the full size of level 1 of the 128 x 64 texture: 128 >> 1 by 64 >> 1.
    const TextureRegion region{0, 0, 0, 64, 32, 1, 0};
    IOSTreamBase* cached = nullptr;
    // The failing round comes last because it drops the layout, which nothing restores; an update
    // after it would fail as well.
    for (const bool result : {true, true, false})
    {
        // A reference without a layout takes no blocks: that read fails.
        if (!result)
            m_reference.m_pLayout = nullptr;
        spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
        m_thread->UpdateTexture(&m_texture, 1, 3, &region, nullptr, true);
        ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
        EXPECT_EQ(query->HasFailed(), !result);
        // The blocks carry the query to the render thread: the update may read done before its
        // worker has cached the stream.
        ASSERT_TRUE(WaitUntil([&] { return Loading().GetRemainingWork() == 0; }));
        // Every read goes through the one cached stream, a failed one included.
        if (!cached)
            cached = Loading().FindOpenStream(key);
        // The first round sets the pointer and this check proves it was found; without it, two
        // null pointers would compare equal below.
        EXPECT_NE(cached, nullptr);
        EXPECT_EQ(Loading().FindOpenStream(key), cached);
    }
    // The count each update held goes back on the render thread.
    Flush();
    Flush();
    EXPECT_EQ(m_reference.GetReferenceCount(), 1);
}

TEST_F(ResourceLoaderTest, StreamedUpdatesWithoutTheCacheCloseTheirFile)
{
    m_texture.m_desc.SetPath((m_folder / "data/once.dds").c_str());
    const std::string file = MipDDS(16, 16, 1);
    TestSupport::WriteFile(m_texture.m_desc.GetPath(), file);
    CreateFrom(file);
    m_settings->ClearTrace();
    spQuery once = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    m_thread->UpdateTexture(&m_texture, 0, 0, nullptr, nullptr, false);
    ASSERT_TRUE(WaitUntil([&] { return once->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_FALSE(once->HasFailed());
    Texture missing;
    // Both textures share the fixture's reference, so the single count at the end covers the
    // successful update and the failed one.
    missing.m_pRef = &m_reference;
    missing.m_desc.SetPath((m_folder / "data/absent.dds").c_str());
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    m_thread->UpdateTexture(&missing, 0, 0, nullptr, nullptr, true);
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_TRUE(query->HasFailed());
    EXPECT_EQ(Loading().FindOpenStream(Common::MakeClassId(m_texture.m_desc.GetPath())), nullptr);
    // The cache was asked for here, but a file that did not open must leave no entry under its
    // key.
    EXPECT_EQ(Loading().FindOpenStream(Common::MakeClassId(missing.m_desc.GetPath())), nullptr);
    // A file that could not be opened still gives its count back (released in the release
    // queue, behind the frame's render queue).
    Flush();
    Flush();
    EXPECT_EQ(m_reference.GetReferenceCount(), 1);
}

TEST_F(ResourceLoaderTest, AClipmapIsSetUpFromItsDDSHeaderAndComputedInTheDefaultBucket)
{
    const std::string path = m_folder / "data/ground.dds";
    // A width of 4096 = 2^12 gives a full chain of 13 levels. With flags 0x4 the format is the
    // code DXT1, and the file ends 4 bytes after the header, which brings on the log message
    // checked below.
    TestSupport::WriteFile(path, DDSFile(4096, 2048, 0, 13, 0x4, "DXT1"));
    Common::CLogCapture log;
    Clipmap clipmap;
    clipmap.SetSourcePath(path.c_str());
    Bucket* bucket = m_thread->CreateBucket("Clipmaps");
    // Counted beforehand because the default bucket may hold textures already; the test looks only
    // at the difference.
    const int defaultTextures = DefaultBucket()->GetTextureCount();
    bucket->LoadClipmap(&clipmap, 256);
    ASSERT_TRUE(WaitUntil([&] { return clipmap.IsComputed(); }));
    Settle();
    EXPECT_EQ(clipmap.GetSourcePath(), path);
    EXPECT_EQ(clipmap.GetSourceWidth(), 4096u);
    EXPECT_EQ(clipmap.GetSourceHeight(), 2048u);
    EXPECT_EQ(clipmap.GetSourceMipCount(), 13u);
    EXPECT_EQ(uint32_t(clipmap.GetFormat()), Common::LoadOrdered<uint32_t>("DXT1", false));
    EXPECT_EQ(clipmap.GetWindowSize(), 256u);
    // Its two textures come from the default bucket; the header alone has no levels to upload.
    EXPECT_EQ(DefaultBucket()->GetTextureCount(), defaultTextures + 2);
    EXPECT_EQ(bucket->GetTextureCount(), 0);
    EXPECT_TRUE(log.Contains("is shorter than the"));
    // Deleted only after Settle, since a loader holds its bucket for as long as it lives.
    m_thread->DeleteBucket(bucket);
}

TEST_F(ResourceLoaderTest, AClipmapWithoutASourceHeaderIsNeitherSetUpNorComputed)
{
    // At 204 bytes the file is longer than a 128-byte header, so it is turned down for its first
    // four characters and not for its length.
    TestSupport::WriteFile(m_folder / "data/notdds.dds", "GTF!" + std::string(200, 'x'));
    TestSupport::WriteFile(m_folder / "data/computefails.dds", DDSFile(512, 512, 2, 10, 0x40, "\0\0\0\0"));
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    struct Case
    {
        const char* file;
        bool setUp;
        const char* logged;
    };
    const Case cases[] = {
        {"data/absent.dds", false, nullptr},
        {"data/notdds.dds", false, "has no DDS header"},
        {"data/computefails.dds", true, "Failed to load"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        Clipmap clipmap;
        const std::string path = m_folder / c.file;
        clipmap.SetSourcePath(path.c_str());
        spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
        // A window as large as the source leaves no level to compute.
        DefaultBucket()->LoadClipmap(&clipmap, 512);
        // Waits for the threads and not just for the query: computing comes after the header is
        // read, and the clipmap, a local of this loop, must not be in use when the round ends.
        Settle();
        EXPECT_FALSE(clipmap.IsComputed()) << c.file;
        // A window size of 0 shows that setup never ran. The third case is set up with 512 and yet
        // not computed, so setup and computing are checked apart.
        EXPECT_EQ(clipmap.GetWindowSize(), c.setUp ? 512u : 0u) << c.file;
        if (!c.setUp)
        {
            EXPECT_TRUE(query->HasFailed()) << c.file;
        }
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.file;
        }
    }
    // The volume source is reported and set up all the same; RGB reads as format 32.
    EXPECT_TRUE(asserts.Contains("Don't manage volume texture clipmap."));
    // Asserts are collected over all three cases, unlike the log, which is cleared each round.
    // Only the third case gets as far as a clipmap with parameters.
    EXPECT_TRUE(asserts.Contains("Wrong Clipmap parameters"));
}

TEST(DDSHeaderTest, FieldsAreReadAtTheirOffsets)
{
    struct Case
    {
        std::string file;
        bool read;
        DDSHeaderInfo expected;
        bool badFile;
    };
    std::string badMagic = DDSFile(8, 8, 0, 1, 0, "DXT5");
    badMagic[3] = 'X';
    // A mip count of 0 is still read as true but reported as a bad file. A wrong magic and a file
    // of 127 bytes, one short of the header, return false, and the info must then equal an empty
    // one. The code "XXXX" is passed over because 0x4 is not set.
    const Case cases[] = {
        {DDSFile(1024, 512, 0, 11, 0x4, "DXT5"),
         true,
         {1024, 512, 0, 11, Common::LoadOrdered<uint32_t>("DXT5", false)},
         false},
        {DDSFile(64, 32, 8, 7, 0x40 | 0x1, "XXXX"), true, {64, 32, 8, 7, 32}, false},
        {DDSFile(16, 16, 0, 0, 0x4, "DXT1"),
         true,
         {16, 16, 0, 0, Common::LoadOrdered<uint32_t>("DXT1", false)},
         true},
        {badMagic, false, {}, false},
        {DDSFile(8, 8, 0, 1, 0, "DXT5").substr(0, 127), false, {}, false},
    };
    for (const Case& c : cases)
    {
        // Created anew for each case, so a message from one cannot answer the check of the next.
        Common::CAssertCapture asserts;
        // The case is const and the stream takes a writable pointer, hence the copy.
        std::string bytes = c.file;
        IOSTreamExistingMemory stream(reinterpret_cast<unsigned char*>(bytes.data()), uint32_t(bytes.size()),
                                      false, true);
        DDSHeaderInfo info;
        EXPECT_EQ(ReadDDSHeader(&stream, info), c.read);
        EXPECT_EQ(info.width, c.expected.width);
        EXPECT_EQ(info.height, c.expected.height);
        EXPECT_EQ(info.depth, c.expected.depth);
        EXPECT_EQ(info.mipCount, c.expected.mipCount);
        EXPECT_EQ(info.format, c.expected.format);
        EXPECT_EQ(asserts.Contains("Bad DDS file"), c.badFile);
    }
}

TEST(DDSHeaderTest, TextureLoadsCheckTheirRequestBeforeReading)
{
    Common::CAssertCapture asserts;
    std::string bytes = "DDS ";
    IOSTreamExistingMemory stream(reinterpret_cast<unsigned char*>(bytes.data()), uint32_t(bytes.size()),
                                  false, true);
    Texture texture;
    TextureLoadRequest request;
    request.texture = &texture;
    request.stream = &stream;
    // The stream is present and the texture has no buffer reference, so this reaches the first
    // check; the second call supplies the reference and takes the stream away.
    EXPECT_FALSE(LoadTextureFromStream(request));
    BufferReference reference;
    texture.m_pRef = &reference;
    request.stream = nullptr;
    EXPECT_FALSE(LoadTextureFromStream(request));
    // The exact list shows that each call stopped at one check and reported nothing more, such as
    // an error from trying to read the 4-byte stream.
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"Buffer reference must be reserved", "No Stream"}));
}

TEST_F(ResourceLoaderTest, ProcessingWithAQueryCostsTheStreamsSizeAndNeedsATarget)
{
    IOSTreamMemory written;
    written.OpenWrite("link");
    Link source;
    ASSERT_TRUE(WriteLinkFile(source, 0, &written));
    written.SwitchToReading();
    std::string bytes(size_t(written.GetSize()), '\0');
    written.ReadExact(bytes.data(), uint32_t(bytes.size()));

    ProcessThread& process = m_thread->GetProcessThread();
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    // Keeps the process thread busy so the link's processor stays queued, and its cost and status
    // can be read before it runs.
    process.AddWork(MakeThreadWork(
        [&]
        {
            entered = true;
            while (!open.load())
                std::this_thread::yield();
        }));
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    // On the heap because it is handed over with the call below and must outlive it; the test does
    // not delete it.
    auto* stream = new IOSTreamMemory();
    stream->OpenWrite("copy");
    stream->Write(bytes.data(), uint32_t(bytes.size()));
    stream->SwitchToReading();
    Link link;
    link.SetNotReady();
    spQuery query(QueryBase::Create(__FILE__, __LINE__));
    ASSERT_TRUE(m_thread->ProcessLinkWithQuery(&link, stream, DefaultBucket(), query));
    // The processor waits behind the held work, counted at its stream's size.
    EXPECT_EQ(process.GetPendingCost(), int32_t(bytes.size()));
    EXPECT_EQ(query->GetStatus(), QueryBase::STATUS_QUEUED);
    // Without a target nothing is queued and no registration is left for the next work.
    Common::CAssertCapture asserts;
    spQuery unused(QueryBase::Create(__FILE__, __LINE__));
    EXPECT_FALSE(m_thread->ProcessTextureWithQuery(nullptr, new IOSTreamMemory(), DefaultBucket(), unused));
    // A registration left behind by the refused call would attach to this empty work and move the
    // unused query on; its status is checked at the end to be still as created.
    process.AddWork(MakeThreadWork(nullptr));
    open = true;
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_FALSE(query->HasFailed());
    EXPECT_EQ(link.GetFlags() & Link::LINK_NOT_READY, 0u);
    Settle();
    EXPECT_EQ(process.GetPendingCost(), 0);
    EXPECT_EQ(unused->GetStatus(), QueryBase::STATUS_CREATED);
    // The refusal shows in the return value alone: a missing target raises no assert.
    EXPECT_EQ(asserts.Count(), 0u);
}
