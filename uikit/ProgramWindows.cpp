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

}  // namespace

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
