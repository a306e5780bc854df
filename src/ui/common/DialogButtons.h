#pragma once

#include <QDialogButtonBox>
#include <QPushButton>

namespace torvane::ui {

struct OkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

// OK ("BitBtn1", the default button) and Cancel ("BitBtn2"), as every small dialog has them.
inline OkCancelButtons addOkCancel(QDialogButtonBox* buttons) {
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("BitBtn2");
    return {ok, cancel};
}

} // namespace torvane::ui
