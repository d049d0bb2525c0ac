// The surroundings of a test that starts the application object itself, headless: the data home
// in a temporary folder (the user folder lives there), no display (unless the test keeps the
// one it runs on, to play in a window) and no online peers. The
// configuration is made once per process; when another test made it first, the user folder is
// elsewhere and the test must stop before it touches it.
#pragma once

#include <optional>
#include <string>

#include "Src/Config/Config.h"
#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"

namespace GameTest
{
class CHeadlessProgramFolder
{
public:
    explicit CHeadlessProgramFolder(bool keepDisplay = false)
    {
        if (keepDisplay)
            return;
        m_display.emplace("DISPLAY", nullptr);
        m_wayland.emplace("WAYLAND_DISPLAY", nullptr);
    }

    // Whether the configuration's user folder lies in this folder.
    bool IsOwnConfiguration() const { return UserFolder().rfind(m_folder.Path().string(), 0) == 0; }
    std::string UserFolder() const { return Gnar::CConfig::GetInstance().m_szUserFolder; }
    const TestSupport::CTempFolder& Folder() const { return m_folder; }

private:
    TestSupport::CTempFolder m_folder;
    TestSupport::CEnvironmentGuard m_dataHome{"XDG_DATA_HOME", m_folder.Path().c_str()};
    std::optional<TestSupport::CEnvironmentGuard> m_display;
    std::optional<TestSupport::CEnvironmentGuard> m_wayland;
    TestSupport::CEnvironmentGuard m_peers{"VORLUND_ONLINE_PEERS", nullptr};
};
} // namespace GameTest
