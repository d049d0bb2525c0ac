// Property modifiers: class ids and the class registry, aligned storage, command layouts and
// their lists, the apply context's cache, visits, and the command map a modifier frees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/Serialization/ClassFactory.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/CTrailModifier.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/EngineTypeRegistrar.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LineDrawer.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/ParticleSystem.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/SharedCameraMod.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/TimeModifier.h"
#include "ZorRenderer/UserInstanced.h"

namespace
{
using namespace ZorRenderer;
using namespace Platform::Gpu;

// Writes a float pattern through its commands: each command fills its destination with the
// user value, at most the size it is given.
class PatternModifier : public PropertyModifier
{
public:
    // Gives the class the name its id is made from; without it GetClassId answers 0 and asserts,
    // and the class could not be registered under an id of its own.
    VORLUND_OBJECT_CLASS_ID("Test::PatternModifier")
    void DeclareConstants(std::vector<InputElementDesc>&) override {}
    // Only the low byte of the user value is used, repeated over the whole size, so each byte of a
    // block tells whether a command reached it and which one.
    void Write(unsigned char* destination, uint32_t size, PropertyApplyContext&, uint32_t userValue)
    {
        ++m_writes;
        std::memset(destination, int(userValue & 0xFF), size);
    }
    int m_writes = 0;
};

// Gets the layout for a list of elements from the shared tree. The list is copied into a vector to
// have one array to pass; the tests do not free the layout.
InputLayout* Layout(std::initializer_list<InputElementDesc> elements)
{
    const std::vector<InputElementDesc> list(elements);
    return InputLayoutTree::GetInstance().GetLayout(list.data(), uint32_t(list.size()));
}

bool IsAligned(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer) % 16 == 0;
}

TEST(PropertyModifierTest, ClassIdsAreTheCrcOfTheFullClassName)
{
    EXPECT_EQ(Camera::StaticClassId(), 0xA098565Fu);
    EXPECT_EQ(Material::StaticClassId(), 0xF9506071u);
    EXPECT_EQ(TextureHolder::StaticClassId(), 0xCC9935D7u);
    EXPECT_EQ(TimeModifier::StaticClassId(), 0x6CD9E589u);
    // The id asked of an object through the virtual call has to match the static one.
    EXPECT_EQ(Camera().GetClassId(), 0xA098565Fu);
    EXPECT_EQ(Hierarchy::StaticClassId(), Common::MakeClassId("ZorRenderer::Hierarchy"));
    // In place before GetClassId is called, so that the expected assert is captured.
    Common::CAssertCapture asserts;
    struct Nameless : PropertyModifier
    {
    };
    Nameless nameless;
    // A class without an id is reported but still gets an answer, 0.
    EXPECT_EQ(nameless.GetClassId(), 0u);
    EXPECT_TRUE(asserts.Contains("You forgot to specify CLASS_ID for your virtual class"));
}

TEST(PropertyModifierTest, TheRegistrarRegistersTheEngineTypesWithAlignedCreators)
{
    // Called before the registry is queried, since the ids below are registered through it.
    GetEngineTypeRegistrar();
    ClassFactory& registry = GetTypeFactoryRegistry();
    // The accessor and the class's own singleton must be the same registry, or types registered
    // through one would be missing from the other.
    EXPECT_EQ(&registry, &ClassFactory::GetInstance());
    for (const uint32_t id :
         {Camera::StaticClassId(), Hierarchy::StaticClassId(), ParticleSystem::StaticClassId(),
          UserInstanced::StaticClassId(), ParticleSystemLayout::StaticClassId(), LineDrawer::StaticClassId(),
          SharedCameraMod::StaticClassId()})
    {
        SCOPED_TRACE(id);
        ASSERT_TRUE(registry.IsRegistered(id));
        // A count of -1 asks for a single object, not an array. Destroy has to be given the same
        // count.
        BaseObject* one = registry.Create(id, -1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->GetClassId(), id);
        EXPECT_TRUE(IsAligned(one));
        registry.Destroy(id, one, -1);
    }
    // Cast to Camera so that indexing steps by the size of a Camera; through BaseObject the second
    // element would be looked for at the wrong address.
    auto* three = static_cast<Camera*>(registry.Create(Camera::StaticClassId(), 3));
    ASSERT_NE(three, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        // Elements after the first are aligned only if the object's size is a multiple of 16 as
        // well.
        EXPECT_TRUE(IsAligned(&three[i]));
        // Created objects start without references, so here they are ended by Destroy with the
        // count and not by Release.
        EXPECT_EQ(three[i].GetReferenceCount(), 0);
        EXPECT_EQ(three[i].GetClassId(), Camera::StaticClassId());
    }
    registry.Destroy(Camera::StaticClassId(), three, 3);
}

