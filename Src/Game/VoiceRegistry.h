// CVoiceRegistry: the voice lines the sound manager can stream, by sound id, with the name of
// their file and their load type (3 voices played in 2D, 4 voices played in 3D).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Gnar
{
class CVoiceRegistry
{
public:
    static constexpr int kVoice2D = 3;
    static constexpr int kVoice3D = 4;

    struct Voice
    {
        std::string name;
        int loadType = 0;
    };

    virtual ~CVoiceRegistry() = default;

    // Registers a voice; nothing when the id is already there (the first stays).
    virtual void LoadVoice(uint32_t soundId, const char* name, int loadType);

    // The voice of an id, null when there is none.
    const Voice* Find(uint32_t soundId) const;
    size_t GetCount() const { return m_voices.size(); }

private:
    std::map<uint32_t, Voice> m_voices;
};
} // namespace Gnar
