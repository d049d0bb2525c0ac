// Property lists: ten entries in place then the heap, the one reference per non-orphan
// modifier through add, copy, remove and release, visits, activity, and modifiers that write
// through the commands they register.
#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace RenderTest
{
namespace
{
// Exercises the modifier list of a property: where it is stored, which references it holds, what a
// copy takes over, and how visits, activity and applying run through it. The fixture's helpers
// make simple modifiers and read a list back for comparison. Small modifier, layout and visitor
// classes further down count calls or give fixed answers, so that the tests can tell which object
// was asked and how often. Properties are given back with Release and the renderer, except where
// the destructor itself is under test.
class PropertyListTest : public DrawFixture
{
protected:
    ValueModifier* Constant(const char* name, float value)
    {
        return MakeModifier({{name, FORMAT_R32F, 0, FloatBytes({value})}});
    }
    // Returns the modifiers in list order as plain pointers; no references are taken, so the
    // counts the tests check are not disturbed.
    std::vector<PropertyModifier*> Modifiers(const Property& property) const
    {
        std::vector<PropertyModifier*> list;
        for (uint32_t i = 0; i < property.GetModifierCount(); ++i)
            list.push_back(property.GetModifier(i));
        return list;
    }
};

TEST_F(PropertyListTest, TheEleventhModifierMovesTheListToTheHeapForGood)
{
    std::vector<PropertyModifier*> added;
    Property property;
    for (int i = 0; i < 12; ++i)
    {
        added.push_back(Constant("A", float(i)));
        property.AddModifier(added.back());
        // For i = 9 the tenth entry still fits and the count is 10; from i = 10 on the marker
        // kOnHeap takes the place of a count.
        EXPECT_EQ(property.GetInPlaceCount(), i < 10 ? i + 1 : Property::kOnHeap) << i;
    }
    // The move to the heap must keep all entries and their order.
    EXPECT_EQ(Modifiers(property), added);
    for (int i = 0; i < 6; ++i)
    {
        // Removes entries 0, 2, 4, 6, 8 and 10. The list is down to six, which would fit in place
        // again, yet it stays on the heap. The removed modifiers remain usable below because
        // MakeModifier leaves a reference outside the property.
        property.RemoveModifier(added[size_t(i) * 2]);
        EXPECT_EQ(property.GetInPlaceCount(), Property::kOnHeap);
    }
    EXPECT_EQ(Modifiers(property),
              (std::vector<PropertyModifier*>{added[1], added[3], added[5], added[7], added[9], added[11]}));
    // Removing one in place keeps the order of the others.
    Property small;
    for (int i = 0; i < 3; ++i)
        small.AddModifier(added[size_t(i)]);
    small.RemoveModifier(added[1]);
    EXPECT_EQ(small.GetInPlaceCount(), 2);
    EXPECT_EQ(Modifiers(small), (std::vector<PropertyModifier*>{added[0], added[2]}));
    small.Release(m_renderer);
    property.Release(m_renderer);
}

TEST_F(PropertyListTest, EachPropertyHoldsOneReferencePerNonOrphanModifier)
{
    ValueModifier* shared = Constant("A", 1);
    ValueModifier* orphan = Constant("B", 2);
    // Set before the modifier is added, since the property takes no reference for an orphan and
    // the flag has to be known by then.
    orphan->SetOrphan(true);
    DrawGeometry* original = MakeDraw(nullptr, nullptr, {shared, orphan});
    // One reference from the draw's property and one from outside it. The orphan has only the
    // outside one.
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    EXPECT_EQ(orphan->GetReferenceCount(), 1);
    {
        Property copy;
        copy.CopyFrom(original->m_property);
        // The copy lists the orphan too; it just holds no reference to it.
        EXPECT_EQ(Modifiers(copy), Modifiers(original->m_property));
        EXPECT_EQ(shared->GetReferenceCount(), 3);
        EXPECT_EQ(orphan->GetReferenceCount(), 1);
        // Buffers are shared and counted, the device map is the copy's own.
        EXPECT_EQ(copy.GetConstantBuffer(), original->m_property.GetConstantBuffer());
        EXPECT_EQ(copy.GetConstantBuffer()->GetReferenceCount(), 2);
        EXPECT_NE(copy.GetDeviceMap(), nullptr);
        EXPECT_NE(copy.GetDeviceMap(), original->m_property.GetDeviceMap());
        copy.RemoveModifier(shared);
        // Removal has to mirror adding: dropping a reference for the orphan here would take away
        // one the property never held.
        copy.RemoveModifier(orphan);
        EXPECT_EQ(shared->GetReferenceCount(), 2);
        EXPECT_EQ(orphan->GetReferenceCount(), 1);
        // Added again so that Release has a reference to drop: the count goes from 2 to 3 and back
        // to 2.
        copy.AddModifier(shared);
        copy.Release(m_renderer);
        EXPECT_EQ(shared->GetReferenceCount(), 2);
        EXPECT_EQ(original->m_property.GetConstantBuffer()->GetReferenceCount(), 1);
    }
    {
        // Without buffers; a property without a device map is reported.
        Common::CAssertCapture asserts;
        Property bare;
        // The second argument leaves the buffers out of the copy. The modifiers still come across,
        // as the count of 3 shows below.
        bare.CopyFrom(original->m_property, true);
        EXPECT_TRUE(asserts.Contains(
            "InputLayoutMap should have been created by a RenderThread->CreateProperty call"));
        EXPECT_EQ(bare.GetConstantBuffer(), nullptr);
        EXPECT_EQ(bare.GetDeviceMap(), nullptr);
        // 2 plus the one from bare. It also shows that the earlier copy, released and then
        // destroyed, dropped its reference once and not twice.
        EXPECT_EQ(shared->GetReferenceCount(), 3);
    }
    // The destructor of a property drops its references as well.
    EXPECT_EQ(shared->GetReferenceCount(), 2);
}

TEST_F(PropertyListTest, CopiesTakeTheCachedStatesAndMarkTheTextureSet)
{
    ValueModifier* instanced = Constant("A", 1);
    instanced->m_instanced = true;
    Property original;
    original.AddModifier(instanced);
    original.SetUnique();
    original.SetMaterialPackKey(7);
    original.ClearStep(3);
    EXPECT_TRUE(original.IsInstanced());
    // Cleared on the original, so the set flag on the copy can only come from the copying.
    original.ClearTextureSetChanged();
    // The modifier now says otherwise, so the copy's answer must be the original's cached one and
    // not a new look at the modifiers.
    instanced->m_instanced = false;
    Property copy;
    copy.CopyFrom(original);
    EXPECT_TRUE(copy.IsInstanced());
    EXPECT_TRUE(copy.HasTextureSetChanged());
    EXPECT_TRUE(copy.IsUnique());
    EXPECT_EQ(copy.GetMaterialPackKey(), 7u);
    // Only step 3 was cleared; step 4 shows that the other steps are not lost with it.
    EXPECT_FALSE(copy.HasStep(3));
    EXPECT_TRUE(copy.HasStep(4));
    copy.Release(m_renderer);
    original.Release(m_renderer);
}

// A layout modifier whose activity the test sets.
class ActiveLayout : public ParticleSystemLayout
{
public:
    // True for a single value, so a test can tell whether the layout's answer was passed on or
    // replaced by a fixed one.
    bool IsActiveFor(uint32_t value) const override { return value == m_active; }
    uint32_t m_active = 5;
};

TEST_F(PropertyListTest, ActivityComesFromTheQuantityOrAParticleLayout)
{
    Property property;
    // A property without modifiers counts as active.
    EXPECT_TRUE(property.IsActiveFor(0));
    ValueModifier* instanced = MakeModifier({{"ROW", FORMAT_R32F, 0, FloatBytes({1}), true}});
    instanced->m_maxQuantity = 4;
    property.AddModifier(instanced);
    property.Init();
    EXPECT_EQ(property.GetQuantity(), 0u);
    // The quantity is 0 after Init and no particle layout is in the list, so nothing makes the
    // property active.
    EXPECT_FALSE(property.IsActiveFor(5));
    auto* layout = new ActiveLayout();
    property.AddModifier(layout);
    // The quantity is still 0; the layout's own answer for 5 is enough.
    EXPECT_TRUE(property.IsActiveFor(5));
    EXPECT_FALSE(property.IsActiveFor(6));
    // Only particle-system layouts are asked.
    struct Other : ValueModifier
    {
        Other() : ValueModifier({}) {}
        // Would make the property active for 6 if it were asked, so the false below shows that it
        // was not.
        bool IsActiveFor(uint32_t) const override { return true; }
    };
    auto* other = new Other();
    property.AddModifier(other);
    EXPECT_FALSE(property.IsActiveFor(6));
    property.Release(m_renderer);
}

// Counts the visits of modifiers and properties; modifiers answer as told.
class CountingVisitor : public PropertyVisitor
{
public:
    bool VisitProperty(Property&) override
    {
        ++m_properties;
        // Answers false on purpose: Accept on the empty property still returns true, so this
        // answer does not decide the result.
        return false;
    }
    // Counts first and compares after, so m_refuseAt is 1-based: 2 refuses the second modifier,
    // and -1 is never reached.
    bool VisitModifier(PropertyModifier&) override { return ++m_modifiers != m_refuseAt; }
    int m_properties = 0;
    int m_modifiers = 0;
    int m_refuseAt = -1;
};

TEST_F(PropertyListTest, AcceptVisitsThePropertyThenEveryModifier)
{
    Property property;
    CountingVisitor visitor;
    EXPECT_TRUE(property.Accept(visitor));
    EXPECT_EQ(visitor.m_properties, 1);
    for (int i = 0; i < 3; ++i)
        property.AddModifier(Constant("A", 1));
    visitor.m_refuseAt = 2;
    EXPECT_FALSE(property.Accept(visitor));
    // Every modifier is visited even after one refused.
    EXPECT_EQ(visitor.m_modifiers, 3);
    property.Release(m_renderer);
}

// Registers a copy command of its one float for each layout instead of writing.
class CommandModifier : public PropertyModifier
{
public:
    explicit CommandModifier(float value) : m_value(value) {}
    VORLUND_OBJECT_CLASS_ID("Test::CommandModifier")
    bool Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*) override
    {
        ++m_registrations;
        // Registers Write for the bytes of "C" in this block's layout. Apply writes nothing itself
        // and returns false; the registered command then supplies the value, in the same pass and
        // in later ones.
        CreateCommandLayout<CommandModifier>(block->layout, &CommandModifier::Write, 0, "C", 4, 0);
        return false;
    }
    void DeclareConstants(std::vector<InputElementDesc>& elements) override
    {
        // Puts "C" into the property's constants; the command is registered under the same name,
        // so the two must agree.
        elements.push_back(InputElementDesc::Make("C", FORMAT_R32F));
    }
    void Write(unsigned char* destination, uint32_t size, PropertyApplyContext&, uint32_t)
    {
        ++m_writes;
        // Never copies more than the 4 bytes of m_value, even into a larger destination.
        std::memcpy(destination, &m_value, std::min<uint32_t>(size, 4));
    }
    float m_value;
    int m_registrations = 0;
    int m_writes = 0;
};

TEST_F(PropertyListTest, CommandsRegisteredByApplyAreRunThenAndReused)
{
    auto* modifier = new CommandModifier(2.5f);
    // The test's own reference, given back at the end, so the property's Release does not end the
    // modifier's life.
    modifier->AddRef();
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, {modifier});
    Property& property = draw->m_property;
    Common::CAssertCapture asserts;
    EXPECT_EQ(m_renderer.ApplyProperty(&property, draw, nullptr, 0, nullptr, false, false, 0), 3u);
    float written = 0;
    std::memcpy(&written, property.GetConstantBuffer()->GetSystemData(), 4);
    EXPECT_EQ(written, 2.5f);
    // One Apply and one Write: the command ran in the pass that registered it.
    EXPECT_EQ(modifier->m_registrations, 1);
    EXPECT_EQ(modifier->m_writes, 1);
    modifier->m_value = 4.0f;
    // The changed value is announced with Touch and a new frame begun before the property is
    // applied again.
    modifier->Touch();
    NextFrame();
    m_renderer.ApplyProperty(&property, draw, nullptr, 0, nullptr, false, false, 0);
    std::memcpy(&written, property.GetConstantBuffer()->GetSystemData(), 4);
    EXPECT_EQ(written, 4.0f);
    // The second pass ran the stored command without calling Apply again, so only the writes went
    // up.
    EXPECT_EQ(modifier->m_registrations, 1);
    EXPECT_EQ(modifier->m_writes, 2);
    EXPECT_EQ(asserts.Count(), 0u);
    property.Release(m_renderer);
    modifier->Release();
}

