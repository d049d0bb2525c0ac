// ImgInfo: one part of a nine-slice image: an image of an imageset (counted while held), its
// tint, its rectangle inside the owner object in unified dimensions, and whether the image is
// stretched over the part or repeated at its own size along each axis.
#pragma once

#include <cstdint>

#include "ZorGui/UDim.h"

class TiXmlElement;

namespace ZorGui
{
class Image;

class ImgInfo
{
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    // The plain white image "Img" of "WhiteBG" when that imageset exists, white, over the
    // whole owner, stretched both ways.
    ImgInfo();
    // Every field, with a count of the image.
    ImgInfo(const ImgInfo& other);
    ImgInfo& operator=(const ImgInfo& other);
    ~ImgInfo();

    // The image of that imageset, with a count, in place of the old one; false, nothing
    // changed, when the imageset or the image does not exist.
    bool SetImage(const char* imageset, const char* image);
    Image* GetImage() const { return m_pImage; }
    // The image's and its imageset's names; null without an image.
    const char* GetImageName() const;
    const char* GetImagesetName() const;

    // "Image" ("set", "image"), "Color" ("r", "g", "b", "a"), "SurfPos" and "SurfSize" (unified
    // dimensions) and "Stretched" ("on_x", "on_y"), each optional when read; written all, the
    // image only when there is one.
    void ReadXml(const TiXmlElement& element);
    void WriteXml(TiXmlElement& element) const;

    uint32_t m_uColour = kWhite;
    UDim2 m_kSurfPos{0.0f, 0.0f, 0.0f, 0.0f};
    UDim2 m_kSurfSize{1.0f, 0.0f, 1.0f, 0.0f};
    bool m_bStretchedX = true;
    bool m_bStretchedY = true;

private:
    void Hold(Image* image);

    Image* m_pImage = nullptr;
};
} // namespace ZorGui
