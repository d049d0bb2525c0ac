// Decals: the three textures of a base name and their conversion options, build mode with
// its one diffuse texture, the template shader swapped once, the size in cells and the
// material values.
#include <gtest/gtest.h>

#include <cmath>

#include "Src/Gfx/Decal.h"

using namespace Gnar::Gfx;

// Checks what a decal stores against what its link, texture holders and material were given.
// Create makes the link and the material, so the setters need it first. ChangeTextures derives the
// names and load requests, and its last argument decides whether the holders receive them. Stored
// and sent values can therefore differ, and the tests read both.
TEST(DecalTest, ABaseNameGivesThreeTexturesWithTheirOptions)
{
    CDecal decal;
    EXPECT_EQ(decal.GetLink(), nullptr);
    decal.Create(false, 0, "decals/blood_DFF.tga", false, true, false);
    ASSERT_NE(decal.GetLink(), nullptr);
    EXPECT_FALSE(decal.GetLink()->IsHidden());
    EXPECT_TRUE(decal.IsGroundOnly());
    EXPECT_EQ(decal.GetOctree(), 0);
    EXPECT_EQ(decal.GetShader(), CDecal::kShader);
    EXPECT_EQ(decal.GetHolderCount(), 3);
    // The last 8 characters, here "_DFF.tga", are cut off, and the base "decals/blood" takes
    // "_NMP.tga" and "_SFC.tga" for the other two.
    const char* const names[] = {"decals/blood_DFF.tga", "decals/blood_NMP.tga", "decals/blood_SFC.tga"};
    const char* const requests[] = {"decals/blood_DFF.tga -bc1a", "decals/blood_NMP.tga -bc3n",
                                    "decals/blood_SFC.tga -bc1"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(decal.GetTextureName(i), names[i]);
        EXPECT_EQ(decal.GetTextureRequest(i), requests[i]);
        EXPECT_EQ(decal.GetHolderTexture(i), requests[i]);
    }
    EXPECT_EQ(decal.GetMaterialModulateColour(), Common::Vector4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(decal.GetMaterialProjectionScale(), 1.0f);

    // Changed without sending: the requests change, the holders keep what they show.
    decal.ChangeTextures("decals/moss_DFF.tga", false, false);
    EXPECT_EQ(decal.GetTextureRequest(1), "decals/moss_NMP.tga -bc3n");
    EXPECT_EQ(decal.GetHolderTexture(1), "decals/blood_NMP.tga -bc3n");
    // The stored name is already this one, yet the call still has to send it, because the holders
    // are behind.
    decal.ChangeTextures("decals/moss_DFF.tga", false, true);
    EXPECT_EQ(decal.GetHolderTexture(2), "decals/moss_SFC.tga -bc1");
    decal.ChangeTextures("short_DF", false, true);
    EXPECT_EQ(decal.GetTextureName(0), "decals/moss_DFF.tga") << "fewer than 9 characters change nothing";

    CDecal eight;
    // Unlike a later change to a short name, there is no earlier name to keep, so the names stay
    // empty while the link is still made.
    eight.Create(false, 0, "_DFF.tga", false, false, false);
    EXPECT_EQ(eight.GetTextureName(0), "") << "a name of 8 characters has no base";
    EXPECT_EQ(eight.GetHolderTexture(0), "");
    EXPECT_NE(eight.GetLink(), nullptr);
}

TEST(DecalTest, BuildModeShowsOnlyTheDiffuseAndSwapsToTheTemplateOnce)
{
    CDecal ghost;
    ghost.Create(false, 3, "", true, false, true);
    EXPECT_EQ(ghost.GetHolderCount(), 1);
    EXPECT_EQ(ghost.GetNodeName(), "decals_build_mode");
    EXPECT_EQ(ghost.GetShader(), CDecal::kBuildShader);
    EXPECT_EQ(ghost.GetOctree(), 3);
    // The second argument asks for the template shader, and this decal takes it because it was
    // created in build mode.
    ghost.ChangeTextures("rooms/ghost_DFF.tga", true, true);
    EXPECT_EQ(ghost.GetTextureRequest(0), "rooms/ghost_DFF.tga -bc3 -nomips");
    EXPECT_EQ(ghost.GetHolderTexture(0), "rooms/ghost_DFF.tga -bc3 -nomips");
    EXPECT_EQ(ghost.GetTextureRequest(1), "") << "build mode loads no normal map";
    EXPECT_EQ(ghost.GetShader(), CDecal::kTemplateShader);

    CDecal zone;
    // With the first argument true the template shader is there from Create, with no texture
    // change needed.
    zone.Create(true, 1, "zones/forbidden_DFF.tga", true, false, true);
    EXPECT_EQ(zone.GetShader(), CDecal::kTemplateShader);
    EXPECT_EQ(zone.GetTextureName(0), "zones/forbidden_DFF.tga");
    EXPECT_EQ(zone.GetTextureName(2), "");

    CDecal plain;
    plain.Create(false, 0, "decals/blood_DFF.tga", false, false, false);
    plain.ChangeTextures("decals/blood_DFF.tga", true, true);
    EXPECT_EQ(plain.GetShader(), CDecal::kShader) << "only build-mode decals take the template";
}

TEST(DecalTest, SizeInCellsAndMaterialValues)
{
    CDecal decal;
    decal.SetSize(3); // no link yet: nothing
    decal.SetModulateColor({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(decal.GetMaterialModulateColour(), Common::Vector4()) << "no material before Create";
    decal.Create(false, 0, "decals/blood_DFF.tga", false, false, false);
    decal.SetSize(3);
    // Three cells give 3 * 100 / sqrt(2) = 212.132, about 70.711 for each cell.
    EXPECT_NEAR(decal.GetLink()->GetScale(), 212.132f, 1e-3f);
    decal.SetModulateColor({0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(decal.GetMaterialModulateColour(), Common::Vector4(0.25f, 0.5f, 0.75f, 1.0f));
    // The setter writes to the material alone. A device reset sends the stored colour, so a colour
    // set this way lasts only until then.
    EXPECT_EQ(decal.ModulateColour(), Common::Vector4(0.5f, 0.5f, 0.5f, 1.0f))
        << "the setter does not store it";
    decal.SetProjectionScale(4.0f);
    EXPECT_EQ(decal.GetProjectionScale(), 4.0f);
    EXPECT_EQ(decal.GetMaterialProjectionScale(), 4.0f);
}
