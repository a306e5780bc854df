#pragma once

#include "host/Host.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace torvane::ui {

// The address the browser is given for an address of code-page bytes: printable ASCII as it is,
// every other byte as %XX.
QUrl browserUrl(const std::string& address);

// The window's host: message points are Qt's event processing, messages are message boxes, file
// choice is the file dialog, sound is Qt Multimedia, the browser is the desktop's.
//
// Tests replace the interactive parts through the sinks: with a sink set, the host records or
// answers at once instead of opening a window.
class QtHost : public torvane::Host {
public:
    using MessageSink = std::function<void(const QString& text)>;
    using QuestionSink = std::function<bool(const QString& text)>;
    using FileSink = std::function<std::optional<std::string>(const FileChoice& choice, bool save)>;
    using TextSink = std::function<void(const QString& text)>;
    using TransferSink = std::function<void(TransferEvent event, std::string_view data)>;

    static constexpr const char* kInformationSound = "(information sound)";

    explicit QtHost(QWidget* window = nullptr);

    void processEvents() override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    std::optional<std::string> chooseOpenFile(const FileChoice& choice) override;
    std::optional<std::string> chooseSaveFile(const FileChoice& choice) override;
    void playSound(const std::string& path) override;
    // Throws "Couldn't launch default browser" when the desktop cannot open the address.
    void openBrowser(const std::string& url) override;
    void playInformationSound() override;
    std::string shortDate(TimePoint when) override;
    std::string longDate(TimePoint when) override;
    std::string longTime(TimePoint when) override;
    void transferEvent(TransferEvent event, std::string_view data) override;

    // A message box with its own title ("Attention!" and the like).
    void showMessage(const QString& title, const QString& text);

    // Messages and errors go to the sink instead of a message box.
    void setMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    void setQuestionSink(QuestionSink sink) { questionSink_ = std::move(sink); }
    void setFileSink(FileSink sink) { fileSink_ = std::move(sink); }
    // Sounds and browser addresses go to the sinks instead of the sound device and the browser;
    // the information sound reaches the sound sink as kInformationSound.
    void setSoundSink(TextSink sink) { soundSink_ = std::move(sink); }
    void setBrowserSink(TextSink sink) { browserSink_ = std::move(sink); }
    // Where raw HTTP traffic goes (the HTTP responses window); nothing when unset.
    void setTransferSink(TransferSink sink) { transferSink_ = std::move(sink); }

    void setWindow(QWidget* window) { window_ = window; }

private:
    std::optional<std::string> chooseFile(const FileChoice& choice, bool save);

    QPointer<QWidget> window_;
    MessageSink messageSink_;
    QuestionSink questionSink_;
    FileSink fileSink_;
    TextSink soundSink_;
    TextSink browserSink_;
    TransferSink transferSink_;
};

// "WAV files|*.WAV" to the file dialog's "WAV files (*.WAV)".
QString dialogFilter(const std::string& filter);

} // namespace torvane::ui
