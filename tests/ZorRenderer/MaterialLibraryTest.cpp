// The material library: materials by name and key, packs of keys, their application to
// properties, the references it holds, and the one library of a render thread.
#include <gtest/gtest.h>

#include "Support/AssertCapture.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/RenderThread.h"

namespace
{
using namespace ZorRenderer;

// A material the test holds one reference on.
Material* Held()
{
    auto* material = new Material();
    // A new material starts uncounted, so this makes the count 1, the base for the expectations
    // below.
    material->AddRef();
    return material;
}

// Lists the modifiers in the property's own order, which the pack test compares.
std::vector<PropertyModifier*> Modifiers(const Property& property)
{
    std::vector<PropertyModifier*> list;
    for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
        list.push_back(property.GetModifier(i));
    return list;
}

TEST(MaterialLibraryTest, ASecondMaterialUnderANameReplacesTheFirst)
{
    Material* first = Held();
    Material* second = Held();
    {
        // Scoped so that the library's destruction, and the counts it gives back, can be checked
        // afterwards.
        MaterialLibrary library;
        library.AddMaterial("Stone", first);
        EXPECT_EQ(first->GetReferenceCount(), 2);
        library.AddMaterial("Stone", second);
        // Replacing gives back the library's count on the first material at once.
        EXPECT_EQ(first->GetReferenceCount(), 1);
        EXPECT_EQ(second->GetReferenceCount(), 2);
        EXPECT_EQ(library.GetMaterial("Stone"), second);
        EXPECT_EQ(library.GetMaterialCount(), 1);
        const uint32_t key = MaterialLibrary::GetKey("Stone");
        // Adding a material also makes a pack under its own key that contains just itself.
        // Replacing the material does not list the key twice.
        const Common::TArray<uint32_t> pack = library.GetPack(key);
        ASSERT_EQ(pack.Count(), 1);
        EXPECT_EQ(pack[0], key);
        EXPECT_EQ(library.GetName(key), "Stone");
    }
    // The library's references go with it.
    EXPECT_EQ(second->GetReferenceCount(), 1);
    first->Release();
    second->Release();
}

// The pack is filled with a known key, an unknown one, a second known one and a repeat, then
// applied to an empty property.
TEST(MaterialLibraryTest, PacksAddTheirMaterialsInOrderAndPassOverMissingKeys)
{
    Material* stone = Held();
    Material* moss = Held();
    MaterialLibrary library;
    library.AddMaterial("Stone", stone);
    library.AddMaterial("Moss", moss);
    const uint32_t pack = MaterialLibrary::GetKey("Wall");
    library.AddToPack(pack, MaterialLibrary::GetKey("Moss"));
    library.AddToPack(pack, 0x1234);
    library.AddToPack(pack, MaterialLibrary::GetKey("Stone"));
    library.AddToPack(pack, MaterialLibrary::GetKey("Moss"));
    // Four additions leave three entries: the second Moss is ignored, while the unknown key is
    // kept and only reported when the pack is applied.
    EXPECT_EQ(library.GetPack(pack).Count(), 3);
    Property property;
    Common::CAssertCapture asserts;
    // Still succeeds with a key missing, because the pack itself exists.
    EXPECT_TRUE(library.ApplyPackByName("Wall", &property));
    EXPECT_TRUE(asserts.Contains("Wrong keys int the material packs.  "));
    // The order is that of the pack, not the order in which the materials were added to the
    // library.
    EXPECT_EQ(Modifiers(property), (std::vector<PropertyModifier*>{moss, stone}));
    // One count each for the test, the library and the property.
    EXPECT_EQ(stone->GetReferenceCount(), 3);
    // An unknown pack changes nothing.
    EXPECT_FALSE(library.ApplyPack(0xBADu, &property));
    EXPECT_EQ(property.GetModifierCount(), 2u);
    // A null name is the key 0.
    EXPECT_EQ(MaterialLibrary::GetKey(nullptr), 0u);
    EXPECT_EQ(library.GetMaterial(nullptr), nullptr);
    // Key 0 is an ordinary slot, so a material stored there answers to a null name. Stone is now
    // in the library under two keys.
    library.AddMaterialByKey(0, stone);
    EXPECT_EQ(library.GetMaterial(nullptr), stone);
    library.Clear();
    EXPECT_EQ(library.GetMaterialCount(), 0);
    // Both library entries have given back their counts; the test's and the property's remain.
    EXPECT_EQ(stone->GetReferenceCount(), 2);
    // Clearing removes the packs as well as the materials.
    EXPECT_FALSE(library.ApplyPackByName("Wall", &property));
    property.RemoveModifier(stone);
    property.RemoveModifier(moss);
    stone->Release();
    moss->Release();
}

// The assertion only reports: the orphan is stored and can be found like any other material.
TEST(MaterialLibraryTest, OrphansAreReportedAndAddedAllTheSame)
{
    Material* orphan = Held();
    orphan->SetOrphan(true);
    MaterialLibrary library;
    Common::CAssertCapture asserts;
    library.AddMaterial("Lost", orphan);
    EXPECT_TRUE(asserts.Contains("Orphan PropertyModifier shouldn't be added to MaterialLibrary"));
    EXPECT_EQ(library.GetMaterial("Lost"), orphan);
    // The library lets go first, which leaves the test's count as the one released last.
    library.Clear();
    orphan->Release();
}

// Before the library exists, adding a material does nothing and takes no count. A second creation
// is reported and returns the first library, so pointers already handed out stay valid.
TEST(MaterialLibraryTest, TheRenderThreadMakesItsLibraryOnce)
{
    RenderThread thread;
    Material* material = Held();
    EXPECT_EQ(thread.GetMaterialLibrary(), nullptr);
    // Without a library a material is not kept.
    thread.AddMaterial("Stone", material);
    EXPECT_EQ(material->GetReferenceCount(), 1);
    MaterialLibrary* library = thread.CreateMaterialLibrary();
    ASSERT_NE(library, nullptr);
    Common::CAssertCapture asserts;
    EXPECT_EQ(thread.CreateMaterialLibrary(), library);
    EXPECT_TRUE(asserts.Contains("Material library already exist !"));
    EXPECT_EQ(thread.GetMaterialLibrary(), library);
    thread.AddMaterial("Stone", material);
    EXPECT_EQ(library->GetMaterial("Stone"), material);
    // The library still holds its own count on the material until the thread goes.
    material->Release();
}
} // namespace
