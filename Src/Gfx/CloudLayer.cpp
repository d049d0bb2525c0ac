// Cloud layers: creation and moves.
#include "Src/Gfx/CloudLayer.h"

#include "Common/Math/FixedVector3.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Clouds.h"
#include "Src/Database/Sheets/DataSheet_Config.h"

namespace Gnar::Gfx
{
namespace
{
// The cloud texture request, empty without the cloud sheet.
std::string CloudTexture()
{
    DataSheetManager* sheets = DataSheetManager::GetActive();
    const CDataSheet_Clouds* clouds = GetSheet<CDataSheet_Clouds>(sheets, CDataSheet_Clouds::kSheetName);
    // An empty request is returned before the separator is added, so callers can test for it.
    if (!clouds || clouds->Texture.IsNull())
        return {};
    std::string texture = clouds->Texture.Get();
    texture += ' ';
    const CDataSheet_Config* config = GetSheet<CDataSheet_Config>(sheets, CDataSheet_Config::kSheetName);
    // The space is added even without a suffix: texture "a" with suffix "b" gives "a b", and "a "
    // when the suffix is null.
    if (config && !config->CloudSuffix.IsNull())
        texture += config->CloudSuffix.Get();
    return texture;
}
} // namespace

CCloudLayer& CreateCloudLayer(const char* shader, const Common::Vector3& position, CCloudLayer& layer,
                              const Common::Vector4& colourMask, const Common::Vector4& parameters,
                              const Common::Vector3& colour, float scale, int32_t octree)
{
    // A null shader becomes an empty name.
    layer.m_shader = shader ? shader : "";
    layer.m_colourMask = colourMask;
    layer.m_parameters = parameters;
    layer.m_colour = colour;
    layer.m_fWorldMapScale = CCloudLayer::kWorldMapScale;
    // The request is built once here from the sheets active now; moving the layer later does not
    // rebuild it.
    layer.m_texture = CloudTexture();
    layer.m_iOctree = octree;
    layer.m_link.Show();
    layer.m_link.SetScale(scale);
    layer.m_link.SetPosition(Common::FixedVector3::FromVector3(position));
    return layer;
}

// Changes the link's position alone, so the scale, colours and texture set at creation stay as
// they were.
void MoveCloudLayer(const Common::Vector3& position, CCloudLayer& layer)
{
    layer.m_link.SetPosition(Common::FixedVector3::FromVector3(position));
}
} // namespace Gnar::Gfx
