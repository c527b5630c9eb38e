#include "coursestudio/MediaCapabilities.h"

#include <gst/gst.h>
#include <unistd.h>

const std::vector<std::string>& CMediaCapabilities::PlayerElements()
{
    static const std::vector<std::string> names{"asfdemux", "avdec_wmv2", "avdec_wmav2"};
    return names;
}

const std::vector<std::string>& CMediaCapabilities::EncoderElements()
{
    static const std::vector<std::string> names{"avenc_wmv2", "avenc_wmav2", "asfmux"};
    return names;
}

bool CMediaCapabilities::HasElements(const std::vector<std::string>& names)
{
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr))
        return false;
    for (const std::string& name : names) {
        GstElementFactory* factory = gst_element_factory_find(name.c_str());
        if (!factory)
            return false;
        gst_object_unref(factory);
    }
    return true;
}

bool CMediaCapabilities::HasEncoder(const std::filesystem::path& programFolder)
{
    const std::filesystem::path recorder = programFolder / RecorderProgram;
    return ::access(recorder.c_str(), X_OK) == 0 && HasElements(EncoderElements());
}

void CMediaCapabilities::KeepVideoInWindows()
{
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr))
        return;
    for (const char* name : {"dfbvideosink", "kmssink"}) {
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
            gst_object_unref(factory);
        }
    }
}
