// CFxManager: the world's list of running effects, found by id. Particles are not simulated
// in this build, so an effect plays until it is stopped, and a fade ends at the next removal
// pass. AddFx launches an effect from its file.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Common/Math/Vector3.h"
#include "Src/Gfx/Fx.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar::Gfx
{
class CObject;

class CFxManager
{
public:
    // Room for capacity effects; ids start at -1 until the world sets the next one.
    explicit CFxManager(int capacity);
    ~CFxManager();
    CFxManager(const CFxManager&) = delete;
    CFxManager& operator=(const CFxManager&) = delete;

    void SetNextFxId(int32_t id) { m_iNextFxId = id; }
    int32_t GetNextFxId() const { return m_iNextFxId; }
    // While a saved world is read, the effects its objects make again (bags, lord bodies)
    // take ids counting down from the top of the id range: the next id stays the saved one,
    // so the world saves again as it was saved, and those ids never meet the counted ones.
    void SetRestoring(bool restoring) { m_bRestoring = restoring; }
    bool IsRestoring() const { return m_bRestoring; }

    // The render object of a character by id, null when there is none.
    using CarrierLookup = std::function<CObject*(uint16_t)>;
    // The persistent effects kept with a game: their count, then each one's file, id, owner,
    // place, scale and description. Reading makes each again under its saved id, on its owner's
    // object when it has one; an effect that cannot be made again is skipped.
    void Serialize(ZorRenderer::Serializer& s, const CarrierLookup& carrierOf);

    // The live effect of an id, or null.
    CFx* GetFx(int32_t id) const;
    // Stops the effect of an id (nothing when there is none).
    void RemoveFxById(int32_t id, float fadeTime);
    // Stops a playing or ended effect: it fades out over its own fade time when it has one,
    // else over the given one; a time of 0 or less removes it at the next pass.
    void RemoveFx(CFx* fx, float fadeTime);
    // After each step: ended and removed effects are deleted, fading ones marked removed.
    void RemoveFinishedFx();
    // Deletes every effect.
    void Clear();
    int GetFxCount() const { return int(m_fx.size()); }

    // Hangs the effect's object on the object's bone (up to 31 characters); an effect hanging
    // on another object shows "fx already have a different parent" and stays (false).
    bool AttachFx(CFx* fx, CObject* object, const char* bone);
    // Takes the effect off the object it hangs on; it keeps its place and its attach flag is
    // cleared. With dropFromOwner the effect forgets its owner character, whose id comes back
    // (0: none) so that the caller drops the effect from that character's list.
    uint16_t DetachFx(CFx* fx, bool dropFromOwner);

    // Hides or shows an effect's nodes through the render thread; an effect already hidden
    // (shown) or an id not live changes nothing.
    void HideFx(int32_t id);
    void ShowFx(int32_t id);
    // The particle colour of an effect (nothing for an id not live).
    void SetFxColor(int32_t id, const Common::Vector3& colour);
    // The radius of an effect's link, changed through the render thread.
    void SetFxRadius(int32_t id, float radius);

    // Appends a new playing effect with the next id (the list owns it).
    CFx* Append(std::unique_ptr<CFx> fx);

private:
    struct SSavedFx;
    void SerializeSaved(ZorRenderer::Serializer& s, SSavedFx& saved);
    void Restore(const SSavedFx& saved, const CarrierLookup& carrierOf);

    std::vector<std::unique_ptr<CFx>> m_fx;
    int32_t m_iNextFxId = -1;
    int32_t m_iRestoredFxId = INT32_MAX;
    bool m_bRestoring = false;
};

// Launches the effect file at the description's place, offset from the carrier and in its
// octree when one is given (bones are not followed in this build): null for an empty name,
// without a manager, or without an octree.
CFx* AddFx(const char* fileName, CFxManager* manager, CObject* carrier, const CFxDesc& desc);
// An effect on a character's render object (the carrier), owned by the character of that id:
// with the attach flag it hangs on the description's bone and the caller records its id in the
// character's list. Null without a carrier or when AddFx makes none.
CFx* AddCharacterFx(const CFxDesc& desc, CFxManager* manager, const char* fileName, CObject* carrier,
                    uint16_t character);
} // namespace Gnar::Gfx
