/*
 * Builds a tab around one check box and exposes its state as a plain bool; the box itself is the
 * only place the setting is held here.
 */
#include "ui/PageBuilderPage.h"

#include "ui/HelpContext.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace torvane::ui {

PageBuilderPage::PageBuilderPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet4");
    forwardcheck_ = new QCheckBox(QStringLiteral("Auto-&Forward to Home Page"), this);
    forwardcheck_->setObjectName("forwardcheck");
    forwardcheck_->setToolTip("If selected, the generated HTML page will automatically send the "
                              "user to your home page without clicking on a hyperlink.");
    setHelpContext(forwardcheck_, 2000);
    auto* layout = new QVBoxLayout(this);
    // The stretch takes the spare height, which keeps the check box at the bottom of the tab.
    layout->addStretch(1);
    layout->addWidget(forwardcheck_);
}

bool PageBuilderPage::forward() const {
    return forwardcheck_->isChecked();
}

void PageBuilderPage::setForward(bool forward) {
    forwardcheck_->setChecked(forward);
}

} // namespace torvane::ui
