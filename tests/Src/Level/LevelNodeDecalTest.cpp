// Decal level nodes: the decal made at construction, the blank cut after an extension, the
// link scale of DECAL_SIZE (0 when absent) read and written back, the colour that keeps the
// decal's fourth value, moves and copies.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeDecal.h"
#include "Src/Level/LevelNodeFactory.h"
#include "Support/XmlElement.h"

using namespace Gnar;
using TestSupport::ParseElement;

namespace
{
// A decal element whose texture text is given as is (blanks kept).
std::unique_ptr<TiXmlElement> DecalWithTexture(const std::string& texture, const std::string& extra = "")
{
    std::unique_ptr<TiXmlElement> element = ParseElement("<LevelNode Type=\"11\">" + extra + "</LevelNode>");
    // The text node is built by hand because TinyXML condenses white space when parsing by
    // default, which could lose the trailing blank under test. InsertEndChild stores a copy, so
    // the local element may go out of scope.
    TiXmlElement child("TEXTURE_DFF");
    child.InsertEndChild(TiXmlText(texture.c_str()));
    element->InsertEndChild(child);
    return element;
}
} // namespace

TEST(LevelNodeDecalTest, ABlankAfterAThreeLetterExtensionIsCut)
{
    struct SCase
    {
        const char* text;
        const char* name;
    };
    // The cut falls at a blank that directly follows a dot and three letters. "my decals" has no
    // dot before its blank and ".dd " has only two letters, so both blanks stay; in "old.dd ds.tga
    // x" the cut comes after ".tga".
    const SCase cases[] = {
        {"decals/blood_DFF.dds ", "decals/blood_DFF.dds"},
        {"decals/blood_DFF.tga -bc1", "decals/blood_DFF.tga"},
        {"decals/blood_DFF.tga", "decals/blood_DFF.tga"},
        {"my decals/blood_DFF.tga", "my decals/blood_DFF.tga"},
        {"a.b.tga x", "a.b.tga"},
        {"old.dd ds.tga x", "old.dd ds.tga"},
    };
    for (const SCase& c : cases)
    {
        CLevelNodeDecal node(*DecalWithTexture(c.text), CLevelNodeDecal::kType);
        EXPECT_STREQ(node.GetTexture(), c.name) << c.text;
    }
    // The node keeps the .dds name it was given, but the decal replaces the ending: from the base
    // "decals/blood" it asks for _DFF.tga and _NMP.tga.
    CLevelNodeDecal dds(*DecalWithTexture("decals/blood_DFF.dds "), CLevelNodeDecal::kType);
    EXPECT_EQ(dds.GetTextureName(0), "decals/blood_DFF.tga") << "the decal loads the base name's textures";
    EXPECT_EQ(dds.GetTextureName(1), "decals/blood_NMP.tga");
}

