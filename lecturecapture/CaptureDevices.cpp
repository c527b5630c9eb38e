#include "lecturecapture/CaptureDevices.h"

#include <gst/gst.h>

namespace Tamrovel::Recorder {

std::vector<std::string> ListCaptureDevices(CaptureKind kind)
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return {};
    std::vector<std::string> names;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, kind == CaptureKind::Video ? "Video/Source" : "Audio/Source", nullptr);
    // Probes once without starting the monitor; a system without devices gives an empty list.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        if (name)
            names.emplace_back(name);
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return names;
}

}  // namespace Tamrovel::Recorder
