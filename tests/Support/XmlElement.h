// Test helpers: one XML element parsed from text, owned by the caller, and the names of a
// level node element's own children.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace TestSupport
{
inline std::unique_ptr<TiXmlElement> ParseElement(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    const TiXmlElement* root = document.FirstChildElement();
    EXPECT_NE(root, nullptr) << text;
    return std::unique_ptr<TiXmlElement>(root ? static_cast<TiXmlElement*>(root->Clone()) : nullptr);
}

// The names of a level node element's children after the common five (Type is an attribute;
// Name, Position, Orientation, Visible), in order, separated by blanks.
inline std::string OwnChildNames(const TiXmlElement& element)
{
    std::string names;
    const TiXmlElement* child = element.FirstChildElement("Visible");
    for (child = child ? child->NextSiblingElement() : nullptr; child; child = child->NextSiblingElement())
        names += std::string(names.empty() ? "" : " ") + child->Value();
    return names;
}
} // namespace TestSupport
