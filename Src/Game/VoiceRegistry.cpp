// CVoiceRegistry: the voice lines by sound id.
#include "Src/Game/VoiceRegistry.h"

namespace Gnar
{
void CVoiceRegistry::LoadVoice(uint32_t soundId, const char* name, int loadType)
{
    m_voices.emplace(soundId, Voice{name ? name : "", loadType});
}

const CVoiceRegistry::Voice* CVoiceRegistry::Find(uint32_t soundId) const
{
    const auto found = m_voices.find(soundId);
    return found == m_voices.end() ? nullptr : &found->second;
}
} // namespace Gnar
