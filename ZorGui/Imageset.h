// Imageset: the images cut from one GUI texture (at most 1024, in creation order), and whether
// that texture lives in the renderer's default bucket rather than the GUI bucket.
#pragma once

#include <string>

#include "Common/Utils/SlotList.h"
#include "ZorGui/Rect.h"

class TiXmlElement;

namespace ZorGui
{
class Image;
class Texture;

class Imageset
{
public:
    static constexpr int kMaxImages = 1024;

    // Holds one count of the texture, which its owner gives back.
    Imageset(Texture* texture, const char* name, bool defaultBucket);
    // Deletes its images.
    ~Imageset();
    Imageset(const Imageset&) = delete;
    Imageset& operator=(const Imageset&) = delete;

    // A new image; null when the name is already used ("Image with same name already exists")
    // or the imageset is full.
    Image* AddImage(const char* name, const Rect& pixelRect);
    // The image with one more count, or null.
    Image* FindImage(const char* name);
    bool IsTextureReady() const;
    // Reads the "Image" children in order (a coordinate that is missing or no number keeps the
    // previous image's, 0 for the first; one that is not finite reads 0), or writes one "Image"
    // per image with "name", "left", "top", "right", "bottom" (integers, truncated).
    void Xml(TiXmlElement& element, bool write);

    Texture* GetTexture() const { return m_pTexture; }
    const char* GetName() const { return m_name.c_str(); }
    bool IsDefaultBucket() const { return m_bDefaultBucket; }
    int GetImageCount() const { return m_kImages.Count(); }
    Image* GetImageAt(int position) const { return m_kImages.GetAt(position); }

private:
    void ReadImages(const TiXmlElement& element);
    void WriteImages(TiXmlElement& element) const;

    Texture* m_pTexture;
    Common::TSlotList<Image*> m_kImages;
    std::string m_name;
    bool m_bDefaultBucket;
};
} // namespace ZorGui
