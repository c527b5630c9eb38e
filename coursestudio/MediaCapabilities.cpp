/*
 * Answers whether the program can play and record the course videos by asking the media engine
 * module for GStreamer elements; the engine is looked up once and shared by every query.
 */
#include "coursestudio/MediaCapabilities.h"

#include "coursestudio/MediaEngine.h"
#include "uikit/ProgramModule.h"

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

CMediaEngine* CMediaCapabilities::Engine()
{
    // The lookup runs once; a missing module stays nullptr for the rest of the run, and every
    // element query then answers false.
    static CMediaEngine* const engine = [] {
        const auto entry = reinterpret_cast<MediaEngineFunction>(
            Tamrovel::Ui::FindModuleEntry(kMediaEngineModuleName, kMediaEngineSymbol));
        return entry ? entry() : nullptr;
    }();
    return engine;
}

bool CMediaCapabilities::HasElements(const std::vector<std::string>& names)
{
    CMediaEngine* engine = Engine();
    return engine && engine->HasElements(names);
}

bool CMediaCapabilities::HasEncoder(const std::filesystem::path& programFolder)
{
    const std::filesystem::path recorder = programFolder / RecorderProgram;
    // The recorder must be executable; when it is not, the engine is not asked at all.
    return ::access(recorder.c_str(), X_OK) == 0 && HasElements(EncoderElements());
}
