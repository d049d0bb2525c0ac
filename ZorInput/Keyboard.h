// CKeyboard and CMouse: the device kinds, without operations of their own.
#pragma once

namespace ZorInput
{
class CKeyboard
{
public:
    virtual ~CKeyboard() = default;
};

class CMouse
{
public:
    virtual ~CMouse() = default;
};
} // namespace ZorInput
