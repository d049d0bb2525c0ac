// Texture: an engine texture as the cursor request and the buffer operations see it: its buffer
// reference, ready once its device object is filled.
#pragma once

#include <cstdint>
#include <string>

namespace ZorRenderer
{
class BufferReference;

class Texture
{
public:
    virtual ~Texture() = default;
    // True when the device object is created and filled.
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }

    // The reference that holds the texels; the texture holds one count of it.
    BufferReference* m_pRef = nullptr;
    // The name and slot value of its descriptor; render targets are keyed by them.
    std::string m_name;
    uint16_t m_slotValue = 0;
    // The file its levels are read from (streamed updates reopen it); empty for none.
    std::string m_path;

private:
    bool m_bReady = false;
};
} // namespace ZorRenderer