TEST(LevelNodeDecalTest, ValuesReachTheDecalAndAreWrittenBack)
{
    // Only a texture is given, so the values below are the defaults. An absent size gives a link
    // scale of 0, whereas the projection scale falls back to 1 and the colour to half grey.
    CLevelNodeDecal bare(*DecalWithTexture("decals/crack_DFF.tga"), CLevelNodeDecal::kType);
    ASSERT_NE(bare.GetLink(), nullptr) << "made at construction";
    EXPECT_EQ(bare.GetOctree(), 0);
    EXPECT_EQ(bare.GetLinkScale(), 0.0f) << "no DECAL_SIZE";
    EXPECT_EQ(bare.ModulateColour(), Common::Vector4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(bare.GetProjectionScale(), 1.0f);
    EXPECT_FALSE(bare.IsGroundOnly());
    // The zero scale is written out explicitly, so reading the element back gives the same scale.
    std::unique_ptr<TiXmlElement> written(bare.WriteXml(Common::Vector3()));
    EXPECT_STREQ(written->FirstChildElement("DECAL_SIZE")->GetText(), "0.000000");

    // COLOR has three attributes only, so the fourth value of 1 must come from the decal's own
    // colour.
    CLevelNodeDecal node(
        *DecalWithTexture("decals/crack_DFF.tga",
                          "<Position X=\"300\" Y=\"100\" Z=\"0\"/>"
                          "<Orientation X=\"0\" Y=\"0\" Z=\"1\" W=\"0\"/><DECAL_SIZE>2.5</DECAL_SIZE>"
                          "<GROUND_ONLY>true</GROUND_ONLY><COLOR X=\"1\" Y=\"0.2\" Z=\"0.3\"/>"
                          "<ZSIZE>4</ZSIZE>"),
        CLevelNodeDecal::kType);
    // Held by reference across the move below, so the later position check also shows that the
    // node moves this link and does not replace it.
    const ZorRenderer::Link& link = *node.GetLink();
    EXPECT_EQ(link.GetScale(), 2.5f);
    EXPECT_EQ(link.GetPosition(), Common::FixedVector3::FromVector3({300.0f, 100.0f, 0.0f}));
    EXPECT_EQ(link.GetRotation(), Common::Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(node.IsGroundOnly());
    EXPECT_EQ(node.ModulateColour(), Common::Vector4(1.0f, 0.2f, 0.3f, 1.0f))
        << "the fourth value is the decal's";
    EXPECT_EQ(node.GetMaterialModulateColour(), Common::Vector4(1.0f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(node.GetMaterialProjectionScale(), 4.0f);

    written.reset(node.WriteXml(Common::Vector3()));
    const char* const order[] = {"TEXTURE_DFF", "DECAL_SIZE", "GROUND_ONLY", "COLOR", "ZSIZE"};
    // The walk starts at the texture and steps through the siblings, so these five elements must
    // follow each other directly in this order. The texture came last in the input, so the order
    // is the writer's own. The null check must stop the test before a missing sibling is used.
    const TiXmlElement* child = written->FirstChildElement("TEXTURE_DFF");
    for (const char* name : order)
    {
        ASSERT_NE(child, nullptr) << name;
        EXPECT_STREQ(child->Value(), name);
        child = child->NextSiblingElement();
    }
    EXPECT_STREQ(written->FirstChildElement("DECAL_SIZE")->GetText(), "2.500000");
    EXPECT_STREQ(written->FirstChildElement("GROUND_ONLY")->GetText(), "true");
    EXPECT_STREQ(written->FirstChildElement("COLOR")->Attribute("Y"), "0.200000");
    EXPECT_STREQ(written->FirstChildElement("ZSIZE")->GetText(), "4.000000");

    node.SetPosition({10.0f, 20.0f, 30.0f});
    EXPECT_EQ(link.GetPosition(), Common::FixedVector3::FromVector3({10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(node.GetPosition().y, 20.0f);

    // The nodes above were built directly; the clone is made by the level code, so the node types
    // are registered first.
    CLevelNodeFactory::RegisterLevelTypes();
    // The caller owns the clone. It is taken after the move, so its link must stand at (10, 20,
    // 30) and not at the position first loaded.
    std::unique_ptr<CLevelNode> made(CLevel::CloneLevelNode(node, 4));
    const auto* copy = dynamic_cast<const CLevelNodeDecal*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetTexture(), "decals/crack_DFF.tga");
    // The copy needs a link of its own, or moving one decal would move the other.
    EXPECT_NE(copy->GetLink(), node.GetLink());
    EXPECT_EQ(copy->GetLinkScale(), 2.5f);
    EXPECT_TRUE(copy->IsGroundOnly());
    EXPECT_EQ(copy->ModulateColour(), node.ModulateColour());
    EXPECT_EQ(copy->GetProjectionScale(), 4.0f);
    EXPECT_EQ(copy->GetLink()->GetPosition(), link.GetPosition());
    EXPECT_EQ(copy->GetOctree(), 0) << "level decals live in octree 0";
}
