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

// The bar's watch of the pointer, from its top-level window: the window sees each move before any
// widget under the pointer does (the capture phase), while a disabled tool takes none.
struct DisabledToolWatch {
    wxToolBar* bar;
    GtkWidget* toolbar;
    int prompted = wxID_ANY;
};

constexpr const char* kWatchKey = "tamrovel-disabled-tool-watch";
constexpr const char* kMotionKey = "tamrovel-disabled-tool-motion";

// Where the pointer is in the GTK bar's own coordinates, read from the event being handled (a move
// or a crossing) as its window tells it, carried up to the top-level window: asking the server for
// the pointer would cost a round trip for every move; false when it cannot be told.
bool PointerInBar(GtkWidget* toolbar, int& x, int& y)
{
    GdkEvent* event = gtk_get_current_event();
    if (!event)
        return false;
    double ex = 0, ey = 0;
    GdkWindow* window = gdk_event_get_window(event);
    const bool placed = gdk_event_get_coords(event, &ex, &ey);
    gdk_event_free(event);
    GtkWidget* top = gtk_widget_get_toplevel(toolbar);
    GdkWindow* topWindow = gtk_widget_get_window(top);
    while (placed && window && window != topWindow) {
        gdk_window_coords_to_parent(window, ex, ey, &ex, &ey);
        window = gdk_window_get_parent(window);
    }
    return placed && window && window == topWindow &&
           gtk_widget_translate_coordinates(top, toolbar, static_cast<int>(ex), static_cast<int>(ey), &x, &y);
}

// The tool of the wx bar under the pointer, with whether it is enabled; wxID_ANY for none.
int ToolUnderPointer(const DisabledToolWatch& watch, bool& enabled)
{
    int x = 0, y = 0;
    if (!gtk_widget_get_mapped(watch.toolbar) || !PointerInBar(watch.toolbar, x, y))
        return wxID_ANY;
    auto* toolbar = GTK_TOOLBAR(watch.toolbar);
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
        GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, i));
        int ix = 0, iy = 0;
        if (!gtk_widget_get_mapped(item) || !gtk_widget_translate_coordinates(watch.toolbar, item, x, y, &ix, &iy))
            continue;
        if (ix < 0 || iy < 0 || ix >= gtk_widget_get_allocated_width(item) || iy >= gtk_widget_get_allocated_height(item))
            continue;
        const wxToolBarToolBase* tool = watch.bar->GetToolByPos(i);
        if (!tool || tool->IsSeparator() || tool->IsControl())
            return wxID_ANY;
        enabled = gtk_widget_is_sensitive(item);
        return tool->GetId();
    }
    return wxID_ANY;
}

void Prompt(DisabledToolWatch& watch, int tool)
{
    if (tool == watch.prompted)
        return;
    watch.prompted = tool;
    watch.bar->OnMouseEnter(tool);
}

void OnPointerMoved(GtkEventControllerMotion*, double, double, gpointer data)
{
    auto& watch = *static_cast<DisabledToolWatch*>(data);
    bool enabled = false;
    const int tool = ToolUnderPointer(watch, enabled);
    // An enabled tool tells the bar itself, and so does leaving it.
    if (tool != wxID_ANY && enabled)
        watch.prompted = wxID_ANY;
    else if (tool != wxID_ANY || watch.prompted != wxID_ANY)
        Prompt(watch, tool);
}

// The window hears every crossing within it too: only a pointer no longer on the tool ends its
// prompt.
void OnPointerLeft(GtkEventControllerMotion*, gpointer data)
{
    auto& watch = *static_cast<DisabledToolWatch*>(data);
    bool enabled = false;
    if (watch.prompted != wxID_ANY && ToolUnderPointer(watch, enabled) != watch.prompted)
        Prompt(watch, wxID_ANY);
}

// The watch goes with the bar (its wx bar is gone then), the controller first.
void ForgetWatch(GtkWidget* toolbar, gpointer)
{
    g_object_set_data(G_OBJECT(toolbar), kMotionKey, nullptr);
    g_object_set_data(G_OBJECT(toolbar), kWatchKey, nullptr);
}

}  // namespace

void PromptDisabledTools(wxToolBar& bar)
{
    GtkWidget* toolbar = nullptr;
    if (bar.GetHandle())
        FindGtkToolbar(bar.GetHandle(), &toolbar);
    GtkWidget* top = toolbar ? gtk_widget_get_toplevel(toolbar) : nullptr;
    if (!top || !GTK_IS_WINDOW(top) || g_object_get_data(G_OBJECT(toolbar), kWatchKey))
        return;
    auto* watch = new DisabledToolWatch{&bar, toolbar};
    g_object_set_data_full(G_OBJECT(toolbar), kWatchKey, watch,
                           [](gpointer data) { delete static_cast<DisabledToolWatch*>(data); });
    gtk_widget_add_events(top, GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    // GTK 3 leaves a controller to whoever made it: the bar keeps it.
    GtkEventController* motion = gtk_event_controller_motion_new(top);
    gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
    g_signal_connect(motion, "motion", G_CALLBACK(OnPointerMoved), watch);
    g_signal_connect(motion, "leave", G_CALLBACK(OnPointerLeft), watch);
    g_object_set_data_full(G_OBJECT(toolbar), kMotionKey, motion, g_object_unref);
    g_signal_connect(toolbar, "destroy", G_CALLBACK(ForgetWatch), nullptr);
}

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
