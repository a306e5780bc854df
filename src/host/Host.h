#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// What a file-open or file-save dialog is asked for.
struct FileChoice {
    std::string title;
    std::string filter;           // "WAV files|*.WAV" style: description|pattern pairs
    std::string defaultExtension; // without the dot, e.g. "WAV"
    std::string initialName;
};

// The events of one HTTP exchange, in order, for the HTTP responses window.
enum class TransferEvent { Start, Header, Chunk, End };

// Everything a long core operation (the submission run, the rank check, a mail, the data update)
// needs from whoever hosts it: the window, the command line or a test.
//
// There is one thread. The operation calls `processEvents` at its message points and while it
// waits on the network; the host runs pending user actions there (Cancel, Skip, Pause, ...), so
// they run nested inside the operation and act on it through its flags.
class Host {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~Host() = default;

    // A message point: let pending user actions through.
    virtual void processEvents() = 0;

    // A plain message box with an OK button; returns when it has been dismissed.
    virtual void showMessage(const std::string& text) = 0;
    // An error no handler expected (the window's standard error display).
    virtual void showError(const std::string& text) = 0;
    // A question with Yes and No.
    virtual bool askYesNo(const std::string& text) = 0;

    virtual std::optional<std::string> chooseOpenFile(const FileChoice& choice) = 0;
    virtual std::optional<std::string> chooseSaveFile(const FileChoice& choice) = 0;

    // Plays a WAV file and returns when the sound has ended.
    virtual void playSound(const std::string& path) = 0;
    // Hands an address to the user's browser.
    virtual void openBrowser(const std::string& url) = 0;
    // The system's information sound (a mail has gone and its connection closed); it does not
    // wait for the sound. Hosts without a sound device stay silent.
    virtual void playInformationSound() {}

    virtual TimePoint now() { return std::chrono::system_clock::now(); }
    // The system's short date ("12/16/2026"), long date and long time ("10:19:12 AM") formats.
    virtual std::string shortDate(TimePoint when);
    virtual std::string longDate(TimePoint when);
    virtual std::string longTime(TimePoint when);

    // Raw HTTP traffic, for the HTTP responses window; most hosts ignore it.
    virtual void transferEvent(TransferEvent, std::string_view) {}
};

} // namespace torvane
