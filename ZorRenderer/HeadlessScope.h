// HeadlessScope: while one lives, the thread that made it finds no render thread
// (RenderThread::GetInstance is null there), so a game without a device can run beside a drawn
// one in the same process. The renderer's own threads, and every other thread, still find it.
#pragma once

namespace ZorRenderer
{
class HeadlessScope
{
public:
    HeadlessScope();
    ~HeadlessScope();
    HeadlessScope(const HeadlessScope&) = delete;
    HeadlessScope& operator=(const HeadlessScope&) = delete;

    // Whether a scope lives on the calling thread.
    static bool IsThreadHeadless();

private:
    bool m_bWasHeadless;
};
} // namespace ZorRenderer
