// The GUI actor's black fade screen: each state's starting alpha, the fades by the raw frame
// time (in 0.5 s to black, out in 1 s) and the states that follow.
#include <gtest/gtest.h>

#include "Src/Actors/Gui/ActorGui.h"

using Gnar::CActorGui;

namespace
{
// A new actor starts hidden and not on top, and each of the five states puts the fade on top at
// once, even state 2, whose alpha is still 0.
TEST(ActorGuiFadeTest, EachStateStartsAtItsAlphaOnTop)
{
    const struct
    {
        int32_t state;
        float alpha;
    } kCases[] = {{0, 1.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}, {4, 0.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.state);
        CActorGui gui;
        EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeHidden);
        EXPECT_FALSE(gui.IsFadeOnTop());
        gui.SetFadeState(c.state);
        EXPECT_EQ(gui.GetFadeState(), c.state);
        EXPECT_EQ(gui.GetFadeAlpha(), c.alpha);
        EXPECT_TRUE(gui.IsFadeOnTop());
    }
    CActorGui gui;
    gui.ShowFadeScreen();
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeBlack);
    // Values outside the five states, 0 to 4, are ignored, and so is an alpha outside 0 to 1:
    // after both calls the screen is still black at alpha 1.
    for (const int32_t outside : {-1, 5})
    {
        gui.SetFadeState(outside);
        gui.SetFadeAlpha(outside);
        EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeBlack);
        EXPECT_EQ(gui.GetFadeAlpha(), 1.0f);
    }
}

TEST(ActorGuiFadeTest, FadesRunOnTheRawFrameTime)
{
    CActorGui gui;
    gui.SetFadeState(CActorGui::FadeToBlack);
    gui.UpdateFade(250.0f);
    EXPECT_FLOAT_EQ(gui.GetFadeAlpha(), 0.5f);
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeToBlack);
    gui.UpdateFade(250.0f);
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeBlack) << "black after 0.5 s";
    gui.UpdateFade(5000.0f);
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeBlack) << "black stays";

    gui.SetFadeState(CActorGui::FadeToBlackAndBack);
    gui.UpdateFade(500.0f);
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeFromBlack);
    EXPECT_EQ(gui.GetFadeAlpha(), 1.0f);
    // The fade out lasts 1 s, so 600 ms takes alpha from 1 to 0.4.
    gui.UpdateFade(600.0f);
    EXPECT_FLOAT_EQ(gui.GetFadeAlpha(), 0.4f);
    // A further 500 ms would carry alpha to -0.1; it ends at exactly 0 and the state turns to
    // hidden.
    gui.UpdateFade(500.0f);
    EXPECT_EQ(gui.GetFadeState(), CActorGui::FadeHidden) << "back once a further second has run";
    EXPECT_EQ(gui.GetFadeAlpha(), 0.0f);
}
} // namespace
