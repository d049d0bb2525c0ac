// Serializer object graphs: pinned layouts, shared and null pointers, cycles, polymorphic
// objects by class id, containers, and damaged streams that must fail cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/ClassFactory.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/Utils/Bag.h"
#include "SerialTestClasses.h"
#include "SerialTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

using namespace ZorRenderer;
using namespace SerialTest;
using Common::CPair;
using Common::TArray;
using Common::TMap;

namespace
{
// Two references to one leaf, a null one, a value array and a heap string.
struct CPinned
{
    int32_t m_a = 0;
    // m_p1 and m_p2 may hold the same leaf. m_p3 must hold null or a leaf of its own, because the
    // destructor compares just the first two before it deletes.
    CLeaf* m_p1 = nullptr;
    CLeaf* m_p2 = nullptr;
    CLeaf* m_p3 = nullptr;
    TArray<int16_t> m_values;
    char* m_pText = nullptr;

    ~CPinned()
    {
        // With m_p1 and m_p2 equal this delete is skipped and the next one frees the shared leaf,
        // so it is freed once. Two null fields also count as equal.
        if (m_p2 != m_p1)
            delete m_p2;
        delete m_p1;
        delete m_p3;
        delete[] m_pText;
    }
    // The order of these calls is the stream's layout. A pointer call puts down just an id; the
    // leaf's content waits until the array call ends, and the string's characters wait until the
    // root ends. Moving a call changes the bytes the pinned test expects.
    void Serialize(Serializer s)
    {
        s.SerializeInteger(&m_a);
        s.SerializePointer(&m_p1);
        s.SerializePointer(&m_p2);
        s.SerializePointer(&m_p3);
        s.SerializeArray(m_values);
        s.SerializeString(&m_pText);
    }
};

// Registered, but not a shape.
class CStranger : public BaseObject
{
public:
    // The damaged streams name this class through MakeClassId with the same text. The reader then
    // finds a registered class and has to refuse it because it does not derive from CShape.
    VORLUND_OBJECT_CLASS_ID("CStranger")
    void Serialize(Serializer) {}
};

// In the BaseObject family, but saved without a class id.
class CPlainObject : public BaseObject
{
public:
    // The fixture does not register this class, so reading it back depends on the object being
    // made from the type of the pointer field, with no help from the factory.
    VORLUND_OBJECT_CLASS_ID("CPlainObject")
    int32_t m_iValue = 0;
    void Serialize(Serializer s) { s.SerializeInteger(&m_iValue); }
};
} // namespace

// An explicit specialization has to stand in a scope that encloses the template, so the unnamed
// namespace is closed around it. It must also come before the first SerializePointer call on a
// CPlainObject field, where the trait is first used.
template <> struct ZorRenderer::SavedByClassId<CPlainObject> : std::false_type
{
};

namespace
{
struct CShapes
{
    TArray<CShape*> m_list;
    ~CShapes()
    {
        // The set drops duplicates before the deletes, so a shape listed twice is freed once. Null
        // elements end up as a single null, and deleting null does nothing.
        for (CShape* shape : std::set<CShape*>(m_list.begin(), m_list.end()))
            delete shape;
    }
    void Serialize(Serializer s) { s.SerializeArray(m_list); }
};

// A graph that owns everything reachable from it, however the pointers are shared.
struct CGraph
{
    TArray<CNode*> m_nodes;
    TArray<CShape*> m_shapes;
    CNode* m_pFirst = nullptr;
    char* m_pTitle = nullptr;
    char* m_pNote = nullptr;
    TMap<uint16_t, uint16_t> m_slots;
    // The graph owns the lists behind the values, and a value may also be null. The map does not
    // free them; the destructor does.
    TMap<int, TArray<int>*> m_notices;
    TArray<CPair<unsigned int, int>> m_pairs;
    TArray<float> m_floats;
    TArray<bool> m_used;
    TArray<TArray<int16_t>> m_rows;
    int64_t m_big = 0;
    uint8_t m_byte = 0;

    CGraph() = default;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;
    ~CGraph()
    {
        // Nodes are collected first and deleted later. The set doubles as the record of visited
        // nodes: insert reports a node seen before, so a ring or a node pointing at itself ends
        // the walk instead of looping. In the sample the walk starts from six entries, one of them
        // null and one a repeat, and finds four nodes.
        std::set<CNode*> nodes;
        std::vector<CNode*> open(m_nodes.begin(), m_nodes.end());
        open.push_back(m_pFirst);
        while (!open.empty())
        {
            CNode* node = open.back();
            open.pop_back();
            if (!node || !nodes.insert(node).second)
                continue;
            open.push_back(node->m_pNext);
            open.push_back(node->m_pOther);
        }
        // Shapes are gathered while the nodes still exist, since m_pShape is read from them. The
        // sample's circle comes in twice, from m_shapes and from node 0, and the set keeps it
        // once.
        std::set<CShape*> shapes(m_shapes.begin(), m_shapes.end());
        for (CNode* node : nodes)
            shapes.insert(node->m_pShape);
        for (CNode* node : nodes)
            delete node;
        for (CShape* shape : shapes)
            delete shape;
        // The values pass through a set for the same reason as the shapes: two keys may hold one
        // list, which must be freed once.
        std::set<TArray<int>*> lists;
        for (const auto& element : m_notices)
            lists.insert(element.value);
        for (TArray<int>* list : lists)
            delete list;
        delete[] m_pTitle;
        delete[] m_pNote;
    }

