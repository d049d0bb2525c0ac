// StateSubObj: one named state of a sub-object. The image, text and sound kinds derive their
// own state records from it with what they show or play in that state.
#pragma once

#include <string>

namespace ZorGui
{
class StateSubObj
{
public:
    explicit StateSubObj(const char* name) : m_name(name ? name : "") {}
    // A state of that name; the kinds copy what the prototype shows.
    StateSubObj(const char* name, const StateSubObj&) : StateSubObj(name) {}
    StateSubObj(const StateSubObj&) = default;
    StateSubObj& operator=(const StateSubObj&) = delete;
    virtual ~StateSubObj() = default;

    const char* GetName() const { return m_name.c_str(); }

private:
    std::string m_name;
};
} // namespace ZorGui
