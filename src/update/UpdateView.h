#pragma once

#include <cstdint>
#include <string>

namespace torvane {

// What the data update window shows besides its trace and file list.
struct UpdateDisplay {
    static constexpr const char* kIdleHeading = "Torvane Datafile Update";
    static constexpr const char* kUpdatingHeading = "Updating Datafile:";
    static constexpr const char* kCompleteHeading = "Datafile Update Complete";

    std::string heading = kIdleHeading; // updatinglabel
    std::string fileName;               // enginelabel
    bool fileNameShown = false;
    int barMaximum = 0; // ftpbar
    int barPosition = 0;
    int done = 0;                        // ftpled
    int total = 0;                       // ftptotalled
    bool startEnabled = true;            // "Start Update"
    std::string closeCaption = "Cancel"; // "Cancel", "Close" after an update
    bool busyCursor = false;             // the hourglass while logging on and listing
    bool working = false; // an action is under way: only Abort, Cancel and Debug stay usable
};

// The manual panel's edit boxes.
struct UpdateBoxes {
    std::string server;     // tHost
    std::string user;       // tUser
    std::string password;   // tPasswd
    std::string remoteFile; // eRemoteFile
    std::string remotePath; // eRemotePath
    std::string localFile;  // eLocalFile
};

// What became of one file of the server's listing.
struct UpdateFileResult {
    enum Outcome { Updated, NotDownloaded, Failed };
    std::string name;
    Outcome outcome = Updated;
    std::string reason;      // why it was not downloaded, or failed; "" when updated
    std::uint64_t bytes = 0; // what was written, when updated
};

// What the data update needs from its window (or the command line, or a test) besides the
// `Host`.
class UpdateView {
public:
    virtual ~UpdateView() = default;

    virtual void showUpdate(const UpdateDisplay& display) = 0;

    // The trace (ltrace): each line is added at the end and shown.
    virtual void clearTrace() = 0;
    virtual void addTrace(const std::string& line) = 0;

    // The File List (lFiles).
    virtual void clearFileList() = 0;
    virtual void addFileEntry(const std::string& name) = 0;

    // The boxes as they are now, and written back.
    virtual UpdateBoxes boxes() = 0;
    virtual void setBoxes(const UpdateBoxes& boxes) = 0;

    // One file of the listing is done with, as the update goes (the command line's lines).
    virtual void fileEnded(const UpdateFileResult& result) { (void)result; }

    // The update is over: the window closes.
    virtual void closeWindow() = 0;
};

} // namespace torvane
