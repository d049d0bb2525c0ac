// ImagesetManager: imageset files, hand-made imagesets and the white default image.
#include "ZorGui/ImagesetManager.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "ZorGui/Image.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/NamedList.h"
#include "ZorGui/System.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"

namespace ZorGui
{
// Keeps imagesets by name, each holding one count of its texture. LoadImageset checks the file's
// attributes, has CreateImagesetFromFile find or load the texture, then lets the imageset read its
// images. A new imageset enters the list through Register and leaves through Destroy, which gives
// the texture count back to the TextureManager. That manager must outlive this object, because the
// destructor still releases textures to it.
ImagesetManager::ImagesetManager(TextureManager& textures) : m_textures(textures), m_kImagesets(kCapacity) {}

ImagesetManager::~ImagesetManager()
{
    while (m_kImagesets.Count() > 0)
        Destroy(m_kImagesets.RemoveAt(m_kImagesets.Count() - 1));
}

int ImagesetManager::FindPosition(const char* name) const
{
    return FindByName(m_kImagesets, name);
}

bool ImagesetManager::Register(Imageset* imageset)
{
    if (m_kImagesets.Append(imageset) >= 0)
        return true;
    Destroy(imageset);
    return false;
}

void ImagesetManager::Destroy(Imageset* imageset)
{
    // Fetched before the delete, because the pointer is read from the imageset; the images are
    // gone before the texture count is given back.
    Texture* texture = imageset->GetTexture();
    delete imageset;
    m_textures.ReleaseTexture(texture);
}

Imageset* ImagesetManager::LoadImageset(const char* path)
{
    TiXmlDocument document;
    if (!Common::LoadXmlDocument(document, path, Common::DATA_KIND_ANY))
    {
        ENGINE_ASSERT(false, "Cannot open Imageset xml file");
        return nullptr;
    }
    TiXmlElement* root = document.FirstChildElement("Imageset");
    if (!root)
    {
        ENGINE_ASSERT(false, "Imageset xml file has no Imageset element");
        return nullptr;
    }
    const char* name = root->Attribute("name");
    if (!name || !*name)
    {
        ENGINE_ASSERT(false, "Imageset must have a name");
        return nullptr;
    }
    const char* file = root->Attribute("texture");
    if (!file || !*file)
    {
        ENGINE_ASSERT(false, "Imageset must declare a texture file");
        return nullptr;
    }
    // Preset to 1 because QueryIntAttribute leaves the variable alone when the attribute is
    // absent.
    int defaultBucket = 1;
    root->QueryIntAttribute("default_bucket", &defaultBucket);
    const std::string textureName = std::string(name) + "_texture";
    Imageset* imageset = CreateImagesetFromFile(name, textureName.c_str(), file, defaultBucket != 0);
    if (imageset)
        imageset->Xml(*root, false);
    return imageset;
}

Imageset* ImagesetManager::CreateImageset(const char* name, Texture* texture, const Rect& pixelRect)
{
    const int position = FindPosition(name);
    if (position >= 0)
    {
        ENGINE_ASSERT(false, "An imageset with the same name already exist");
        return m_kImagesets.GetAt(position);
    }
    auto* imageset = new Imageset(texture, name, false);
    imageset->AddImage(texture ? texture->GetName() : nullptr, pixelRect);
    // Register has already deleted the imageset when it returns false, so it must not be touched
    // after that.
    return Register(imageset) ? imageset : nullptr;
}

Imageset* ImagesetManager::CreateImagesetFromFile(const char* name, const char* textureName, const char* file,
                                                  bool defaultBucket)
{
    if (FindPosition(name) >= 0)
    {
        ENGINE_ASSERT(false, "Imageset with same name already exists");
        return nullptr;
    }
    // A texture already known under this name is used as it is: the file is not read, and
    // defaultBucket is only recorded in the imageset.
    Texture* texture = m_textures.FindTexture(textureName);
    if (!texture)
    {
        if (!file)
        {
            ENGINE_ASSERT(false, "Cannot create Imageset");
            return nullptr;
        }
        // strlen leaves out the terminator, so at most kPathSize - 1 characters pass. The test
        // comes before CreateTexture so that a refused path leaves no texture behind.
        if (std::strlen(file) >= Texture::kPathSize)
        {
            ENGINE_ASSERT(false, "Texture path too long");
            return nullptr;
        }
        texture = m_textures.CreateTexture(textureName);
        if (!texture)
            return nullptr;
        if (defaultBucket)
        {
            texture->LoadFromFileDefaultBucket(file);
        }
        else
        {
            System* system = System::GetInstance();
            texture->LoadFromFile(file, system ? system->GetBucket() : nullptr, true);
        }
    }
    auto* imageset = new Imageset(texture, name, defaultBucket);
    return Register(imageset) ? imageset : nullptr;
}

void ImagesetManager::CreateWhite()
{
    Texture* texture = m_textures.CreateTexture("white_tex");
    if (!texture)
    {
        ENGINE_ASSERT(false, "Cannot create texture 'white_tex'");
        return;
    }
    // The four bytes of each texel are equal (0xDC, 220), so the order of the channels does not
    // matter.
    const uint32_t texels[4] = {0xDCDCDCDCu, 0xDCDCDCDCu, 0xDCDCDCDCu, 0xDCDCDCDCu};
    texture->CreateFromMemory(texels, 2, 2, 21);
    // The null file is enough here because the lookup by name finds the texture created above.
    Imageset* white = CreateImagesetFromFile("WhiteBG", "white_tex", nullptr, true);
    if (!white)
        ENGINE_ASSERT(false, "Cannot create imageset WhiteBG");
    else
        white->AddImage("Img", Rect(0, 0, 2, 2));
    // Drops the count from CreateTexture, on failure as well; a created imageset keeps the one
    // taken by its own lookup.
    m_textures.ReleaseTexture(texture);
}

Imageset* ImagesetManager::FindImageset(const char* name) const
{
    const int position = FindPosition(name);
    return position < 0 ? nullptr : m_kImagesets.GetAt(position);
}

void ImagesetManager::DeleteImageset(const char* name)
{
    const int position = FindPosition(name);
    if (position >= 0)
        Destroy(m_kImagesets.RemoveAt(position));
}
} // namespace ZorGui
