// ImageObj: an object shown by its own image sub-object, "ImgSubObj__auto__", made when the
// object is made without a prototype and copied with the prototype's sub-objects otherwise.
#pragma once

#include "ZorGui/Obj/BaseObj.h"

namespace ZorGui
{
class ImageObj : public BaseObj
{
public:
    static constexpr const char* kImgSubObjName = "ImgSubObj__auto__";
    static constexpr const char* kImgSubObjType = "ImgSubObj";

    ImageObj(const char* name, BaseObj* parent, const char* lookName, const char* protoName);

    const char* TypeName() const override { return "ImageObj"; }
    // With a prototype: its current state's nine images; without: the image sub-object.
    void Init(BaseObj* prototype) override;
    void Release() override;
    // A sub-object of the image name becomes the image sub-object.
    bool AddSubObj(SubObj* subObj) override;
    // Removing the image sub-object forgets it.
    bool RemoveSubObj(SubObj* subObj, bool deleteIt) override;

    // Removes the sub-object and deletes it.
    void DeleteSubObj(SubObj* subObj);
    SubObj* GetImgSubObj() const { return m_pImgSubObj; }
    // The image of a part (0..8, 8 the middle) of the image sub-object's current state, which
    // is "EnabledState" (added when missing, and the default while there is none) when there is
    // none; a part made when absent.
    // Redraws.
    void SetImage(const char* imageset, const char* image, int part);
    // The image name of that part of the current state, or null.
    const char* GetImage(int part) const;

private:
    SubObj* m_pImgSubObj = nullptr;
};
} // namespace ZorGui
