// Unified dimensions: the rounding of halves down, pixels over inverse extents, arithmetic, and
// the XML forms of dimensions, colours and orientations.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "Support/XmlElement.h"
#include "ZorGui/UDim.h"
#include "ZorGui/XmlValues.h"

using namespace ZorGui;

TEST(UDim, RoundingTakesHalvesDown)
{
    struct Case
    {
        float value, expected;
    };
    // Halves go towards the lower number, not towards zero: 2.5 becomes 2 and -2.5 becomes -3.
    // Other values go to the nearest whole number.
    const Case cases[] = {
        {2.5f, 2},   {-2.5f, -3}, {2.51f, 3},     {2.49f, 2}, {0, 0},
        {-0.4f, -0}, {-0.6f, -1}, {199.99f, 200}, {3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundPixel(c.value), c.expected) << c.value;
}

TEST(UDim, PixelsOverInverseExtents)
{
    // The argument is one over the extent, so the scale is divided by it: 0.5 of 200 is 100, and
    // the offset of 3 makes 103.
    EXPECT_EQ(UDim(0.5f, 3).ToPixels(1.0f / 200), 103);
    EXPECT_EQ(UDim(0.0125f, 0).ToPixels(1.0f / 200), 2); // 2.5 goes down
    float x = 0, y = 0;
    // The order is scale and offset of x, then of y: 100 - 1 is 99 and 25 + 2 is 27.
    UDim2(0.5f, -1, 0.25f, 2).ToPixels(1.0f / 200, 1.0f / 100, x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 27);

    // The four edges are left, top, right and bottom. A scale of 1 with a negative offset measures
    // from the far side: 200 - 10 is 190 and 100 - 20 is 80.
    const URect rect(UDim(0, 10), UDim(0, 20), UDim(1, -10), UDim(1, -20));
    EXPECT_EQ(rect.ToPixels(1.0f / 200, 1.0f / 100), Rect(10, 20, 190, 80));
}

TEST(UDim, ArithmeticAndRectanglePositionAndSize)
{
    EXPECT_EQ(UDim(0.5f, 2) + UDim(0.25f, 3), UDim(0.75f, 5));
    EXPECT_EQ(UDim(0.5f, 2) - UDim(0.25f, 3), UDim(0.25f, -1));
    // The factor applies to the offset as well as to the scale.
    EXPECT_EQ(UDim(0.5f, 2) * 2.0f, UDim(1, 4));
    EXPECT_EQ(UDim2(1, 2, 3, 4) + UDim2(1, 1, 1, 1), UDim2(2, 3, 4, 5));
    EXPECT_EQ(UDim2(1, 2, 3, 4) - UDim2(1, 1, 1, 1), UDim2(0, 1, 2, 3));
    EXPECT_EQ(UDim2(1, 2, 3, 4) * 0.5f, UDim2(0.5f, 1, 1.5f, 2));
    EXPECT_NE(UDim2(1, 2, 3, 4), UDim2(1, 2, 3, 5));

    URect rect(UDim(0, 10), UDim(0, 20), UDim(1, -10), UDim(1, -20));
    EXPECT_EQ(rect.GetPosition(), UDim2(0, 10, 0, 20));
    // The size is the far edge minus the near one, part by part: scale 1 - 0, offsets -10 - 10 and
    // -20 - 20.
    EXPECT_EQ(rect.GetSize(), UDim2(1, -20, 1, -40));
    // Moving keeps the size, so the right edge becomes 0.5 + 1 with offset 0 - 20. SetSize below
    // keeps the left and top edges instead.
    rect.SetPosition(UDim2(0.5f, 0, 0, 0));
    EXPECT_EQ(rect, URect(UDim(0.5f, 0), UDim(0, 0), UDim(1.5f, -20), UDim(1, -40)));
    rect.SetSize(UDim2(0, 30, 0, 40));
    EXPECT_EQ(rect, URect(UDim(0.5f, 0), UDim(0, 0), UDim(0.5f, 30), UDim(0, 40)));
    EXPECT_NE(rect, URect());
}

TEST(UDim, XmlReadLeavesFieldsWithoutAGoodAttribute)
{
    struct Case
    {
        const char* xml;
        UDim2 expected;
    };
    // Each value starts as 1, 2, 3, 4, so a field that was not read shows its old number. The
    // third row has no usable attribute: a word, nan, inf, and a number too large for a float.
    const Case cases[] = {
        {"<V offset_x='7'/>", UDim2(1, 7, 3, 4)},
        {"<V scale_x='0.5' offset_x='-2' scale_y='0.25' offset_y='9'/>", UDim2(0.5f, -2, 0.25f, 9)},
        {"<V offset_x='many' scale_y='nan' offset_y='inf' scale_x='1e300'/>", UDim2(1, 2, 3, 4)},
        {"<V/>", UDim2(1, 2, 3, 4)},
    };
    for (const Case& c : cases)
    {
        UDim2 value(1, 2, 3, 4);
        value.ReadXml(*TestSupport::ParseElement(c.xml));
        EXPECT_EQ(value, c.expected) << c.xml;
    }
    UDim one(1, 2);
    // The single dimension uses the plain name "scale", without the axis ending of the two-part
    // form.
    one.ReadXml(*TestSupport::ParseElement("<V scale='0.75'/>"));
    EXPECT_EQ(one, UDim(0.75f, 2));
}

TEST(UDim, XmlFormsGoRoundTrip)
{
    TiXmlElement element("E");
    const URect rect(UDim(0, 10), UDim(0.5f, 20), UDim(1, -10), UDim(1, -20));
    // The rectangle is stored as position and size, not as four edges, so reading has to add them
    // up again: the bottom scale goes out as 1 - 0.5 and comes back as 0.5 + 0.5.
    rect.WriteXml(element);
    const TiXmlElement* position = element.FirstChildElement();
    ASSERT_NE(position, nullptr);
    EXPECT_STREQ(position->Value(), "Position");
    ASSERT_NE(position->NextSiblingElement(), nullptr);
    EXPECT_STREQ(position->NextSiblingElement()->Value(), "Size");
    // Every attribute is written, in order.
    std::string names;
    for (const TiXmlAttribute* a = position->FirstAttribute(); a; a = a->Next())
        names += std::string(a->Name()) + " ";
    EXPECT_EQ(names, "scale_x offset_x scale_y offset_y ");

    URect read;
    read.ReadXml(element);
    EXPECT_EQ(read, rect);

    // "Size" alone keeps the position.
    URect sized(UDim(0, 5), UDim(0, 6), UDim(0, 10), UDim(0, 10));
    // The offsets are a size and not edges: 5 + 100 gives 105 and 6 + 50 gives 56. The scales are
    // not given and stay 0.
    sized.ReadXml(*TestSupport::ParseElement("<E><Size offset_x='100' offset_y='50'/></E>"));
    EXPECT_EQ(sized, URect(UDim(0, 5), UDim(0, 6), UDim(0, 105), UDim(0, 56)));

    TiXmlElement dim("D");
    // 0.125 is exact both in binary and as a short decimal, so the trip through text can be
    // checked for equality.
    UDim(0.125f, -3).WriteXml(dim);
    UDim back;
    back.ReadXml(dim);
    EXPECT_EQ(back, UDim(0.125f, -3));
}

TEST(XmlValues, ColoursAndOrientations)
{
    // Alpha takes the top byte, then red, green and blue: 18, 52 and 86 are 0x12, 0x34 and 0x56.
    EXPECT_EQ(ReadColour(*TestSupport::ParseElement("<C r='18' g='52' b='86' a='255'/>")), 0xFF123456u);
    // A missing channel reads as 0, since the colour is returned and there is no earlier value to
    // keep as UDim2 does.
    EXPECT_EQ(ReadColour(*TestSupport::ParseElement("<C g='1' b='2' a='3'/>")), 0x03000102u);
    EXPECT_EQ(ReadColour(*TestSupport::ParseElement("<C/>")), 0u);
    TiXmlElement colour("C");
    // The channels are written as decimal numbers: 0x80 becomes "128" and 0x10 becomes "16".
    WriteColour(colour, 0x80FF0010u);
    EXPECT_STREQ(colour.Attribute("r"), "255");
    EXPECT_STREQ(colour.Attribute("g"), "0");
    EXPECT_STREQ(colour.Attribute("b"), "16");
    EXPECT_STREQ(colour.Attribute("a"), "128");
    EXPECT_EQ(ReadColour(colour), 0x80FF0010u);

    EXPECT_STREQ(GetOrientationName(ORIENTATION_HORIZONTAL), "HORIZONTAL");
    EXPECT_STREQ(GetOrientationName(ORIENTATION_VERTICAL), "VERTICAL");
    // A number that is no orientation has no name and gives null, so a caller must check before
    // using the text.
    EXPECT_EQ(GetOrientationName(2), nullptr);
    EXPECT_EQ(ReadOrientation("HORIZONTAL"), ORIENTATION_HORIZONTAL);
    EXPECT_EQ(ReadOrientation("VERTICAL"), ORIENTATION_VERTICAL);
    // Only the exact upper-case HORIZONTAL reads as horizontal. Other words, lower case and null
    // fall back to vertical without an error.
    EXPECT_EQ(ReadOrientation("diagonal"), ORIENTATION_VERTICAL);
    EXPECT_EQ(ReadOrientation("horizontal"), ORIENTATION_VERTICAL);
    EXPECT_EQ(ReadOrientation(nullptr), ORIENTATION_VERTICAL);
}
