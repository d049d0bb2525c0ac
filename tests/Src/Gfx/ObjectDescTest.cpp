// Render-object descriptions and the object's small rules: the defaults and the name, the copy
// that keeps or takes the bounds by their mode, the trail planes' subdivision counts, the hit
// order; and objects without a world: the loading list, animations before a skeleton, the yaw
// and the rays that miss an object without nodes; the debug shapes' vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Src/Gfx/Object.h"
#include "Src/Gfx/SharedGeometry.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/CTrailModifier.h"

using namespace Gnar::Gfx;

// Checks description objects as plain data, then objects and debug geometry built straight from
// them, with no renderer, world or frame loop. The tests need no fixture and can run in any order.
// The one state they share is the process-wide loading list, so the test that uses it compares
// with the count it found at its start.
TEST(ObjectDescTest, TheDefaultsAndTheNameUpTo255Characters)
{
    const CObjectDesc desc;
    EXPECT_STREQ(desc.m_szName, "undefined");
    EXPECT_STREQ(desc.m_szModelFile, "");
    EXPECT_STREQ(desc.m_szSkeletonFile, "");
    EXPECT_EQ(desc.m_iKind, CObjectDesc::KIND_MODEL);
    EXPECT_EQ(desc.m_iColorPreset, 0);
    EXPECT_EQ(desc.m_fShapeRadius, 0.5f);
    EXPECT_EQ(desc.m_fRadiusMultiplier, 1.0f);
    // Copied into a vector so that all six numbers are compared, and printed on failure, at once.
    EXPECT_EQ(std::vector<float>(desc.m_afBounds, desc.m_afBounds + 6),
              (std::vector<float>{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(desc.m_iBoundsMode, CObjectDesc::BOUNDS_NONE);
    EXPECT_TRUE(desc.m_bVisibleWhenAttached);
    EXPECT_FALSE(desc.m_bAnimated || desc.m_bArmyPainter || desc.m_bAttachable || desc.m_bPropsPainter ||
                 desc.m_bTeamPainter || desc.m_bBoneUpdate || desc.m_bRadiusFlag || desc.m_bNamePrefix);
    EXPECT_EQ(desc.m_fRadiusFactor, 1.5f);
    EXPECT_EQ(desc.m_pShaderOverride, nullptr);
    EXPECT_EQ(desc.m_pParent, nullptr);
    EXPECT_EQ(desc.m_ppExtraModifiers, nullptr);
    EXPECT_EQ(desc.m_iOctree, 0);
    EXPECT_EQ(desc.m_paintColor.x + desc.m_paintColor.y + desc.m_paintColor.z, 0.0f);

    const std::string longName(300, 'n');
    // 300 characters are cut to 255, which leaves room for the terminator in a 256-byte array.
    EXPECT_EQ(std::string(CObjectDesc(longName.c_str()).m_szName), std::string(255, 'n'));
    // A null name gives an empty string, not the "undefined" of the default constructor.
    EXPECT_STREQ(CObjectDesc(nullptr).m_szName, "");
    CObjectDesc bones;
    bones.SetAttachBone1("weapon_01_with_a_name_longer_than_thirty_one");
    bones.SetAttachBone2(nullptr);
    // Bone names are cut to 31 characters. The setters for attach bones fill the trail bone
    // fields, and null clears the field.
    EXPECT_STREQ(bones.m_szTrailBone1, "weapon_01_with_a_name_longer_th");
    EXPECT_STREQ(bones.m_szTrailBone2, "");
}

TEST(ObjectDescTest, ACopyTakesTheBoundsOnlyWhenGivenAndAnyOtherModeCopiesAsGiven)
{
    const struct
    {
        // Each row is the source's mode, the mode its copy gets, and whether the bounds come
        // along. Modes 0 and 2 are kept but leave the default bounds; the rest, even -4, turn into
        // 1 and take them.
        int32_t mode;
        int32_t copied;
        bool bounds;
    } cases[] = {{0, 0, false}, {1, 1, true}, {2, 2, false}, {3, 1, true}, {-4, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CObjectDesc source("source");
        source.m_iBoundsMode = c.mode;
        // 7 is far from the default of 0.5 either way, so it shows at once which bounds the copy
        // has.
        std::fill(std::begin(source.m_afBounds), std::end(source.m_afBounds), 7.0f);
        source.m_iKind = CObjectDesc::KIND_BOUNDS_BOX;
        source.m_fShapeRadius = 3.0f;
        CObjectDesc::SetBone(source.m_szAttachBone, "head");
        source.m_iOctree = 5;

        const CObjectDesc copied(source);
        // Starts with another name, so the test sees that assignment replaces what was there. Copy
        // constructor and assignment must follow the same rule.
        CObjectDesc assigned("other");
        assigned = source;
        // The cast gives both pointers the same type, which the braced list needs.
        for (const CObjectDesc* desc : {&copied, static_cast<const CObjectDesc*>(&assigned)})
        {
            EXPECT_EQ(desc->m_iBoundsMode, c.copied);
            EXPECT_EQ(desc->m_afBounds[0], c.bounds ? 7.0f : -0.5f);
            EXPECT_EQ(desc->m_afBounds[5], c.bounds ? 7.0f : 0.5f);
            EXPECT_STREQ(desc->m_szName, "source");
            EXPECT_EQ(desc->m_iKind, CObjectDesc::KIND_BOUNDS_BOX);
            EXPECT_EQ(desc->m_fShapeRadius, 3.0f);
            EXPECT_STREQ(desc->m_szAttachBone, "head");
            EXPECT_EQ(desc->m_iOctree, 5);
        }
    }
}

// The larger root of the equation counts. For 18 vertices and 0 elements, g*g - 19g + 18 = 0 has
// the roots 1 and 18, giving 18; for 20 vertices the roots are 1 and 20, and 20 is past the limit,
// giving 19. For 10 and 40 the larger root is about -1.3, cut to -1, which as an unsigned number
// is past the limit too.
TEST(ObjectDescTest, TrailPlanesGiveTheirSubdivisionsAndNineteenPastEighteen)
{
    // A plane of g subdivisions has v vertices drawn with c elements where g*g + f*g + v = 0,
    // f = c/2 - v - 1.
    const struct
    {
        uint32_t vertices;
        uint32_t elements;
        uint32_t count;
    } cases[] = {
        {4, 2, 2},       // f = -4: g = 2
        {18, 0, 18},     // f = -19: g = 18, the most kept
        {18, 1, 18},     // c/2 truncates
        {20, 0, 19},     // f = -21: g = 20, past 18
        {10, 40, 19},    // f = 9: g = -1, huge taken as unsigned
        {0, 100, 0},     // no vertices
        {1000, 100, 19}, // far past
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        EXPECT_EQ(TrailSubdivisionCount(c.vertices, c.elements), c.count);
    }
}

TEST(ObjectDescTest, HitsSortFarthestFirst)
{
    std::vector<Common::HitResult> hits{{true, 3.0f}, {true, 10.0f}, {true, 1.0f}};
    std::sort(hits.begin(), hits.end(), CompareHitDistance);
    EXPECT_EQ(hits[0].distance, 10.0f);
    EXPECT_EQ(hits[2].distance, 1.0f);
    // Equal distances must compare false both ways: std::sort requires a strict order and may
    // misbehave without one.
    EXPECT_FALSE(CompareHitDistance({true, 2.0f}, {true, 2.0f}));
}

TEST(ObjectDescTest, WithoutAWorldObjectsLoadAtOnceAndTheLoadingListStaysWhole)
{
    // In place before the first object is made, so a complaint about the list at any point of the
    // test is seen by the last check.
    Common::CAssertCapture asserts;
    const size_t before = CountLoadingObjects();
    auto plain = CObject::Create(CObjectDesc());
    EXPECT_TRUE(plain->IsLoaded()) << "a link of its own is ready at once";
    EXPECT_FALSE(plain->IsLoading());
    EXPECT_EQ(CountLoadingObjects(), before);

    // Animated ones wait for a skeleton no render thread loads: they stay in the list.
    std::vector<std::unique_ptr<CObject>> waiting;
    for (int i = 0; i < 3; ++i)
    {
        CObjectDesc desc;
        // A different skeleton name for each object, so they do not share one.
        std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "anims/never_%d", i);
        desc.m_bAnimated = true;
        waiting.push_back(CObject::Create(desc));
        EXPECT_TRUE(waiting.back()->IsLoading());
        EXPECT_FALSE(waiting.back()->IsLoaded());
    }
    EXPECT_EQ(CountLoadingObjects(), before + 3);
    EXPECT_FALSE(waiting[0]->PlayAnimation(1, 0.2f, 1.0f)) << "no actor bound yet";
    EXPECT_EQ(waiting[0]->PlayAnimationEx(false, 1, 0.2f, 1.0f), nullptr);
    // The middle one, the head, then the last: the list stays walkable each time.
    waiting[1].reset();
    // Destroying a waiting object takes it off the list; a link left behind would make this count
    // walk into freed memory. New objects go in at the front, so the list ran 2, 1, 0.
    EXPECT_EQ(CountLoadingObjects(), before + 2);
    waiting[2].reset();
    EXPECT_EQ(CountLoadingObjects(), before + 1);
    // Steps the one object left. Its skeleton is still absent, so it must stay in the list.
    UpdateLoadingObjects();
    EXPECT_TRUE(waiting[0]->IsLoading());
    waiting[0].reset();
    EXPECT_EQ(CountLoadingObjects(), before);
    UpdateLoadingObjects();
    // The walks over the list report a broken chain with this message.
    EXPECT_FALSE(asserts.Contains("Invalid Linked list"));
}

TEST(ObjectDescTest, TheYawTurnsForwardAboutUpAndRaysMissAnObjectWithoutNodes)
{
    auto object = CObject::Create(CObjectDesc());
    object->SetYaw(std::numbers::pi_v<float> / 2.0f);
    // An unturned object faces negative y; a quarter turn about z brings that to positive x.
    const Common::Vector3 forward = object->GetLink().GetRotation().RotateVector({0.0f, -1.0f, 0.0f});
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-6f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-6f);
    const Common::Ray ray({0.0f, -100.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_FALSE(object->RayHitBounds(ray).hit);
    EXPECT_FALSE(object->RayHitTriangles(ray).hit);
}

TEST(ObjectDescTest, DebugShapesHaveTheirCountsRadiiAndColour)
{
    const float bounds[6] = {-1.0f, -1.0f, 0.0f, 1.0f, 2.0f, 6.0f}; // max - min = (2, 3, 6)
    const struct
    {
        // Each row is the kind, its vertex and triangle counts, its radius and the name of its
        // colour element. Kind 3 has no triangles, so its index list must be empty. Kind 4 has the
        // radius sqrt(4 + 9 + 36) = 7 from the extents above; the others keep fixed radii although
        // 2 is passed in.
        int32_t kind;
        uint32_t vertices;
        size_t triangles;
        float radius;
        const char* colour;
    } cases[] = {{1, 8, 12, 10.0f, "COLOR"},
                 {2, 66, 128, 10.0f, "COLOR"},
                 {3, 33, 0, 5000.0f, "COLOR0"},
                 {4, 8, 12, 7.0f, "COLOR"},
                 {5, 544, 1024, 1.0f, "COLOR0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const SSharedGeometryData data = BuildDebugShape(c.kind, 2.0f, bounds, 0xFF00FF00u);
        EXPECT_EQ(data.vertexCount, c.vertices);
        EXPECT_EQ(data.indices.size(), c.triangles * 3);
        EXPECT_FLOAT_EQ(data.radius, c.radius);
        // Fatal, because the second element, the colour, is read next.
        ASSERT_EQ(data.layout.size(), 2u);
        EXPECT_STREQ(data.layout[1].name, c.colour);
        EXPECT_EQ(data.layout[1].format, 32);
        // Four floats per vertex: x, y, z, and the colour packed into the fourth.
        ASSERT_EQ(data.vertices.size(), size_t(c.vertices) * 4);
        uint32_t packed = 0;
        // The fourth float holds the colour's bits, not a number, so they are copied out; a
        // conversion from float would change them.
        std::memcpy(&packed, &data.vertices[3], sizeof(packed));
        EXPECT_EQ(packed, 0xFF00FF00u);
        // An index at or past the vertex count would read outside the vertex buffer when drawn.
        for (const uint16_t index : data.indices)
            ASSERT_LT(index, c.vertices);
    }
    // The box on the ground: x and y in [-r, r], z in [0, 2r], corner 4 the far top one.
    const SSharedGeometryData box = BuildDebugShape(1, 2.0f, bounds, 0);
    EXPECT_EQ((std::vector<float>(box.vertices.begin(), box.vertices.begin() + 3)),
              (std::vector<float>{-2.0f, -2.0f, 0.0f}));
    // Corner 4 starts at float 4 * 4 = 16. With r = 2 the top lies at z = 2r = 4.
    EXPECT_EQ((std::vector<float>(box.vertices.begin() + 16, box.vertices.begin() + 19)),
              (std::vector<float>{2.0f, 2.0f, 4.0f}));
    // The circle closes at (r, 0, 0).
    const SSharedGeometryData circle = BuildDebugShape(3, 2.0f, bounds, 0);
    // The last vertex without its colour: the range starts four floats before the end and stops
    // one before it.
    EXPECT_EQ((std::vector<float>(circle.vertices.end() - 4, circle.vertices.end() - 1)),
              (std::vector<float>{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(BuildDebugShape(6, 1.0f, bounds, 0).vertexCount, 0u) << "the lit sphere is the world's";
}

TEST(ObjectDescTest, AnAttachableObjectsTrailsFollowItsBonesAndStartAfreshWhenSwitchedOn)
{
    CObjectDesc desc;
    desc.m_bAttachable = true;
    desc.SetAttachBone1("weapon_01");
    desc.SetAttachBone2("weapon_02");
    auto weapon = CObject::Create(desc);
    // Fatal, because the names are read through these pointers. The trails exist from creation,
    // before the weapon hangs on anything.
    ASSERT_NE(weapon->GetTrail(0), nullptr);
    ASSERT_NE(weapon->GetTrail(1), nullptr);
    EXPECT_STREQ(weapon->GetTrail(0)->GetBoneName(), "weapon_01");
    EXPECT_STREQ(weapon->GetTrail(1)->GetBoneName(), "weapon_02");
    EXPECT_EQ(weapon->GetTrail(0)->m_fOpacity, 1.0f);
    const struct
    {
        // Reset is raised only by a switch from off to on. The second "on" in a row keeps
        // recording and lowers reset to 0, so a trail already running is not cut; after an "off",
        // the next "on" raises it again.
        bool on;
        uint8_t recording;
        uint8_t reset;
    } steps[] = {{true, 1, 1}, {true, 1, 0}, {false, 0, 0}, {true, 1, 1}};
    for (const auto& step : steps)
    {
        weapon->SetTrailActive(step.on);
        for (int i = 0; i < 2; ++i)
        {
            // One call switches both trails, so each must show the same state after each step.
            EXPECT_EQ(weapon->GetTrail(i)->m_bRecording, step.recording);
            EXPECT_EQ(weapon->GetTrail(i)->m_bReset, step.reset);
        }
    }
    EXPECT_EQ(CObject::Create(CObjectDesc())->GetTrail(0), nullptr) << "only attachable objects";
}