TEST(PropertyModifierTest, TheMaterialTrailAndChildListCreatorsMakeAlignedObjects)
{
    EXPECT_EQ(CTrailModifier::StaticClassId(), Common::MakeClassId("ZorRenderer::CTrailModifier"));
    // The child list is known by its bare name.
    EXPECT_EQ(CHavokChildListModifier::StaticClassId(), Common::MakeClassId("CHavokChildListModifier"));
    const struct
    {
        ObjectCreator create;
        ObjectDestroyer destroy;
        uint32_t id;
    } creators[] = {
        {&Material::Create, &DestroyObjects<Material>, Material::StaticClassId()},
        {&CTrailModifier::Create, &DestroyObjects<CTrailModifier>, CTrailModifier::StaticClassId()},
        {&CHavokChildListModifier::Create, &DestroyObjects<CHavokChildListModifier>,
         CHavokChildListModifier::StaticClassId()},
    };
    for (const auto& c : creators)
    {
        SCOPED_TRACE(c.id);
        BaseObject* one = c.create(-1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->GetClassId(), c.id);
        EXPECT_TRUE(IsAligned(one));
        c.destroy(one, -1);
        BaseObject* three = c.create(3);
        ASSERT_NE(three, nullptr);
        EXPECT_TRUE(IsAligned(three));
        EXPECT_EQ(three->GetClassId(), c.id);
        // The count matches the one given to create: 3 for the array, as -1 was for the single
        // object.
        c.destroy(three, 3);
    }
}

TEST(PropertyModifierTest, AnIdRegisteredTwiceKeepsTheLastCreator)
{
    ClassFactory& registry = GetTypeFactoryRegistry();
    const uint32_t id = PatternModifier::StaticClassId();
    const int before = registry.GetCount();
    // Registers the wrong creator under this id first, so that the second registration has
    // something to replace.
    registry.Register(id, &CreateObjects<Camera>, &DestroyObjects<Camera>);
    registry.Register<PatternModifier>();
    // Two registrations of one id add a single entry.
    EXPECT_EQ(registry.GetCount(), before + 1);
    BaseObject* made = registry.Create(id, -1);
    // The cast fails for a Camera, so it shows which of the two creators was kept.
    EXPECT_NE(dynamic_cast<PatternModifier*>(made), nullptr);
    registry.Destroy(id, made, -1);
    // The registry is shared by the whole process; removing the test's id keeps it from reaching
    // other tests.
    registry.Unregister(id);
    EXPECT_FALSE(registry.IsRegistered(id));
}

