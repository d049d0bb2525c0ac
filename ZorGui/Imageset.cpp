// Imageset: its images and their XML form.
#include "ZorGui/Imageset.h"

#include <tinyxml.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Common/Assert.h"
#include "ZorGui/Image.h"
#include "ZorGui/NamedList.h"
#include "ZorGui/Texture.h"

namespace ZorGui
{
namespace
{
// A coordinate of an "Image": the previous value when missing or no number, 0 when not finite.
void ReadCoordinate(const TiXmlElement& element, const char* name, float& value)
{
    double read = 0.0;
    if (element.QueryDoubleAttribute(name, &read) != TIXML_SUCCESS)
        return;
    // The range is checked before the cast: 1e300 is finite as a double but beyond FLT_MAX, so it
    // reads 0.
    value = std::isfinite(read) && std::fabs(read) <= double(FLT_MAX) ? float(read) : 0.0f;
}

// Truncated toward zero, within the range of an int.
int TruncatedCoordinate(float value)
{
    // The bound is 2^31 - 128, the largest float below 2^31, so the cast to int stays in range.
    // 12.9 gives 12 and -12.9 gives -12; a NaN becomes the bound, since fmin returns its other
    // operand.
    const double bound = 2147483520.0;
    return int(std::fmax(-bound, std::fmin(bound, double(value))));
}
} // namespace

Imageset::Imageset(Texture* texture, const char* name, bool defaultBucket)
    : m_pTexture(texture), m_kImages(kMaxImages), m_name(name ? name : ""), m_bDefaultBucket(defaultBucket)
{
}

Imageset::~Imageset()
{
    while (m_kImages.Count() > 0)
        delete m_kImages.RemoveAt(m_kImages.Count() - 1);
}

Image* Imageset::AddImage(const char* name, const Rect& pixelRect)
{
    // A null name is never found, so images without a name are not taken for duplicates; they are
    // stored under the empty name.
    if (FindByName(m_kImages, name) >= 0)
    {
        ENGINE_ASSERT(false, "Image with same name already exists");
        return nullptr;
    }
    auto* image = new Image(name, this, pixelRect);
    // The list refused the image, so nothing else would delete it.
    if (m_kImages.Append(image) < 0)
    {
        delete image;
        return nullptr;
    }
    return image;
}

Image* Imageset::FindImage(const char* name)
{
    const int position = FindByName(m_kImages, name);
    if (position < 0)
        return nullptr;
    Image* image = m_kImages.GetAt(position);
    image->AddRef();
    return image;
}

bool Imageset::IsTextureReady() const
{
    return m_pTexture && m_pTexture->IsReady();
}

void Imageset::Xml(TiXmlElement& element, bool write)
{
    if (write)
        WriteImages(element);
    else
        ReadImages(element);
}

void Imageset::ReadImages(const TiXmlElement& element)
{
    // Declared outside the loop so that coordinates carry over: after a child with top 32, one
    // without "top" gets 32 as well.
    Rect rect;
    for (const TiXmlElement* child = element.FirstChildElement("Image"); child;
         child = child->NextSiblingElement("Image"))
    {
        ReadCoordinate(*child, "left", rect.left);
        ReadCoordinate(*child, "top", rect.top);
        ReadCoordinate(*child, "right", rect.right);
        ReadCoordinate(*child, "bottom", rect.bottom);
        // For a duplicate name AddImage returns null and the rectangle is dropped, yet its
        // coordinates still carry over to the next child.
        AddImage(child->Attribute("name"), rect);
    }
}

void Imageset::WriteImages(TiXmlElement& element) const
{
    for (int i = 0; i < m_kImages.Count(); ++i)
    {
        const Image* image = m_kImages.GetAt(i);
        const Rect& rect = image->GetPixelRect();
        TiXmlElement child("Image");
        child.SetAttribute("name", image->GetName());
        child.SetAttribute("left", TruncatedCoordinate(rect.left));
        child.SetAttribute("top", TruncatedCoordinate(rect.top));
        child.SetAttribute("right", TruncatedCoordinate(rect.right));
        child.SetAttribute("bottom", TruncatedCoordinate(rect.bottom));
        element.InsertEndChild(child);
    }
}
} // namespace ZorGui