    // One method serves writing and reading, so both make the same calls in the same order.
    // m_nodes goes first, and m_pFirst can then name a node the array has already brought in,
    // which adds an id and no second copy of the content.
    void Serialize(Serializer s)
    {
        s.SerializeArray(m_nodes);
        s.SerializeArray(m_shapes);
        s.SerializePointer(&m_pFirst);
        s.SerializeString(&m_pTitle);
        s.SerializeCString(&m_pNote);
        s.SerializeMap(m_slots);
        s.SerializeMap(m_notices);
        s.SerializeArray(m_pairs);
        s.SerializeArray(m_floats);
        s.SerializeArray(m_used);
        s.SerializeArray(m_rows);
        s.SerializeInt64(&m_big);
        s.SerializeByte(&m_byte);
    }
};

// Four nodes in a ring, two sharing a third, one pointing at itself; shapes of two classes
// with a null between them, one shared with a node; maps, pairs and nested arrays.
void BuildSample(CGraph& graph)
{
    CNode* nodes[4];
    // Node i gets i flags, so node 0 has an empty array and node 3 has (-5, true), (5, false) and
    // (15, true): f * 10 - 5, with true for even f.
    for (int i = 0; i < 4; ++i)
    {
        nodes[i] = new CNode;
        nodes[i]->m_iValue = 100 + i;
        std::snprintf(nodes[i]->m_name, sizeof(nodes[i]->m_name), "node %d", i);
        for (int f = 0; f < i; ++f)
            nodes[i]->m_flags.Add(CPair<int, bool>{f * 10 - 5, f % 2 == 0});
    }
    // The remainder closes the ring: node 3 points to (3 + 1) % 4, which is node 0.
    for (int i = 0; i < 4; ++i)
        nodes[i]->m_pNext = nodes[(i + 1) % 4];
    nodes[0]->m_pOther = nodes[2];
    nodes[1]->m_pOther = nodes[2];
    nodes[3]->m_pOther = nodes[3];

    CCircle* circle = new CCircle;
    circle->m_iId = 1;
    circle->m_fRadius = 2.5f;
    CSquare* square = new CSquare;
    square->m_iId = 2;
    square->m_side = -9;
    graph.m_shapes.Add(circle);
    graph.m_shapes.Add(nullptr);
    graph.m_shapes.Add(square);
    nodes[0]->m_pShape = circle;
    nodes[3]->m_pShape = square;

    graph.m_nodes.Add(nodes[0]);
    graph.m_nodes.Add(nullptr);
    graph.m_nodes.Add(nodes[1]);
    graph.m_nodes.Add(nodes[2]);
    graph.m_nodes.Add(nodes[3]);
    graph.m_pFirst = nodes[2];
    graph.m_pTitle = CopyText("Vorlund");
    graph.m_pNote = CopyText("note");
    // Key 5 goes in before key 1, while the reader refuses keys that do not ascend. A successful
    // round trip therefore shows that the saved order is not the order of insertion.
    graph.m_slots.Set(5, 50);
    graph.m_slots.Set(1, 10);
    TArray<int>* list = new TArray<int>;
    list->Add(7);
    list->Add(8);
    // The three values cover a filled list, an empty list and null. The last two must stay apart:
    // an empty list is an object with an id of its own, null is the id 0.
    graph.m_notices.Set(3, list);
    graph.m_notices.Set(9, new TArray<int>);
    graph.m_notices.Set(12, nullptr);
    // Both halves have the same 32 bits, all set. They come back as 4294967295 and -1 because of
    // the pair's two types.
    graph.m_pairs.Add(CPair<unsigned int, int>{0xFFFFFFFFu, -1});
    graph.m_pairs.Add(CPair<unsigned int, int>{2, 3});
    graph.m_floats.Add(1.5f);
    graph.m_floats.Add(-0.25f);
    graph.m_used.Add(true);
    graph.m_used.Add(false);
    // Add without an argument appends an empty row and returns it, so this line makes a row
    // holding 4 and the next one a row that stays empty.
    graph.m_rows.Add().Add(4);
    graph.m_rows.Add();
    // This value does not fit in 32 bits, so losing the upper half would show.
    graph.m_big = -1234567890123LL;
    graph.m_byte = 0xC3;
}

class SerializerGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is a single shared instance, so what is registered here has to be taken out
        // again in TearDown, or it would still be there for the next test.
        ClassFactory::GetInstance().Register<CCircle>();
        ClassFactory::GetInstance().Register<CSquare>();
        ClassFactory::GetInstance().Register<CStranger>();
    }
    void TearDown() override
    {
        ClassFactory::GetInstance().Unregister(CCircle::StaticClassId());
        ClassFactory::GetInstance().Unregister(CSquare::StaticClassId());
        ClassFactory::GetInstance().Unregister(CStranger::StaticClassId());
    }

    // The graph dies when this method returns. The bytes stay usable because they hold ids instead
    // of addresses, and for the same reason another call gives equal bytes, which the file test
    // relies on.
    Bytes SampleBytes()
    {
        CGraph graph;
        BuildSample(graph);
        return WriteBytes(graph);
    }

    // A failed read leaves nothing of what it made reachable from the root.
    static void ExpectEmpty(const CGraph& graph)
    {
        // The graph's destructor deletes whatever the root still reaches. A pointer left behind to
        // an object that the failed read has already freed would be freed a second time there.
        EXPECT_EQ(graph.m_nodes.Count(), 0);
        EXPECT_EQ(graph.m_nodes.Data(), nullptr);
        EXPECT_EQ(graph.m_shapes.Count(), 0);
        EXPECT_EQ(graph.m_pFirst, nullptr);
        EXPECT_EQ(graph.m_pTitle, nullptr);
        EXPECT_EQ(graph.m_pNote, nullptr);
        EXPECT_EQ(graph.m_notices.Count(), 0);
        EXPECT_EQ(graph.m_rows.Count(), 0);
    }
};
} // namespace

TEST_F(SerializerGraph, PinnedLayoutOfSharedNullArrayAndString)
{
    CPinned pinned;
    pinned.m_a = 7;
    pinned.m_p1 = new CLeaf{0x1234};
    pinned.m_p2 = pinned.m_p1;
    pinned.m_values.Add(1);
    pinned.m_values.Add(-2);
    pinned.m_pText = CopyText("hi");

    // Objects and buffers draw their ids from one sequence: leaf 1, array 2, string 3. The stream
    // has 61 bytes: 4 for m_a, 24 for three pointers, 12 for the array's count and id, 2 for the
    // leaf, 4 for the elements, 12 for the string's length and id, 3 for its characters.
    Bytes expected;
    Put32(expected, 7);
    Put64(expected, 1); // the leaf's id
    Put64(expected, 1); // the same leaf again
    Put64(expected, 0); // null
    Put32(expected, 2); // the array's count and buffer id
    Put64(expected, 2);
    Put(expected, 0x1234, 2); // the array's call ends: the leaf's content once, then the elements
    Put(expected, 1, 2);
    Put(expected, uint16_t(-2), 2);
    Put32(expected, 3); // the string's length (with terminator) and buffer id
    Put64(expected, 3);
    expected.insert(expected.end(), {'h', 'i', 0}); // at the root's end
    EXPECT_EQ(WriteBytes(pinned), expected);
    EXPECT_EQ(pinned.m_values.Capacity(), 2) << "writing trims the buffer to its count";

    CPinned read;
    read.m_p3 = new CLeaf; // a null id clears a field that held an object (the test frees it)
    CLeaf* old = read.m_p3;
    ASSERT_TRUE(ReadBytes(read, expected));
    delete old;
    EXPECT_EQ(read.m_a, 7);
    ASSERT_NE(read.m_p1, nullptr);
    EXPECT_EQ(read.m_p1, read.m_p2) << "both fields point to one new object";
    EXPECT_EQ(read.m_p1->m_x, 0x1234);
    EXPECT_EQ(read.m_p3, nullptr);
    ASSERT_EQ(read.m_values.Count(), 2);
    EXPECT_EQ(read.m_values.Capacity(), 2);
    EXPECT_EQ(read.m_values[1], -2);
    EXPECT_STREQ(read.m_pText, "hi");
}

