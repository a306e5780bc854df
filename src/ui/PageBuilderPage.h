#pragma once

#include <QWidget>

class QCheckBox;

namespace torvane::ui {

// The Page Builder tab. For now it holds the Auto-Forward option, which is one of the settings.
class PageBuilderPage : public QWidget {
    Q_OBJECT
public:
    explicit PageBuilderPage(QWidget* parent = nullptr);

    bool forward() const;
    void setForward(bool forward);

private:
    QCheckBox* forwardcheck_;
};

} // namespace torvane::ui
