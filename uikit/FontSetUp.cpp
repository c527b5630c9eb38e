#include "uikit/FontSetUp.h"

#include <pango/pangocairo.h>

namespace Tamrovel::Ui {

void BeginFontSetUp()
{
    // GTK's contexts take the main thread's default map, so this is the map they will use.
    pango_cairo_font_map_get_default();
}

}  // namespace Tamrovel::Ui
