// The game notice board: delivery order, removal, refusal of unknown numbers, listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/NoticeBoard.h"
#include "Src/Game/NoticeTemplate.h"
#include "Support/AssertCapture.h"

using namespace Gnar;

namespace
{
using Journal = std::vector<std::string>;

// Writes what it hears and its deletion into the journal; may act on the board meanwhile.
class CTestListener : public NoticeListener
{
public:
    // The journal is held by reference, so it must outlive the listener, whose destructor still
    // writes to it. bDone is the answer Notify gives: true tells the board to drop and delete the
    // listener.
    CTestListener(Journal& journal, std::string name, bool bDone)
        : m_journal(journal), m_name(std::move(name)), m_bDone(bDone)
    {
    }
    ~CTestListener() override { m_journal.push_back(m_name + " deleted"); }

    // The entry is written before the action runs, so the journal shows the call ahead of whatever
    // the action causes. An entry reads name(value,id): value 0 and id 12 give "L1(0,12)".
    bool Notify(const NoticeParams* pParams) override
    {
        m_journal.push_back(m_name + "(" + std::to_string(pParams->m_iValue) + "," +
                            std::to_string(pParams->m_iId) + ")");
        const bool bDone = m_bDone; // the action may delete this listener
        if (m_onNotice)
            m_onNotice();
        return bDone;
    }

    // Tests set this after registering, because the action usually needs the listener's own
    // pointer. Left empty, the listener only records.
    std::function<void()> m_onNotice;

private:
    Journal& m_journal;
    std::string m_name;
    bool m_bDone;
};

// The board does not free listeners that are still registered, so the fixture does it in TearDown.
// The journal is declared ahead of the board and so is destroyed after it.
class NoticeBoardTest : public ::testing::Test
{
protected:
    // Listeners come from the heap because the board deletes the ones that report done. After such
    // a delivery the returned pointer dangles and may no longer be used.
    CTestListener* Listen(const std::string& name, int notice, bool bDone = false)
    {
        auto* pListener = new CTestListener(m_journal, name, bDone);
        EXPECT_TRUE(m_board.Register(notice, pListener));
        return pListener;
    }

    // Copies the list into a vector so that a test can compare order and duplicates by pointer in
    // a single expectation.
    std::vector<const NoticeListener*> List(int notice) const
    {
        std::vector<const NoticeListener*> list;
        for (const NoticeListener* pListener : m_board.GetListeners(notice))
            list.push_back(pListener);
        return list;
    }

    // The swap leaves the journal empty, so the next expectation sees only what happened after
    // this call.
    Journal Take()
    {
        Journal taken;
        taken.swap(m_journal);
        return taken;
    }

    // The owners' part: unregister and delete whatever is still registered.
    void TearDown() override
    {
        // A listener may stand in several lists, or twice in one. The set keeps each pointer once,
        // so each is deleted once.
        std::set<NoticeListener*> owned;
        for (int notice = 0; notice < GameNoticeCount; ++notice)
            for (NoticeListener* pListener : m_board.GetListeners(notice))
                owned.insert(pListener);
        // Removal starts only after all lists have been read, since Unregister reorders the very
        // lists the loop above walks.
        for (NoticeListener* pListener : owned)
        {
            // One Unregister call takes out a single occurrence, so a listener registered twice
            // needs two rounds before it may be deleted.
            while (Registered(pListener))
                m_board.Unregister(pListener);
            delete pListener;
        }
    }

    // Compares pointers without following them, over every notice number from 0 to GameNoticeCount
    // - 1.
    bool Registered(const NoticeListener* pListener) const
    {
        for (int notice = 0; notice < GameNoticeCount; ++notice)
            for (const NoticeListener* pEntry : m_board.GetListeners(notice))
                if (pEntry == pListener)
                    return true;
        return false;
    }

    Journal m_journal;
    CNoticeBoard m_board;
};
} // namespace