TEST_F(SerializerGraph, PinnedLayoutOfPolymorphicPointerArray)
{
    CShapes shapes;
    CCircle* circle = new CCircle;
    circle->m_iId = 7;
    circle->m_fRadius = 2.0f;
    shapes.m_list.Add(circle);
    shapes.m_list.Add(nullptr);

    // The ids of the elements come as one block, then the class id and content of one element
    // after another. That makes 44 bytes: 4 for the count, 24 for three ids, 12 for the circle and
    // 4 for the null element's class id.
    Bytes expected;
    Put32(expected, 2);
    Put64(expected, 1); // the pointer buffer
    Put64(expected, 2); // the circle
    Put64(expected, 0); // null
    Put32(expected, Common::MakeClassId("CCircle"));
    Put32(expected, 7);
    Put32(expected, 0x40000000); // 2.0f
    Put32(expected, 0);          // a null element still carries a class id of 0
    EXPECT_EQ(WriteBytes(shapes), expected);

    CShapes read;
    ASSERT_TRUE(ReadBytes(read, expected));
    ASSERT_EQ(read.m_list.Count(), 2);
    ASSERT_NE(read.m_list[0], nullptr);
    EXPECT_EQ(read.m_list[0]->GetClassId(), CCircle::StaticClassId());
    EXPECT_EQ(static_cast<CCircle*>(read.m_list[0])->m_fRadius, 2.0f);
    EXPECT_EQ(read.m_list[1], nullptr);
}

TEST_F(SerializerGraph, AClassMaySaveWithoutItsClassId)
{
    CPlainObject* object = new CPlainObject;
    object->m_iValue = 3;
    // The lambda captures the variable by reference, so the same root first writes the object and
    // later stores the newly read one in that variable.
    auto root = MakeRoot([&](Serializer& s) { s.SerializePointer(&object); });
    const Bytes bytes = WriteBytes(root);
    EXPECT_EQ(bytes, Stream({{1, 8}, {3, 4}})) << "unregistered, and no class id on the stream";
    // A read overwrites the pointer without freeing what it held, so the test frees the object
    // first. Setting it to null lets the check after the read prove that a new object was made.
    delete object;
    object = nullptr;
    ASSERT_TRUE(ReadBytes(root, bytes));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_iValue, 3);
    delete object;
}

