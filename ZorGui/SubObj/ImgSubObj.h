// ImgSubObj: the sub-object that draws frames, faces, bars and icons: each state holds up to
// nine image parts laid out as a nine-slice frame, each placed in the owner in unified
// dimensions, stretched or tiled, tinted and faded by the owner's alpha. Its quads are built
// into its batch only when something changed.
#pragma once

#include <cstdint>

#include "ZorGui/Render/QuadBatch.h"
#include "ZorGui/SubObj/StateImgSubObj.h"
#include "ZorGui/SubObj/SubObj.h"

namespace ZorGui
{
class ImgSubObj : public SubObj
{
public:
    // "CORNER_TOP_LEFT" .. "MIDDLE" for 0..8; null above.
    static const char* GetPartName(int index);
    // The index of the name; 8 (the middle) for any other name, null included.
    static int GetPartIndex(const char* name);

    ImgSubObj(const char* name, BaseObj* owner);

    const char* GetTypeName() const override { return "ImgSubObj"; }
    void Reserved() override {}
    // Rebuilds the quads while dirty (a part whose texture is not ready yet keeps it dirty),
    // then draws them with the owner's transform, clipped by the owner's clip rectangle (the
    // screen when not clipped by it). Nothing without a current state or with an empty clip.
    void Draw(ZorRenderer::Shader* context) override;
    StateSubObj* AddState(const char* name, const StateSubObj* prototype) override;
    // "State" elements of "ImgInfo" parts by "loc", then the common part.
    void SerializeXml(TiXmlElement& element, bool writing) override;
    SubObj* Clone(BaseObj* newOwner) const override;

    // Every part of every state takes the colour.
    void SetTint(uint32_t argb);
    StateImgSubObj* FindImgState(const char* name) const;
    StateImgSubObj* GetCurrentImgState() const;
    const QuadBatch& GetBatch() const { return m_kBatch; }

private:
    // False when a part waited for its texture.
    bool Rebuild(const StateImgSubObj& state);
    // False when its texture is not ready.
    bool AddPart(const ImgInfo& part, float width, float height, const Rect& visible, float alpha);
    void WriteStates(TiXmlElement& element) const;
    void ReadStates(const TiXmlElement& element);

    QuadBatch m_kBatch{4};
};
} // namespace ZorGui
