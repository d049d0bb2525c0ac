// ImgInfo: its image and its XML.
#include "ZorGui/SubObj/ImgInfo.h"

#include <tinyxml.h>

#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/System.h"
#include "ZorGui/XmlValues.h"

namespace ZorGui
{
namespace
{
// The image with a count taken, or null.
Image* FindImage(const char* imageset, const char* image)
{
    System* system = System::GetInstance();
    Imageset* set = system && imageset ? system->GetImagesetManager().FindImageset(imageset) : nullptr;
    return set && image ? set->FindImage(image) : nullptr;
}
} // namespace

// FindImage's count becomes this object's own, so it is stored directly; going through Hold would
// count the image twice.
ImgInfo::ImgInfo() : m_pImage(FindImage("WhiteBG", "Img")) {}

ImgInfo::ImgInfo(const ImgInfo& other)
    : m_uColour(other.m_uColour), m_kSurfPos(other.m_kSurfPos), m_kSurfSize(other.m_kSurfSize),
      m_bStretchedX(other.m_bStretchedX), m_bStretchedY(other.m_bStretchedY)
{
    // m_pImage is still null from its initialiser, so Hold has nothing to release and just takes
    // this copy's own count.
    Hold(other.m_pImage);
}

ImgInfo& ImgInfo::operator=(const ImgInfo& other)
{
    if (this == &other)
        return *this;
    m_uColour = other.m_uColour;
    m_kSurfPos = other.m_kSurfPos;
    m_kSurfSize = other.m_kSurfSize;
    m_bStretchedX = other.m_bStretchedX;
    m_bStretchedY = other.m_bStretchedY;
    Hold(other.m_pImage);
    return *this;
}

ImgInfo::~ImgInfo()
{
    Hold(nullptr);
}

// Every later change of m_pImage goes through here, which keeps exactly one count per held image.
// The new image is counted before the old one is released: holding the same image again takes its
// count from 1 to 2 and back to 1, where the reverse order would touch 0.
void ImgInfo::Hold(Image* image)
{
    if (image)
        image->AddRef();
    if (m_pImage)
        m_pImage->Release();
    m_pImage = image;
}

bool ImgInfo::SetImage(const char* imageset, const char* image)
{
    // The old image stays held until the new one is found, so a failed lookup leaves the part
    // drawable as before.
    Image* found = FindImage(imageset, image);
    if (!found)
        return false;
    Hold(found);
    found->Release(); // the count FindImage took, now held by Hold's
    return true;
}

const char* ImgInfo::GetImageName() const
{
    return m_pImage ? m_pImage->GetName() : nullptr;
}

const char* ImgInfo::GetImagesetName() const
{
    // An image that has no imageset also gives null here, which WriteXml turns into an empty
    // "set".
    return m_pImage && m_pImage->GetImageset() ? m_pImage->GetImageset()->GetName() : nullptr;
}

void ImgInfo::ReadXml(const TiXmlElement& element)
{
    // A missing attribute arrives as null, which FindImage answers with null, so the part keeps
    // the image it had. The result is not needed for that reason.
    if (const TiXmlElement* image = element.FirstChildElement("Image"))
        SetImage(image->Attribute("set"), image->Attribute("image"));
    if (const TiXmlElement* colour = element.FirstChildElement("Color"))
        m_uColour = ReadColour(*colour);
    if (const TiXmlElement* position = element.FirstChildElement("SurfPos"))
        m_kSurfPos.ReadXml(*position);
    if (const TiXmlElement* size = element.FirstChildElement("SurfSize"))
        m_kSurfSize.ReadXml(*size);
    if (const TiXmlElement* stretched = element.FirstChildElement("Stretched"))
    {
        // The shared variable is read after a successful query alone, so a missing or non-numeric
        // attribute leaves its flag as it was. Any number other than 0 switches stretching on.
        int value = 0;
        if (stretched->QueryIntAttribute("on_x", &value) == TIXML_SUCCESS)
            m_bStretchedX = value != 0;
        if (stretched->QueryIntAttribute("on_y", &value) == TIXML_SUCCESS)
            m_bStretchedY = value != 0;
    }
}

void ImgInfo::WriteXml(TiXmlElement& element) const
{
    if (m_pImage)
    {
        TiXmlElement& image = AddChildElement(element, "Image");
        image.SetAttribute("set", GetImagesetName() ? GetImagesetName() : "");
        image.SetAttribute("image", GetImageName());
    }
    // These elements are written even when they hold the defaults, so reading them into a part
    // that was changed before restores every value.
    WriteColour(AddChildElement(element, "Color"), m_uColour);
    m_kSurfPos.WriteXml(AddChildElement(element, "SurfPos"));
    m_kSurfSize.WriteXml(AddChildElement(element, "SurfSize"));
    TiXmlElement& stretched = AddChildElement(element, "Stretched");
    stretched.SetAttribute("on_x", m_bStretchedX ? 1 : 0);
    stretched.SetAttribute("on_y", m_bStretchedY ? 1 : 0);
}
} // namespace ZorGui