TEST_F(SerializerGraph, EmptyArrayWritesCountAndIdZero)
{
    TArray<int> array;
    // Reserve leaves the array with a buffer but no elements. The id written is still 0, so it
    // follows the count and not the presence of a buffer.
    array.Reserve(16);
    auto root = MakeRoot([&](Serializer& s) { s.SerializeArray(array); });
    Bytes expected;
    Put32(expected, 0);
    Put64(expected, 0);
    EXPECT_EQ(WriteBytes(root), expected);
    EXPECT_EQ(array.Capacity(), 0) << "trimming to no elements frees the buffer";
    EXPECT_EQ(array.Data(), nullptr);

    array.Add(5); // reading empties the array first
    ASSERT_TRUE(ReadBytes(root, expected));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST_F(SerializerGraph, GraphRoundTripsToIdenticalBytes)
{
    const Bytes first = SampleBytes();
    CGraph read;
    ASSERT_TRUE(ReadBytes(read, first));
    // Comparing bytes checks values and sharing at once. Ids are given by position in the graph,
    // so a reference that came back as a separate copy would get its own id and content and change
    // the stream.
    EXPECT_EQ(WriteBytes(read), first);

    ASSERT_EQ(read.m_nodes.Count(), 5);
    EXPECT_EQ(read.m_nodes[1], nullptr);
    // The null at index 1 shifts the later nodes by one: nodes 1, 2 and 3 of the sample are at
    // indices 2, 3 and 4.
    CNode* n0 = read.m_nodes[0];
    CNode* n1 = read.m_nodes[2];
    CNode* n2 = read.m_nodes[3];
    CNode* n3 = read.m_nodes[4];
    // Asserting here stops the test before the links below are followed through a null node.
    ASSERT_TRUE(n0 && n1 && n2 && n3);
    EXPECT_EQ(n0->m_pNext, n1);
    EXPECT_EQ(n1->m_pNext, n2);
    EXPECT_EQ(n2->m_pNext, n3);
    EXPECT_EQ(n3->m_pNext, n0) << "the ring closes on the first node";
    EXPECT_EQ(n0->m_pOther, n2);
    EXPECT_EQ(n1->m_pOther, n2);
    EXPECT_EQ(n2->m_pOther, nullptr);
    EXPECT_EQ(n3->m_pOther, n3);
    EXPECT_EQ(read.m_pFirst, n2);
    EXPECT_EQ(n2->m_iValue, 102);
    EXPECT_STREQ(n3->m_name, "node 3");
    ASSERT_EQ(n3->m_flags.Count(), 3);
    // The third flag was built with f = 2: 2 * 10 - 5 is 15, and 2 is even, so its second half is
    // true.
    EXPECT_EQ(n3->m_flags[2].first, 15);
    EXPECT_TRUE(n3->m_flags[2].second);
    EXPECT_FALSE(n3->m_flags[1].second);

    ASSERT_EQ(read.m_shapes.Count(), 3);
    EXPECT_EQ(read.m_shapes[0], n0->m_pShape) << "the shape shared with a node is one object";
    EXPECT_EQ(read.m_shapes[1], nullptr);
    EXPECT_EQ(read.m_shapes[2], n3->m_pShape);
    ASSERT_NE(read.m_shapes[2], nullptr);
    EXPECT_EQ(read.m_shapes[2]->GetClassId(), CSquare::StaticClassId());
    EXPECT_EQ(static_cast<CSquare*>(read.m_shapes[2])->m_side, -9);

    EXPECT_STREQ(read.m_pTitle, "Vorlund");
    EXPECT_STREQ(read.m_pNote, "note");
    ASSERT_EQ(read.m_slots.Count(), 2);
    EXPECT_EQ(*read.m_slots.Find(5), 50);
    ASSERT_EQ(read.m_notices.Count(), 3);
    // Find returns the address of the stored value, and that value is itself a pointer. The check
    // therefore covers a missing key and a null value before both are dereferenced.
    TArray<int>* const* list = read.m_notices.Find(3);
    ASSERT_TRUE(list && *list);
    EXPECT_EQ((**list)[1], 8);
    EXPECT_EQ((*read.m_notices.Find(9))->Count(), 0);
    // Dereferencing the result of Find once shows that key 12 is present and holds null, which
    // differs from the key being absent.
    EXPECT_EQ(*read.m_notices.Find(12), nullptr);
    EXPECT_EQ(read.m_pairs[0].first, 0xFFFFFFFFu);
    EXPECT_EQ(read.m_pairs[0].second, -1);
    EXPECT_EQ(read.m_floats[1], -0.25f);
    EXPECT_TRUE(read.m_used[0]);
    ASSERT_EQ(read.m_rows.Count(), 2);
    EXPECT_EQ(read.m_rows[0][0], 4);
    EXPECT_EQ(read.m_rows[1].Count(), 0);
    EXPECT_EQ(read.m_big, -1234567890123LL);
    EXPECT_EQ(read.m_byte, 0xC3);
}

TEST_F(SerializerGraph, GraphRoundTripsThroughAFile)
{
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const std::string path = ::testing::TempDir() + "vorlund_graph_" + std::to_string(::getpid()) + ".vsg";
    const Bytes bytes = SampleBytes();
    {
        CGraph graph;
        BuildSample(graph);
        IOSTreamDiskNoPackage file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        SerializationManager manager;
        ASSERT_TRUE(manager.SerializeRoot(graph, &file));
        // The file must be closed before the next block opens it for reading, and a failure to
        // close counts as a failed write.
        ASSERT_TRUE(file.Close());
    }
    {
        CGraph graph;
        IOSTreamDiskNoPackage file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        SerializationManager manager;
        ASSERT_TRUE(manager.SerializeRoot(graph, &file));
        EXPECT_EQ(WriteBytes(graph), bytes);
    }
    {
        CGraph graph;
        // This time the file is loaded through the memory stream. Both ways of reading must give a
        // graph that writes the same bytes as the sample.
        IOSTreamMemory memory;
        ASSERT_TRUE(memory.OpenRead(path.c_str()));
        SerializationManager manager;
        ASSERT_TRUE(manager.SerializeRoot(graph, &memory));
        EXPECT_EQ(WriteBytes(graph), bytes);
    }
    std::remove(path.c_str());
}

TEST_F(SerializerGraph, EveryTruncationFailsCleanly)
{
    const Bytes bytes = SampleBytes();
    // The lengths run from an empty stream to one byte short. The full length is left out because
    // it reads successfully.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        // A new capture for this length makes sure that a message logged for an earlier one cannot
        // satisfy the check below.
        Common::CLogCapture log;
        CGraph graph;
        EXPECT_FALSE(ReadBytes(graph, Bytes(bytes.begin(), bytes.begin() + long(length)))) << length;
        EXPECT_TRUE(log.Contains("Serializer: ")) << length;
        ExpectEmpty(graph);
        // One bad length usually means many more, so the loop ends at the first failure and keeps
        // the report short.
        if (HasFailure())
            break;
    }
}

TEST_F(SerializerGraph, FlippedBytesNeverBreakTheReader)
{
    const Bytes bytes = SampleBytes();
    int failed = 0;
    int read = 0;
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        // XOR with a nonzero mask is sure to change the byte. The masks flip the lowest bit, a
        // middle one, the highest one, and all eight together.
        for (const uint8_t flip : {0x01, 0x10, 0x80, 0xFF})
        {
            Bytes damaged = bytes;
            damaged[at] ^= flip;
            Common::CLogCapture log;
            // A flipped class id may name an unregistered class, which raises an assert. Capturing
            // it lets the loop go on. The graph is declared after both captures and so is
            // destroyed while they are still active.
            Common::CAssertCapture asserts;
            CGraph graph;
            if (ReadBytes(graph, damaged))
            {
                // Whatever was accepted is a whole graph: it can be written again.
                ++read;
                // Writing walks the accepted graph once more, and the destructor then walks it to
                // free it, so a dangling or doubly owned object would have two chances to show up.
                SerializationManager manager;
                IOSTreamMemory out;
                out.OpenWrite(nullptr);
                EXPECT_TRUE(manager.SerializeRoot(graph, &out)) << at;
            }
            else
            {
                ++failed;
                EXPECT_TRUE(log.Contains("Serializer: ")) << at;
                ExpectEmpty(graph);
            }
        }
    }
    // Both counters must move, otherwise the loop would have tested one side only. A flip of 0x01
    // in node 0's value, for example, turns 100 into 101, which is a valid read, while a flip in
    // an id or count can break the structure.
    EXPECT_GT(failed, 0);
    EXPECT_GT(read, 0) << "changed values inside fields read as other values";
}

