// SubObj: its name and owner, and the makers of the kinds.
#include "ZorGui/SubObj/SubObj.h"

#include <map>

namespace ZorGui
{
namespace
{
// Filled by the registrations during static initialisation, so it lives inside a function.
std::map<std::string, SubObj::Maker>& Makers()
{
    static std::map<std::string, SubObj::Maker> s_makers;
    return s_makers;
}
} // namespace

SubObj::SubObj(const char* name, BaseObj* owner) : m_pOwner(owner), m_name(name ? name : "") {}

SubObj::~SubObj()
{
    m_pOwner = nullptr;
}

bool SubObj::RegisterType(const char* typeName, Maker maker)
{
    if (!typeName || !*typeName)
        return false;
    Makers()[typeName] = maker;
    return true;
}

SubObj* SubObj::Create(const char* typeName, const char* name, BaseObj* owner)
{
    if (!typeName)
        return nullptr;
    const auto found = Makers().find(typeName);
    if (found == Makers().end() || !found->second)
        return nullptr;
    return found->second(name, owner);
}
} // namespace ZorGui