TEST_F(PropertyListTest, ModifiersPastTheSixteenthAreAppliedByMapLookup)
{
    std::vector<CommandModifier*> modifiers;
    std::vector<PropertyModifier*> list;
    // Eighteen modifiers, two more than the cache has rows for, all writing the same constant "C".
    for (int i = 0; i < 18; ++i)
    {
        modifiers.push_back(new CommandModifier(float(i)));
        list.push_back(modifiers.back());
    }
    DrawGeometry* draw = MakeDraw(nullptr, nullptr, list);
    Property& property = draw->m_property;
    m_renderer.ApplyProperty(&property, draw, nullptr, 0, nullptr, false, false, 0);
    // Later modifiers write over earlier ones.
    float written = 0;
    std::memcpy(&written, property.GetConstantBuffer()->GetSystemData(), 4);
    // The last modifier has the value 17, so finding it here shows that the two outside the cache
    // ran too, and in order.
    EXPECT_EQ(written, 17.0f);
    for (CommandModifier* modifier : modifiers)
        EXPECT_EQ(modifier->m_writes, 1);
    // A context built by hand, because the one used inside ApplyProperty is not available for
    // inspection.
    PropertyApplyContext context;
    PropertyBufferBlock block{property.GetConstantBuffer(), property.GetConstantLayout(),
                              property.GetConstantBuffer()->GetSystemData(), 4};
    context.blocks[0] = &block;
    property.Apply(context, false, false, 0);
    // The cache holds the arrays of the first sixteen; the others were looked up.
    EXPECT_EQ(context.cache[15][0], modifiers[15]->FindCommands(block.layout));
    // The index is left at the last modifier, counted from 0.
    EXPECT_EQ(context.modifier, 17);
    // One write from ApplyProperty and one from the direct Apply.
    EXPECT_EQ(modifiers[17]->m_writes, 2);
    property.Release(m_renderer);
}
} // namespace
} // namespace RenderTest
