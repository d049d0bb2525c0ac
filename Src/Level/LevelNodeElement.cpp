// CLevelNodeElement: reading its file name.
#include "Src/Level/LevelNodeElement.h"

#include "Src/Level/LevelXml.h"

namespace Gnar
{
// Reads the file name into a local buffer and hands it to SetFileName, because the group keeps its
// name field private.
CLevelNodeElement::CLevelNodeElement(const TiXmlElement& element, int32_t type)
    : CLevelNodeGroup(element, type)
{
    char fileName[kFileNameSize];
    ReadLevelText(element, "FileName", fileName, sizeof(fileName));
    SetFileName(fileName);
    m_bAnimated = ReadLevelBool(element, "Animated", false);
}
} // namespace Gnar
