#pragma once
// The icon button without its window: what one drawing reads from the button's state (pressed,
// hover, focus, check), which picture and colour pair it takes, which border it draws, and where
// the picture and the caption go.

struct IconRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const IconRect&) const = default;
};

class CIconButtonLogic {
public:
    // The three colour pairs (background, text).
    enum ColorPair { PairActive = 0, PairNormal = 1, PairFocused = 2 };
    enum Border { NoBorder, Raised, Sunken };
    // The picture slots.
    enum Slot { SlotActive = 1, SlotNormal = 2 };

    // The mouse button is held down on the button.
    bool m_bHeld = false;
    bool m_bHover = false;
    bool m_bFocused = false;
    bool m_bDisabled = false;
    bool m_bCheckMode = false;
    int m_nCheck = 0;

    // Pressed as a drawing counts it: held down, or in check mode also checked.
    bool IsPressed() const { return m_bHeld || (m_bCheckMode && m_nCheck != 0); }
    ColorPair BackgroundPair() const;
    ColorPair TextPair() const;
    Border BorderKind() const;
    Slot PictureSlot(bool hasNormal) const;

    // The picture's place in the item; caption becomes the room left for the caption.
    IconRect PlaceImage(const IconRect& item, int width, int height, bool hasCaption, IconRect& caption) const;
    // The caption's place: the measured text centred in the caption room (shifted when pressed).
    IconRect PlaceCaption(const IconRect& caption, int textWidth, int textHeight) const;

    // A click: in check mode the check flips.
    void Clicked();

private:
    // A pressed push button moves its picture and caption one pixel right and down.
    bool Shifted() const { return IsPressed() && !m_bCheckMode; }
};
