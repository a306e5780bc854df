#pragma once

// Shared by the window tests: a base directory laid out like an installed one, settings in a
// temporary configuration folder, captured messages, and a way to answer modal dialogs.

#include "support/TempDir.h"
#include "ui/main/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

namespace torvane::test {

// Settings go to a temporary XDG_CONFIG_HOME for the whole test program, never to ~/.config.
class ConfigHome {
public:
    ConfigHome() { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.path().string())); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

// The rows a list shows, list widget or view of a model alike.
inline QStringList itemsOf(const QAbstractItemView* list) {
    QStringList items;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        items << model->index(row, 0).data().toString();
    return items;
}

inline int rowCountOf(const QAbstractItemView* list) {
    return list->model()->rowCount();
}

// Selects a row as a click with Ctrl held would.
inline void selectRow(QAbstractItemView* list, int row) {
    list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

// A base directory with the shipped data and empty sites, reports and batch folders.
inline void layOutBase(const TempDir& base) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(TORVANE_SOURCE_DIR) / "data", base / "data", fs::copy_options::recursive);
    for (const char* folder : {"sites", "reports", "batch"})
        fs::create_directories(base / folder);
}

// A main window over a base directory, with its messages and browser addresses recorded.
struct Window {
    explicit Window(const std::filesystem::path& base) : form(std::make_unique<ui::TForm1>(base)) {
        form->host().setMessageSink([this](const QString& text) { messages << text; });
        form->host().setBrowserSink([this](const QString& url) { browsed << url; });
    }
    ui::TForm1* operator->() const { return form.get(); }

    template <class T> T* find(const char* name) const {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control named %s", name);
        return child;
    }

    std::unique_ptr<ui::TForm1> form;
    QStringList messages;
    QStringList browsed;
};

// Shows a window and makes it the active one, which a test of focus or of keys needs. Under a
// bare X server (xvfb-run, no window manager) nothing activates a window that is shown: it is
// asked for, once the window is on the screen.
inline bool showActive(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Runs `answer` on the next modal dialog as soon as it is up (the caller then opens it).
template <class Dialog> void whenModal(std::function<void(Dialog*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

} // namespace torvane::test
