/*
 * Finds capture devices through a GStreamer device monitor and turns a shown device name into a
 * source element. VisitDevices is the one walk over the devices present now. ListCaptureDevices
 * collects every display name from that walk. CreateCaptureSource first checks the test and
 * default names and only then walks the devices for a matching name. Both start GStreamer
 * themselves, so callers need no earlier init call.
 */
#include "lecturecapture/CaptureDevices.h"

#include <gst/gst.h>

#include <functional>

namespace Tamrovel::Recorder {

namespace {

// Calls visit with each device present now and its display name until it returns true.
void VisitDevices(CaptureKind kind, const std::function<bool(GstDevice*, const std::string&)>& visit)
{
    // When GStreamer cannot start, visit is never called, so a listing comes back empty.
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // The filter limits the probe to one device class, so video and audio devices never mix in one
    // walk.
    gst_device_monitor_add_filter(monitor, kind == CaptureKind::Video ? "Video/Source" : "Audio/Source", nullptr);
    // Probes once without starting the monitor; a system without devices gives an empty list.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
        // A device without a display name is skipped and never offered to visit.
        const bool done = name && visit(GST_DEVICE(item->data), name);
        g_free(name);
        if (done)
            break;
    }
    // The devices are released here after the walk, so visit must finish all its work with a
    // device inside its own call.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
}

GstElement* MakeLiveTestSource(const char* factory)
{
    GstElement* source = gst_element_factory_make(factory, nullptr);
    if (source)
        g_object_set(source, "is-live", TRUE, nullptr);
    return source;
}

}  // namespace

std::vector<std::string> ListCaptureDevices(CaptureKind kind)
{
    std::vector<std::string> names;
    VisitDevices(kind, [&](GstDevice*, const std::string& name) {
        names.push_back(name);
        // Returning false keeps the walk going, so every named device is listed.
        return false;
    });
    return names;
}

GstElement* CreateCaptureSource(CaptureKind kind, const std::string& sName, std::string& sError)
{
    if (!gst_init_check(nullptr, nullptr, nullptr)) {
        sError = "GStreamer cannot start";
        return nullptr;
    }
    const bool video = kind == CaptureKind::Video;
    GstElement* source = nullptr;
    // The test names get live sources, so they produce data in real time like a real capture
    // device.
    if (sName == (video ? "videotestsrc" : "audiotestsrc"))
        source = MakeLiveTestSource(sName.c_str());
    // The default device without a name: v4l2src opens /dev/video0, pulsesrc the server's default.
    else if (sName == (video ? "Default_Video_Device" : "Default_Audio_Device"))
        source = gst_element_factory_make(video ? "v4l2src" : "pulsesrc", nullptr);
    else
        VisitDevices(kind, [&](GstDevice* device, const std::string& name) {
            if (name == sName)
                source = gst_device_create_element(device, nullptr);
            // Returning true on a match ends the walk, so when names repeat, the first device in
            // system order wins.
            return name == sName;
        });
    // This also covers a test or default element the factory could not make; for a missing video
    // name "Cam" the text reads: no video device named "Cam".
    if (!source)
        sError = std::string(video ? "no video device " : "no audio device ") + "named \"" + sName + "\"";
    return source;
}

}  // namespace Tamrovel::Recorder
