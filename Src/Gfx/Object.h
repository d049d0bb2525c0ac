// The render objects still loading, updated once per frame until they are ready. Render
// objects come with the game graphics; the list is empty until then.
#pragma once

namespace Gnar::Gfx
{
class CObject;

// Updates every render object that is still loading, reading the next one before each update.
void UpdateLoadingObjects();
} // namespace Gnar::Gfx
