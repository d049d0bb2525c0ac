// A sub-object's own states and links: adding states (a taken name, a prototype of another kind,
// a full list), switching and clearing the current state, links that name no state, the common
// XML both ways, and the copy a clone is made of.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "ObjTestSupport.h"
#include "Support/XmlElement.h"

using namespace ZorGui;
using GuiTest::ObjTreeFixture;
using GuiTest::TestSubObj;

namespace
{
// A state record of another kind than the test kind's.
class OtherState : public StateSubObj
{
public:
    using StateSubObj::StateSubObj;
};

// A sub-object without a current state gives "-", so a test can compare one string in both cases
// and never has to read a name through a null pointer.
std::string ShownState(const SubObj& subObj)
{
    return subObj.GetCurrentState() ? subObj.GetCurrentState()->GetName() : "-";
}

// The names of the element's children, blank-separated.
std::string ChildNames(const TiXmlElement& element)
{
    // The blank goes before each name but the first, so the result has none at either end and can
    // be compared whole: three children give "ClippedByObj Link Link".
    std::string names;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        names += std::string(names.empty() ? "" : " ") + child->Value();
    return names;
}

class SubObjStates : public ObjTreeFixture
{
protected:
    SubObjStates()
        : m_owner(Manager().CreateNode("Owner", &Root())), m_subObj(AddTestSubObj(*m_owner, "Face"))
    {
    }