namespace
{
// A leaf and a node behind ids of one stream.
struct CMixed
{
    CLeaf* m_pLeaf = nullptr;
    CNode* m_pNode = nullptr;
    // Both pointers are deleted without being compared. That holds as long as the reader refuses
    // one id for a leaf and a node, which is the first of the damaged cases.
    ~CMixed()
    {
        delete m_pLeaf;
        delete m_pNode;
    }
    void Serialize(Serializer s)
    {
        s.SerializePointer(&m_pLeaf);
        s.SerializePointer(&m_pNode);
    }
};

struct CTwoLists
{
    // Two arrays of the same type let a stream give both the same buffer id. Accepting that would
    // leave two arrays holding one buffer.
    TArray<int> m_first;
    TArray<int> m_second;
    void Serialize(Serializer s)
    {
        s.SerializeArray(m_first);
        s.SerializeArray(m_second);
    }
};

// A buffer, then a pointer that may carry the buffer's id.
struct CBufferThenLeaf
{
    TArray<int> m_list;
    CLeaf* m_pLeaf = nullptr;
    ~CBufferThenLeaf() { delete m_pLeaf; }
    void Serialize(Serializer s)
    {
        // The array comes first, so its buffer id is already known when the pointer's id is read.
        // With the order reversed, the id would be met as an object first and a different check
        // would be tested.
        s.SerializeArray(m_list);
        s.SerializePointer(&m_pLeaf);
    }
};

// An owning buffer of leaves, then an owned leaf that may carry the buffer's id.
struct COwnedBufferThenLeaf
{
    TArray<CLeaf*> m_leaves;
    CLeaf* m_pLeaf = nullptr;
    // The leaves are freed through the list and the single leaf on its own, so the two must not
    // overlap. SerializeOwnedArray and SerializeOwnedPointer are what enforce this for streams.
    ~COwnedBufferThenLeaf()
    {
        for (CLeaf* leaf : m_leaves)
            delete leaf;
        delete m_pLeaf;
    }
    void Serialize(Serializer s)
    {
        s.SerializeOwnedArray(m_leaves);
        s.SerializeOwnedPointer(&m_pLeaf);
    }
};

struct CSlots
{
    TMap<uint16_t, uint16_t> m_slots;
    void Serialize(Serializer s) { s.SerializeMap(m_slots); }
};

struct CText
{
    char* m_pText = nullptr;
    ~CText() { delete[] m_pText; }
    void Serialize(Serializer s) { s.SerializeString(&m_pText); }
};

// Roots of different types share one table because a plain function pointer hides the type. The
// root lives only inside that function, so whether it is empty is passed back through a flag.
struct DamageCase
{
    const char* name;
    Bytes bytes;
    // Reads the bytes into a fresh root; true when the root is empty afterwards.
    bool (*read)(const Bytes& bytes, bool* emptied);
    // The text expected after the "Serializer: " prefix. Matching the reason shows that the
    // intended check refused the stream, not some other one that happened to fail first.
    const char* logged;
};

template <typename Root, typename Empty> bool ReadInto(const Bytes& bytes, bool* emptied, Empty isEmpty)
{
    // The root is examined after the read and before it goes out of scope. Its destructor then
    // runs on what the read left, so an object freed twice would show up in memory checks as well.
    Root root;
    const bool ok = ReadBytes(root, bytes);
    *emptied = isEmpty(root);
    return ok;
}

bool ReadMixed(const Bytes& bytes, bool* emptied)
{
    return ReadInto<CMixed>(bytes, emptied, [](const CMixed& r) { return !r.m_pLeaf && !r.m_pNode; });
}
bool ReadLists(const Bytes& bytes, bool* emptied)
{
    // The data pointers are tested instead of the counts, so a buffer that is still attached to an
    // array with no elements counts as not emptied.
    return ReadInto<CTwoLists>(bytes, emptied,
                               [](const CTwoLists& r) { return !r.m_first.Data() && !r.m_second.Data(); });
}
bool ReadBufferThenLeaf(const Bytes& bytes, bool* emptied)
{
    return ReadInto<CBufferThenLeaf>(bytes, emptied,
                                     [](const CBufferThenLeaf& r) { return !r.m_list.Data() && !r.m_pLeaf; });
}
bool ReadOwnedBufferThenLeaf(const Bytes& bytes, bool* emptied)
{
    return ReadInto<COwnedBufferThenLeaf>(
        bytes, emptied, [](const COwnedBufferThenLeaf& r) { return !r.m_leaves.Data() && !r.m_pLeaf; });
}
bool ReadSlots(const Bytes& bytes, bool* emptied)
{
    return ReadInto<CSlots>(bytes, emptied, [](const CSlots& r) { return r.m_slots.Count() == 0; });
}
bool ReadShapes(const Bytes& bytes, bool* emptied)
{
    return ReadInto<CShapes>(bytes, emptied, [](const CShapes& r) { return r.m_list.Count() == 0; });
}
bool ReadText(const Bytes& bytes, bool* emptied)
{
    return ReadInto<CText>(bytes, emptied, [](const CText& r) { return r.m_pText == nullptr; });
}

// Ids are built from the class names, so the streams below can name a class without creating an
// object of it.
const uint32_t kStrangerId = Common::MakeClassId("CStranger");
const uint32_t kCircleId = Common::MakeClassId("CCircle");
} // namespace

