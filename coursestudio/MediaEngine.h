#pragma once
// The media engine of the authoring program: GStreamer and wx's media control, built as a module of
// its own (coursestudio-media.so in the program folder) that the program loads the first time it asks
// what GStreamer has or makes a player, so that a start loads neither. The program and the module talk
// only through these two classes.

#include <functional>
#include <string>
#include <vector>

class wxWindow;

// A player window. It belongs to its parent window, which destroys it with itself.
class CMediaPlayer {
public:
    enum class State { stopped, paused, playing };

    virtual wxWindow* GetWindow() = 0;
    // Starts loading the stream; the player's onLoaded call tells when it is there.
    virtual bool LoadURI(const std::string& url) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Positions in milliseconds; Tell and Length give -1 when not known.
    virtual void Seek(long long position) = 0;
    virtual long long Tell() = 0;
    virtual long long Length() = 0;
    virtual State GetState() = 0;

protected:
    ~CMediaPlayer() = default;
};

class CMediaEngine {
public:
    // True when GStreamer starts and has every element named.
    virtual bool HasElements(const std::vector<std::string>& names) = 0;
    // A player as the child of parent whose pictures stay inside its window (the sinks that take
    // over the whole screen are never chosen); onLoaded is called each time a stream is there.
    virtual CMediaPlayer* MakePlayer(wxWindow* parent, int id, std::function<void()> onLoaded) = 0;

protected:
    ~CMediaEngine() = default;
};

// The module's one entry: the engine, which lives as long as the program.
using MediaEngineFunction = CMediaEngine* (*)();
inline constexpr const char* kMediaEngineSymbol = "TamrovelMediaEngine";
inline constexpr const char* kMediaEngineModuleName = "coursestudio-media.so";
