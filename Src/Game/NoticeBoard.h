// CNoticeBoard: the game notice board, one list of listeners per game notice number.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/NoticeListener.h"

namespace Gnar
{
// Owners create their listeners, register them and keep the pointers; they unregister and
// delete them when done. A listener whose Notify answers true is removed from every list and
// deleted by the board. Main thread only.
class CNoticeBoard
{
public:
    using ListenerList = Common::TArray<NoticeListener*>;

    CNoticeBoard() = default;
    // Frees the lists; listeners still registered belong to their owners.
    ~CNoticeBoard();
    CNoticeBoard(const CNoticeBoard&) = delete;
    CNoticeBoard& operator=(const CNoticeBoard&) = delete;

    // Appends the listener to the notice's list. An unknown notice or a null listener is
    // refused (false) and stays the caller's.
    bool Register(int notice, NoticeListener* pListener);
    // Calls every listener of the notice once with the block (a block of zeros when null).
    // Listeners may register, unregister, or deliver further notices from their Notify.
    void Deliver(int notice, const NoticeParams* pParams);
    // Removes the first occurrence found in lists 0 to 41, entry by entry; not deleted.
    void Unregister(const NoticeListener* pListener);

    // The listeners of a notice in list order; empty for an unknown notice.
    const ListenerList& GetListeners(int notice) const;

private:
    static bool IsNotice(int notice);
    static void RefuseNotice(const char* operation, int notice);
    void RemoveEverywhere(const NoticeListener* pListener);
    // Deletes the listener, or keeps it for the end of the outermost delivery when listeners
    // of outer deliveries are still running; true when deleted.
    bool DisposeListener(NoticeListener* pListener);
    void DeleteDisposedListeners();

    ListenerList m_akLists[GameNoticeCount];
    // Listeners removed by a nested delivery: deleted when the outermost delivery ends.
    ListenerList m_kDisposed;
    uint32_t m_uChanges = 0;
    int m_iDeliveryDepth = 0;
};

// The board's operations under the names the game's code uses.
void DeliverNotice(int notice, CNoticeBoard& board, const NoticeParams* pParams);
void UnregisterNoticeListener(CNoticeBoard& board, const NoticeListener* pListener);
} // namespace Gnar
