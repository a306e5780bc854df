#pragma once

#include "engines/EngineList.h"

#include <QAbstractListModel>

class QListView;

namespace torvane::ui {

// The rows of an engine list view, read from the engine list in place: the engine index can hold
// millions of names, and a list widget keeps an item of its own for each.
class EngineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EngineListModel(QObject* parent = nullptr);

    // Shows `engines`; a list that is the one shown less its first engine only loses that row.
    void show(const EnginesLeft& engines);
    void show(const EngineList& engines) { show(EnginesLeft(engines)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    EnginesLeft shown_;
};

// A list view of engine names with its own model.
QListView* newEngineListView(const QString& name, QWidget* parent);
EngineListModel* engineModelOf(const QListView* view);

} // namespace torvane::ui
