#pragma once

#include <QIcon>
#include <QPixmap>

namespace torvane::ui {

// The program's pictures, drawn rather than loaded so they need no image plugin: the icon (the
// same drawing as dist/torvane.svg) and the splash picture.
QIcon programIcon();
QPixmap splashPicture(QSize size);

} // namespace torvane::ui
