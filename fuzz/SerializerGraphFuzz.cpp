// Fuzz target: the serializer reading a graph of registered classes: value, pointer and owned
// arrays, maps, pairs, bags, shared and owned pointers with cycles, polymorphic objects by
// class id, heap strings, and coroutine records with their children.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Common/Serialization/ClassFactory.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Common/Utils/Bag.h"
#include "Src/Lua/LuaCoroutine.h"
#include "fuzz/FuzzSupport.h"
#include "tests/Common/Serialization/SerialTestClasses.h"

using namespace ZorRenderer;
using SerialTest::CCircle;
using SerialTest::CLeaf;
using SerialTest::CNode;
using SerialTest::CopyText;
using SerialTest::CShape;
using SerialTest::CSquare;

namespace
{
// The root object that is written for the seeds and read from the input. Its fields cover the
// container and pointer kinds the serializer is asked to handle here, and some name the same
// objects on purpose: a node can be reached through m_nodes, m_pFirst and the links of other
// nodes. The graph releases all of it, so copying is deleted; a copy would release the same
// objects again.
struct CGraph
{
    Common::TArray<CNode*> m_nodes;                    // owned
    Common::TArray<CShape*> m_shapes;                  // owned
    Common::TArray<Gnar::CLuaCoroutine*> m_coroutines; // owned
    CNode* m_pFirst = nullptr;
    CLeaf* m_pLeaf = nullptr; // owned
    char* m_pTitle = nullptr;
    char* m_pNote = nullptr;
    Common::TMap<uint16_t, uint16_t> m_slots;
    Common::TMap<int, Common::TArray<int>*> m_notices; // owned values
    Common::TArray<Common::CPair<unsigned int, int>> m_pairs;
    Common::TArray<float> m_floats;
    Common::TArray<bool> m_used;
    Common::TArray<Common::TArray<int16_t>> m_rows;
    Common::TBag<CLeaf*> m_bag; // owns its leaves
    Common::TBag<int32_t> m_numbers{-1};
    int64_t m_big = 0;
    uint8_t m_byte = 0;

    CGraph() = default;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;
    // Shared pointers may name objects that no owning reference names: every object reached
    // is the graph's, each deleted once.
    ~CGraph()
    {
        // Sets collapse repeated pointers, since the bytes read may name one object several times.
        // Null can be in a set as well, hence the checks before a node is followed.
        std::set<CNode*> nodes(m_nodes.begin(), m_nodes.end());
        nodes.insert(m_pFirst);
        // Repeats until a pass adds no node. A cycle ends it too: a node already in the set is not
        // inserted again, so grown stays false.
        for (bool grown = true; grown;)
        {
            grown = false;
            // A pass walks a copy, so nodes inserted during it wait for the next one. The insert
            // stands left of the ||, as otherwise it would be skipped once grown is true.
            for (CNode* node : std::set<CNode*>(nodes))
                if (node)
                    for (CNode* linked : {node->m_pNext, node->m_pOther})
                        grown = nodes.insert(linked).second || grown;
        }
        // Needs the finished node set, and must come before the deletes because it reads m_pShape
        // from the nodes.
        std::set<CShape*> shapes(m_shapes.begin(), m_shapes.end());
        for (CNode* node : nodes)
            if (node)
                shapes.insert(node->m_pShape);
        std::set<Common::TArray<int>*> notices;
        for (auto& notice : m_notices.Elements())
            notices.insert(notice.value);
        // One set for m_pLeaf and the bag, so a leaf named by both is deleted once.
        std::set<CLeaf*> leaves{m_pLeaf};
        for (int slot = m_bag.FirstUsed(); slot < m_bag.Capacity(); slot = m_bag.NextUsed(slot))
            leaves.insert(m_bag.Get(slot));
        for (CNode* node : nodes)
            delete node;
        for (CShape* piece : shapes)
            delete piece;
        for (Common::TArray<int>* notice : notices)
            delete notice;
        for (CLeaf* leaf : leaves)
            delete leaf;
        for (Gnar::CLuaCoroutine* record : m_coroutines)
            delete record;
        // Released with delete[], so whatever fills these two must allocate with new[].
        delete[] m_pTitle;
        delete[] m_pNote;
    }

