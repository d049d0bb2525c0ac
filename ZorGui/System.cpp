// System: the GUI toolkit's facade, its bucket and its project files.
#include "ZorGui/System.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "Common/Assert.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "ZorGui/FontManager.h"
#include "ZorGui/Imageset.h"
#include "ZorGui/ImagesetManager.h"
#include "ZorGui/Obj/Node.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/Screen.h"
#include "ZorGui/SoundPlayer.h"
#include "ZorGui/StringTable.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorGui
{
// Holds the toolkit's managers together and controls when they are made, started, updated and torn
// down. The constructor makes them, and Init then gives the pointer manager the root of the drawn
// objects. Each frame, Update runs the pointers before the objects. Textures of imagesets outside
// the default bucket live in one GUI bucket: CreateBucket makes it and fills in missing device
// textures, and DeleteBucket drops it but keeps the texture records, so a later CreateBucket can
// load them again. LoadProject fills the font, imageset and look stores from one XML file, while
// CreateManualImageset adds a single image and needs the bucket first.
System* System::s_pInstance = nullptr;

System::System(void* renderContext, ZorRenderer::RenderThread* renderThread)
    : m_pRenderContext(renderContext), m_pRenderThread(renderThread)
{
    // The imageset and font managers take the texture manager by reference, so it must exist
    // before them and, in the destructor, go after them.
    m_pObjManager = std::make_unique<ObjManager>();
    m_pTextureManager = std::make_unique<TextureManager>();
    m_pImagesetManager = std::make_unique<ImagesetManager>(*m_pTextureManager);
    m_pFontManager = std::make_unique<FontManager>(*m_pTextureManager);
    m_pScreen = std::make_unique<Screen>();
    m_pPointerManager = std::make_unique<PointerManager>();
    m_pStringTable = std::make_unique<StringTable>();
    // Without a render thread or a default bucket the three shader pointers stay null, and
    // construction still completes.
    if (ZorRenderer::Bucket* bucket = m_pRenderThread ? m_pRenderThread->GetDefaultBucket() : nullptr)
    {
        m_pGuiShader = bucket->GetShader("gui", nullptr, 0);
        m_pFontShader = bucket->GetShader("gui_font", nullptr, 0);
        m_pFontOutlineShader = bucket->GetShader("gui_font_outline", nullptr, 0);
    }
    // Set last, so GetInstance does not give out this object while its managers are still being
    // made.
    s_pInstance = this;
}

System::~System()
{
    // Must come first: it walks the imageset manager and needs the render thread, both of which
    // are let go below.
    DeleteBucket();
    m_pPointerManager.reset();
    m_pObjManager.reset();
    m_pScreen.reset();
    m_pFontManager.reset();
    m_pImagesetManager.reset();
    m_pTextureManager.reset();
    m_pStringTable.reset();
    m_pRenderThread = nullptr;
    m_pGuiShader = nullptr;
    m_pFontShader = nullptr;
    m_pFontOutlineShader = nullptr;
    // If another System was constructed later, the global pointer is its own and must stay.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool System::Init()
{
    m_pImagesetManager->CreateWhite();
    // The root is passed by address and belongs to the object manager, which is why the destructor
    // lets the pointer manager go first.
    m_pPointerManager->Init(&m_pObjManager->GetDrawnObjRoot());
    return true;
}

void System::SetFrameTime(const float* milliseconds)
{
    // A null pointer leaves the screen's last frame time in place.
    if (milliseconds)
        m_pScreen->SetFrameTime(*milliseconds);
}

void System::Update()
{
    // The flag is up only during these two calls, so code running inside them can ask IsInUpdate.
    m_bInUpdate = 1;
    m_pPointerManager->Update();
    m_pObjManager->Update(nullptr);
    m_bInUpdate = 0;
}

void System::RedrawAll()
{
    m_pObjManager->RedrawAll(nullptr);
}

void System::SetDataPath(const char* path)
{
    // One place is kept for the terminator: a path of 600 characters is cut to 511 and the zero
    // goes to index 511. A null path stores an empty one.
    const size_t length = path ? std::min(std::strlen(path), kDataPathSize - 1) : 0;
    std::memcpy(m_szDataPath, path ? path : "", length);
    m_szDataPath[length] = 0;
}

uint8_t System::PlaySound(const char* name)
{
    if (!name || !m_pSoundPlayer)
        return 0;
    return m_pSoundPlayer->Play(name);
}

ZorRenderer::Bucket* System::CreateBucket()
{
    if (!m_pRenderThread)
    {
        ENGINE_ASSERT(false, "Null render thread when trying to create ZorGui bucket");
        return m_pBucket;
    }
    // A repeated call keeps the existing bucket and only loads textures that still have no device
    // texture.
    if (!m_pBucket)
        m_pBucket = m_pRenderThread->CreateBucket("ZorGui_Bucket");
    // The bucket is part of the loop condition, so when its creation gives null nothing is loaded
    // and null is returned.
    for (int i = 0; m_pBucket && i < m_pImagesetManager->GetCount(); ++i)
    {
        const Imageset* imageset = m_pImagesetManager->GetAt(i);
        Texture* texture = imageset->GetTexture();
        if (!imageset->IsDefaultBucket() && texture && !texture->GetDeviceTexture())
            texture->LoadFromFile(texture->GetPath(), m_pBucket, true);
    }
    return m_pBucket;
}

void System::DeleteBucket()
{
    if (!m_pRenderThread)
    {
        ENGINE_ASSERT(false, "Null render thread when trying to delete ZorGui bucket");
        return;
    }
    if (m_pBucket)
    {
        m_pRenderThread->DeleteBucket(m_pBucket);
        m_pBucket = nullptr;
    }
    // The device textures went with the bucket, so the pointers to them are dropped here. The null
    // pointer is also what makes CreateBucket load the texture again. Imagesets of the default
    // bucket keep theirs.
    for (int i = 0; i < m_pImagesetManager->GetCount(); ++i)
    {
        const Imageset* imageset = m_pImagesetManager->GetAt(i);
        Texture* texture = imageset->GetTexture();
        if (!imageset->IsDefaultBucket() && texture && texture->GetDeviceTexture())
            texture->SetDeviceTexture(nullptr);
    }
}

void System::CreateManualImageset(const char* imagesetName, const char* textureName, const Rect& pixelRect,
                                  const char* file)
{
    if (!m_pBucket)
    {
        ENGINE_ASSERT(false, "ZorGui bucket must be created");
        return;
    }
    if (!m_pRenderThread)
    {
        ENGINE_ASSERT(false, "Null render thread when trying to create a manual imageset");
        return;
    }
    // A texture already known by this name is used as it is, and the file argument is then
    // ignored. Several manual imagesets can so share one texture with different rectangles.
    Texture* texture = m_pTextureManager->FindTexture(textureName);
    if (!texture)
    {
        texture = m_pTextureManager->CreateTexture(textureName);
        if (!texture)
            return;
        texture->LoadFromFile(file, m_pBucket, false);
    }
    m_pImagesetManager->CreateImageset(imagesetName, texture, pixelRect);
}

bool System::LoadProject(const char* path, std::vector<Imageset*>* imagesets)
{
    TiXmlDocument document;
    if (!Common::LoadXmlDocument(document, path, Common::DATA_KIND_ANY))
        return false;
    const TiXmlElement* root = document.FirstChildElement();
    // Each section is optional; a missing one is skipped and the others still load.
    if (const TiXmlElement* fonts = root->FirstChildElement("Fonts"))
        for (const TiXmlElement* font = fonts->FirstChildElement("Font"); font;
             font = font->NextSiblingElement("Font"))
            m_pFontManager->LoadFont(font->Attribute("name"), font->Attribute("path"), false);
    if (const TiXmlElement* sets = root->FirstChildElement("Imagesets"))
    {
        for (const TiXmlElement* set = sets->FirstChildElement("Imageset"); set;
             set = set->NextSiblingElement("Imageset"))
        {
            Imageset* loaded = m_pImagesetManager->LoadImageset(set->Attribute("path"));
            // The result is appended unchecked, so the list gains one entry per "Imageset"
            // element, in file order. Callers must expect null entries.
            if (imagesets)
                imagesets->push_back(loaded);
        }
    }
    if (const TiXmlElement* looks = root->FirstChildElement("Looks"))
        for (const TiXmlElement* look = looks->FirstChildElement("Look"); look;
             look = look->NextSiblingElement("Look"))
            m_pObjManager->LoadLook(look->Attribute("path"));
    // True tells only that the document was read, not that each font, imageset and look in it
    // loaded.
    return true;
}
} // namespace ZorGui
