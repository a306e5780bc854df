/*
 * Runs the engine data update and the manual FTP actions, with an FtpClient for the server side
 * and an UpdateView for the display. An update logs on, lists the remote directory, fetches each
 * listed name into the data folder and logs off, redrawing from display_ as it goes. Events are
 * processed during this work, so a click can call back in: working_ turns away a second action,
 * while cancel() sets cancelled_, which update() checks after each step that may have let a click
 * through. The client reports its protocol lines and transfers back here, and they go to the
 * trace.
 */
#include "update/DataUpdate.h"

#include "host/Host.h"
#include "update/UpdateServer.h"
#include "util/FileIo.h"

#include <system_error>
#include <unistd.h>

namespace torvane {

namespace {

constexpr const char* kLoadingLine = "Loading Winsock";

std::string quotedName(std::string_view name) {
    return "\"" + printable(name) + "\"";
}

// A path typed into the Local File box: backslashes are folder separators, and a relative path
// is relative to the base directory.
std::filesystem::path localPath(const std::filesystem::path& baseDir, std::string text) {
    // With the base directory /opt/app, "data\a.txt" becomes /opt/app/data/a.txt, while
    // "/tmp/a.txt" is used as it is.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    const std::filesystem::path path(text);
    return path.is_absolute() ? path : baseDir / path;
}

// The longest name a file in `folder` can have.
size_t longestFileName(const std::filesystem::path& folder) {
    // pathconf() returns -1 both on an error, such as a missing folder, and when there is no fixed
    // limit; 255 serves for both.
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t>(longest) : 255;
}

} // namespace

// Tells whether a name from the server can be joined to the data folder and still name a file
// directly inside it. "engines.dat" passes; "../a", "sub\a", "c:a", "..", the empty name and names
// with control characters do not.
bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would count as below
        // 0x20; as unsigned they are 0x80 or more and pass.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

// Marks an action under way for its whole length (the window locks the buttons that would start
// another), and puts the cursor back however it ends.
class DataUpdate::Working {
public:
    // Callers test working_ first. A nested Working would clear the flag when it ended, with the
    // outer action still running.
    explicit Working(DataUpdate& update) : update_(update) {
        update_.working_ = true;
        update_.display_.working = true;
        update_.show();
    }
    ~Working() {
        update_.working_ = false;
        update_.display_.working = false;
        update_.display_.busyCursor = false;
        // An exception leaving a destructor would end the program, so a failing redraw is dropped.
        try {
            update_.show();
        } catch (...) {
            // Only the displays are left behind; the action's own outcome matters more.
        }
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    DataUpdate& update_;
};

DataUpdate::DataUpdate(std::filesystem::path baseDir, Host& host, UpdateView& view)
    : baseDir_(std::move(baseDir)), host_(host), view_(view), client_(host, *this) {
    // Files and listings are both held in memory, so these limits bound how much a server can make
    // the program take.
    client_.setMaxFileSize(kMaxFileSize);
    client_.setMaxListing(kMaxListing);
    client_.setLimits(transferLimits());
}

DataUpdate::~DataUpdate() = default;

void DataUpdate::show() {
    view_.showUpdate(display_);
}

void DataUpdate::trace(std::string_view line) {
    view_.addTrace(printable(line));
}

// Called anew before logging on, downloading or changing directory, so that edits made in the
// boxes since the last action take effect.
void DataUpdate::useServerBoxes(const UpdateBoxes& boxes) {
    client_.setServer(boxes.server, boxes.user, boxes.password);
}

// Puts the counters, captions and start button back for a newly shown window. This is the one
// place that enables the start button again after a complete update.
void DataUpdate::shown() {
    display_.fileNameShown = false;
    display_.startEnabled = true;
    display_.closeCaption = "Cancel";
    display_.barPosition = 0;
    display_.done = 0;
    display_.total = 0;
    show();
}

// Differs from logon() in the heading and visible file name it sets first, and in that a failure
// also closes the window.
DataUpdate::Ending DataUpdate::startUpdate() {
    if (working_)
        return Ending::NotStarted;
    display_.barPosition = 0;
    display_.done = 0;
    display_.heading = UpdateDisplay::kUpdatingHeading;
    display_.fileNameShown = true;
    show();
    return update(true);
}

DataUpdate::Ending DataUpdate::logon() {
    if (working_)
        return Ending::NotStarted;
    return update(false);
}

// The body of both startUpdate() and logon(). The flag decides only whether a failure closes the
// window; completion closes it either way. Every return passes through Working's destructor, which
// redraws, so the view must outlive this call even after closeWindow().
DataUpdate::Ending DataUpdate::update(bool fromStartButton) {
    Working working(*this);
    cancelled_ = false;
    display_.busyCursor = true;
    show();
    view_.clearTrace();
    trace(kLoadingLine);

    entries_.clear();
    sessionError_.clear();
    try {
        trace(FtpClient::libraryInfo() + ": " + client_.libraryStatus());
        view_.clearFileList();
        UpdateBoxes boxes = view_.boxes();
        useServerBoxes(boxes);
        client_.logon();
        // Read again because the user may have typed during the logon; writing back the earlier
        // copy would undo that. Only the remote path is replaced, by the one the client now
        // reports.
        boxes = view_.boxes();
        boxes.remotePath = client_.remotePath();
        view_.setBoxes(boxes);
        client_.listDirectory([this](const std::string& name) {
            entries_.push_back(name);
            view_.addFileEntry(name);
        });
    } catch (const FtpError& error) {
        // Checked before anything is reported: an error that follows from a cancel is not shown as
        // a failure.
        if (cancelled_)
            return Ending::Cancelled;
        // Remembered rather than returned at once, so that names listed before the failure are
        // still fetched. If a listing breaks off after 3 names, those 3 are downloaded and the
        // update then ends as Failed.
        sessionError_ = error.what();
        trace("EXCEPTION: " + sessionError_);
        // A refused listing is refused whole; any other failure keeps what came before it.
        if (error.code() == ftperror::listingTooLong || error.code() == ftperror::tooLarge) {
            entries_.clear();
            view_.clearFileList();
        }
    }
    if (cancelled_)
        return Ending::Cancelled;

    display_.busyCursor = false;
    const int count = static_cast<int>(entries_.size());
    display_.barMaximum = count;
    display_.barPosition = 0;
    display_.done = 0;
    display_.total = count;
    show();

    // The loop walks a copy, so nothing that runs while events are processed can disturb it.
    const std::vector<std::string> entries = entries_;
    size_t longestName = 255;
    if (!entries.empty()) {
        std::error_code ignored;
        // A failure is ignored here because it comes out when the first file is written to the
        // folder.
        std::filesystem::create_directories(baseDir_ / kDataFolder, ignored);
        longestName = longestFileName(baseDir_ / kDataFolder);
    }
    for (const std::string& name : entries) {
        display_.fileName = name;
        show();
        // The boxes follow the file being fetched, while server, account and path keep what they
        // hold now.
        UpdateBoxes boxes = view_.boxes();
        boxes.remoteFile = name;
        boxes.localFile = kDataFolder + name;
        view_.setBoxes(boxes);

        UpdateFileResult result;
        result.name = name;
        // Passes over one file without ending the update. The reason starts with a space or a
        // colon so that it can follow the quoted name in the trace.
        const auto notDownloaded = [&](const std::string& reason) {
            result.outcome = UpdateFileResult::NotDownloaded;
            trace("Not downloaded: " + quotedName(name) + reason);
            // The reason alone: "is not a plain file name", "550 No such file".
            result.reason = reason.substr(reason.starts_with(": ") ? 2 : 1);
        };
        if (!isPlainFileName(name)) {
            notDownloaded(" is not a plain file name");
        } else if (name.size() > longestName) {
            // No file here can have that name: not worth fetching, and no reason to stop.
            notDownloaded(" is too long for a file name here");
        } else {
            try {
                // The name has passed isPlainFileName(), so the path stays inside the data folder.
                result.bytes = fetch(name, baseDir_ / kDataFolder / name);
            } catch (const std::runtime_error& error) {
                if (cancelled_)
                    return Ending::Cancelled;
                const auto* ftp = dynamic_cast<const FtpError*>(&error);
                // A name the server has no file for (a folder in the listing, a file gone
                // since) is passed over like one too large: the next may well come.
                if (ftp &&
                    (ftp->code() == ftperror::tooLarge || ftp->code() == ftperror::noSuchFile)) {
                    notDownloaded(": " + ftp->text());
                } else {
                    // Any other error, a lost connection or a failed write alike, ends the whole
                    // update here, without a logoff and with the remaining names not tried.
                    result.outcome = UpdateFileResult::Failed;
                    result.reason = error.what();
                    view_.fileEnded(result);
                    host_.showError(error.what());
                    if (fromStartButton)
                        view_.closeWindow();
                    return Ending::Failed;
                }
            }
        }
        view_.fileEnded(result);
        // Files passed over count too: with 5 names, 2 of them skipped, the bar and counter still
        // end at 5 of 5.
        ++display_.barPosition;
        ++display_.done;
        show();
        // Lets a waiting click on Cancel through between files, even after a name that was skipped
        // without any network traffic; the check below then sees it.
        host_.processEvents();
        if (cancelled_)
            return Ending::Cancelled;
    }

    client_.logoff();
    if (cancelled_)
        return Ending::Cancelled;
    // Comes after the loop and the logoff, so an error in logon or listing is reported once
    // whatever was listed has been handled.
    if (!sessionError_.empty()) {
        // Nothing (or only part) was listed: not a complete update, whatever was fetched.
        display_.heading = UpdateDisplay::kIdleHeading;
        display_.fileNameShown = false;
        display_.closeCaption = "Close";
        show();
        host_.showError("The data update failed: " + sessionError_);
        if (fromStartButton)
            view_.closeWindow();
        return Ending::Failed;
    }
    display_.heading = UpdateDisplay::kCompleteHeading;
    display_.fileNameShown = false;
    display_.startEnabled = false;
    display_.closeCaption = "Close";
    show();
    view_.closeWindow();
    return Ending::Completed;
}

std::uint64_t DataUpdate::fetch(const std::string& remoteFile, const std::filesystem::path& local) {
    // The file comes whole into memory (it is at most kMaxFileSize) and is then written to a
    // temporary file renamed over the old one: a download that fails or is cancelled leaves the
    // old file as it was.
    std::string bytes = client_.download(remoteFile);
    // The server's copy of the account file must not replace the local update account, so the
    // local content is merged in before writing. The size returned is therefore that of the data
    // written, not of the data received.
    if (isAccountFile(local))
        bytes = keepLocalUpdateAccount(std::move(bytes), readFile(local));
    writeFileAtomic(local, bytes);
    return bytes.size();
}

// Compares resolved paths, so links and detours such as "x/../" do not hide that the target is the
// account file. If either path can't be resolved, the normalized spellings are compared instead.
bool DataUpdate::isAccountFile(const std::filesystem::path& local) const {
    const std::filesystem::path account = baseDir_ / UpdateServer::kFile;
    std::error_code error;
    const auto a = std::filesystem::weakly_canonical(local, error);
    const auto b = error ? account : std::filesystem::weakly_canonical(account, error);
    if (error)
        return local.lexically_normal() == account.lexically_normal();
    return a == b;
}

// Fetches the one file named in the boxes. Unlike the update, it writes wherever the Local File
// box points, and a failure shows an error but leaves the window open.
void DataUpdate::download() {
    if (working_)
        return;
    Working working(*this);
    const UpdateBoxes boxes = view_.boxes();
    useServerBoxes(boxes);
    try {
        if (boxes.localFile.empty())
            throw std::runtime_error("No local file specified.");
        fetch(boxes.remoteFile, localPath(baseDir_, boxes.localFile));
    } catch (const std::runtime_error& error) {
        host_.showError(error.what());
    }
}

void DataUpdate::logoff() {
    if (working_)
        return;
    Working working(*this);
    client_.logoff();
}

// Has no working_ check, since it is meant for an action under way. It leaves cancelled_ alone, so
// an error it brings about is handled as a failure and not as a cancel.
void DataUpdate::abort() {
    client_.abort();
}

// Joins the two remote boxes, so with path "/pub" and a clicked entry "data" it asks for
// "/pub/data".
void DataUpdate::changeDirectory() {
    if (working_)
        return;
    Working working(*this);
    UpdateBoxes boxes = view_.boxes();
    useServerBoxes(boxes);
    try {
        client_.changeDirectory(boxes.remotePath + "/" + boxes.remoteFile);
        boxes.remotePath = client_.remotePath();
    } catch (const FtpError& error) {
        // Not fatal: the remote path stays as typed, and the directory is listed again below
        // either way.
        trace(std::string("ERR:") + error.what());
    }
    entries_.clear();
    view_.clearFileList();
    boxes.remoteFile.clear();
    view_.setBoxes(boxes);
    try {
        client_.listDirectory([this](const std::string& name) {
            entries_.push_back(name);
            view_.addFileEntry(name);
        });
    } catch (const FtpError& error) {
        // Names that arrived before the error stay in the list.
        host_.showError(error.what());
    }
}

// Ignored during an action, because a running update or listing is filling the same names.
void DataUpdate::clearFileList() {
    if (working_)
        return;
    entries_.clear();
    view_.clearFileList();
}

void DataUpdate::setTransferMode(TransferMode mode) {
    client_.setTransferMode(mode);
}

// Runs inside a click, possibly with update() still on the stack. It resets the display and closes
// the window at once; update() returns Cancelled when it next checks the flag.
void DataUpdate::cancel() {
    client_.idle();
    // Set only during an action. update() clears it at its start, so an earlier cancel does not
    // stop a later update.
    if (working_)
        cancelled_ = true;
    display_.barPosition = 0;
    display_.done = 0;
    display_.total = 0;
    display_.heading = UpdateDisplay::kIdleHeading;
    display_.fileNameShown = false;
    show();
    view_.closeWindow();
}

// Called by the client as lines pass, including during a logon or listing, so the trace keeps the
// order of the conversation.
void DataUpdate::protocolLine(Direction direction, std::string_view line) {
    switch (direction) {
    case Direction::Command:
        trace("CLIENT: " + std::string(line));
        break;
    case Direction::Reply:
        trace("SERVER: " + std::string(line));
        break;
    case Direction::Info:
        trace("INFO: " + std::string(line));
        break;
    }
}

void DataUpdate::transferStarted() {
    trace("TRANSFER BEGIN.");
}

void DataUpdate::transferred(std::uint64_t bytes) {
    trace("TRANSFER: " + std::to_string(bytes) + " Bytes");
}

void DataUpdate::transferEnded() {
    trace("TRANSFER END.");
}

void DataUpdate::errorEvent(int code, std::string_view text) {
    trace("ERR Event: " + std::to_string(code) + " " + std::string(text));
}

} // namespace torvane
