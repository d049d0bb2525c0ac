// The table of a script function group's bad calls: each call answers its default and its first
// message is the function's own text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/AssertCapture.h"

namespace LuaTest
{
struct SBadCall
{
    std::string expression;
    std::string expected;
    std::string message;
};

// lua evaluates an expression to its text, as the script fixtures' Lua does.
template <typename Eval>
void ExpectBadCalls(const std::vector<SBadCall>& calls, Eval lua, Common::CAssertCapture& asserts)
{
    for (const SBadCall& call : calls)
    {
        asserts.Clear();
        EXPECT_EQ(lua(call.expression), call.expected) << call.expression;
        ASSERT_FALSE(asserts.Messages().empty()) << call.expression;
        EXPECT_EQ(asserts.Messages().front(), call.message) << call.expression;
    }
}
} // namespace LuaTest