TEST_F(SerializerGraph, DamagedIdsCountsAndClassIdsAreRefused)
{
    // Some traces: the negative count is 0xFFFFFFFF read as -1. The large count asks for 1000
    // elements of 4 bytes with 8 bytes left. The map has key 5 before key 1. In the shared object
    // case id 2 appears twice, first with the circle's class id and content, then with the
    // stranger's class id alone.
    const DamageCase cases[] = {
        {"an id naming an object of another type", Stream({{1, 8}, {1, 8}, {0x1234, 2}}), &ReadMixed,
         "an object id names an object of another type"},
        {"one buffer id for two arrays", Stream({{1, 4}, {5, 8}, {42, 4}, {1, 4}, {5, 8}, {43, 4}}),
         &ReadLists, "an array buffer id is used twice"},
        {"an object id naming a buffer", Stream({{1, 4}, {5, 8}, {42, 4}, {5, 8}, {0x1234, 2}}),
         &ReadBufferThenLeaf, "an object id names an object of another type"},
        {"an owned object id naming an owning buffer", Stream({{1, 4}, {5, 8}, {0, 8}, {5, 8}, {0x1234, 2}}),
         &ReadOwnedBufferThenLeaf, "an owned object is named by two owners"},
        {"a negative count", Stream({{0xFFFFFFFF, 4}, {5, 8}}), &ReadLists, "a negative element count"},
        {"a count beyond the stream", Stream({{1000, 4}, {5, 8}, {1, 4}, {2, 4}}), &ReadLists,
         "an element count larger than the rest of the stream"},
        {"elements without a buffer id", Stream({{1, 4}, {0, 8}, {42, 4}}), &ReadLists,
         "an array of elements has no buffer id"},
        {"map keys out of order", Stream({{2, 4}, {1, 8}, {5, 2}, {50, 2}, {1, 2}, {10, 2}}), &ReadSlots,
         "map keys are not in ascending order"},
        {"an unregistered class id", Stream({{1, 4}, {1, 8}, {2, 8}, {0xDEADBEEF, 4}, {7, 4}, {0, 4}}),
         &ReadShapes, "unregistered class id"},
        {"a class id of another family", Stream({{1, 4}, {1, 8}, {2, 8}, {kStrangerId, 4}}), &ReadShapes,
         "a class id names a class of another family"},
        {"a shared object read with another class id",
         Stream({{2, 4}, {1, 8}, {2, 8}, {2, 8}, {kCircleId, 4}, {7, 4}, {0, 4}, {kStrangerId, 4}}),
         &ReadShapes, "a shared object is read with another class id"},
        {"a string longer than the stream", Stream({{64, 4}, {1, 8}, {'a', 1}}), &ReadText,
         "an element count larger than the rest of the stream"},
        {"a string without a buffer id", Stream({{2, 4}, {0, 8}, {'a', 1}, {0, 1}}), &ReadText,
         "an array of elements has no buffer id"},
    };
    // The two captures are made anew for each case, so a message belongs to the case that caused
    // it. The assert capture is needed for the unregistered class id.
    for (const DamageCase& c : cases)
    {
        Common::CLogCapture log;
        Common::CAssertCapture asserts;
        bool emptied = false;
        EXPECT_FALSE(c.read(c.bytes, &emptied)) << c.name;
        EXPECT_TRUE(emptied) << c.name;
        EXPECT_TRUE(log.Contains(std::string("Serializer: ") + c.logged)) << c.name;
    }
}

TEST_F(SerializerGraph, UnregisteredClassAssertsAsTheFactoryDoes)
{
    Common::CAssertCapture asserts;
    bool emptied = false;
    // The stream ends right after the class id. Nothing further is needed, because the reader
    // stops there: one element, buffer id 1, object id 2 and an id the factory does not know.
    EXPECT_FALSE(ReadShapes(Stream({{1, 4}, {1, 8}, {2, 8}, {0xDEADBEEF, 4}}), &emptied));
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"Unregistered object"});
}

TEST_F(SerializerGraph, WellFormedStreamsStillRead)
{
    // The same shapes as the damaged cases above, whole: the checks refuse only damage.
    bool emptied = true;
    // The only change from the damaged case is the second buffer id, 6 in place of 5.
    EXPECT_TRUE(ReadLists(Stream({{1, 4}, {5, 8}, {42, 4}, {1, 4}, {6, 8}, {43, 4}}), &emptied));
    EXPECT_FALSE(emptied);
    EXPECT_TRUE(ReadSlots(Stream({{2, 4}, {1, 8}, {1, 2}, {10, 2}, {5, 2}, {50, 2}}), &emptied));
    EXPECT_FALSE(emptied);
    // Ids need not be the ones this writer gives: any nonzero id names its object.
    EXPECT_TRUE(ReadShapes(
        Stream(
            {{2, 4}, {77, 8}, {0x7F00AB, 8}, {0x7F00AB, 8}, {kCircleId, 4}, {7, 4}, {0, 4}, {kCircleId, 4}}),
        &emptied));
    EXPECT_FALSE(emptied);
}

namespace
{
struct CChain
{
    CChain* m_pNext = nullptr;
    ~CChain()
    {
        // Iterative, so long chains do not recurse here.
        CChain* next = m_pNext;
        // The link is cut before the delete, so the destructor of the deleted element finds a null
        // pointer and returns at once. Without that step, deleting one element would free the rest
        // by recursion and this loop would go on with freed memory.
        while (next)
        {
            CChain* after = next->m_pNext;
            next->m_pNext = nullptr;
            delete next;
            next = after;
        }
    }
    void Serialize(Serializer s) { s.SerializePointer(&m_pNext); }
};

// The length counts the head, so a length of 1 adds nothing and a length of n allocates n - 1
// links. The links belong to the head and are freed by its destructor.
void BuildChain(CChain& head, int length)
{
    CChain* last = &head;
    for (int i = 1; i < length; ++i)
    {
        last->m_pNext = new CChain;
        last = last->m_pNext;
    }
}
} // namespace

TEST_F(SerializerGraph, NestingIsBounded)
{
    const int limit = SerializationManager::kMaxDepth;
    CChain deep;
    BuildChain(deep, limit + 1); // the head's content is the root, not a nested object
    const Bytes bytes = WriteBytes(deep);
    // A link's content is just the id of the next one, so the stream is a row of 8-byte ids closed
    // by a null. With a limit of 3 it would be 1, 2, 3, 0: four ids, 32 bytes.
    EXPECT_EQ(bytes.size(), size_t(8 * (limit + 1)));
    CChain read;
    ASSERT_TRUE(ReadBytes(read, bytes));
    int length = 1;
    for (const CChain* link = read.m_pNext; link; link = link->m_pNext)
        ++length;
    EXPECT_EQ(length, limit + 1);

    // One link more fails on writing, and a stream that nests deeper fails on reading.
    Common::CLogCapture log;
    CChain deeper;
    BuildChain(deeper, limit + 2);
    IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    SerializationManager manager;
    EXPECT_FALSE(manager.SerializeRoot(deeper, &stream));
    EXPECT_TRUE(log.Contains("Serializer: objects nested too deep"));

    Bytes longer;
    // These ids describe one nested object more than allowed, which the writer would refuse to
    // produce, so the stream is built by hand. With a limit of 3 it would be 1, 2, 3, 4, 0, which
    // is 8 bytes longer than the accepted one.
    for (int id = 1; id <= limit + 1; ++id)
        Put64(longer, uint64_t(id));
    Put64(longer, 0);
    EXPECT_EQ(longer.size(), bytes.size() + 8);
    CChain refused;
    EXPECT_FALSE(ReadBytes(refused, longer));
    // The failure occurs at the deepest link, yet the root's own pointer must be null again: the
    // links made on the way down are dropped too.
    EXPECT_EQ(refused.m_pNext, nullptr);
}

