// Fuzz target: bitmap font files as the font manager loads them from the data folder. The input
// is two pieces: a font file, loaded as a new font, then a second file that reloads it. The
// font's glyphs are read back; a reload that is refused must leave them as they were. A
// font manager over a texture manager of its own, with no GUI system and so no render thread,
// stands in for the game's: page loads are refused with their message, the files are read all
// the same.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/System/FileSystem/DataProviderLocal.h"
#include "ZorGui/Font.h"
#include "ZorGui/FontManager.h"
#include "ZorGui/TextureManager.h"
#include "fuzz/FuzzSupport.h"
#include "tools/fonts/BMFontWriter.h"

namespace
{
const char kFontPath[] = "gui/fonts/fuzz.fnt";
const char kReloadPath[] = "gui/fonts/reload.fnt";

FontTool::FontDesc SeedDesc()
{
    FontTool::FontDesc desc;
    desc.faceName = "Seed";
    desc.fontSize = 12;
    desc.lineHeight = 14;
    desc.base = 11;
    desc.scaleW = 128;
    desc.scaleH = 64;
    desc.pages = {"seed_0.dds", "seed_1.dds"};
    const uint8_t channels[] = {1, 2, 4, 8, 15};
    for (uint32_t id = 0x20; id < 0x7F; ++id)
    {
        FontTool::GlyphRecord glyph;
        glyph.id = id;
        glyph.x = uint16_t((id % 16) * 8);
        glyph.y = uint16_t((id / 16) * 8);
        glyph.width = 7;
        glyph.height = 8;
        glyph.xOffset = -1;
        glyph.yOffset = 2;
        glyph.xAdvance = 7;
        glyph.channel = channels[id % 5];
        desc.glyphs.push_back(glyph);
    }
    return desc;
}

std::string Bytes(const std::vector<uint8_t>& file)
{
    return std::string(file.begin(), file.end());
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const FontTool::FontDesc plain = SeedDesc();
    FontTool::FontDesc outlined = plain;
    outlined.outline = 1;
    outlined.pages = {"outlined_0.dds"};
    FontTool::FontDesc wide = plain;
    wide.glyphs.resize(3);
    wide.glyphs[0].id = 70000;
    wide.glyphs[1].id = 0xFFFF;
    wide.glyphs[2].id = 0x2026;
    const std::string plainFile = Bytes(FontTool::WriteBMFont(plain));
    // A kerning block after the characters is not read.
    const std::string kerned = plainFile + std::string("\5\12\0\0\0", 5) + std::string(10, '\1');
    seeds.Add("plain", Fuzz::CPieces::Join({plainFile, ""}));
    seeds.Add("reloaded", Fuzz::CPieces::Join({plainFile, Bytes(FontTool::WriteBMFont(outlined))}));
    seeds.Add("kerned", Fuzz::CPieces::Join({kerned, plainFile}));
    seeds.Add("wide", Fuzz::CPieces::Join({Bytes(FontTool::WriteBMFont(wide)), plainFile.substr(0, 60)}));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

size_t g_sink = 0; // what was read goes somewhere

// Everything a reader of the font sees.
std::string Snapshot(const ZorGui::Font& font)
{
    std::string seen = font.GetName();
    seen += font.GetTexturePath();
    seen += std::to_string(font.GetLineHeight()) + "," + std::to_string(font.GetBase()) + "," +
            std::to_string(font.GetGlyphCount()) + "," + std::to_string(font.IsOutlined());
    // The first code points whole, then a spread over the rest: the whole table at every run
    // would be most of the time spent.
    for (uint32_t codePoint = 0; codePoint < ZorGui::Font::kGlyphCount;
         codePoint += codePoint < 0x180 ? 1 : 61)
    {
        if (!font.HasGlyph(codePoint))
            continue;
        const ZorGui::Font::Glyph* glyph = font.GetGlyph(codePoint);
        const float fields[] = {float(codePoint),         float(glyph->xAdvance),   float(glyph->xOffset),
                                float(glyph->yOffset),    float(glyph->width),      float(glyph->height),
                                float(glyph->channel),    glyph->textureRect.left,  glyph->textureRect.top,
                                glyph->textureRect.right, glyph->textureRect.bottom};
        seen.append(reinterpret_cast<const char*>(fields), sizeof(fields));
    }
    return seen;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Fuzz::CScratchFolder s_folder("fonts");
    Fuzz::CPieces pieces(data, size);
    std::string_view font;
    std::string_view reload;
    pieces.Next(font);
    pieces.Next(reload);
    Fuzz::WriteFile(s_folder / kFontPath, font);
    Fuzz::WriteFile(s_folder / kReloadPath, reload);
    Common::GetDataProvider().SetDataFolder(s_folder.Path().c_str());

    ZorGui::TextureManager textures;
    ZorGui::FontManager fonts(textures);
    if (!fonts.LoadFont("Fuzz", kFontPath, false))
    {
        if (fonts.HasFont("Fuzz"))
            std::abort(); // a refused font was added
        return 0;
    }
    ZorGui::Font* loaded = fonts.FindFont("Fuzz");
    const std::string before = Snapshot(*loaded);
    g_sink += before.size();
    if (!fonts.LoadFont("Fuzz", kReloadPath, true) && Snapshot(*loaded) != before)
        std::abort(); // a refused reload changed the font
    g_sink += size_t(loaded->GetGlyphCount());
    fonts.ReleaseFont(loaded);
    return 0;
}
