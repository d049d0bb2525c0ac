// CSaveManager: the save slots. So far an object with its two flags clear; slots, headers and
// the save and load sequences come with the save manager.
#pragma once

namespace Gnar
{
class CSaveManager
{
public:
    bool IsLoading() const { return m_bLoading; }
    bool IsLoaded() const { return m_bLoaded; }

private:
    bool m_bLoading = false;
    bool m_bLoaded = false;
};
} // namespace Gnar
