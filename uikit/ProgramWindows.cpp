#include "uikit/ProgramWindows.h"

#include "uikit/OpenDialogs.h"

#include "desktop/ChildProcess.h"

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <string>

namespace Tamrovel::Ui {

namespace {

GdkWindow* g_starter = nullptr;

// A window of this program without a parent of its own is put above the starter's, once, as soon
// as it has its display window: at its realize, or at its map when the hook ran before the realize
// made it.
gboolean PlaceAboveStarter(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget) || gtk_window_get_window_type(GTK_WINDOW(widget)) != GTK_WINDOW_TOPLEVEL ||
        gtk_window_get_transient_for(GTK_WINDOW(widget)))
        return TRUE;
    GdkWindow* own = gtk_widget_get_window(widget);
    if (!own || g_object_get_data(G_OBJECT(widget), "tamrovel-above-starter"))
        return TRUE;
    g_object_set_data(G_OBJECT(widget), "tamrovel-above-starter", GINT_TO_POINTER(1));
    gdk_window_set_transient_for(own, g_starter);
    return TRUE;
}

// GTK takes the keyboard focus from a widget that turns insensitive and gives it to nobody when the
// widget turns sensitive again; the waits for a started program turn every window insensitive (as
// wx's window disabler does), and the page being edited, or any box, would then get no keys until
// clicked. The widget gets the focus back once it is sensitive, unless its window's focus went
// elsewhere meanwhile: at the next idle moment, when the enabling that made it sensitive is over.
gboolean GrabFocusBack(gpointer data)
{
    auto* widget = static_cast<GtkWidget*>(data);
    GtkWidget* window = gtk_widget_get_toplevel(widget);
    if (GTK_IS_WINDOW(window) && !gtk_window_get_focus(GTK_WINDOW(window)) && gtk_widget_is_sensitive(widget) &&
        gtk_widget_get_visible(widget) && gtk_widget_get_can_focus(widget))
        gtk_widget_grab_focus(widget);
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

void GiveFocusBack(GtkWidget* widget, GtkStateFlags, gpointer)
{
    if (!gtk_widget_is_sensitive(widget))
        return;
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(GiveFocusBack), nullptr);
    g_idle_add(GrabFocusBack, g_object_ref(widget));
}

// A window's focus set to nobody while its focus widget is insensitive: the focus was taken away.
gboolean NoteFocusTaken(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count < 2 || !GTK_IS_WINDOW(g_value_get_object(&values[0])) || g_value_get_object(&values[1]))
        return TRUE;
    GtkWidget* taken = gtk_window_get_focus(GTK_WINDOW(g_value_get_object(&values[0])));
    if (!taken || gtk_widget_is_sensitive(taken) ||
        g_signal_handler_find(taken, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(GiveFocusBack),
                              nullptr))
        return TRUE;
    g_signal_connect(taken, "state-flags-changed", G_CALLBACK(GiveFocusBack), nullptr);
    return TRUE;
}

}  // namespace

void KeepFocusAcrossInsensitivity()
{
    static const bool hooked = [] {
        g_type_class_ref(GTK_TYPE_WINDOW);
        g_signal_add_emission_hook(g_signal_lookup("set-focus", GTK_TYPE_WINDOW), 0, NoteFocusTaken, nullptr, nullptr);
        return true;
    }();
    (void)hooked;
}

void KeepOutOfModalGrab(wxTopLevelWindow* window)
{
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(window->GetHandle()));
    g_object_unref(group);
}

void OfferWindowToStartedPrograms(wxWindow* window)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    GtkWidget* widget = top ? top->GetHandle() : nullptr;
    GdkWindow* own = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!own || !GDK_IS_X11_WINDOW(own))
        return;
    SetStarterWindow(std::to_string(GDK_WINDOW_XID(own)));
}

void SetUpProgramWindows()
{
    COpenDialogs::Get();
    KeepFocusAcrossInsensitivity();
    const char* given = std::getenv(StarterWindowVariable);
    GdkDisplay* display = gdk_display_get_default();
    if (g_starter || !given || !*given || !display || !GDK_IS_X11_DISPLAY(display))
        return;
    char* end = nullptr;
    const unsigned long id = std::strtoul(given, &end, 10);
    if (id == 0 || *end)
        return;
    // Null when the starter's window is gone already.
    g_starter = gdk_x11_window_foreign_new_for_display(display, id);
    if (!g_starter)
        return;
    g_type_class_ref(GTK_TYPE_WIDGET);
    for (const char* signal : {"realize", "map"})
        g_signal_add_emission_hook(g_signal_lookup(signal, GTK_TYPE_WIDGET), 0, PlaceAboveStarter, nullptr, nullptr);
}

}  // namespace Tamrovel::Ui
