// Class factories: registration by class id, creation of one object or an array.
#include <gtest/gtest.h>

#include "Common/Assert.h"
#include "Common/Serialization/ClassFactory.h"
#include "Support/AssertCapture.h"

using namespace ZorRenderer;

namespace
{
// Shared by all probes in the process, so SetUp zeroes them before each test.
int g_constructed = 0;
int g_destroyed = 0;

class CFactoryProbe : public BaseObject
{
public:
    VORLUND_OBJECT_CLASS_ID("abc")
    CFactoryProbe() { ++g_constructed; }
    ~CFactoryProbe() override { ++g_destroyed; }
    int m_iMark = 5;
};

// Ignores the count and returns null, which makes it visible which of two registered creators is
// in use.
BaseObject* CreateNothing(int32_t)
{
    return nullptr;
}

class ClassFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_constructed = 0;
        g_destroyed = 0;
    }
    // The factory outlives the test, so an entry left behind would change what later tests find.
    // TearDown also runs after a failed ASSERT.
    void TearDown() override { ClassFactory::GetInstance().Unregister(CFactoryProbe::StaticClassId()); }
};
} // namespace

TEST_F(ClassFactoryTest, ClassIdIsTheChecksumOfTheName)
{
    EXPECT_EQ(CFactoryProbe::StaticClassId(), 0x359A672Fu);
    const CFactoryProbe probe;
    const BaseObject& base = probe;
    // Asked through the base reference, so the id has to come from the object's real class.
    EXPECT_EQ(base.GetClassId(), 0x359A672Fu);
}

TEST_F(ClassFactoryTest, RegisteringTwiceKeepsOneEntryWithTheLaterCreator)
{
    ClassFactory& factory = ClassFactory::GetInstance();
    // Other classes may already be registered, so the count is compared with its starting value.
    const int before = factory.GetCount();
    factory.Register(CFactoryProbe::StaticClassId(), &CreateNothing, &DestroyObjects<CFactoryProbe>);
    factory.Register<CFactoryProbe>();
    EXPECT_EQ(factory.GetCount(), before + 1);
    BaseObject* object = CreateObjectByTypeId(CFactoryProbe::StaticClassId(), -1);
    ASSERT_NE(object, nullptr) << "the later creator makes objects";
    factory.Destroy(CFactoryProbe::StaticClassId(), object, -1);

    // The same replacement the other way round, so the later entry wins whichever creator it
    // holds.
    factory.Register(CFactoryProbe::StaticClassId(), &CreateNothing, &DestroyObjects<CFactoryProbe>);
    EXPECT_EQ(CreateObjectByTypeId(CFactoryProbe::StaticClassId(), -1), nullptr);
    EXPECT_EQ(factory.GetCount(), before + 1);
}

TEST_F(ClassFactoryTest, CreatesOneObjectOrAnArrayThatIsDestroyedWhole)
{
    ClassFactory& factory = ClassFactory::GetInstance();
    factory.Register<CFactoryProbe>();
    const uint32_t id = CFactoryProbe::StaticClassId();

    // A count of -1 means one single object. Destroy must be given the same count, since delete
    // and delete[] are not interchangeable.
    BaseObject* one = CreateObjectByTypeId(id, -1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetClassId(), id);
    EXPECT_EQ(g_constructed, 1);
    factory.Destroy(id, one, -1);
    EXPECT_EQ(g_destroyed, 1);

    BaseObject* three = CreateObjectByTypeId(id, 3);
    ASSERT_NE(three, nullptr);
    // One object from before plus the three elements.
    EXPECT_EQ(g_constructed, 4);
    // Indexing needs the derived type: steps through a BaseObject pointer would use the wrong
    // element size.
    CFactoryProbe* array = static_cast<CFactoryProbe*>(three);
    EXPECT_EQ(array[2].m_iMark, 5) << "each element default-constructed";
    factory.Destroy(id, three, 3);
    EXPECT_EQ(g_destroyed, 4) << "the array deletion destroys all three";

    // Other negative counts are refused, and the unchanged counter shows that nothing was
    // constructed.
    EXPECT_EQ(CreateObjectByTypeId(id, -2), nullptr);
    EXPECT_EQ(g_constructed, 4);
}

TEST_F(ClassFactoryTest, UnknownClassIdAssertsAndGivesNull)
{
    // Has to exist before the call so that the assertion is recorded.
    Common::CAssertCapture asserts;
    EXPECT_EQ(CreateObjectByTypeId(0x12345678u, -1), nullptr);
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Unregistered object"});
}
