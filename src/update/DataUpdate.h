#pragma once

#include "net/FtpClient.h"
#include "update/UpdateView.h"
#include "util/Printable.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class Host;

// The engine data update: log on to the update server, list the directory the account starts
// in, download every entry listed into `data` (replacing the local copy), log off. The server's
// listing decides which files are refreshed; nothing is reloaded afterwards, since each data file
// is read afresh where it is used.
//
// One instance belongs to the data update window (or the command line), with the handlers of
// its buttons; the update itself runs inside `startUpdate` or `logon`, and Cancel, Abort and the
// like run nested in it, at the host's message points.
//
// Safety: each listed name must be a plain file name to be downloaded; each file is written to a
// temporary file and renamed over the old one only when complete; the update account in
// data/hosts.tvx is never taken from the server; a listing of more than
// kMaxListing entries or a file of more than kMaxFileSize bytes is refused.
class DataUpdate : private FtpEvents {
public:
    enum class Ending {
        Completed,  // every entry handled, logged off
        Failed,     // the logon, the listing or a download failed: shown to the user
        Cancelled,  // Cancel: the transfer abandoned, its file not written, nothing after it
        NotStarted, // another action was under way
    };

    static constexpr std::size_t kMaxListing = 10000;
    static constexpr std::size_t kMaxFileSize = 10u * 1024 * 1024;
    static constexpr const char* kDataFolder = "data/";

    DataUpdate(std::filesystem::path baseDir, Host& host, UpdateView& view);
    ~DataUpdate() override;

    const UpdateDisplay& display() const { return display_; }
    // The File List: the entries of the last listing, in order.
    const std::vector<std::string>& fileList() const { return entries_; }
    bool working() const { return working_; }
    // Why the last update's logon or listing failed ("" when they did not). The update then
    // downloads what was listed before the failure and ends as a failed one.
    const std::string& sessionError() const { return sessionError_; }
    // UpdateTls=require: no logon without TLS.
    void setTlsRequired(bool required) { client_.setTlsRequired(required); }

    // The window's buttons.
    void shown();           // the window appears: idle displays
    Ending startUpdate();   // "Start Update": the displays set for an update, then the update
    Ending logon();         // "&Logon": the whole update
    void download();        // "&Download file": the Remote File box into the Local File box
    void logoff();          // "L&ogoff"
    void abort();           // "Abor&t": abandons the action under way
    void changeDirectory(); // "&Change Directory": Remote Path + "/" + Remote File, then a listing
    void clearFileList();   // a right click on the File List
    void setTransferMode(TransferMode mode);
    // "Cancel" / "Close": abandons whatever is under way, drops the session, idle displays, and
    // the window closes.
    void cancel();

private:
    class Working;

    Ending update(bool fromStartButton);
    // Downloads one file and writes it whole over `local`; returns the bytes written.
    // The account's own file, data/hosts.tvx, keeps its [Update] section whatever comes.
    std::uint64_t fetch(const std::string& remoteFile, const std::filesystem::path& local);
    bool isAccountFile(const std::filesystem::path& local) const;
    void show();
    void trace(std::string_view line);
    void useServerBoxes(const UpdateBoxes& boxes);

    // FtpEvents: the trace lines of the client's dialogue and transfers.
    void protocolLine(Direction direction, std::string_view line) override;
    void transferStarted() override;
    void transferred(std::uint64_t bytes) override;
    void transferEnded() override;
    void errorEvent(int code, std::string_view text) override;

    std::filesystem::path baseDir_;
    Host& host_;
    UpdateView& view_;
    FtpClient client_;
    UpdateDisplay display_;
    std::vector<std::string> entries_;
    std::string sessionError_;
    bool working_ = false;
    bool cancelled_ = false;
};

// A name the update may write as data/NAME: not empty, not "." or "..", and without a folder
// separator, a drive colon or a control character (NUL included).
bool isPlainFileName(std::string_view name);

} // namespace torvane
