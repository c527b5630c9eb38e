// The media engine module: the players are wx media controls on GStreamer.
#include "coursestudio/MediaEngine.h"

#include <gst/gst.h>
#include <wx/mediactrl.h>

namespace {

// Both GStreamer entry points call this before touching the registry; gst_init_check reports
// failure instead of aborting, and a false result makes them give up.
bool StartGStreamer()
{
    return gst_is_initialized() || gst_init_check(nullptr, nullptr, nullptr);
}

class CGstPlayer final : public wxMediaCtrl, public CMediaPlayer {
public:
    CGstPlayer(wxWindow* parent, int id, std::function<void()> onLoaded)
    {
        Create(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxMEDIABACKEND_GSTREAMER);
        // The callback is moved into the handler and checked because an empty std::function would
        // throw if called.
        Bind(wxEVT_MEDIA_LOADED, [onLoaded = std::move(onLoaded)](wxMediaEvent&) {
            if (onLoaded)
                onLoaded();
        });
    }

    wxWindow* GetWindow() override { return this; }
    bool LoadURI(const std::string& url) override { return wxMediaCtrl::LoadURI(wxString::FromUTF8(url)); }
    void Play() override { wxMediaCtrl::Play(); }
    void Pause() override { wxMediaCtrl::Pause(); }
    void Stop() override { wxMediaCtrl::Stop(); }
    void Seek(long long position) override { wxMediaCtrl::Seek(position); }
    long long Tell() override { return wxMediaCtrl::Tell(); }
    long long Length() override { return wxMediaCtrl::Length(); }
    // Any state other than playing or paused, stopped included, is reported as stopped.
    State GetState() override
    {
        switch (wxMediaCtrl::GetState()) {
        case wxMEDIASTATE_PLAYING:
            return State::playing;
        case wxMEDIASTATE_PAUSED:
            return State::paused;
        case wxMEDIASTATE_STOPPED:
            break;
        }
        return State::stopped;
    }
};

class CGstMediaEngine final : public CMediaEngine {
public:
    bool HasElements(const std::vector<std::string>& names) override
    {
        if (!StartGStreamer())
            return false;
        for (const std::string& name : names) {
            // A found factory comes back with a reference of its own, which is dropped at once;
            // the first missing name ends the search with false.
            GstElementFactory* factory = gst_element_factory_find(name.c_str());
            if (!factory)
                return false;
            gst_object_unref(factory);
        }
        return true;
    }

    CMediaPlayer* MakePlayer(wxWindow* parent, int id, std::function<void()> onLoaded) override
    {
        // This runs before every player is made; lowering a rank that is already none changes
        // nothing.
        KeepVideoInWindows();
        return new CGstPlayer(parent, id, std::move(onLoaded));
    }

private:
    // The sinks that take over the whole screen (DirectFB, KMS) are never chosen.
    static void KeepVideoInWindows()
    {
        if (!StartGStreamer())
            return;
        for (const char* name : {"dfbvideosink", "kmssink"}) {
            if (GstElementFactory* factory = gst_element_factory_find(name)) {
                // Autoplugging (for example autovideosink) skips elements of rank none, so video
                // stays in the control's window.
                gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
                gst_object_unref(factory);
            }
        }
    }
};

}  // namespace

// C linkage and default visibility keep this name unmangled and exported from the module. The one
// static engine is built on the first call.
extern "C" __attribute__((visibility("default"))) CMediaEngine* TamrovelMediaEngine()
{
    static CGstMediaEngine engine;
    return &engine;
}
