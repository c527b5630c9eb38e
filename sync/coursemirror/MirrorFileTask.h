#pragma once
// One file to upload (kind 2) or one server file or folder to delete (kind 3) of a folder mirror
// job. An upload announces the file (ApplyUploadFile) unless it resumes, then sends it in pieces
// of 65536 bytes, each tried until it has failed 100 times in a row; a resume whose first piece
// the server refuses announces the file and sends it from its start. The task uses its own copy
// of the course session.
//
// Its resume line (Progress.txt) is "<remote path>,<position>,<size>,<time>": a line is applied
// only while the file still has that size and time and the position lies below the size.

#include "sync/coursemirror/CourseMgrSession.h"
#include "sync/taskqueue/TaskWork.h"

#include <chrono>
#include <string>

class MirrorFileTask : public Tamrovel::Sync::TaskWork {
public:
    static constexpr long KindTransfer = 2;
    static constexpr long KindDelete = 3;
    static constexpr long PieceSize = 65536;
    static constexpr int MaxPieceFailures = 100;

    explicit MirrorFileTask(const CCourseMgrSession& jobSession) : session(jobSession) {}

    std::string GetResumeLine() const override;
    bool MatchesResumeLine(const std::string& line) const override;
    void ApplyResumeLine(const std::string& line) override;
    bool Run() override;

    CCourseMgrSession session;
    std::string localPath;   // empty for a delete task
    std::string remotePath;  // the server's form: "\Content\a.htm"
    // A delete of a name the server listed that is no CP936 text: the remote path's bytes as they
    // travel (remotePath shows the name's stray bytes as \xHH). Empty otherwise.
    std::string listedRemotePath;
    long isDirectory = 0;
    long size = 0;
    long lastWriteTime = 0;
    long kind = KindTransfer;
    long position = 0;
    // When not empty the task cannot be done and fails for good with this text, before anything
    // is sent (a name the server cannot hold, a file too large for the wire).
    std::string refusal;
    // The pause after a failed piece (tests shorten it).
    std::chrono::milliseconds retryPause{1000};

private:
    bool Upload();
    // Removes the file or folder on the server.
    void Delete();
};
