#pragma once

#include "host/Host.h"

#include <QWidget>

#include <string_view>

class QPlainTextEdit;

namespace torvane::ui {

// "HTTP Responses": the raw answers of the engines while a run is under way. Not modal; Close
// only hides it, and answers keep arriving while it is hidden.
class Tdebugfrm : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRule = "================================"; // 32

    explicit Tdebugfrm(QWidget* owner);

    // One event of an answer: its start, a chunk of its body, its end.
    void transfer(TransferEvent event, std::string_view data);
    QPlainTextEdit* debuglist() const { return debuglist_; }

    void Button1Click(); // Close

private:
    void addLine(const QString& line);

    QPlainTextEdit* debuglist_;
};

} // namespace torvane::ui
