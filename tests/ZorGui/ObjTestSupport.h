// The object tree on a GUI system of its own, without a render thread (objects draw nothing
// until the sub-objects come), on a 1600 x 900 screen; asserts are collected. A test kind of
// sub-object, "TestSubObj", stands in for the image, text and sound kinds, which come with their
// own work: it keeps one note, read from and written to a "Note" element, and clones it.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

#include "Support/AssertCapture.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/EventArgs.h"
#include "ZorGui/Obj/EventCallbackFunctorMember.h"
#include "ZorGui/Obj/ImageObj.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/SubObj/SubObj.h"
#include "ZorGui/System.h"

namespace GuiTest
{
class TestSubObj : public ZorGui::SubObj
{
public:
    using SubObj::SubObj;

    const char* GetTypeName() const override { return "TestSubObj"; }
    void Reserved() override {}
    void Draw(ZorRenderer::Material*) override {}
    void SerializeXml(TiXmlElement& element, bool writing) override
    {
        if (writing)
        {
            TiXmlElement note("Note");
            note.SetAttribute("value", m_note.c_str());
            element.InsertEndChild(note);
            return;
        }
        if (const TiXmlElement* note = element.FirstChildElement("Note"))
            if (const char* value = note->Attribute("value"))
                m_note = value;
    }
    SubObj* Clone(ZorGui::BaseObj* newOwner) const override
    {
        auto* clone = new TestSubObj(GetName(), newOwner);
        clone->m_note = m_note;
        return clone;
    }

    std::string m_note;
};

// Records the events it hears, as "<name>:<object name>", and answers with its result.
class EventRecorder
{
public:
    EventRecorder(std::vector<std::string>& log, std::string label, bool result = false)
        : m_log(log), m_label(std::move(label)), m_result(result)
    {
    }
    bool OnEvent(ZorGui::EventArgs* args)
    {
        const auto* objArgs = dynamic_cast<ZorGui::ObjEventArgs*>(args);
        const char* name = objArgs && objArgs->m_pObject ? objArgs->m_pObject->GetPath() : "-";
        m_log.push_back(m_label + ":" + name);
        return m_result;
    }
    ZorGui::EventCallbackFunctorMember<EventRecorder> m_callback{this, &EventRecorder::OnEvent};

private:
    std::vector<std::string>& m_log;
    std::string m_label;
    bool m_result;
};

class ObjTreeFixture : public ::testing::Test
{
protected:
    ObjTreeFixture()
    {
        m_system.Init(); // its white image waits for a render thread, with a message
        m_system.GetScreen().SetSize(1600, 900);
        m_asserts.Clear();
    }

    ZorGui::ObjManager& Manager() { return m_system.GetObjManager(); }
    ZorGui::Node& Root() { return Manager().GetDrawnObjRoot(); }
    // A node at a pixel position and size under the parent.
    ZorGui::Node* Panel(const char* name, ZorGui::BaseObj* parent, float x, float y, float width,
                        float height)
    {
        ZorGui::Node* node = Manager().CreateNode(name, parent);
        EXPECT_NE(node, nullptr) << name;
        if (!node)
            return nullptr;
        node->SetPosition(ZorGui::UDim2(0.0f, x, 0.0f, y), 0);
        node->SetSize(ZorGui::UDim2(0.0f, width, 0.0f, height), 0);
        return node;
    }
    TestSubObj* AddTestSubObj(ZorGui::BaseObj& owner, const char* name, const char* note = "")
    {
        auto* subObj = new TestSubObj(name, &owner);
        subObj->m_note = note;
        if (owner.AddSubObj(subObj))
            return subObj;
        delete subObj;
        return nullptr;
    }

    Common::CAssertCapture m_asserts;
    ZorGui::System m_system{nullptr, nullptr};
};
} // namespace GuiTest
