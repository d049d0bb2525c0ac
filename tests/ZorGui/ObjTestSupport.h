// The object tree on a GUI system of its own, without a render thread (objects draw nothing
// until the sub-objects come), on a 1600 x 900 screen; asserts are collected. A test kind of
// sub-object, "TestSubObj", stands in for the image, text and sound kinds, which come with their
// own work: it keeps one note, read from and written to a "Note" element, and clones it, and
// takes plain named states.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <initializer_list>
#include <memory>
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
#include "ZorGui/SubObj/StateSubObj.h"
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
    void Draw(ZorRenderer::Shader*) override {}
    ZorGui::StateSubObj* AddState(const char* name, const ZorGui::StateSubObj* prototype) override
    {
        return AddStateOf<ZorGui::StateSubObj>(name, prototype);
    }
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
    ZorGui::StateSubObj* AddPlainState(const char* name)
    {
        return KeepState(std::make_unique<ZorGui::StateSubObj>(name));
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

// Records the events of the objects it listens to as "<event> <listener>".
class EventLog
{
public:
    void Listen(ZorGui::BaseObj* object, std::initializer_list<const char*> events)
    {
        for (const char* event : events)
        {
            m_recorders.push_back(
                std::make_unique<EventRecorder>(m_raw, std::string(event) + " " + object->GetName()));
            object->SubscribeEvent(event, &m_recorders.back()->m_callback);
        }
    }
    // The labels alone, in order, and emptied.
    std::vector<std::string> Take()
    {
        std::vector<std::string> labels;
        for (const std::string& entry : m_raw)
            labels.push_back(entry.substr(0, entry.find(':')));
        m_raw.clear();
        return labels;
    }

private:
    std::vector<std::string> m_raw;
    std::vector<std::unique_ptr<EventRecorder>> m_recorders;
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