TEST_F(NoticeBoardTest, ListenerThatIsDoneIsDeletedAndItsPlaceTakenByTheLast)
{
    Listen("L1", NoticeCraftAdded, true);
    CTestListener* pL2 = Listen("L2", NoticeCraftAdded);
    CTestListener* pL3 = Listen("L3", NoticeCraftAdded);
    const NoticeParams params{0, 12};
    // L1 in slot 0 is done and deleted, and L3 moves from the end into slot 0. The walk must serve
    // slot 0 again before going on to L2 in slot 1, or L3 would miss the notice.
    DeliverNotice(NoticeCraftAdded, m_board, &params);
    EXPECT_EQ(Take(), (Journal{"L1(0,12)", "L1 deleted", "L3(0,12)", "L2(0,12)"}));
    EXPECT_EQ(List(NoticeCraftAdded), (std::vector<const NoticeListener*>{pL3, pL2}));

    // The new order is lasting: a second delivery serves L3 before L2, and L1 is gone.
    DeliverNotice(NoticeCraftAdded, m_board, &params);
    EXPECT_EQ(Take(), (Journal{"L3(0,12)", "L2(0,12)"}));
}

TEST_F(NoticeBoardTest, EmptyListAndMissingBlock)
{
    Common::CAssertCapture asserts;
    const NoticeParams params{1, 2};
    m_board.Deliver(NoticeCloseMenus, &params);
    EXPECT_TRUE(m_journal.empty());
    Listen("L", NoticeCloseMenus);
    // Notify reads its block without a null check, so the board has to hand listeners a zeroed
    // block when the sender gives none. The journal shows this as (0,0).
    m_board.Deliver(NoticeCloseMenus, nullptr);
    EXPECT_EQ(Take(), (Journal{"L(0,0)"}));
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(NoticeBoardTest, UnregisterRemovesTheFirstOccurrenceInNoticeOrderWithoutDeleting)
{
    // T joins list 38 first and list 3 second, so the removal below shows that the lists are
    // searched by notice number and not by time of registration.
    CTestListener* pTwice = Listen("T", NoticeSquadMemberRemoved);
    m_board.Register(NoticeGotoGameplayState, pTwice);
    CTestListener* pA = Listen("A", NoticeGotoGameplayState);
    CTestListener* pB = Listen("B", NoticeGotoGameplayState);
    // The same listener may be entered twice in one list; the board keeps both entries.
    m_board.Register(NoticeGotoGameplayState, pB);
    // List 3 is T, A, B, B: T leaves it (not list 38) and the last entry takes its place.
    UnregisterNoticeListener(m_board, pTwice);
    EXPECT_EQ(List(NoticeGotoGameplayState), (std::vector<const NoticeListener*>{pB, pA, pB}));
    EXPECT_EQ(List(NoticeSquadMemberRemoved), (std::vector<const NoticeListener*>{pTwice}));
    EXPECT_TRUE(m_journal.empty());

    // The second call finds no T in list 3 any more and goes on to the entry in list 38.
    UnregisterNoticeListener(m_board, pTwice);
    EXPECT_TRUE(List(NoticeSquadMemberRemoved).empty());
    // Unregistering leaves ownership with the caller, so the test deletes T itself; Take then
    // discards the "T deleted" entry.
    delete pTwice;
    Take();

    // Removing a listener that was never registered, or null, must leave the lists as they were.
    CTestListener stranger(m_journal, "S", false);
    m_board.Unregister(&stranger);
    m_board.Unregister(nullptr);
    EXPECT_EQ(List(NoticeGotoGameplayState), (std::vector<const NoticeListener*>{pB, pA, pB}));
}

TEST_F(NoticeBoardTest, NumbersOutsideTheListsAreRefused)
{
    // The values just outside both ends of the valid range 0 to 41, one far beyond it, and the
    // limits of int.
    const int numbers[] = {-1, GameNoticeCount, 1000, INT_MIN, INT_MAX};
    for (const int number : numbers)
    {
        SCOPED_TRACE(number);
        // A fresh capture for each number, so the messages compared below belong to this round
        // alone. They are two, one from Register and one from Deliver; GetListeners answers with
        // an empty list and reports nothing.
        Common::CAssertCapture asserts;
        CTestListener listener(m_journal, "L", false);
        EXPECT_FALSE(m_board.Register(number, &listener));
        const NoticeParams params{};
        DeliverNotice(number, m_board, &params);
        EXPECT_TRUE(m_board.GetListeners(number).IsEmpty());
        const std::string n = std::to_string(number);
        EXPECT_EQ(asserts.Messages(),
                  (std::vector<std::string>{"Register: game notice " + n + " outside 0..41",
                                            "Deliver: game notice " + n + " outside 0..41"}));
        m_journal.clear();
    }
    // A refused number must not have landed in some valid list either.
    for (int notice = 0; notice < GameNoticeCount; ++notice)
        EXPECT_TRUE(m_board.GetListeners(notice).IsEmpty());
    CTestListener listener(m_journal, "L", false);
    // 41 is the highest number accepted. The next line uses the valid number 0, so there the null
    // listener is the reason for the refusal.
    EXPECT_TRUE(m_board.Register(NoticeRoomTypeAllowed, &listener));
    EXPECT_FALSE(m_board.Register(NoticeReplayCharacterPicked, nullptr));
    // This listener lives on the stack, so it must leave the board before TearDown, which deletes
    // whatever it still finds registered.
    m_board.Unregister(&listener);
    m_journal.clear();
}

// Listeners that take themselves or others off the list while they are served: every listener
// still registered when the walk would reach it hears the notice once, removed ones never.
TEST_F(NoticeBoardTest, ListenersRemovedDuringDeliveryNeitherCrashNorSkipOthers)
{
    struct Case
    {
        const char* what;
        int actor;  // index of the listener that acts
        int target; // index of the listener it unregisters and deletes
        Journal expected;
    };
    // Four listeners start as L0 to L3, and a removed one is replaced by the last. When L1 removes
    // itself, L3 takes slot 1 and is heard before L2. When L2 removes L0, L3 moves to slot 0,
    // which the walk has already passed, yet it must still be heard. A walk by index alone would
    // miss it.
    const Case cases[] = {
        {"itself", 1, 1, {"L0(3,0)", "L1(3,0)", "L1 deleted", "L3(3,0)", "L2(3,0)"}},
        {"a later one", 0, 2, {"L0(3,0)", "L2 deleted", "L1(3,0)", "L3(3,0)"}},
        {"an earlier one", 2, 0, {"L0(3,0)", "L1(3,0)", "L2(3,0)", "L0 deleted", "L3(3,0)"}},
        {"the last one", 0, 3, {"L0(3,0)", "L3 deleted", "L1(3,0)", "L2(3,0)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<CTestListener*> listeners;
        for (int i = 0; i < 4; ++i)
            listeners.push_back(Listen("L" + std::to_string(i), NoticeGotoGameplayState));
        CTestListener* pTarget = listeners[c.target];
        listeners[c.actor]->m_onNotice = [this, pTarget]
        {
            m_board.Unregister(pTarget);
            delete pTarget;
        };
        const NoticeParams params{3, 0};
        m_board.Deliver(NoticeGotoGameplayState, &params);
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(m_board.GetListeners(NoticeGotoGameplayState).Count(), 3);
        // Called by hand so that the next case starts with an empty board. The deletions write to
        // the journal, hence the clear after it. The framework's own call at the end then finds
        // nothing left.
        TearDown();
        m_journal.clear();
    }
}

TEST_F(NoticeBoardTest, LongListDisturbedLateHearsEveryListenerOnce)
{
    const int count = 40;
    std::vector<CTestListener*> listeners;
    // Only L36 reports done, so it leaves the list right after L35 has disturbed it.
    for (int i = 0; i < count; ++i)
        listeners.push_back(Listen("L" + std::to_string(i), NoticeMonsterRemoved, i == 36));
    CTestListener* pFirst = listeners[0];
    // With L0 gone, L39 moves from the end to slot 0, far behind the walk, which is then at slot
    // 35. L39 must still be served, and the listeners already heard must not be served again.
    listeners[35]->m_onNotice = [this, pFirst]
    {
        m_board.Unregister(pFirst);
        delete pFirst;
    };
    const NoticeParams params{0, 77};
    m_board.Deliver(NoticeMonsterRemoved, &params);
    const Journal journal = Take();
    // Counts entries instead of comparing order. L0 counts too, since it was heard before L35
    // deleted it.
    for (int i = 0; i < count; ++i)
    {
        const std::string heard = "L" + std::to_string(i) + "(0,77)";
        EXPECT_EQ(std::count(journal.begin(), journal.end(), heard), 1) << heard;
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("L0 deleted")), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("L36 deleted")), 1);
    EXPECT_EQ(m_board.GetListeners(NoticeMonsterRemoved).Count(), count - 2);
}

TEST_F(NoticeBoardTest, DoneListenerUnregisteredByItsOwnerIsNotDeletedTwice)
{
    CTestListener* pL0 = Listen("L0", NoticeMonsterAdded, true);
    Listen("L1", NoticeMonsterAdded);
    // The action deletes the listener, and Notify still returns true from its saved copy. The
    // board must see that the listener is no longer registered and leave the pointer alone; a
    // single "L0 deleted" shows it did.
    pL0->m_onNotice = [this, pL0]
    {
        m_board.Unregister(pL0);
        delete pL0;
    };
    m_board.Deliver(NoticeMonsterAdded, nullptr);
    EXPECT_EQ(Take(), (Journal{"L0(0,0)", "L0 deleted", "L1(0,0)"}));
}

TEST_F(NoticeBoardTest, DoneListenerLeavesEveryList)
{
    CTestListener* pBoth = Listen("B", NoticeSquadMemberAdded, true);
    // The listener stands in two lists but is done through only one of them. It has to leave both,
    // or the other list would keep a pointer to a deleted object.
    m_board.Register(NoticeSquadMemberRemoved, pBoth);
    const NoticeParams params{4, 9};
    m_board.Deliver(NoticeSquadMemberAdded, &params);
    EXPECT_EQ(Take(), (Journal{"B(4,9)", "B deleted"}));
    EXPECT_TRUE(List(NoticeSquadMemberRemoved).empty());
    // Would call the deleted listener if its second entry had stayed behind.
    m_board.Deliver(NoticeSquadMemberRemoved, &params);
    EXPECT_TRUE(m_journal.empty());
}

TEST_F(NoticeBoardTest, NestedDeliveryOfTheSameNotice)
{
    CTestListener* pOuter = Listen("Outer", NoticeGotoGameplayState);
    Listen("Done", NoticeGotoGameplayState, true);
    Listen("Stay", NoticeGotoGameplayState);
    bool bNested = false;
    pOuter->m_onNotice = [this, &bNested]
    {
        // The inner delivery reaches Outer again; without this flag each call would start another
        // delivery without end.
        if (bNested)
            return;
        bNested = true;
        // A value of 10 against 6 outside tells the two deliveries apart in the journal.
        const NoticeParams inner{10, 0};
        m_board.Deliver(NoticeGotoGameplayState, &inner);
    };
    const NoticeParams outer{6, 0};
    m_board.Deliver(NoticeGotoGameplayState, &outer);
    // The inner delivery deletes "Done" only once the outer one has ended; the outer walk then
    // no longer finds it and serves "Stay".
    EXPECT_EQ(Take(), (Journal{"Outer(6,0)", "Outer(10,0)", "Done(10,0)", "Stay(10,0)", "Stay(6,0)",
                               "Done deleted"}));
    EXPECT_EQ(m_board.GetListeners(NoticeGotoGameplayState).Count(), 2);
}

TEST_F(NoticeBoardTest, ListenerRegisteredDuringDeliveryHearsIt)
{
    CTestListener* pFirst = Listen("First", NoticeBlinkLabel);
    pFirst->m_onNotice = [this, pFirst]
    {
        pFirst->m_onNotice = nullptr;
        Listen("Late", NoticeBlinkLabel);
    };
    const NoticeParams params{2, 1};
    // Late is added behind First while First is being served, so the walk must take in entries
    // that were not there when it began.
    m_board.Deliver(NoticeBlinkLabel, &params);
    EXPECT_EQ(Take(), (Journal{"First(2,1)", "Late(2,1)"}));
}

namespace
{
// An owner for the template tests: it keeps the values it hears, and m_bDone sets the answer that
// the listener should pass on.
class CPanel
{
public:
    bool OnPlayerTableChanged(const NoticeParams* pParams)
    {
        m_heard.push_back(pParams->m_iValue);
        return m_bDone;
    }
    std::vector<int> m_heard;
    bool m_bDone = false;
};

// The free-function form takes the owner as its first argument. It records the id where the member
// function records the value, so the list shows which of the two ran.
bool CountIntoPanel(CPanel* pPanel, const NoticeParams* pParams)
{
    pPanel->m_heard.push_back(pParams->m_iId);
    return true;
}
} // namespace

TEST(NoticeTemplate, ForwardsToTheBoundFunctionOfItsOwner)
{
    CPanel panel;
    NoticeTemplate<CPanel> member(&panel, &CPanel::OnPlayerTableChanged);
    NoticeTemplate<CPanel> plain(&panel, &CountIntoPanel);
    // The cast chooses between the member and plain function constructors, as a bare nullptr does
    // not say which is meant.
    NoticeTemplate<CPanel> unbound(&panel, static_cast<NoticeTemplate<CPanel>::MemberFunction>(nullptr));
    NoticeTemplate<CPanel> ownerless(nullptr, &CPanel::OnPlayerTableChanged);
    const NoticeParams params{25, 3};

    EXPECT_FALSE(member.Notify(&params));
    panel.m_bDone = true;
    EXPECT_TRUE(member.Notify(&params));
    EXPECT_TRUE(plain.Notify(&params));
    // With no function or no owner there is nothing to call, and the answer is false, so a board
    // would keep such a listener.
    EXPECT_FALSE(unbound.Notify(&params));
    EXPECT_FALSE(ownerless.Notify(&params));
    // Two member calls add 25 each and the plain one adds the id 3; the last two listeners add
    // nothing.
    EXPECT_EQ(panel.m_heard, (std::vector<int>{25, 25, 3}));
    EXPECT_EQ(member.GetOwner(), &panel);

    // The class id is the CRC-32 of "NoticeTemplate" (register from 0, final inversion: zlib's
    // crc32 of the name seeded with 0xFFFFFFFF), the same for every owner class.
    struct COtherOwner
    {
    };
    NoticeTemplate<COtherOwner> other(nullptr,
                                      static_cast<NoticeTemplate<COtherOwner>::PlainFunction>(nullptr));
    EXPECT_EQ(member.GetClassId(), 0x779B99F7u);
    EXPECT_EQ(other.GetClassId(), member.GetClassId());
}

TEST(NoticeTemplate, IsNeverSaved)
{
    CPanel panel;
    NoticeTemplate<CPanel> listener(&panel, &CPanel::OnPlayerTableChanged);
    Common::CAssertCapture asserts;
    auto root = SerialTest::MakeRoot([&listener](ZorRenderer::Serializer s) { listener.Serialize(s); });
    // Serializing the listener yields no bytes and raises one assertion, which the capture
    // collects.
    EXPECT_TRUE(SerialTest::WriteBytes(root).empty());
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{"pure virtual"}));
}

