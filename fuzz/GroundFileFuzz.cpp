// Fuzz target of the ground file reader: any bytes read as a textured and as a plain ground
// either fail and leave no grid, or give a ground whose grid matches its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Gfx/NoGround.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Navigation/NavMap.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// A textured 4 x 3 cell ground with one set and a plain 2 x 2 one, written by the game.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const Fuzz::CScratchFolder folder("groundseeds");
    Gnar::Gfx::CTexturedGround textured;
    textured.Build(400, 300, 0);
    textured.GetGrid()->GetCellAt(1, 1)->m_uFlags = Gnar::Navigable;
    textured.GetTextureSets().Add(Gnar::Gfx::CTexturedGround::STextureSet{});
    std::strcpy(textured.GetTextureSets()[0].m_aszPaths[0], "ground_diff.tga");
    Gnar::Gfx::CNoGround plain;
    plain.Build(200, 200, 0);
    const struct
    {
        const char* name;
        Gnar::Gfx::CGround* ground;
    } files[] = {{"textured.bin", &textured}, {"plain.bin", &plain}};
    for (const auto& file : files)
    {
        const std::string path = folder / file.name;
        ZorRenderer::IOSTreamDiskNoPackage out;
        ZorRenderer::SerializationManager manager;
        if (!out.OpenWrite(path.c_str()) || !manager.SerializeRoot(*file.ground, &out) || !out.Close())
            std::abort();
        seeds.Add(file.name, Fuzz::ReadFile(path));
    }
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void ReadAs(Gnar::Gfx::CGround& ground, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    const bool read = manager.SerializeRoot(ground, &stream);
    const Gnar::CNavMap* grid = ground.GetGrid();
    if (!read && grid)
        __builtin_trap();
    if (read && (!grid || uint32_t(grid->GetWidth()) * 100 != ground.GetWidth() ||
                 uint32_t(grid->GetHeight()) * 100 != ground.GetHeight()))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gnar::Gfx::CTexturedGround textured;
    ReadAs(textured, data, size);
    Gnar::Gfx::CNoGround plain;
    ReadAs(plain, data, size);
    return 0;
}
