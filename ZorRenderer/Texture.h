// Texture: an engine texture as the cursor request sees it: ready once its device object is filled.
#pragma once

namespace ZorRenderer
{
class Texture
{
public:
    virtual ~Texture() = default;
    // True when the device object is created and filled.
    bool IsReady() const { return m_bReady; }
    void SetReady(bool ready) { m_bReady = ready; }

private:
    bool m_bReady = false;
};
} // namespace ZorRenderer