    // Serves both directions, so seeds and inputs share this order of calls. A new field that owns
    // memory also needs its release in the destructor.
    void Serialize(Serializer s)
    {
        s.SerializeOwnedArray(m_nodes);
        s.SerializeOwnedArray(m_shapes);
        s.SerializeOwnedArray(m_coroutines);
        s.SerializePointer(&m_pFirst);
        s.SerializeOwnedPointer(&m_pLeaf);
        s.SerializeString(&m_pTitle);
        s.SerializeCString(&m_pNote);
        s.SerializeMap(m_slots);
        s.SerializeMap(m_notices);
        s.SerializeArray(m_pairs);
        s.SerializeArray(m_floats);
        s.SerializeArray(m_used);
        s.SerializeArray(m_rows);
        s.Serialize(m_bag);
        s.Serialize(m_numbers);
        s.SerializeInt64(&m_big);
        s.SerializeByte(&m_byte);
    }
};

void Register()
{
    // The static's initialiser runs once per process, however many inputs call this.
    static const bool s_registered = []
    {
        ClassFactory::GetInstance().Register<CCircle>();
        ClassFactory::GetInstance().Register<CSquare>();
        return true;
    }();
    (void)s_registered;
}

// Fills an empty graph, which takes over all that is allocated here. The variant shifts the node
// values (node 2 holds 20 or 21), and only variant 1 has a coroutine record.
void BuildSample(CGraph& graph, int variant)
{
    CNode* nodes[4];
    for (int i = 0; i < 4; ++i)
    {
        nodes[i] = new CNode;
        nodes[i]->m_iValue = 10 * i + variant;
        std::snprintf(nodes[i]->m_name, sizeof(nodes[i]->m_name), "node%d", i);
        nodes[i]->m_flags.Add(Common::CPair<int, bool>{i, i % 2 == 0});
        graph.m_nodes.Add(nodes[i]);
    }
    nodes[0]->m_pNext = nodes[1];
    nodes[1]->m_pNext = nodes[2];
    nodes[2]->m_pNext = nodes[0]; // a cycle
    // A node that links to itself; no other node leads to it.
    nodes[3]->m_pOther = nodes[3];
    auto* circle = new CCircle;
    circle->m_iId = 1;
    circle->m_fRadius = 2.5f;
    auto* square = new CSquare;
    square->m_iId = 2;
    square->m_side = -4;
    graph.m_shapes.Add(circle);
    graph.m_shapes.Add(square);
    // The shapes are also in m_shapes, so each is referenced twice.
    nodes[0]->m_pShape = circle;
    nodes[3]->m_pShape = square;
    graph.m_pFirst = nodes[2];
    graph.m_pLeaf = new CLeaf{7};
    graph.m_pTitle = CopyText("Vorlund");
    graph.m_pNote = CopyText("note");
    graph.m_slots.Set(5, 50);
    graph.m_slots.Set(1, 10);
    auto* list = new Common::TArray<int>;
    list->Add(7);
    graph.m_notices.Set(3, list);
    // A key with a null value; deleting it later does nothing.
    graph.m_notices.Set(9, nullptr);
    // Both halves have all bits set, one unsigned and one signed.
    graph.m_pairs.Add(Common::CPair<unsigned int, int>{0xFFFFFFFFu, -1});
    graph.m_floats.Add(1.5f);
    graph.m_used.Add(true);
    graph.m_rows.Add().Add(4);
    graph.m_bag.Init(4);
    graph.m_bag.Add(new CLeaf{1});
    graph.m_bag.Add(new CLeaf{2});
    graph.m_numbers.Init(2);
    graph.m_numbers.Add(8);
    // Too large for 32 bits, and negative.
    graph.m_big = -1234567890123LL;
    graph.m_byte = 0xC3;
    if (variant > 0)
    {
        auto* record = new Gnar::CLuaCoroutine;
        record->SetName("Patrol");
        record->SetWaitTimer(0.5f);
        const int32_t values[] = {4, 5};
        record->SetResultsForParent(2, values);
        graph.m_coroutines.Add(record);
    }
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    // The shapes in the sample are polymorphic, so their classes are registered before the first
    // write.
    Register();
    for (int variant = 0; variant < 2; ++variant)
    {
        CGraph graph;
        BuildSample(graph, variant);
        IOSTreamMemory stream;
        stream.OpenWrite(nullptr);
        SerializationManager manager;
        if (!manager.SerializeRoot(graph, &stream))
            std::abort();
        stream.SwitchToReading();
        std::string bytes(size_t(stream.GetSize()), '\0');
        stream.Read(bytes.data(), uint32_t(bytes.size()));
        seeds.Add("graph" + std::to_string(variant), bytes);
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Register();
    // The input is const while the stream is given a writable pointer. The copy is declared first
    // so that it outlives the stream reading from it.
    std::string copy(reinterpret_cast<const char*>(data), size);
    IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
    CGraph graph;
    SerializationManager manager;
    // A refused input is a normal outcome. The graph may then be partly filled, and its destructor
    // still has to release whatever was read.
    if (manager.SerializeRoot(graph, &stream))
    {
        // What was read writes again.
        IOSTreamMemory out;
        out.OpenWrite(nullptr);
        SerializationManager writer;
        writer.SerializeRoot(graph, &out);
    }
    return 0;
}
