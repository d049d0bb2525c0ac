// BaseObj: the images of its image sub-objects' states, and the "Image" overrides of its XML.
#include <tinyxml.h>

#include <cstring>

#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/ObjManager.h"
#include "ZorGui/SubObj/ImgSubObj.h"
#include "ZorGui/System.h"

namespace ZorGui
{
namespace
{
// Sets, reads, loads and saves the images of an object's image sub-objects, found by sub-object
// name, state and part. The setter and getter work on the middle part alone, while the XML pair
// handles every part. WriteImageOverrides saves what differs from the prototype, and
// ReadImageOverrides applies such elements to an object that already has the sub-objects, states
// and parts they name.
ImgSubObj* AsImage(SubObj* subObj)
{
    return dynamic_cast<ImgSubObj*>(subObj);
}

// Whether both parts show the same image (both absent counts as the same).
bool SameImage(const ImgInfo* part, const ImgInfo* other)
{
    // Compares the image pointers, not the names, so a part without an image equals a missing
    // part.
    return (part ? part->GetImage() : nullptr) == (other ? other->GetImage() : nullptr);
}
} // namespace

bool BaseObj::SetSubObjStateImage(const char* subObjName, const char* imageset, const char* image,
                                  int stateIndex)
{
    ImgSubObj* subObj = AsImage(FindSubObj(subObjName));
    // kEveryState itself passes this check and selects the loop below.
    if (!subObj || stateIndex < 0 || stateIndex > kEveryState)
        return false;
    bool current = false;
    if (stateIndex == kEveryState)
    {
        for (int i = 0; i < subObj->GetStateCount(); ++i)
        {
            // The cast is unchecked: it relies on every state of an ImgSubObj being a
            // StateImgSubObj.
            auto* state = static_cast<StateImgSubObj*>(subObj->GetStateAt(i));
            state->MakePart(StateImgSubObj::kMiddle)->SetImage(imageset, image);
            // Accumulated with |=, so a later state that is not current cannot clear the flag.
            current |= state == subObj->GetCurrentState();
        }
    }
    else
    {
        StateImgSubObj* state = subObj->FindImgState(GetStateName(stateIndex));
        if (!state)
            return false;
        state->MakePart(StateImgSubObj::kMiddle)->SetImage(imageset, image);
        current = state == subObj->GetCurrentState();
    }
    // A state that is not shown can change without a redraw.
    if (current)
        InvalidateRedraw();
    return true;
}

const char* BaseObj::GetSubObjStateImage(const char* subObjName, int stateIndex) const
{
    const ImgSubObj* subObj = AsImage(FindSubObj(subObjName));
    const StateImgSubObj* state = subObj && stateIndex >= 0 && stateIndex < kStateCount
                                      ? subObj->FindImgState(GetStateName(stateIndex))
                                      : nullptr;
    const ImgInfo* part = state ? state->GetPart(StateImgSubObj::kMiddle) : nullptr;
    return part ? part->GetImageName() : nullptr;
}

// Null when there is no system, look or prototype, and WriteImageOverrides then writes every image
// that is set.
BaseObj* BaseObj::FindPrototype() const
{
    System* system = System::GetInstance();
    const ObjManager::Look* look = system ? system->GetObjManager().FindLook(GetLookName()) : nullptr;
    return look ? look->FindPrototype(GetProtoName()) : nullptr;
}

void BaseObj::ReadImageOverrides(const TiXmlElement& element)
{
    for (const TiXmlElement* read = element.FirstChildElement("Image"); read;
         read = read->NextSiblingElement("Image"))
    {
        // Each lookup guards the next, so an element whose sub-object, state or part is not found
        // is skipped and the rest are still read.
        ImgSubObj* subObj = AsImage(FindSubObj(read->Attribute("name")));
        StateImgSubObj* state = subObj ? subObj->FindImgState(read->Attribute("state")) : nullptr;
        ImgInfo* part = state ? state->GetPart(ImgSubObj::GetPartIndex(read->Attribute("loc"))) : nullptr;
        if (part && part->SetImage(read->Attribute("set"), read->Attribute("image")))
            InvalidateRedraw();
    }
}

void BaseObj::WriteImageOverrides(TiXmlElement& element) const
{
    const BaseObj* prototype = FindPrototype();
    for (int i = 0; i < GetSubObjCount(); ++i)
    {
        const ImgSubObj* subObj = AsImage(GetSubObjAt(i));
        if (!subObj)
            continue;
        // Stays null for a sub-object the prototype lacks, so all of its images are written.
        const ImgSubObj* original = prototype ? AsImage(prototype->FindSubObj(subObj->GetName())) : nullptr;
        for (int s = 0; s < subObj->GetStateCount(); ++s)
        {
            const auto* state = static_cast<const StateImgSubObj*>(subObj->GetStateAt(s));
            const StateImgSubObj* originalState =
                original ? original->FindImgState(state->GetName()) : nullptr;
            for (int index = 0; index < StateImgSubObj::kPartCount; ++index)
            {
                const ImgInfo* part = state->GetPart(index);
                // For example, if one part of a state differs from the prototype and the others
                // match, that state yields a single element.
                if (!part || !part->GetImage() ||
                    (prototype && originalState && SameImage(part, originalState->GetPart(index))))
                    continue;
                TiXmlElement written("Image");
                written.SetAttribute("name", subObj->GetName());
                written.SetAttribute("state", state->GetName());
                // The attribute needs a string, so an absent imageset name is written as an empty
                // one.
                written.SetAttribute("set", part->GetImagesetName() ? part->GetImagesetName() : "");
                written.SetAttribute("image", part->GetImageName());
                written.SetAttribute("loc", ImgSubObj::GetPartName(index));
                // TinyXML inserts a copy, so the local element may go out of scope.
                element.InsertEndChild(written);
            }
        }
    }
}
} // namespace ZorGui
