// Named events: the OR of the callbacks, subscription order and its limits, and callbacks that
// change the subscriptions or delete the object while the event fires.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ObjTestSupport.h"

using namespace ZorGui;
using GuiTest::EventRecorder;
using GuiTest::ObjTreeFixture;

namespace
{
// Every test starts with one object directly under the root. Callbacks append a text to the shared
// log, so a single comparison shows which ones ran, how often and in what order.
class ObjEvents : public ObjTreeFixture
{
protected:
    void SetUp() override { m_object = Manager().CreateBaseObj("Object", &Root()); }

    BaseObj* m_object = nullptr;
    // Recorders and actors write here while an event fires. Tests clear it between firings to look
    // at one firing alone.
    std::vector<std::string> m_log;
};

TEST_F(ObjEvents, EveryCallbackRunsAndTheResultIsTheirOr)
{
    ObjEventArgs args(m_object);
    EXPECT_FALSE(m_object->FireEvent("TestEvent", &args)); // nobody subscribed

    // Only the middle one answers true. A true result therefore means that neither the first false
    // nor the last one decides alone, and the third entry in the log means that a true does not
    // end the firing.
    EventRecorder first(m_log, "first", false), second(m_log, "second", true), third(m_log, "third", false);
    for (EventRecorder* recorder : {&first, &second, &third})
        m_object->SubscribeEvent("TestEvent", &recorder->m_callback);
    EXPECT_TRUE(m_object->FireEvent("TestEvent", &args));
    EXPECT_EQ(m_log, (std::vector<std::string>{"first:DrawnObjRoot/Object", "second:DrawnObjRoot/Object",
                                               "third:DrawnObjRoot/Object"}));

    m_log.clear();
    // A removal answers true only when that callback was subscribed under that name: the repeat
    // finds it gone, and "OtherEvent" never had one.
    EXPECT_TRUE(m_object->UnsubscribeEvent("TestEvent", &second.m_callback));
    EXPECT_FALSE(m_object->UnsubscribeEvent("TestEvent", &second.m_callback));
    EXPECT_FALSE(m_object->UnsubscribeEvent("OtherEvent", &first.m_callback));
    // The two callbacks left both answer false, so the OR falls back to false although both still
    // run.
    EXPECT_FALSE(m_object->FireEvent("TestEvent", &args));
    EXPECT_EQ(m_log.size(), 2u);
}

TEST_F(ObjEvents, ACallbackSubscribedTwiceRunsOnceAndASixthIsRefused)
{
    EventRecorder once(m_log, "once");
    m_object->SubscribeEvent("TestEvent", &once.m_callback);
    m_object->SubscribeEvent("TestEvent", &once.m_callback);
    m_object->FireEvent("TestEvent", nullptr);
    EXPECT_EQ(m_log, std::vector<std::string>{"once:-"});

    // The object is given the address of a callback inside each recorder. Holding the recorders by
    // pointer keeps those addresses fixed while the vector grows.
    std::vector<std::unique_ptr<EventRecorder>> more;
    // An event takes five callbacks. "once" counts for one in spite of its two subscriptions, so
    // more0 to more3 fill the rest and more4 is refused.
    for (int i = 0; i < 5; ++i)
    {
        more.push_back(std::make_unique<EventRecorder>(m_log, "more" + std::to_string(i)));
        m_object->SubscribeEvent("TestEvent", &more.back()->m_callback);
    }
    // A single message covers the whole test so far, so the repeated subscription above was
    // ignored silently.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Cannot add more elements"});
    m_log.clear();
    m_object->FireEvent("TestEvent", nullptr);
    EXPECT_EQ(m_log, (std::vector<std::string>{"once:-", "more0:-", "more1:-", "more2:-", "more3:-"}));
}

TEST_F(ObjEvents, TheTwentyFirstNameIsDroppedWithoutAMessage)
{
    EventRecorder recorder(m_log, "heard");
    // The object's table holds 20 names.
    for (int i = 0; i < 21; ++i)
        m_object->SubscribeEvent(("Event" + std::to_string(i)).c_str(), &recorder.m_callback);
    EXPECT_TRUE(m_asserts.Messages().empty());
    m_object->FireEvent("Event19", nullptr);
    m_object->FireEvent("Event20", nullptr);
    // The one entry comes from Event19, the twentieth name. Event20 found no room, and firing it
    // reaches nobody.
    EXPECT_EQ(m_log, std::vector<std::string>{"heard:-"});
}

TEST_F(ObjEvents, AnEmptiedEntryIsReusedAndANullFunctionHandlesNothing)
{
    EventRecorder recorder(m_log, "heard", true);
    m_object->SubscribeEvent("TestEvent", &recorder.m_callback);
    m_object->UnsubscribeEvent("TestEvent", &recorder.m_callback);
    // "TestEvent" keeps its entry after losing its last callback, so 19 further names bring the
    // table to 20.
    for (int i = 0; i < 19; ++i)
        m_object->SubscribeEvent(("Event" + std::to_string(i)).c_str(), &recorder.m_callback);
    // The table is full, but "TestEvent" still has its entry.
    m_object->SubscribeEvent("TestEvent", &recorder.m_callback);
    // The recorder answers true, so this fails if the renewed subscription was dropped for lack of
    // room.
    EXPECT_TRUE(m_object->FireEvent("TestEvent", nullptr));

    EventCallbackFunctorMember<EventRecorder> empty(&recorder, nullptr);
    EXPECT_FALSE(empty.Call(nullptr));
    // A second object is needed because the recorder on the first answers true and would hide the
    // false of the empty functor.
    BaseObj* other = Manager().CreateBaseObj("Other", &Root());
    other->SubscribeEvent("TestEvent", &empty);
    EXPECT_FALSE(other->FireEvent("TestEvent", nullptr));
}

// Runs an action when called, then records itself.
class Actor
{
public:
    Actor(std::vector<std::string>& log, std::string label) : m_log(log), m_label(std::move(label)) {}
    // The action comes before the log entry, so an entry also shows that the actor got through its
    // own action.
    bool OnEvent(EventArgs*)
    {
        // Calling an empty std::function throws, so an actor without an action just records.
        if (m_action)
            m_action();
        m_log.push_back(m_label);
        return false;
    }

