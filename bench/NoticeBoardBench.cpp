// Delivering a game notice through the board beside calling the same listeners in a plain loop.
// links: Src
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Src/Game/NoticeBoard.h"
#include "Src/Game/NoticeTemplate.h"

namespace
{
// Times notice delivery to 4, 16 and 64 listeners. MakeListeners wraps one shared CCounter in many
// listener objects, so their calls all add to the same sum. BoardDelivery registers them and
// delivers through the board, while PlainLoop calls Notify on the same kind of objects directly.
// Both hand the sum to DoNotOptimize at the end so the additions can't be dropped.
struct CCounter
{
    bool OnNotice(const Gnar::NoticeParams* pParams)
    {
        m_iSum += pParams->m_iValue;
        return false;
    }
    long m_iSum = 0;
};

std::vector<std::unique_ptr<Gnar::NoticeTemplate<CCounter>>> MakeListeners(CCounter& counter, int count)
{
    std::vector<std::unique_ptr<Gnar::NoticeTemplate<CCounter>>> listeners;
    // Each listener has its own allocation, so the raw pointers handed out later stay valid even
    // if the vector moves its elements.
    for (int i = 0; i < count; ++i)
        listeners.push_back(std::make_unique<Gnar::NoticeTemplate<CCounter>>(&counter, &CCounter::OnNotice));
    return listeners;
}

void BoardDelivery(benchmark::State& state)
{
    CCounter counter;
    auto listeners = MakeListeners(counter, static_cast<int>(state.range(0)));
    Gnar::CNoticeBoard board;
    for (auto& pListener : listeners)
        board.Register(Gnar::NoticeGotoGameplayState, pListener.get());
    const Gnar::NoticeParams params{1, 0};
    for (auto _ : state)
        Gnar::DeliverNotice(Gnar::NoticeGotoGameplayState, board, &params);
    benchmark::DoNotOptimize(counter.m_iSum);
    // The board was given raw pointers, so they are withdrawn while the listeners still exist.
    for (auto& pListener : listeners)
        board.Unregister(pListener.get());
    // One delivery counts once per listener: 10 iterations with 16 listeners make 160 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlainLoop(benchmark::State& state)
{
    CCounter counter;
    auto listeners = MakeListeners(counter, static_cast<int>(state.range(0)));
    std::vector<Gnar::NoticeListener*> list;
    for (auto& pListener : listeners)
        list.push_back(pListener.get());
    const Gnar::NoticeParams params{1, 0};
    for (auto _ : state)
        for (Gnar::NoticeListener* pListener : list)
            benchmark::DoNotOptimize(pListener->Notify(&params));
    benchmark::DoNotOptimize(counter.m_iSum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BoardDelivery)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(PlainLoop)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK_MAIN();