    // Must stay declared before m_subObj: members are initialised in declaration order, and the
    // constructor dereferences m_owner to make the sub-object. Both are plain pointers that this
    // class does not delete.
    Node* m_owner;
    TestSubObj* m_subObj;
};

TEST_F(SubObjStates, AddingAStateRefusesATakenNameAPrototypeOfAnotherKindAndAFullList)
{
    ASSERT_NE(m_subObj->AddState("PointedState", nullptr), nullptr);
    // A taken name gives null instead of the state that already has it, and the count stays at 1.
    // The refusal also raises an assert, which the fixture's m_asserts records.
    EXPECT_EQ(m_subObj->AddState("PointedState", nullptr), nullptr);
    EXPECT_EQ(m_subObj->GetStateCount(), 1);
    EXPECT_TRUE(m_asserts.Contains("This named state already exists"));

    // OtherState adds nothing to StateSubObj but its own type, so only that type can cause the
    // refusal. The lookup afterwards shows that no half-made state stays in the list.
    const OtherState other("Foreign");
    EXPECT_EQ(m_subObj->AddState("Foreign", &other), nullptr);
    EXPECT_TRUE(m_asserts.Contains("Incompatible types"));
    EXPECT_EQ(m_subObj->FindState("Foreign"), nullptr);
    // A prototype of its own kind is taken under the new name.
    EXPECT_STREQ(m_subObj->AddState("Copy", m_subObj->FindState("PointedState"))->GetName(), "Copy");

    // PointedState and Copy exist by now, so the index starts at 2 and the names run from S2 to
    // one below kMaxStates. Starting from the current count fills the list exactly, however many
    // states were added above.
    for (int i = m_subObj->GetStateCount(); i < SubObj::kMaxStates; ++i)
        ASSERT_NE(m_subObj->AddState(("S" + std::to_string(i)).c_str(), nullptr), nullptr) << i;
    // The 21st is deleted (the leak check sees it) and not found.
    EXPECT_EQ(m_subObj->AddState("TwentyFirst", nullptr), nullptr);
    EXPECT_EQ(m_subObj->GetStateCount(), SubObj::kMaxStates);
    EXPECT_EQ(m_subObj->FindState("TwentyFirst"), nullptr);
}

TEST_F(SubObjStates, AnAbsentNameClearsTheCurrentStateAndDirtiesAndALinkToNoStateIsNotAdded)
{
    m_subObj->AddState("Lit", nullptr);
    m_subObj->SetState("Lit");
    // Adding and setting a state come before this, so the flag is cleared here; what IsDirty gives
    // next can then only come from the repeated SetState.
    m_subObj->ClearDirty();
    m_subObj->SetState("Lit");
    EXPECT_FALSE(m_subObj->IsDirty()) << "the same state changes nothing";
    // An unknown name does not leave Lit in place: the current state becomes none, and that counts
    // as a change.
    m_subObj->SetState("Missing");
    EXPECT_EQ(ShownState(*m_subObj), "-");
    EXPECT_TRUE(m_subObj->IsDirty());

    // The owner's state comes first, the sub-object's own state second. Only the second has to
    // exist here: no state named EnabledState was ever added to this sub-object, yet the link to
    // Lit is taken.
    m_subObj->AddLink("EnabledState", "Missing");
    EXPECT_EQ(m_subObj->GetLinkCount(), 0);
    m_subObj->AddLink("EnabledState", "Lit");
    EXPECT_EQ(m_subObj->GetLinkCount(), 1);
}

TEST_F(SubObjStates, TheCommonXmlIsWrittenInItsOrderAndADefaultOnlyWhenSet)
{
    m_subObj->AddState("Lit", nullptr);
    m_subObj->AddState("Grey", nullptr);
    m_subObj->AddLink("EnabledState", "Lit");
    m_subObj->AddLink("DisabledState", "Grey");
    m_subObj->SetClippedByObj(false);
    TiXmlElement plain("SubObj");
    // True writes into the element, false reads from it.
    m_subObj->SerializeCommonXml(plain, true);
    EXPECT_EQ(ChildNames(plain), "ClippedByObj Link Link");
    EXPECT_STREQ(plain.FirstChildElement("ClippedByObj")->Attribute("value"), "0");
    // Links are written in the order they were added, so the second one is the DisabledState link.
    const TiXmlElement* second = plain.FirstChildElement("Link")->NextSiblingElement("Link");
    EXPECT_STREQ(second->Attribute("obj_state"), "DisabledState");
    EXPECT_STREQ(second->Attribute("subobj_state"), "Grey");

    m_subObj->SetDefaultState("Grey");
    // A fresh element, so that the names compared come from this one write and not from the one
    // before.
    TiXmlElement withDefault("SubObj");
    m_subObj->SerializeCommonXml(withDefault, true);
    EXPECT_EQ(ChildNames(withDefault), "ClippedByObj Link Link DefaultState");
    EXPECT_STREQ(withDefault.FirstChildElement("DefaultState")->Attribute("name"), "Grey");
}

TEST_F(SubObjStates, ReadingTheCommonXmlSetsClippingDefaultAndLinksToExistingStates)
{
    // The states have to exist before the read, since the XML only names them and a link to an
    // unknown name is dropped.
    m_subObj->AddState("Lit", nullptr);
    m_subObj->AddState("Grey", nullptr);
    m_subObj->ClearDirty();
    // DefaultState stands before the links here, while writing puts it last; reading accepts
    // either place.
    const auto element = TestSupport::ParseElement(R"(<SubObj><ClippedByObj value="0"/>
        <DefaultState name="Grey"/><Link obj_state="EnabledState" subobj_state="Lit"/>
        <Link obj_state="PointedState" subobj_state="Nowhere"/></SubObj>)");
    m_subObj->SerializeCommonXml(*element, false);
    EXPECT_FALSE(m_subObj->IsClippedByObj());
    EXPECT_TRUE(m_subObj->IsDirty());
    EXPECT_STREQ(m_subObj->GetDefaultStateName(), "Grey");
    // No SetState was called: reading the default has also made it the current state.
    EXPECT_EQ(ShownState(*m_subObj), "Grey");
    ASSERT_EQ(m_subObj->GetLinkCount(), 1) << "the link to a missing state is ignored";
    EXPECT_STREQ(m_subObj->GetLinkedState("EnabledState")->GetName(), "Lit");
}

TEST_F(SubObjStates, AnUnlinkedOwnerStateShowsTheDefaultAndAnEmptyDefaultNothing)
{
    m_subObj->AddState("Lit", nullptr);
    m_subObj->AddState("Dim", nullptr);
    m_subObj->AddLink("PointedState", "Lit");
    m_subObj->SetDefaultState("Dim");
    float milliseconds = 16.0f;
    m_system.SetFrameTime(&milliseconds);
    // Only the owner changes state. The system's update comes before each check, which then reads
    // what the sub-object shows: Lit through its link.
    m_owner->SetState("PointedState");
    m_system.Update();
    EXPECT_EQ(ShownState(*m_subObj), "Lit");
    // FocusedState has no link, so the sub-object goes to its default and does not keep Lit from
    // the state before.
    m_owner->SetState("FocusedState");
    m_system.Update();
    EXPECT_EQ(ShownState(*m_subObj), "Dim");
    // With an empty default an unlinked state clears what is shown; Dim does not linger.
    m_subObj->SetDefaultState("");
    m_owner->SetState("EnabledState");
    m_system.Update();
    EXPECT_EQ(ShownState(*m_subObj), "-");
}

TEST_F(SubObjStates, ACopyTakesStatesDefaultCurrentClippingAndLinksToItsOwnStates)
{
    m_subObj->AddState("Lit", nullptr);
    m_subObj->AddState("Grey", nullptr);
    m_subObj->AddLink("EnabledState", "Lit");
    m_subObj->AddLink("DisabledState", "Grey");
    m_subObj->SetDefaultState("Grey");
    // The current state differs from the default on purpose, so the checks can tell whether both
    // were copied separately.
    m_subObj->SetState("Lit");
    m_subObj->SetClippedByObj(false);
    Node* other = Manager().CreateNode("Other", &Root());
    TestSubObj* copy = AddTestSubObj(*other, "Face");
    m_subObj->CopyTo(*copy);
    ASSERT_EQ(copy->GetStateCount(), 2);
    EXPECT_FALSE(copy->IsClippedByObj());
    EXPECT_STREQ(copy->GetDefaultStateName(), "Grey");
    // Pointers are compared, not names: the copy's current state must be the object in its own
    // list, not the source's state of the same name.
    EXPECT_EQ(copy->GetCurrentState(), copy->FindState("Lit"));
    ASSERT_EQ(copy->GetLinkCount(), 2);
    for (const char* ownerState : {"EnabledState", "DisabledState"})
    {
        StateSubObj* linked = copy->GetLinkedState(ownerState);
        ASSERT_NE(linked, nullptr) << ownerState;
        EXPECT_EQ(linked, copy->FindState(linked->GetName())) << "a state of the copy's own";
        EXPECT_NE(linked, m_subObj->GetLinkedState(ownerState));
    }
}
} // namespace
