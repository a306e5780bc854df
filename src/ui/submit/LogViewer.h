#pragma once

#include <QStringList>
#include <QWidget>

#include <filesystem>

class QListWidget;

namespace torvane::ui {

class QtHost;
class TForm1;

// "Torvane Error Log": the lines of error.log in a list. Not modal; Close only hides it.
class Tlogview : public QWidget {
    Q_OBJECT
public:
    explicit Tlogview(TForm1* form);

    void setLines(const QStringList& lines);
    QStringList lines() const;
    void clearList();

    void BitBtn8Click(); // Clear Error Log
    void BitBtn1Click(); // Close

private:
    TForm1* form_;
    QListWidget* lTrace_;
};

// error.log in the base directory.
bool errorLogExists(const std::filesystem::path& baseDir);
QStringList errorLogLines(const std::filesystem::path& baseDir);
// Creates or empties error.log with its header line; shows the error and returns false when the
// file cannot be written.
bool clearErrorLog(const std::filesystem::path& baseDir, QtHost& host);

} // namespace torvane::ui