namespace
{
// Leaves owned by a list and one owned field, with a plain reference that may share them.
struct CFleet
{
    TArray<CLeaf*> m_owned;
    CLeaf* m_pFlagship = nullptr; // owned
    // The destructor leaves this leaf alone, so it should be null or refer to a leaf held by one
    // of the two owning members.
    CLeaf* m_pWatched = nullptr;  // not owned

    // A copy would hold the same pointers, and both destructors would delete them, so copying is
    // ruled out.
    CFleet() = default;
    CFleet(const CFleet&) = delete;
    CFleet& operator=(const CFleet&) = delete;
    ~CFleet()
    {
        for (CLeaf* leaf : m_owned)
            delete leaf;
        delete m_pFlagship;
    }
    void Serialize(Serializer s)
    {
        s.SerializeOwnedArray(m_owned);
        s.SerializeOwnedPointer(&m_pFlagship);
        s.SerializePointer(&m_pWatched);
    }
};
} // namespace

TEST_F(SerializerGraph, AnOwnedObjectHasOneOwner)
{
    CFleet fleet;
    fleet.m_owned.Add(new CLeaf{1});
    fleet.m_owned.Add(new CLeaf{2});
    fleet.m_pFlagship = new CLeaf{3};
    fleet.m_pWatched = fleet.m_owned[1]; // a plain reference may share an owned object
    // In the expected stream the list has count 2 and buffer id 1, its leaves have ids 2 and 3 and
    // values 1 and 2. The flagship has id 4. The next 3 is the id of the watched leaf, and the
    // last 3 is the flagship's value, written at the root's end.
    const Bytes bytes = WriteBytes(fleet);
    // Owned pointers have the plain pointers' layout.
    Bytes expected = Stream({{2, 4}, {1, 8}, {2, 8}, {3, 8}, {1, 2}, {2, 2}, {4, 8}, {3, 8}, {3, 2}});
    EXPECT_EQ(bytes, expected);
    {
        CFleet read;
        ASSERT_TRUE(ReadBytes(read, bytes));
        EXPECT_EQ(read.m_pWatched, read.m_owned[1]);
        EXPECT_EQ(read.m_pFlagship->m_x, 3);
    }

    // A damaged stream that names one leaf by two owners is refused, and nothing is freed twice.
    const Bytes twoOwners[] = {
        Stream({{2, 4}, {1, 8}, {2, 8}, {2, 8}, {1, 2}, {0, 8}, {0, 8}}),
        Stream({{1, 4}, {1, 8}, {2, 8}, {1, 2}, {2, 8}, {0, 8}}),
    };
    // In the first stream the list names leaf 2 twice; in the second the list and the flagship
    // both name it. Both are otherwise complete, so the double ownership is the reason for the
    // refusal.
    for (const Bytes& damaged : twoOwners)
    {
        Common::CLogCapture log;
        CFleet read;
        EXPECT_FALSE(ReadBytes(read, damaged));
        EXPECT_TRUE(log.Contains("Serializer: an owned object is named by two owners"));
        EXPECT_EQ(read.m_owned.Count(), 0);
        EXPECT_EQ(read.m_pFlagship, nullptr);
    }

    // Writing refuses a graph that gives one object two owners.
    Common::CLogCapture log;
    CFleet doubled;
    doubled.m_owned.Add(new CLeaf{1});
    doubled.m_pFlagship = new CLeaf{2};
    IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    SerializationManager manager;
    CLeaf* shared = doubled.m_pFlagship;
    doubled.m_owned.Add(shared);
    EXPECT_FALSE(manager.SerializeRoot(doubled, &stream));
    EXPECT_TRUE(log.Contains("Serializer: an owned object is named by two owners"));
    // The shared leaf is at index 1, behind the one added first. Taking it out leaves the flagship
    // as its only owner, so the destructor frees it once.
    doubled.m_owned.RemoveAt(1);
}

namespace
{
struct CSquadBag
{
    Common::TBag<CLeaf*> m_bag;
    // A field after the bag gives a stream something to fail on once the bag has been read whole.
    int32_t m_tail = 0;

    ~CSquadBag()
    {
        // Only used slots are visited. The set covers the case of two slots holding the same leaf.
        std::set<CLeaf*> leaves;
        for (int slot = m_bag.FirstUsed(); slot < m_bag.Capacity(); slot = m_bag.NextUsed(slot))
            leaves.insert(m_bag.Get(slot));
        for (CLeaf* leaf : leaves)
            delete leaf;
    }
    void Serialize(Serializer s)
    {
        s.Serialize(m_bag);
        s.SerializeInteger(&m_tail);
    }
};

// A bag of four slots holding leaves 7 and 9 in slots 0 and 2, next free slot 1.
Bytes BagStream(uint32_t capacity, uint32_t usedCapacity, uint8_t flag2, uint32_t nextFree, uint32_t count)
{
    // The slots hold the ids 2, 0, 3 and 0, followed by the contents of the two leaves. A free
    // slot is written as the bag's empty value, here null.
    Bytes bytes = Stream({{capacity, 4}, {1, 8}, {2, 8}, {0, 8}, {3, 8}, {0, 8}, {7, 2}, {9, 2}});
    // The flag array with buffer id 4 comes next, then the next free slot, the count, the empty
    // value (null) and the tail of 5. A parameter replaces a single field, so a damaged stream
    // differs from the good one in one place.
    const Bytes rest = Stream({{usedCapacity, 4},
                               {4, 8},
                               {1, 1},
                               {0, 1},
                               {flag2, 1},
                               {0, 1},
                               {nextFree, 4},
                               {count, 4},
                               {0, 8},
                               {5, 4}});
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}
} // namespace

