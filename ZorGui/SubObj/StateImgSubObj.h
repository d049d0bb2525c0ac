// StateImgSubObj: one state of an image sub-object: up to nine parts of a nine-slice image,
// by position (0 the top-left corner ... 7 the left border, 8 the middle); an absent part is
// not drawn.
#pragma once

#include <memory>

#include "ZorGui/SubObj/ImgInfo.h"
#include "ZorGui/SubObj/StateSubObj.h"

namespace ZorGui
{
class StateImgSubObj : public StateSubObj
{
public:
    static constexpr int kPartCount = 9;
    static constexpr int kMiddle = 8;

    explicit StateImgSubObj(const char* name) : StateSubObj(name) {}
    // Copies each part the prototype has.
    StateImgSubObj(const char* name, const StateImgSubObj& prototype);

    // A copy of the part at the index (over the one there); an index above 8 is ignored.
    void SetPart(int index, const ImgInfo& part);
    // The part at the index, null when absent or out of range.
    ImgInfo* GetPart(int index) const;
    // The part at the index, made with the defaults when absent; null out of range.
    ImgInfo* MakePart(int index);

private:
    std::unique_ptr<ImgInfo> m_apParts[kPartCount];
};
} // namespace ZorGui