TEST(NoticeTemplate, DeliveredThroughTheBoard)
{
    CPanel panel;
    CNoticeBoard board;
    auto* pListener = new NoticeTemplate<CPanel>(&panel, &CPanel::OnPlayerTableChanged);
    board.Register(NoticePlayerTableChanged, pListener);
    const NoticeParams zeros{};
    DeliverNotice(NoticePlayerTableChanged, board, &zeros);
    // The first delivery returned false from m_bDone, so the listener stays registered and hears
    // the second as well.
    DeliverNotice(NoticePlayerTableChanged, board, &zeros);
    EXPECT_EQ(panel.m_heard, (std::vector<int>{0, 0}));
    // The listener never reported done, so the board did not delete it; the test must unregister
    // it before deleting it.
    UnregisterNoticeListener(board, pListener);
    delete pListener;
}

// The numbers every part of the game posts and listens by.
TEST(GameNotice, NumbersAndBlock)
{
    // The numbers are written out, so inserting or removing a notice in the middle of the
    // enumeration fails here instead of silently shifting the later ones.
    const struct
    {
        EGameNotice notice;
        int number;
    } numbers[] = {
        {NoticeReplayCharacterPicked, 0}, {NoticeGotoGameplayState, 3},   {NoticeGameplayLock, 4},
        {NoticeMenuButtonEnable, 6},      {NoticeTravelStarted, 7},       {NoticePlayStarted, 9},
        {NoticeCharacterMenu, 10},        {NoticeCloseMenus, 15},         {NoticeAvatarCreated, 16},
        {NoticeGroundMenu, 20},           {NoticeRoomHighlight, 21},      {NoticePlayerTableChanged, 24},
        {NoticeLordUpgradeBought, 25},    {NoticeCraftAdded, 27},         {NoticeCraftRemoved, 30},
        {NoticeBlinkLabel, 31},           {NoticePlayerLeft, 32},         {NoticeSquadSlotsChanged, 33},
        {NoticeMonsterAdded, 35},         {NoticeSquadMemberRemoved, 38}, {NoticeLeaveConstructionCamera, 40},
        {NoticeRoomTypeAllowed, 41},      {GameNoticeCount, 42}};
    for (const auto& entry : numbers)
        EXPECT_EQ(static_cast<int>(entry.notice), entry.number);

    // A byte-sized second value is the low byte of the 16-bit one.
    const NoticeParams ground{431, 3};
    // 431 does not fit in a byte, so a result of 3 shows that GetByte reads the second value, not
    // the first.
    EXPECT_EQ(ground.GetByte(), 3);
    EXPECT_EQ(NoticeParams{}.m_iValue, 0);
    EXPECT_EQ(NoticeParams{}.m_iId, 0);
}
