/*
 * Finds the help page on disk, and ties widgets to its sections by a number kept as a dynamic
 * property on each widget. A caller passes the number found by helpContext on to helpUrl, which
 * makes it the fragment of a file address.
 */
#include "ui/common/HelpContext.h"

#include "ui/common/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace torvane::ui {

namespace {

constexpr const char* kHelpContextProperty = "helpContext";
constexpr const char* kHelpPage = "data/help/torvane.html";

QString findHelpPage(const std::filesystem::path& baseDir) {
    const QString inBase = pathText(baseDir / kHelpPage);
    if (QFileInfo::exists(inBase))
        return inBase;
    // An installed program keeps its data under share/torvane beside bin.
    const QString installed =
        QDir(QCoreApplication::applicationDirPath())
            .absoluteFilePath(QStringLiteral("../share/torvane/") + kHelpPage);
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    // With neither file present the base path is still returned, so callers have a path to name.
    return inBase;
}

} // namespace

void setHelpContext(QWidget* widget, int context) {
    widget->setProperty(kHelpContextProperty, context);
}

int helpContext(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(kHelpContextProperty);
        // A stored 0 counts as no number, so the search goes on to the parent.
        if (value.isValid() && value.toInt() != 0)
            return value.toInt();
    }
    return 0;
}

QString helpPagePath(const std::filesystem::path& baseDir) {
    return findHelpPage(baseDir);
}

QString helpUrl(const std::filesystem::path& baseDir, int context) {
    QUrl url = QUrl::fromLocalFile(findHelpPage(baseDir));
    // Context 12 gives "#context-12"; 0 leaves the address without a fragment, at the page's top.
    if (context != 0)
        url.setFragment(QStringLiteral("context-%1").arg(context));
    return url.toString(QUrl::FullyEncoded);
}

} // namespace torvane::ui
