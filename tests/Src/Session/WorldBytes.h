// Test helper: the saved body of a game world as a save writes it, in memory.
#pragma once

#include <string>

#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/SaveManager/SaveManager.h"

namespace SessionTest
{
// The bytes of the world's save; empty when the save fails.
inline std::string SavedWorldBytes(Gnar::CActorSession& world)
{
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    if (!Gnar::CSaveManager::SaveSession(world, &out))
        return {};
    out.SwitchToReading();
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}
} // namespace SessionTest