TEST_F(SerializerGraph, BagsKeepTheirSlots)
{
    CSquadBag squads;
    squads.m_bag.Init(4);
    squads.m_bag.Add(new CLeaf{7});
    squads.m_bag.Add(new CLeaf{8});
    squads.m_bag.Add(new CLeaf{9});
    // Remove hands the leaf back and the bag no longer owns it, so the test deletes it. Slot 1 is
    // now free between two used ones, which a plain list of elements could not express.
    delete squads.m_bag.Remove(1);
    squads.m_tail = 5;
    const Bytes bytes = WriteBytes(squads);
    EXPECT_EQ(bytes, BagStream(4, 4, 1, 1, 2));

    CSquadBag read;
    ASSERT_TRUE(ReadBytes(read, bytes));
    EXPECT_EQ(read.m_bag.Capacity(), 4);
    EXPECT_EQ(read.m_bag.Count(), 2);
    EXPECT_FALSE(read.m_bag.IsUsed(1));
    EXPECT_EQ(read.m_bag.Get(2)->m_x, 9);
    CLeaf* added = new CLeaf{1};
    EXPECT_EQ(read.m_bag.Add(added), 1) << "the saved next free slot is filled first";

    // The good stream has flags 1, 0, 1, 0, so the count must be 2 and the next free slot must be
    // a free one within 0 to 3. Slot 2 is in use, slot 4 is outside, and 0xFFFFFFFF says that
    // nothing is free although two slots are.
    const struct
    {
        const char* name;
        Bytes bytes;
    } damaged[] = {
        {"flag other than 0 or 1", BagStream(4, 4, 2, 1, 2)},
        {"count not the flags' sum", BagStream(4, 4, 1, 1, 3)},
        {"next free slot in use", BagStream(4, 4, 1, 2, 2)},
        {"next free slot outside", BagStream(4, 4, 1, 4, 2)},
        {"no free slot in a bag with room", BagStream(4, 4, 1, 0xFFFFFFFF, 2)},
        {"flag array of another size", BagStream(4, 3, 1, 1, 2)},
    };
    for (const auto& c : damaged)
    {
        Common::CLogCapture log;
        CSquadBag refused;
        EXPECT_FALSE(ReadBytes(refused, c.bytes)) << c.name;
        EXPECT_TRUE(log.Contains("Serializer: ")) << c.name;
        EXPECT_EQ(refused.m_bag.Capacity(), 0) << c.name;
        EXPECT_EQ(refused.m_bag.Count(), 0) << c.name;
    }
    // A failure after the bag was read whole also empties it.
    CSquadBag cut;
    // Dropping the last byte cuts into m_tail, so the bag itself is complete when the read fails.
    EXPECT_FALSE(ReadBytes(cut, Bytes(bytes.begin(), bytes.end() - 1)));
    EXPECT_EQ(cut.m_bag.Capacity(), 0);
}

namespace
{
struct CNumberBag
{
    // The bag is built with -1 as its empty value, which marks free slots. A stream has to agree
    // with the value the bag was built with.
    Common::TBag<int32_t> m_bag{-1};
    void Serialize(Serializer s) { s.Serialize(m_bag); }
};
} // namespace

TEST_F(SerializerGraph, ABagReadsOnlyItsOwnEmptyValue)
{
    // The bag of BagStream, with a leaf 11 behind its empty value or behind free slot 1.
    const Bytes foreignEmpty = Stream({{4, 4},
                                       {1, 8},
                                       {2, 8},
                                       {0, 8},
                                       {3, 8},
                                       {0, 8},
                                       {7, 2},
                                       {9, 2},
                                       {4, 4},
                                       {4, 8},
                                       {1, 1},
                                       {0, 1},
                                       {1, 1},
                                       {0, 1},
                                       {1, 4},
                                       {2, 4},
                                       {5, 8},
                                       {11, 2},
                                       {5, 4}});
    // Here id 5 sits in slot 1, whose flag says free. Contents follow the order of the slots, so
    // 11 stands between 7 and 9.
    const Bytes foreignFreeSlot = Stream({{4, 4},
                                          {1, 8},
                                          {2, 8},
                                          {5, 8},
                                          {3, 8},
                                          {0, 8},
                                          {7, 2},
                                          {11, 2},
                                          {9, 2},
                                          {4, 4},
                                          {4, 8},
                                          {1, 1},
                                          {0, 1},
                                          {1, 1},
                                          {0, 1},
                                          {1, 4},
                                          {2, 4},
                                          {0, 8},
                                          {5, 4}});
    for (const Bytes* damaged : {&foreignEmpty, &foreignFreeSlot})
    {
        Common::CLogCapture log;
        CSquadBag refused;
        EXPECT_FALSE(ReadBytes(refused, *damaged));
        EXPECT_TRUE(log.Contains("Serializer: a bag's slots do not agree"));
        EXPECT_EQ(refused.m_bag.Capacity(), 0);
        // The capacity is 0, so slot 0 does not exist and Get answers with the empty value. That
        // makes the value visible to the test: it must still be null and not the leaf from the
        // stream.
        EXPECT_EQ(refused.m_bag.Get(0), nullptr) << "the empty value stays the bag's own";
    }

    // A bag of numbers: slot 1 is free but holds 3, or the empty value is 0 instead of -1.
    CNumberBag numbers;
    numbers.m_bag.Init(2);
    numbers.m_bag.Add(8);
    const Bytes good = WriteBytes(numbers);
    // Numbers are stored in place, without ids: slot 0 holds 8 and slot 1 the empty value -1. Then
    // come the flags 1 and 0, the next free slot 1, the count 1 and the empty value again.
    EXPECT_EQ(good, Stream({{2, 4},
                            {1, 8},
                            {8, 4},
                            {0xFFFFFFFF, 4},
                            {2, 4},
                            {2, 8},
                            {1, 1},
                            {0, 1},
                            {1, 4},
                            {1, 4},
                            {0xFFFFFFFF, 4}}));
    CNumberBag read;
    ASSERT_TRUE(ReadBytes(read, good));
    EXPECT_EQ(read.m_bag.Get(0), 8);
    Bytes freeSlotThree = good;
    // Slot 1 starts at byte 16, after 4 bytes of count, 8 of buffer id and 4 for slot 0. The four
    // bytes become a little-endian 3 while the flag still says free.
    freeSlotThree[16] = 3;
    freeSlotThree[17] = freeSlotThree[18] = freeSlotThree[19] = 0;
    Bytes emptyZero = good;
    // The empty value is the last field, so zeroing the final four bytes turns -1 into 0 and
    // leaves -1 in the free slot.
    std::fill(emptyZero.end() - 4, emptyZero.end(), 0);
    for (const Bytes* damaged : {&freeSlotThree, &emptyZero})
    {
        Common::CLogCapture log;
        CNumberBag refused;
        EXPECT_FALSE(ReadBytes(refused, *damaged));
        EXPECT_TRUE(log.Contains("Serializer: a bag's slots do not agree"));
        EXPECT_EQ(refused.m_bag.Capacity(), 0);
    }
}
