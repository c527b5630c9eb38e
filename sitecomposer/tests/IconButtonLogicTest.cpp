// The icon button's drawing decisions without a window: colour pair, border and picture by state,
// and where the picture and the caption go.
#include "sitecomposer/IconButtonLogic.h"

#include <gtest/gtest.h>

namespace {

using Logic = CIconButtonLogic;

Logic State(bool held, bool hover, bool focused, bool checkMode = false, int check = 0)
{
    Logic logic;
    logic.m_bHeld = held;
    logic.m_bHover = hover;
    logic.m_bFocused = focused;
    logic.m_bCheckMode = checkMode;
    logic.m_nCheck = check;
    return logic;
}

TEST(IconButtonLogicTest, ColoursBorderAndPictureByState)
{
    const struct {
        const char* name;
        Logic logic;
        Logic::ColorPair background;
        Logic::ColorPair text;
        Logic::Border border;
        Logic::Slot slot;  // with a normal picture
    } cases[] = {
        {"normal", State(false, false, false), Logic::PairNormal, Logic::PairNormal, Logic::NoBorder, Logic::SlotNormal},
        {"focused", State(false, false, true), Logic::PairFocused, Logic::PairNormal, Logic::NoBorder, Logic::SlotNormal},
        {"hover", State(false, true, true), Logic::PairActive, Logic::PairActive, Logic::Raised, Logic::SlotActive},
        {"pressed", State(true, true, true), Logic::PairActive, Logic::PairActive, Logic::Sunken, Logic::SlotActive},
        // In check mode a check counts as pressed, and hovering alone keeps the normal picture.
        {"checked", State(false, false, false, true, 1), Logic::PairActive, Logic::PairActive, Logic::Sunken,
         Logic::SlotActive},
        {"check hover", State(false, true, false, true, 0), Logic::PairActive, Logic::PairActive, Logic::Raised,
         Logic::SlotNormal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.logic.BackgroundPair(), c.background) << c.name;
        EXPECT_EQ(c.logic.TextPair(), c.text) << c.name;
        EXPECT_EQ(c.logic.BorderKind(), c.border) << c.name;
        EXPECT_EQ(c.logic.PictureSlot(true), c.slot) << c.name;
        EXPECT_EQ(c.logic.PictureSlot(false), Logic::SlotActive) << c.name;
    }
}

TEST(IconButtonLogicTest, PictureBesideTheCaptionOrCentred)
{
    const IconRect item{0, 0, 101, 31};
    IconRect room;
    // With a caption: 3 pixels in from the left, the caption's room starting after it.
    EXPECT_EQ(Logic().PlaceImage(item, 16, 16, true, room), (IconRect{3, 7, 16, 16}));
    EXPECT_EQ(room, (IconRect{19, 0, 82, 31}));
    // Centred by integer halves, toward zero (a caption wider than its room moves left).
    EXPECT_EQ(Logic().PlaceCaption(room, 40, 14), (IconRect{40, 8, 40, 14}));
    EXPECT_EQ(Logic().PlaceCaption(room, 85, 14), (IconRect{18, 8, 85, 14}));
    // Without a caption the picture is centred.
    EXPECT_EQ(Logic().PlaceImage(item, 16, 16, false, room), (IconRect{42, 7, 16, 16}));
    EXPECT_EQ(room, item);

    // A pressed push button moves picture and caption one pixel right and down; a checked one not.
    const Logic pressed = State(true, true, false);
    EXPECT_EQ(pressed.PlaceImage(item, 16, 16, true, room), (IconRect{4, 8, 16, 16}));
    EXPECT_EQ(pressed.PlaceCaption(room, 40, 14), (IconRect{41, 9, 40, 14}));
    const Logic checked = State(false, false, false, true, 1);
    EXPECT_EQ(checked.PlaceImage(item, 16, 16, true, room), (IconRect{3, 7, 16, 16}));
    EXPECT_EQ(checked.PlaceCaption(room, 40, 14), (IconRect{40, 8, 40, 14}));
}

TEST(IconButtonLogicTest, AClickFlipsTheCheckInCheckModeOnly)
{
    Logic push;
    push.Clicked();
    EXPECT_EQ(push.m_nCheck, 0);
    Logic check = State(false, false, false, true, 0);
    check.Clicked();
    EXPECT_EQ(check.m_nCheck, 1);
    check.Clicked();
    EXPECT_EQ(check.m_nCheck, 0);
}

}  // namespace
