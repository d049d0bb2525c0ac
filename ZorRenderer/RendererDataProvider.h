// The renderer's own data provider (a second local provider beside the game's), created on
// first use and destroyed with the loading thread, and the rule by which the loaders find
// the file of a resource path.
#pragma once

#include <string>

#include "Common/System/FileSystem/DataProviderLocal.h"

namespace ZorRenderer
{
// The renderer's provider, created and initialised on first use.
Common::DataProviderLocal& GetRendererDataProvider();
// Destroys the renderer's provider; the next use creates a new one.
void DestroyRendererDataProvider();

// True when the path names its file directly ("Data"/"data" in any case, or one of the
// viewer folders) and is opened unchanged.
bool IsDirectResourcePath(const char* path);
// The file to read for a resource path of a data kind with its define text (may be null):
// a direct path as it is, any other through the renderer's provider. A path of fewer than
// 2 characters is reported ("Trying to ask for an empty filename"); it and an over-long path
// give false and an empty file.
bool GetResourceFilePath(const char* path, int kind, const char* defines, std::string& file);
} // namespace ZorRenderer
