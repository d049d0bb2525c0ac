// The renderer's data provider holder and the direct-read rule of its loaders.
#include "ZorRenderer/RendererDataProvider.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

#include "Common/Assert.h"
#include "Common/System/FileSystem/DataKind.h"

namespace ZorRenderer
{
namespace
{
// The holder: its lock and the provider it owns.
struct ProviderHolder
{
    // Keeps one lazily created provider behind a lock and uses it to turn resource paths into file
    // names. GetResourceFilePath checks the length, passes direct paths through and sends the
    // others to the provider. Creation and destruction take the same lock, but callers use the
    // returned reference outside it.
    std::mutex lock;
    std::unique_ptr<Common::DataProviderLocal> provider;
};

ProviderHolder& GetHolder()
{
    static ProviderHolder s_holder;
    return s_holder;
}
} // namespace

Common::DataProviderLocal& GetRendererDataProvider()
{
    ProviderHolder& holder = GetHolder();
    std::lock_guard lock(holder.lock);
    if (!holder.provider)
    {
        holder.provider = std::make_unique<Common::DataProviderLocal>();
        if (!holder.provider->Init())
            ENGINE_ASSERT(false, "Cannot find DataProviderLocal !!!");
    }
    // The lock ends here while the reference lives on, so no caller may still hold it when
    // DestroyRendererDataProvider runs.
    return *holder.provider;
}

void DestroyRendererDataProvider()
{
    ProviderHolder& holder = GetHolder();
    std::lock_guard lock(holder.lock);
    holder.provider.reset();
}

bool IsDirectResourcePath(const char* path)
{
    if (!path)
        return false;
    // Only the first four characters count, so "DATA/a.dds" and "database/a.dds" both match. The
    // viewer folders below are compared with case.
    if (strncasecmp(path, "data", 4) == 0)
        return true;
    static const char kViewer[] = "../ZoratechViewer/";
    static const char kToolsViewer[] = "../../Tools/ZoratechViewer/Data";
    return std::strncmp(path, kViewer, sizeof(kViewer) - 1) == 0 ||
           std::strncmp(path, kToolsViewer, sizeof(kToolsViewer) - 1) == 0;
}

bool GetResourceFilePath(const char* path, int kind, const char* defines, std::string& file)
{
    file.clear();
    if (!path || std::strlen(path) < 2)
    {
        ENGINE_ASSERT(false, "Trying to ask for an empty filename");
        return false;
    }
    if (std::strlen(path) >= Common::DataProviderLocal::kLogicalPathLimit)
    {
        LogFormat("Resource path of %zu characters refused\n", std::strlen(path));
        return false;
    }
    // The kind and the defines play no part for a direct path, and true does not mean that the
    // file exists.
    if (IsDirectResourcePath(path))
    {
        file = path;
        return true;
    }
    const std::string extension = Common::GetDataKindExtension(kind, path);
    return GetRendererDataProvider().ResolvePath(file, extension.c_str(), defines, path);
}
} // namespace ZorRenderer
