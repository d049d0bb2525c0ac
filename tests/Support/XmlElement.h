// Test helper: one XML element parsed from text, owned by the caller.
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
} // namespace TestSupport
