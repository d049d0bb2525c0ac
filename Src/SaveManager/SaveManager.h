// CSaveManager: saves the running game into a save slot and reads it back. So far it holds
// only the loading flag that the rest of the game tests to skip what only a new game does.
#pragma once

#include <cstdint>

namespace Gnar
{
class CSaveManager
{
public:
    CSaveManager();
    ~CSaveManager();
    CSaveManager(const CSaveManager&) = delete;
    CSaveManager& operator=(const CSaveManager&) = delete;

    // The manager of the program (the last one made that still lives), or null.
    static CSaveManager* GetInstance();
    // True while a save game is being read (no manager: false).
    static bool IsLoadingNow();

    // Set while a saved game is being read back.
    bool IsLoading() const { return m_bLoading != 0; }
    void SetLoading(bool loading) { m_bLoading = loading ? 1 : 0; }
    // Set once a saved game has been read back.
    bool IsLoaded() const { return m_bLoaded != 0; }

private:
    uint8_t m_bLoading = 0;
    uint8_t m_bLoaded = 0;
};
} // namespace Gnar
