// ImgSubObj: the nine-slice layout, its quads and its XML.
#include "ZorGui/SubObj/ImgSubObj.h"

#include <tinyxml.h>

#include <cstring>

#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Screen.h"
#include "ZorGui/System.h"
#include "ZorGui/Texture.h"
#include "ZorGui/XmlValues.h"

namespace ZorGui
{
namespace
{
// Constructed during static initialisation, it makes the kind known by name, so that
// SubObj::Create can build one from its type name.
const SubObj::Registration<ImgSubObj> s_imgSubObjRegistration("ImgSubObj");

// The position in this array is the part index used by StateImgSubObj, and the text is the "loc"
// value in the XML. The order runs clockwise from the top-left corner with the middle last, at
// kMiddle; moving an entry would put loaded images in the wrong slot.
const char* const kPartNames[StateImgSubObj::kPartCount] = {
    "CORNER_TOP_LEFT", "BORDER_TOP",         "CORNER_TOP_RIGHT", "BORDER_RIGHT", "CORNER_BOTTOM_RIGHT",
    "BORDER_BOTTOM",   "CORNER_BOTTOM_LEFT", "BORDER_LEFT",      "MIDDLE"};

// Tiles one part may lay: what one batch group can hold.
constexpr int kMaxTiles = int(QuadBatch::kMaxVertices / 4);

// The unified dimension's pixels against the owner's extent.
float Pixels(const UDim& dimension, float extent)
{
    // Just the scaled share is rounded; the offset is added as it stands, fractions included. A
    // scale of 0.25 on an extent of 200 with an offset of -3 gives 50 - 3 = 47.
    return RoundPixel(dimension.scale * extent) + dimension.offset;
}

// One tile of the given size along an axis from start: where it ends and the texture
// coordinate there, cut at the area's end. False once the start is past the end.
bool TileSpan(float start, float size, float areaEnd, float uvStart, float uvEnd, float& end, float& uvAtEnd)
{
    // Written as a negated comparison so that a NaN coordinate also ends the tiling, as does an
    // area of zero or negative size.
    if (!(areaEnd > start))
        return false;
    end = start + size;
    uvAtEnd = uvEnd;
    if (end > areaEnd)
    {
        // The texture is cut in the same proportion as the tile, so the picture is cropped and not
        // squeezed. A 32-pixel tile starting at 96 in an area ending at 100 keeps 4 pixels, and
        // its coordinate stops 4/32, one eighth, of the way from uvStart to uvEnd.
        uvAtEnd = uvStart + (uvEnd - uvStart) * (areaEnd - start) / size;
        end = areaEnd;
    }
    return true;
}
} // namespace

const char* ImgSubObj::GetPartName(int index)
{
    return index >= 0 && index < StateImgSubObj::kPartCount ? kPartNames[index] : nullptr;
}

int ImgSubObj::GetPartIndex(const char* name)
{
    for (int i = 0; name && i < StateImgSubObj::kPartCount; ++i)
        if (std::strcmp(kPartNames[i], name) == 0)
            return i;
    return StateImgSubObj::kMiddle;
}

ImgSubObj::ImgSubObj(const char* name, BaseObj* owner) : SubObj(name, owner) {}

StateSubObj* ImgSubObj::AddState(const char* name, const StateSubObj* prototype)
{
    // Making every state a StateImgSubObj here is what the static casts elsewhere in this class
    // rely on.
    return AddStateOf<StateImgSubObj>(name, prototype);
}

SubObj* ImgSubObj::Clone(BaseObj* newOwner) const
{
    // CopyTo carries over states, links and settings but not the batch, so the clone builds quads
    // of its own against its new owner.
    auto* clone = new ImgSubObj(GetName(), newOwner);
    CopyTo(*clone);
    return clone;
}

StateImgSubObj* ImgSubObj::FindImgState(const char* name) const
{
    return static_cast<StateImgSubObj*>(FindState(name));
}

StateImgSubObj* ImgSubObj::GetCurrentImgState() const
{
    return static_cast<StateImgSubObj*>(GetCurrentState());
}

void ImgSubObj::SetTint(uint32_t argb)
{
    for (int i = 0; i < GetStateCount(); ++i)
    {
        const auto* state = static_cast<const StateImgSubObj*>(GetStateAt(i));
        // The whole colour is replaced, alpha byte included, so a part that was half transparent
        // takes the transparency of the new value.
        for (int part = 0; part < StateImgSubObj::kPartCount; ++part)
            if (ImgInfo* info = state->GetPart(part))
                info->m_uColour = argb;
    }
    // Colours are baked into the vertices, so the new tint shows only after a rebuild.
    Invalidate();
}

void ImgSubObj::Draw(ZorRenderer::Shader* context)
{
    const StateImgSubObj* state = GetCurrentImgState();
    BaseObj* owner = GetOwner();
    if (!state || !owner)
        return;
    const Rect clip = owner->GetClipRect();
    // Leaving before the dirty test means a hidden object does no building; its dirty mark waits
    // until it can be seen again.
    if (clip == Rect())
        return;
    // While a texture is still loading the mark stays and the next draw tries again. The parts
    // that were ready are in the batch and are drawn meanwhile.
    if (IsDirty() && Rebuild(*state))
        ClearDirty();
    System* system = System::GetInstance();
    const Rect scissor = IsClippedByObj() || !system ? clip : system->GetScreen().GetRect();
    // The vertices are in the owner's local pixels, so the owner's transform is applied here and
    // not during the build.
    m_kBatch.Render(owner->GetTransform().m, scissor, context);
}

bool ImgSubObj::Rebuild(const StateImgSubObj& state)
{
    BaseObj& owner = *GetOwner();
    float width = 0.0f, height = 0.0f;
    owner.GetAbsSizePixels(width, height);
    Rect visible = owner.GetLocalVisibleRect();
    // Pixel centres, as the device samples them.
    visible.Move(-0.5f, -0.5f);
    const float alpha = owner.GetAbsoluteAlpha();
    m_kBatch.Clear();
    bool complete = true;
    // Running down from 8 puts the middle into the batch first and the borders and corners after
    // it. The result is gathered with &=, which does not short-circuit, so one waiting part does
    // not keep the others out.
    for (int index = StateImgSubObj::kPartCount - 1; index >= 0; --index)
        if (const ImgInfo* part = state.GetPart(index))
            complete &= AddPart(*part, width, height, visible, alpha);
    return complete;
}

bool ImgSubObj::AddPart(const ImgInfo& part, float width, float height, const Rect& visible, float alpha)
{
    Image* image = part.GetImage();
    Imageset* imageset = image ? image->GetImageset() : nullptr;
    // A part without an image counts as complete; reporting it as waiting would keep the object
    // dirty and rebuild it at every draw.
    if (!imageset)
        return true;
    if (!imageset->IsTextureReady())
        return false;
    // The texture is selected before the part's vertices are added, and after the readiness test,
    // so a waiting part leaves no trace in the batch.
    m_kBatch.SelectTexture(imageset->GetTexture());
    // The owner's alpha scales the colour's own alpha byte, rounding down: 0x80FFFFFF at 0.5 gives
    // 128 * 0.5 = 64, so 0x40FFFFFF. Alpha must lie in 0 to 1, since a product above 255 would
    // lose its top bits in the shift.
    const uint32_t alphaByte = uint32_t(alpha * float(part.m_uColour >> 24));
    const uint32_t colour = (part.m_uColour & 0x00FFFFFFu) | (alphaByte << 24);
    Rect area = Rect::FromPositionSize(Pixels(part.m_kSurfPos.x, width), Pixels(part.m_kSurfPos.y, height),
                                       Pixels(part.m_kSurfSize.x, width), Pixels(part.m_kSurfSize.y, height));
    // This is the same half-pixel shift that Rebuild gives the visible rectangle; the two must
    // match for the intersection tests to be exact.
    area.Move(-0.5f, -0.5f);
    const bool clipped = IsClippedByObj();
    if (clipped && !area.Intersects(visible))
        return true;
    const float imageWidth = image->GetPixelRect().Width();
    const float imageHeight = image->GetPixelRect().Height();
    // A repeated image without pixels on its axis would never fill the part.
    if ((!part.m_bStretchedX && !(imageWidth > 0.0f)) || (!part.m_bStretchedY && !(imageHeight > 0.0f)))
        return true;
    // On a stretched axis the tile is as large as the area, so the whole image covers it without a
    // cut.
    const float tileWidth = part.m_bStretchedX ? area.Width() : imageWidth;
    const float tileHeight = part.m_bStretchedY ? area.Height() : imageHeight;
    const Rect& uv = image->GetTextureRect();
    // A stretched axis holds one tile.
    const int rows = part.m_bStretchedY ? 1 : kMaxTiles;
    const int columns = part.m_bStretchedX ? 1 : kMaxTiles;
    int tiles = 0;
    // An area of 100 by 40 with a 32 by 32 image repeated both ways takes four columns and two
    // rows, the last column 4 pixels wide and the last row 8 high. The limit on tiles covers the
    // whole part, not each row.
    for (int row = 0; row < rows && tiles < kMaxTiles; ++row)
    {
        // Each start is computed from the index instead of being added up, so rounding errors do
        // not grow along the part.
        const float top = area.top + float(row) * tileHeight;
        float bottom = 0.0f, vB = 0.0f;
        if (!TileSpan(top, tileHeight, area.bottom, uv.top, uv.bottom, bottom, vB))
            break;
        for (int column = 0; column < columns && tiles < kMaxTiles; ++column, ++tiles)
        {
            const float left = area.left + float(column) * tileWidth;
            float right = 0.0f, uR = 0.0f;
            if (!TileSpan(left, tileWidth, area.right, uv.left, uv.right, right, uR))
                break;
            // A tile outside the visible rectangle adds no vertices, yet continue still runs the
            // loop's increments, so it counts towards kMaxTiles.
            if (clipped && !Rect(left, top, right, bottom).Intersects(visible))
                continue;
            // The corners go top-left, bottom-left, bottom-right, top-right, and each quad needs
            // all four in the same order.
            m_kBatch.AddVertex({left, top, colour, uv.left, uv.top, 0.0f});
            m_kBatch.AddVertex({left, bottom, colour, uv.left, vB, 0.0f});
            m_kBatch.AddVertex({right, bottom, colour, uR, vB, 0.0f});
            m_kBatch.AddVertex({right, top, colour, uR, uv.top, 0.0f});
        }
    }
    return true;
}

void ImgSubObj::SerializeXml(TiXmlElement& element, bool writing)
{
    if (writing)
        WriteStates(element);
    else
        ReadStates(element);
    // The common part comes last because reading it looks up states by name for the default and
    // the links; before ReadStates those names would not be found.
    SerializeCommonXml(element, writing);
}

void ImgSubObj::ReadStates(const TiXmlElement& element)
{
    for (const TiXmlElement* read = element.FirstChildElement("State"); read;
         read = read->NextSiblingElement("State"))
    {
        // A state without a name is the one of the empty name.
        const char* name = read->Attribute("name");
        auto* state = static_cast<StateImgSubObj*>(AddState(name ? name : "", nullptr));
        if (!state)
            continue;
        for (const TiXmlElement* info = read->FirstChildElement("ImgInfo"); info;
             info = info->NextSiblingElement("ImgInfo"))
        {
            // A fresh part for each element means that whatever the XML omits takes the defaults
            // and not the values of the previous part.
            ImgInfo part;
            part.ReadXml(*info);
            // A missing or unknown "loc" lands in the middle, and a second element for the same
            // place replaces the first.
            state->SetPart(GetPartIndex(info->Attribute("loc")), part);
        }
    }
}

void ImgSubObj::WriteStates(TiXmlElement& element) const
{
    if (GetStateCount() == 0 && GetOwner() && std::strcmp(GetOwner()->TypeName(), "ImageObj") == 0)
    {
        TiXmlElement& state = AddChildElement(element, "State");
        state.SetAttribute("name", "EnabledState");
        AddChildElement(state, "ImgInfo").SetAttribute("loc", GetPartName(StateImgSubObj::kMiddle));
        AddChildElement(element, "DefaultState").SetAttribute("name", "EnabledState");
        return;
    }
    for (int i = 0; i < GetStateCount(); ++i)
    {
        const auto* state = static_cast<const StateImgSubObj*>(GetStateAt(i));
        TiXmlElement& written = AddChildElement(element, "State");
        written.SetAttribute("name", state->GetName());
        for (int part = 0; part < StateImgSubObj::kPartCount; ++part)
            if (const ImgInfo* info = state->GetPart(part))
            {
                TiXmlElement& infoElement = AddChildElement(written, "ImgInfo");
                infoElement.SetAttribute("loc", GetPartName(part));
                info->WriteXml(infoElement);
            }
    }
}
} // namespace ZorGui
