// HeadlessScope: a flag of the calling thread.
#include "ZorRenderer/HeadlessScope.h"

namespace ZorRenderer
{
namespace
{
thread_local bool t_headless = false;
} // namespace

HeadlessScope::HeadlessScope() : m_bWasHeadless(t_headless)
{
    t_headless = true;
}

HeadlessScope::~HeadlessScope()
{
    t_headless = m_bWasHeadless;
}

bool HeadlessScope::IsThreadHeadless()
{
    return t_headless;
}
} // namespace ZorRenderer
