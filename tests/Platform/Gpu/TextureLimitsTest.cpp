// What a device takes of a texture: extents and levels within their limits and a top level
// whose bytes fit the 32-bit pitches; the null device also keeps within its texture memory.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Gpu/GpuTypes.h"
#include "Platform/Gpu/NullGpu.h"
#include "Platform/Gpu/NullGpuDevice.h"

using namespace Platform::Gpu;

namespace
{
TextureDesc Plain(uint32_t width, uint32_t height, uint32_t format, uint32_t levels = 1)
{
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.levels = levels;
    return desc;
}

TEST(TextureLimitsTest, ATopLevelBeyondFourGiBIsRefusedAndTheBytesCountEveryLevel)
{
    struct SCase
    {
        const char* what;
        TextureDesc desc;
        bool valid;
    };
    TextureDesc volume = Plain(2048, 2048, FORMAT_A8R8G8B8);
    volume.kind = TextureKind::Volume;
    volume.depth = 2048;
    const SCase cases[] = {
        {"16384 square of 4 bytes: 1 GiB", Plain(16384, 16384, FORMAT_A8R8G8B8), true},
        {"16384 square of 16 bytes: 4 GiB", Plain(16384, 16384, FORMAT_A32B32G32R32F), false},
        {"a volume of 2048 cubed, 4 bytes: 32 GiB", volume, false},
        {"wider than 16384", Plain(16385, 1, FORMAT_A8R8G8B8), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(IsTextureDescValid(c.desc), c.valid) << c.what;
    // 4 x 4 of 4 bytes with its three levels: 64 + 16 + 4 bytes; a cube has six faces.
    TextureDesc cube = Plain(4, 4, FORMAT_A8R8G8B8, 3);
    EXPECT_EQ(GetTextureBytes(cube), 84u);
    cube.kind = TextureKind::Cube;
    EXPECT_EQ(GetTextureBytes(cube), 6u * 84u);
}

TEST(TextureLimitsTest, TheNullDeviceRefusesATextureBeyondItsMemory)
{
    NullGpuSystem system(std::make_shared<NullGpuSettings>());
    PresentParameters parameters;
    parameters.width = 8;
    parameters.height = 8;
    std::unique_ptr<IGpuDevice> device = system.CreateDevice(0, DeviceType::Hardware, nullptr, 0, parameters);
    ASSERT_NE(device, nullptr);
    // 8192 square of 4 bytes is exactly 256 MiB; a second level goes over.
    const TextureHandle fits = device->CreateTexture(Plain(8192, 8192, FORMAT_A8R8G8B8));
    EXPECT_NE(fits, 0u);
    device->ReleaseTexture(fits);
    EXPECT_EQ(device->CreateTexture(Plain(8192, 8192, FORMAT_A8R8G8B8, 2)), 0u);
    EXPECT_EQ(device->CreateTexture(Plain(16384, 16384, FORMAT_A8R8G8B8)), 0u);
}
} // namespace
