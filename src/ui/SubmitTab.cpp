/*
 * Sets up a bare tab widget that remembers its form.
 */
#include "ui/SubmitTab.h"

namespace torvane::ui {

SubmitTab::SubmitTab(TForm1* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("TabSheet3");
}

} // namespace torvane::ui
