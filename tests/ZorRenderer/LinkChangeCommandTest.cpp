// Link change commands: what each of the five initialisations fills and what it leaves at
// its default, and the reference a command holds on its query.
#include <gtest/gtest.h>

#include <vector>

#include "ZorRenderer/LinkChangeCommand.h"

namespace ZorRenderer
{
namespace
{
// The first test runs each way of building a LinkChangeCommand through one table and compares the
// fields with a row of expectations. A row stores its three pointers as flags, which the loop
// turns into either the known address or null, so a field that should stay empty is checked as
// strictly as a filled one. The second test follows the reference count of a real query around the
// life of one command.
struct Expected
{
    int32_t kind;
    bool link, other, owner;
    Common::FixedVector3 position;
    Common::Quaternion rotation;
    float scale;
    Common::Vector3 axisScale;
    uint32_t value;
};
} // namespace

TEST(LinkChangeCommandTest, EachInitialisationFillsItsFieldsAndDefaultsTheRest)
{
    // Made-up addresses that are compared but must never be followed, so building a command may
    // not touch what they point to. They differ from each other, so a swapped link and other link
    // would show.
    Link* link = reinterpret_cast<Link*>(0x1000);
    Link* other = reinterpret_cast<Link*>(0x2000);
    Bucket* bucket = reinterpret_cast<Bucket*>(0x3000);
    const Common::FixedVector3 at(5, -6, 7);
    const Common::Quaternion turn(0.0f, 0.6f, 0.0f, 0.8f);
    const Common::Vector3 stretch(2.0f, 3.0f, 4.0f);
    const Common::FixedVector3 zero;
    const Common::Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    const Common::Vector3 unit(1.0f, 1.0f, 1.0f);
    const struct
    {
        LinkChangeCommand command;
        Expected expected;
    } cases[] = {
        {LinkChangeCommand(), {0, false, false, false, zero, identity, 1.0f, unit, 0}},
        {LinkChangeCommand(3, link), {3, true, false, false, zero, identity, 1.0f, unit, 0}},
        {LinkChangeCommand(4, link, other, at, turn, 2.5f), {4, true, true, false, at, turn, 2.5f, unit, 0}},
        {LinkChangeCommand(5, link, other, at, turn, stretch),
         {5, true, true, false, at, turn, 1.0f, stretch, 0}},
        {LinkChangeCommand(6, link, other, bucket, 77, spQuery()),
         {6, true, true, true, zero, identity, 1.0f, unit, 77}},
    };
    for (const auto& c : cases)
    {
        const LinkChangeCommand& command = c.command;
        const Expected& e = c.expected;
        // The kind is different in every row (0, 3, 4, 5, 6), so it names the failing one.
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(command.kind, e.kind);
        EXPECT_EQ(command.link, e.link ? link : nullptr);
        EXPECT_EQ(command.otherLink, e.other ? other : nullptr);
        EXPECT_EQ(command.owner, e.owner ? bucket : nullptr);
        EXPECT_EQ(std::vector<int64_t>({command.position.x, command.position.y, command.position.z}),
                  std::vector<int64_t>({e.position.x, e.position.y, e.position.z}));
        // Exact comparison holds here because the components are passed through and never
        // computed.
        EXPECT_EQ(std::vector<float>(
                      {command.rotation.x, command.rotation.y, command.rotation.z, command.rotation.w}),
                  std::vector<float>({e.rotation.x, e.rotation.y, e.rotation.z, e.rotation.w}));
        EXPECT_EQ(command.scale, e.scale);
        EXPECT_EQ(std::vector<float>({command.axisScale.x, command.axisScale.y, command.axisScale.z}),
                  std::vector<float>({e.axisScale.x, e.axisScale.y, e.axisScale.z}));
        EXPECT_EQ(command.value, e.value);
        EXPECT_FALSE(command.query);
        EXPECT_FALSE(command.done);
    }
}

TEST(LinkChangeCommandTest, ACommandHoldsAReferenceOnItsQuery)
{
    spQuery query(QueryBase::Create(__FILE__, __LINE__));
    // Counts are compared with this starting value, so the test does not depend on what a new
    // query starts at.
    const int32_t before = query->GetRefCount();
    {
        // The inner block ends the command's life before the last check, which then sees its
        // reference given back.
        const LinkChangeCommand command(7, nullptr, nullptr, nullptr, 0, query);
        EXPECT_EQ(command.query, query);
        EXPECT_EQ(query->GetRefCount(), before + 1);
    }
    EXPECT_EQ(query->GetRefCount(), before);
}
} // namespace ZorRenderer
