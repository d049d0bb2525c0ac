// The surroundings of a test that starts the application object itself, headless: the data home
// in a temporary folder (the user folder lives there), no display and no online peers. The
// configuration is made once per process; when another test made it first, the user folder is
// elsewhere and the test must stop before it touches it.
#pragma once

#include <string>

#include "Src/Config/Config.h"
#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"

namespace GameTest
{
class CHeadlessProgramFolder
{
public:
    // Whether the configuration's user folder lies in this folder.
    bool IsOwnConfiguration() const { return UserFolder().rfind(m_folder.Path().string(), 0) == 0; }
    std::string UserFolder() const { return Gnar::CConfig::GetInstance().m_szUserFolder; }
    const TestSupport::CTempFolder& Folder() const { return m_folder; }

private:
    TestSupport::CTempFolder m_folder;
    TestSupport::CEnvironmentGuard m_dataHome{"XDG_DATA_HOME", m_folder.Path().c_str()};
    TestSupport::CEnvironmentGuard m_display{"DISPLAY", nullptr};
    TestSupport::CEnvironmentGuard m_wayland{"WAYLAND_DISPLAY", nullptr};
    TestSupport::CEnvironmentGuard m_peers{"VORLUND_ONLINE_PEERS", nullptr};
};
} // namespace GameTest