TEST(PropertyModifierTest, TheLastReleaseDestroysAnOrphanToo)
{
    struct Counted : PropertyModifier
    {
        explicit Counted(int& destroyed) : m_destroyed(destroyed) {}
        ~Counted() override { ++m_destroyed; }
        // The counter lives in the test, because it is read after the object is gone.
        int& m_destroyed;
    };
    int destroyed = 0;
    auto* modifier = new Counted(destroyed);
    EXPECT_TRUE(IsAligned(modifier));
    // Being an orphan changes what a property does with its references, not what the last Release
    // does.
    modifier->SetOrphan(true);
    modifier->AddRef();
    modifier->AddRef();
    // Release answers with the references left: 2 - 1 = 1 keeps the object, 0 destroys it.
    EXPECT_EQ(modifier->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(modifier->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

// One table: what CreateCommandLayout adds, answers and writes for a names list.
TEST(PropertyModifierTest, CommandLayoutsFollowTheRunOfNames)
{
    // A takes bytes 0 to 15, B 16 to 19, C 20 to 27 and D 28 to 31. B and C touch, so together
    // they make one run of 12 bytes from 16; between A and C lie the 4 bytes of B, which breaks
    // the run.
    InputLayout* layout =
        Layout({InputElementDesc::Make("A", FORMAT_A32B32G32R32F), InputElementDesc::Make("B", FORMAT_R32F),
                InputElementDesc::Make("C", FORMAT_G32R32F), InputElementDesc::Make("D", FORMAT_R32F)});
    ASSERT_EQ(layout->GetSize(), 32u);
    const struct
    {
        const char* names;
        // The size asked for, which may differ from the run's. In the fourth case 20 is asked of a
        // run of 12: the call answers false and asserts, but still adds a command cut to the 12
        // bytes.
        uint32_t size;
        // What CreateCommandLayout returns. It is true for broken or empty runs too, so it does
        // not tell whether a command was added.
        bool answer;
        uint32_t commands;
        bool asserted;
        // Bytes written: [first, end).
        uint32_t first;
        uint32_t end;
    } cases[] = {
        {"B|C", 12, true, 1, false, 16, 28},  // adjacent
        {"A|C", 24, true, 0, false, 0, 0},    // apart
        {"", 4, true, 0, false, 0, 0},        // empty
        {"B|C", 20, false, 1, true, 16, 28},  // larger than the run: nothing past it
        {"B|Z", 4, true, 0, false, 0, 0},     // an unknown name breaks the run
        {nullptr, 32, true, 1, false, 0, 32}, // no names: the whole layout
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names ? c.names : "(none)");
        // A new modifier for each case, so that no commands of an earlier one are left in its map.
        auto* modifier = new PatternModifier();
        modifier->AddRef();
        Common::CAssertCapture asserts;
        EXPECT_EQ(modifier->CreateCommandLayout<PatternModifier>(layout, &PatternModifier::Write, 0, c.names,
                                                                 c.size, 0xAB),
                  c.answer);
        EXPECT_EQ(asserts.Contains("BufferCommand size are different from Property InputLayout !"),
                  c.asserted);
        BufferCommandArray* commands = modifier->FindCommands(layout);
        // Even a case that adds no command leaves an array for the layout, which is then empty.
        ASSERT_NE(commands, nullptr);
        EXPECT_EQ(commands->GetCount(), c.commands);
        // 16 bytes larger than the layout, so that a write past its end is seen as well.
        std::vector<unsigned char> block(48, 0);
        PropertyApplyContext context;
        // An empty array also counts as applied; the answer is false only when the layout has no
        // array, as the cache test below shows.
        EXPECT_TRUE(modifier->ApplyCommands(layout, block.data(), context, 0));
        for (uint32_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(block[i], i >= c.first && i < c.end ? 0xAB : 0) << i;
        modifier->Release();
    }
}

TEST(PropertyModifierTest, CommandListsMoveToTheHeapAtTheFifth)
{
    InputLayout* layout = Layout({InputElementDesc::Make("A", FORMAT_R32F)});
    auto* modifier = new PatternModifier();
    modifier->AddRef();
    // The user value is the command's position, so both the order and the contents can be checked
    // after the move.
    for (uint32_t i = 0; i < 6; ++i)
        modifier->CreateCommandLayout<PatternModifier>(layout, &PatternModifier::Write, 0, "A", 4, i);
    // The lookup returns the base type. The cast is valid because the array was made by
    // CreateCommandLayout for this same class.
    const auto* commands =
        static_cast<const BufferCommandArrayT<PatternModifier>*>(modifier->FindCommands(layout));
    ASSERT_NE(commands, nullptr);
    EXPECT_TRUE(commands->GetList().IsOnHeap());
    ASSERT_EQ(commands->GetCount(), 6u);
    // The first four were stored in place and moved at the fifth; their values must have come
    // along.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(commands->GetList().Data()[i].userValue, i);
    // In order: the last command's value stays.
    unsigned char value[4] = {};
    PropertyApplyContext context;
    modifier->ApplyCommands(layout, value, context, 0);
    // All six write the same 4 bytes, so the value of the last one, 5, is what remains.
    EXPECT_EQ(value[3], 5);
    EXPECT_EQ(modifier->m_writes, 6);

    // The list alone, to pin down the exact boundary: four entries stay in place and the fifth
    // moves them.
    BufferCommandList<int> list;
    for (int i = 0; i < 4; ++i)
        list.Append(i);
    EXPECT_FALSE(list.IsOnHeap());
    list.Append(4);
    EXPECT_TRUE(list.IsOnHeap());
    EXPECT_EQ(list.Count(), 5u);
    EXPECT_EQ(list.Data()[4], 4);
    modifier->Release();
}

TEST(PropertyModifierTest, TheContextCachesCommandsOfTheFirstSixteenModifiers)
{
    InputLayout* layout = Layout({InputElementDesc::Make("A", FORMAT_R32F)});
    unsigned char value[4] = {};
    // One index inside the cache and the first one beyond it, as the rows run from 0 to 15.
    for (const int32_t index : {3, 16})
    {
        SCOPED_TRACE(index);
        auto* modifier = new PatternModifier();
        modifier->AddRef();
        PropertyApplyContext context;
        context.modifier = index;
        // No commands exist for the layout yet. This miss must not be remembered in the context,
        // or the same call would fail after the command is added.
        EXPECT_FALSE(modifier->ApplyCommands(layout, value, context, 1));
        modifier->CreateCommandLayout<PatternModifier>(layout, &PatternModifier::Write, 0, "A", 4, 7);
        EXPECT_TRUE(modifier->ApplyCommands(layout, value, context, 1));
        EXPECT_EQ(value[0], 7);
        if (index < 16)
            EXPECT_EQ(context.cache[index][1], modifier->FindCommands(layout));
        else
            for (const auto& row : context.cache)
                for (BufferCommandArray* cached : row)
                    EXPECT_EQ(cached, nullptr);
        // A modifier marked as supplying nothing is passed over.
        context.cache[3][1] = PropertyApplyContext::Declined();
        // Set for both rounds, so that the marked row is the one consulted even when the loop
        // started with 16.
        context.modifier = 3;
        // Cleared first, because the 7 from the earlier call would look like a new write.
        value[0] = 0;
        // Declined answers true, like a success, though the commands exist and are not run.
        EXPECT_TRUE(modifier->ApplyCommands(layout, value, context, 1));
        EXPECT_EQ(value[0], 0);
        modifier->Release();
    }
}

TEST(PropertyModifierTest, TheCommandMapGoesBackToItsPoolWithTheModifier)
{
    // Different names give two layouts, so that one modifier needs two entries in its map.
    InputLayout* first = Layout({InputElementDesc::Make("A", FORMAT_R32F)});
    InputLayout* second = Layout({InputElementDesc::Make("B", FORMAT_R32F)});
    // The pools are shared with whatever else is alive in the process, so the checks compare with
    // these counts and not with 0.
    const size_t maps = InputLayoutMap::GetMapsInUse();
    const size_t data = InputLayoutMap::GetDataInUse();
    auto* modifier = new PatternModifier();
    modifier->AddRef();
    modifier->CreateCommandLayout<PatternModifier>(first, &PatternModifier::Write, 0, "A", 4, 0);
    modifier->CreateCommandLayout<PatternModifier>(second, &PatternModifier::Write, 0, "B", 4, 0);
    // One map for the modifier, and in it one data entry for each of the two layouts.
    EXPECT_EQ(InputLayoutMap::GetMapsInUse(), maps + 1);
    EXPECT_EQ(InputLayoutMap::GetDataInUse(), data + 2);
    // The only reference: the modifier is destroyed, and the map and both entries go back.
    modifier->Release();
    EXPECT_EQ(InputLayoutMap::GetMapsInUse(), maps);
    EXPECT_EQ(InputLayoutMap::GetDataInUse(), data);
}

// Records which visit ran.
class RecordingVisitor : public PropertyVisitor
{
public:
    bool VisitCamera(Camera&) override { return Note("camera"); }
    bool VisitHierarchy(Hierarchy&) override { return Note("hierarchy"); }
    bool VisitParticleSystem(ParticleSystem&) override { return Note("particles"); }
    bool VisitParticleSystemLayout(ParticleSystemLayout&) override { return Note("layout"); }
    bool VisitUserInstanced(UserInstanced&) override { return Note("instanced"); }
    bool VisitLineDrawer(LineDrawer&) override { return Note("lines"); }
    bool VisitModifier(PropertyModifier&) override { return Note("other"); }
    bool VisitTrail(CTrailModifier&) override { return Note("trail"); }
    std::vector<std::string> m_visits;

private:
    bool Note(const char* name)
    {
        m_visits.push_back(name);
        // Answers true for the first, third and later odd visits and false for those between, so
        // an Accept that returned a fixed answer would be noticed.
        return m_visits.size() % 2 == 1;
    }
};

TEST(PropertyModifierTest, EachClassAcceptsThroughItsOwnVisit)
{
    Camera camera;
    Hierarchy hierarchy;
    ParticleSystem particles;
    ParticleSystemLayout layout;
    UserInstanced instanced;
    LineDrawer lines;
    PatternModifier other;
    CTrailModifier trail;
    CHavokChildListModifier children;
    RecordingVisitor visitor;
    // The order fixes the expected lists below. The modifiers are locals, so the pointers carry no
    // references.
    const std::vector<PropertyModifier*> modifiers = {&camera, &hierarchy, &particles, &layout,  &instanced,
                                                      &lines,  &other,     &trail,     &children};
    std::vector<bool> answers;
    for (PropertyModifier* modifier : modifiers)
        answers.push_back(modifier->Accept(visitor));
    // The child list has no visit of its own here and ends up in VisitModifier, as the test's own
    // class does.
    EXPECT_EQ(visitor.m_visits, (std::vector<std::string>{"camera", "hierarchy", "particles", "layout",
                                                          "instanced", "lines", "other", "trail", "other"}));
    // Nine visits, starting and ending with true: each Accept has passed on the answer of its own
    // visit.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, true, false, true, false, true}));
    // The defaults answer true and wait for nothing.
    PropertyVisitor plain;
    EXPECT_TRUE(camera.Accept(plain));
    EXPECT_EQ(plain.GetRemainingTime(), 0.0f);
    EXPECT_TRUE(other.Notify(nullptr));
    // Without an override a modifier does not report itself active.
    EXPECT_FALSE(other.IsActiveFor(1));
}
} // namespace
