// Registering, serving and removing the listeners of the game notices.
#include "Src/Game/NoticeBoard.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Common/Assert.h"

namespace Gnar
{
namespace
{
int IndexOf(const CNoticeBoard::ListenerList& list, const NoticeListener* pListener)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == pListener)
            return i;
    return -1;
}

bool Contains(const CNoticeBoard::ListenerList& list, const NoticeListener* pListener)
{
    return IndexOf(list, pListener) >= 0;
}

// The listeners already called by one delivery; the first few live on the stack.
class CHeardListeners
{
public:
    void Add(const NoticeListener* pListener)
    {
        if (m_iInline < kInline)
            m_apInline[m_iInline++] = pListener;
        else
            m_overflow.push_back(pListener);
    }
    bool Contains(const NoticeListener* pListener) const
    {
        for (int i = 0; i < m_iInline; ++i)
            if (m_apInline[i] == pListener)
                return true;
        return std::find(m_overflow.begin(), m_overflow.end(), pListener) != m_overflow.end();
    }
    void Remove(const NoticeListener* pListener)
    {
        for (int i = 0; i < m_iInline; ++i)
            if (m_apInline[i] == pListener)
                m_apInline[i] = nullptr;
        std::erase(m_overflow, pListener);
    }

private:
    static constexpr int kInline = 32;
    const NoticeListener* m_apInline[kInline]; // only the first m_iInline are set
    int m_iInline = 0;
    std::vector<const NoticeListener*> m_overflow;
};
} // namespace

CNoticeBoard::~CNoticeBoard()
{
    DeleteDisposedListeners();
}

bool CNoticeBoard::Register(int notice, NoticeListener* pListener)
{
    if (!IsNotice(notice))
    {
        RefuseNotice("Register", notice);
        return false;
    }
    if (!pListener)
        return false;
    m_akLists[notice].Add(pListener);
    ++m_uChanges;
    return true;
}

// Walks the list from its first entry; a listener that answers true leaves the list (its
// place taken by the last entry, which is looked at next). A listener is heard once per
// delivery: once a Notify has changed any list, the walk starts again from the first entry
// and from then on passes the listeners already heard, so none is skipped or called twice.
void CNoticeBoard::Deliver(int notice, const NoticeParams* pParams)
{
    if (!IsNotice(notice))
    {
        RefuseNotice("Deliver", notice);
        return;
    }
    const NoticeParams kZeros;
    const NoticeParams* const pBlock = pParams ? pParams : &kZeros;
    ListenerList& list = m_akLists[notice];
    CHeardListeners heard;
    bool bDisturbed = false; // until a Notify changes a list, every entry from index on is new
    ++m_iDeliveryDepth;
    int index = 0;
    while (index < list.Count())
    {
        NoticeListener* const pListener = list[index];
        if (bDisturbed && heard.Contains(pListener))
        {
            ++index;
            continue;
        }
        heard.Add(pListener);
        const uint32_t changesBefore = m_uChanges;
        const bool bDone = pListener->Notify(pBlock);
        const bool bListsChanged = m_uChanges != changesBefore;
        if (bListsChanged)
        {
            bDisturbed = true;
            index = 0;
        }
        else if (!bDone)
        {
            ++index;
        }
        // A listener unregistered during its own call went back to its owner.
        if (bDone && (!bListsChanged || Contains(list, pListener)))
        {
            RemoveEverywhere(pListener);
            // Deleted at once unless an outer delivery's listener is still running; a later
            // listener may then be made at the same address and must still hear the notice.
            if (DisposeListener(pListener))
                heard.Remove(pListener);
        }
    }
    if (--m_iDeliveryDepth == 0)
        DeleteDisposedListeners();
}

void CNoticeBoard::Unregister(const NoticeListener* pListener)
{
    for (ListenerList& list : m_akLists)
    {
        const int index = IndexOf(list, pListener);
        if (index >= 0)
        {
            list.RemoveSwap(index);
            ++m_uChanges;
            return;
        }
    }
}

const CNoticeBoard::ListenerList& CNoticeBoard::GetListeners(int notice) const
{
    static const ListenerList s_empty;
    return IsNotice(notice) ? m_akLists[notice] : s_empty;
}

bool CNoticeBoard::IsNotice(int notice)
{
    return notice >= 0 && notice < GameNoticeCount;
}

void CNoticeBoard::RefuseNotice(const char* operation, int notice)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s: game notice %d outside 0..%d", operation, notice,
                  GameNoticeCount - 1);
    Common::ShowAssert(text);
}

// A deleted listener must not stay behind in a list it was also registered in.
void CNoticeBoard::RemoveEverywhere(const NoticeListener* pListener)
{
    for (ListenerList& list : m_akLists)
    {
        for (int i = 0; i < list.Count();)
        {
            if (list[i] == pListener)
            {
                list.RemoveSwap(i);
                ++m_uChanges;
            }
            else
            {
                ++i;
            }
        }
    }
}

bool CNoticeBoard::DisposeListener(NoticeListener* pListener)
{
    if (m_iDeliveryDepth > 1)
    {
        if (!Contains(m_kDisposed, pListener))
            m_kDisposed.Add(pListener);
        return false;
    }
    delete pListener;
    return true;
}

void CNoticeBoard::DeleteDisposedListeners()
{
    ListenerList disposed = std::move(m_kDisposed);
    for (NoticeListener* pListener : disposed)
        delete pListener;
}

void DeliverNotice(int notice, CNoticeBoard& board, const NoticeParams* pParams)
{
    board.Deliver(notice, pParams);
}

void UnregisterNoticeListener(CNoticeBoard& board, const NoticeListener* pListener)
{
    board.Unregister(pListener);
}
} // namespace Gnar
