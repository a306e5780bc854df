#include "ui/engines/EngineListModel.h"

#include "ui/common/Text.h"

#include <QListView>

#include <climits>

namespace torvane::ui {

EngineListModel::EngineListModel(QObject* parent) : QAbstractListModel(parent) {}

void EngineListModel::show(const EnginesLeft& engines) {
    if (engines.droppedFirstOf(shown_)) {
        beginRemoveRows({}, 0, 0);
        shown_ = engines;
        endRemoveRows();
    } else if (!(engines == shown_)) {
        beginResetModel();
        shown_ = engines;
        endResetModel();
    } else {
        shown_ = engines; // the same names: hold the newer list, let the older one go
    }
}

int EngineListModel::rowCount(const QModelIndex& parent) const {
    // A view counts its rows in an int; a longer list shows its first INT_MAX.
    return parent.isValid() ? 0 : static_cast<int>(std::min<size_t>(shown_.size(), INT_MAX));
}

QVariant EngineListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return qs(shown_[static_cast<size_t>(index.row())]);
}

QListView* newEngineListView(const QString& name, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(name);
    // Rows of one height let the view place millions of them without measuring each.
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(new EngineListModel(view));
    return view;
}

EngineListModel* engineModelOf(const QListView* view) {
    return static_cast<EngineListModel*>(view->model());
}

} // namespace torvane::ui
