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
    // Without a prototype: the image sub-object, once its kind is registered.
    void Init(BaseObj* prototype) override;
    void Release() override;
    // A sub-object of the image name becomes the image sub-object.
    bool AddSubObj(SubObj* subObj) override;
    // Removing the image sub-object forgets it.
    bool RemoveSubObj(SubObj* subObj, bool deleteIt) override;

    // Removes the sub-object and deletes it.
    void DeleteSubObj(SubObj* subObj);
    SubObj* GetImgSubObj() const { return m_pImgSubObj; }

private:
    SubObj* m_pImgSubObj = nullptr;
};
} // namespace ZorGui
