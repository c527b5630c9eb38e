/*
 * Turns public state flags into drawing choices. IsPressed counts a held button, or a checked one
 * in check mode, and a pressed push button shifts its picture and caption one pixel.
 */
#include "sitecomposer/IconButtonLogic.h"

CIconButtonLogic::ColorPair CIconButtonLogic::BackgroundPair() const
{
    if (m_bHover || IsPressed())
        return PairActive;
    return m_bFocused ? PairFocused : PairNormal;
}

CIconButtonLogic::ColorPair CIconButtonLogic::TextPair() const
{
    return m_bHover || IsPressed() ? PairActive : PairNormal;
}

CIconButtonLogic::Border CIconButtonLogic::BorderKind() const
{
    if (IsPressed())
        return Sunken;
    return m_bHover ? Raised : NoBorder;
}

CIconButtonLogic::Slot CIconButtonLogic::PictureSlot(bool hasNormal) const
{
    // In check mode hovering alone keeps the normal picture.
    if (IsPressed() || (!m_bCheckMode && m_bHover) || !hasNormal)
        return SlotActive;
    return SlotNormal;
}

IconRect CIconButtonLogic::PlaceImage(const IconRect& item, int width, int height, bool hasCaption, IconRect& caption) const
{
    // The picture is centred vertically; for example, an item 20 high with a 16-pixel picture puts
    // it at item.y + 2.
    IconRect image{0, item.y + (item.height - height) / 2, width, height};
    caption = item;
    if (hasCaption) {
        image.x = item.x + 3;
        // The caption room starts 3 pixels after the picture, which sits 3 pixels in from the
        // item's left.
        caption.x += width + 3;
        caption.width -= width + 3;
    } else {
        image.x = item.x + (item.width - width) / 2;
    }
    if (Shifted()) {
        ++image.x;
        ++image.y;
    }
    return image;
}

IconRect CIconButtonLogic::PlaceCaption(const IconRect& caption, int textWidth, int textHeight) const
{
    IconRect room = caption;
    if (Shifted()) {
        ++room.x;
        ++room.y;
    }
    return {room.x + (room.width - textWidth) / 2, room.y + (room.height - textHeight) / 2, textWidth, textHeight};
}

void CIconButtonLogic::Clicked()
{
    if (m_bCheckMode)
        m_nCheck = m_nCheck ? 0 : 1;
}