    std::function<void()> m_action;
    // The functor is bound to this actor's address, so the actor must stay in place while it is
    // subscribed.
    EventCallbackFunctorMember<Actor> m_callback{this, &Actor::OnEvent};

private:
    std::vector<std::string>& m_log;
    std::string m_label;
};

TEST_F(ObjEvents, SubscriptionsChangedDuringAFiringTakeEffectAtOnceOrNextTime)
{
    Actor first(m_log, "first"), neighbour(m_log, "neighbour"), late(m_log, "late");
    m_object->SubscribeEvent("TestEvent", &first.m_callback);
    m_object->SubscribeEvent("TestEvent", &neighbour.m_callback);
    // The first one takes its neighbour out (its subscriber may be gone) and brings a new one.
    first.m_action = [&]
    {
        m_object->UnsubscribeEvent("TestEvent", &neighbour.m_callback);
        m_object->SubscribeEvent("TestEvent", &late.m_callback);
    };
    // The neighbour is removed before its turn and is skipped at once, while the newcomer has to
    // wait for the next firing.
    m_object->FireEvent("TestEvent", nullptr);
    EXPECT_EQ(m_log, std::vector<std::string>{"first"});
    first.m_action = nullptr;
    m_log.clear();
    m_object->FireEvent("TestEvent", nullptr);
    EXPECT_EQ(m_log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(ObjEvents, AnObjectDeletedByItsOwnCallbackStaysReadableUntilTheFlush)
{
    // The parent is there to show the detachment: its child count drops to 0 when the button is
    // deleted.
    Node* panel = Manager().CreateNode("Panel", &Root());
    BaseObj* button = Manager().CreateBaseObj("Button", panel);
    Actor deleter(m_log, "deleter"), after(m_log, "after");
    deleter.m_action = [&] { Manager().DeleteObject(button); };
    button->SubscribeEvent("TestEvent", &deleter.m_callback);
    // Subscribed behind the deleter, this one must not run once the deletion has taken the events
    // away.
    button->SubscribeEvent("TestEvent", &after.m_callback);
    const uint32_t id = button->GetId();

    button->FireEvent("TestEvent", nullptr);
    // Its events went with its release; the object itself is still there to read.
    EXPECT_EQ(m_log, std::vector<std::string>{"deleter"});
    // The path still names the panel although the parent link is already cleared, so reading it
    // does not depend on that link.
    EXPECT_STREQ(button->GetPath(), "DrawnObjRoot/Panel/Button");
    EXPECT_FALSE(button->IsVisible());
    EXPECT_FALSE(button->IsInteractEnabled());
    EXPECT_EQ(button->GetParent(), nullptr);
    EXPECT_EQ(panel->GetChildCount(), 0);
    EXPECT_EQ(Manager().GetDeferredCount(), 1);
    // The id no longer leads to the object, even though the pointer held here can still be read.
    EXPECT_EQ(Manager().FindObject(id), nullptr);
    EXPECT_FALSE(button->FireEvent("TestEvent", nullptr));

    // From here on the button pointer dangles, so only the manager's count is checked.
    m_system.Update(); // the frame frees it
    EXPECT_EQ(Manager().GetDeferredCount(), 0);
}
} // namespace
