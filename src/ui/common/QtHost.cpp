#include "ui/common/QtHost.h"

#include "ui/common/Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace torvane::ui {

namespace {

QDateTime toDateTime(Host::TimePoint when) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// A sound that never loads (no audio device, a broken file) must not hold the caller forever.
constexpr int kSoundLoadTimeoutMs = 5000;

} // namespace

QString dialogFilter(const std::string& filter) {
    const QStringList parts = qs(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return filters.join(QStringLiteral(";;"));
}

QtHost::QtHost(QWidget* window) : window_(window) {}

void QtHost::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::showMessage(const std::string& text) {
    showMessage(QCoreApplication::applicationName(), qs(text));
}

void QtHost::showMessage(const QString& title, const QString& text) {
    if (messageSink_) {
        messageSink_(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, window_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtHost::showError(const std::string& text) {
    if (messageSink_) {
        messageSink_(qs(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), qs(text),
                    QMessageBox::Ok, window_);
    // Errors carry servers' and files' text: shown as the characters they are, never as markup
    // (a status line holding a link would otherwise put a live link in the box).
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtHost::askYesNo(const std::string& text) {
    if (questionSink_)
        return questionSink_(qs(text));
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), qs(text),
                    QMessageBox::Yes | QMessageBox::No, window_);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtHost::chooseOpenFile(const FileChoice& choice) {
    return chooseFile(choice, false);
}

std::optional<std::string> QtHost::chooseSaveFile(const FileChoice& choice) {
    return chooseFile(choice, true);
}

std::optional<std::string> QtHost::chooseFile(const FileChoice& choice, bool save) {
    if (fileSink_)
        return fileSink_(choice, save);
    QFileDialog dialog(window_, qs(choice.title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.filter.empty())
        dialog.setNameFilter(dialogFilter(choice.filter));
    if (!choice.defaultExtension.empty())
        dialog.setDefaultSuffix(qs(choice.defaultExtension));
    if (!choice.initialName.empty())
        dialog.selectFile(qs(choice.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return pathBytes(dialog.selectedFiles().constFirst());
}

void QtHost::playSound(const std::string& path) {
    if (soundSink_) {
        soundSink_(qs(path));
        return;
    }
    QSoundEffect effect;
    QEventLoop loop;
    QTimer loadGuard;
    loadGuard.setSingleShot(true);
    QObject::connect(&loadGuard, &QTimer::timeout, &loop, [&] {
        if (!effect.isPlaying())
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Ready)
            effect.play();
        else if (effect.status() == QSoundEffect::Error)
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying())
            loop.quit();
    });
    effect.setSource(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    if (effect.status() == QSoundEffect::Error)
        return;
    loadGuard.start(kSoundLoadTimeoutMs);
    // The window keeps painting, but a click made while a sound plays waits for the run's next
    // message point: a Skip pressed between two engines then applies to the next one, instead
    // of being cleared when that engine starts.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtHost::playInformationSound() {
    if (soundSink_) {
        soundSink_(QString::fromLatin1(kInformationSound));
        return;
    }
    QApplication::beep();
}

QUrl browserUrl(const std::string& address) {
    // The address is bytes of the code page, as typed (a search text of the Search tab, say):
    // the browser is handed its text, so that "é" goes out as today's engines read it, UTF-8
    // (%C3%A9), not as the code page's byte; escapes already in the address stay as they are.
    return QUrl(qs(address), QUrl::TolerantMode);
}

void QtHost::openBrowser(const std::string& url) {
    if (browserSink_) {
        browserSink_(qs(url));
        return;
    }
    if (!QDesktopServices::openUrl(browserUrl(url)))
        throw std::runtime_error("Couldn't launch default browser");
}

std::string QtHost::shortDate(TimePoint when) {
    return bytes(QLocale::system().toString(toDateTime(when).date(), QLocale::ShortFormat));
}

std::string QtHost::longDate(TimePoint when) {
    return bytes(QLocale::system().toString(toDateTime(when).date(), QLocale::LongFormat));
}

std::string QtHost::longTime(TimePoint when) {
    // The long time format without the time zone, as in "10:19:12 AM".
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return bytes(QLocale::system().toString(toDateTime(when).time(), format.trimmed()));
}

void QtHost::transferEvent(TransferEvent event, std::string_view data) {
    if (transferSink_)
        transferSink_(event, data);
}

} // namespace torvane::ui
