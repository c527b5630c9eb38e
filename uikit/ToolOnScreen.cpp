#include "uikit/ToolOnScreen.h"

#include <gtk/gtk.h>
#include <wx/toolbar.h>

namespace Tamrovel::Ui {

namespace {

// The GTK tool bar in the widget (wx may wrap it).
void FindGtkToolbar(GtkWidget* widget, gpointer found)
{
    auto* toolbar = static_cast<GtkWidget**>(found);
    if (*toolbar)
        return;
    if (GTK_IS_TOOLBAR(widget))
        *toolbar = widget;
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), &FindGtkToolbar, found);
}

}  // namespace

wxRect ToolOnScreen(const wxToolBar& bar, int toolId)
{
    const int position = bar.GetToolPos(toolId);
    GtkWidget* widget = nullptr;
    if (bar.GetHandle())
        FindGtkToolbar(bar.GetHandle(), &widget);
    if (position == wxNOT_FOUND || !widget)
        return {};
    // wx puts each of its tools, controls and separators included, into the GTK bar in its order.
    GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(widget), position);
    GtkWidget* top = item ? gtk_widget_get_toplevel(GTK_WIDGET(item)) : nullptr;
    int x = 0, y = 0, left = 0, upper = 0;
    if (!top || !gtk_widget_get_mapped(GTK_WIDGET(item)) ||
        !gtk_widget_translate_coordinates(GTK_WIDGET(item), top, 0, 0, &x, &y))
        return {};
    gdk_window_get_origin(gtk_widget_get_window(top), &left, &upper);
    return wxRect(left + x, upper + y, gtk_widget_get_allocated_width(GTK_WIDGET(item)),
                  gtk_widget_get_allocated_height(GTK_WIDGET(item)));
}

}  // namespace Tamrovel::Ui
