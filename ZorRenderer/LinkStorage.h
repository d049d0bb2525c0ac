// LinkStorage: what a link read without a bucket (by a tool or a test) was given by the read:
// its user-data records and its node names. Library links read into a bucket and have none.
#pragma once

#include <memory>
#include <vector>

#include "ZorRenderer/UserData.h"

namespace ZorRenderer
{
struct LinkStorage
{
    std::vector<std::unique_ptr<UserData>> userData;
    std::vector<std::unique_ptr<char[]>> names;
};
} // namespace ZorRenderer
