/*
 * Builds a dialog of filter boxes, a table and an SVG chart, and fills it from the history file
 * under the base directory. The constructor lays out the widgets once and ends by calling
 * showRows, so the widgets that function touches must exist by then. Return in a filter box or the
 * Show button runs showRows again; it turns the boxes into a filter, queries the file afresh and
 * gives the same rows to the table and the chart, so the two agree.
 */
#include "ui/ranking/RankHistoryWindow.h"

#include "history/RankChart.h"
#include "history/RankHistory.h"
#include "ui/common/Text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSvgWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace torvane::ui {

namespace {

// The widest the site and phrase columns open; the user can widen them.
constexpr int kSiteWidth = 170;
constexpr int kPhraseWidth = 130;

// The hint is placeholder text: it shows only while the box is empty and is not part of text(), so
// showRows still finds the box empty and sets no filter for it.
QLineEdit* filterBox(QWidget* parent, const char* name, const QString& text, const char* hint) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(QString::fromLatin1(hint));
    box->setClearButtonEnabled(true);
    return box;
}

} // namespace

Trankhistory::Trankhistory(std::filesystem::path baseDir, const std::string& site,
                           const std::string& phrase, QWidget* parent)
    : QDialog(parent), baseDir_(std::move(baseDir)) {
    setObjectName("Trankhistory");
    setWindowTitle(QStringLiteral("Rank History"));
    // A phrase "red+shoes" opens in the box as "red shoes". Only this opening value is converted;
    // what the user types later goes into the filter as typed.
    std::string typed = phrase;
    std::replace(typed.begin(), typed.end(), '+', ' '); // stored as the check reads it
    site_ = filterBox(this, "histsite", qs(site), "any site");
    phrase_ = filterBox(this, "histphrase", qs(typed), "any phrase");
    engine_ = filterBox(this, "histengine", QString(), "any engine");
    since_ = filterBox(this, "histsince", QString(), "YYYY-MM-DD");
    for (QLineEdit* box : {site_, phrase_, engine_, since_}) {
        connect(box, &QLineEdit::returnPressed, this, &Trankhistory::showRows);
    }
    auto* show = new QPushButton(QStringLiteral("&Show"), this);
    show->setObjectName("histshow");
    connect(show, &QPushButton::clicked, this, &Trankhistory::showRows);

    auto* filters = new QHBoxLayout;
    const std::pair<const char*, QLineEdit*> labelled[] = {
        {"Si&te:", site_}, {"&Phrase:", phrase_}, {"&Engine:", engine_}, {"Si&nce:", since_}};
    // The buddy makes the label's shortcut letter move the focus to its box. The letters must
    // differ from those of the buttons: "Si&te:" leaves S to Show, and C belongs to Close.
    for (const auto& [text, box] : labelled) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(box);
        filters->addWidget(label);
        filters->addWidget(box, 1);
    }
    filters->addWidget(show);

    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName("histtable");
    table_->setHorizontalHeaderLabels({QStringLiteral("Time (UTC)"), QStringLiteral("Site"),
                                       QStringLiteral("Phrase"), QStringLiteral("Engine"),
                                       QStringLiteral("Result")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    // The result column takes what the others leave, so that it shows at any width: the time
    // and engine keep their contents' width, the site and phrase a capped one (showRows), and a
    // cell's whole text is in its tip.
    QHeaderView* header = table_->horizontalHeader();
    // This call sets the mode of the whole header, so it has to come before the calls for columns
    // 0 and 3, which it would otherwise undo.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setWordWrap(false);

    chart_ = new QSvgWidget(this);
    chart_->setObjectName("histchart");
    chart_->setMinimumSize(RankChartLayout::kWidth / 2, RankChartLayout::kPanelHeight / 2);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(table_);
    splitter->addWidget(chart_);
    splitter->setSizes({680, 440});

    notice_ = new QLabel(this);
    notice_->setObjectName("histnotice");
    notice_->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName("histclose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(notice_, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(1140, 520);
    showRows();
}

void Trankhistory::showRows() {
    RankHistoryFilter filter;
    // An empty box leaves its field without a value, which is not the same as a filter for an
    // empty string.
    const auto set = [](QLineEdit* box, std::optional<std::string>& field) {
        if (!box->text().isEmpty())
            field = bytes(box->text());
    };
    set(site_, filter.site);
    set(phrase_, filter.phrase);
    set(engine_, filter.engine);
    set(since_, filter.since);

    std::vector<RankHistoryRow> rows;
    notice_->clear();
    const std::filesystem::path file = RankHistory::fileIn(baseDir_);
    // With an error code, exists() returns false instead of throwing when the path cannot be
    // examined, so that case gets the same notice as an absent file.
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) {
        notice_->setText(QStringLiteral("No rank check has been stored yet."));
    } else {
        try {
            // If this throws a RankHistoryError, rows stays empty: the steps below then empty the
            // table and redraw the chart without data, and no rows of an earlier filter remain
            // beside the error.
            rows = RankHistory(file).rows(filter);
        } catch (const RankHistoryError& error) {
            notice_->setText(qs(error.what()));
        }
    }
    table_->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const RankHistoryRow& row = rows[i];
        // The order must match the header labels set in the constructor, and the count the 5 in
        // the loop below.
        const std::string cells[] = {row.time, row.site, row.phrase, row.engine,
                                     rankHistoryOutcome(row)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(qs(cells[c]));
            item->setToolTip(item->text());
            // The table takes ownership of the item and deletes the one that was in the cell
            // before.
            table_->setItem(static_cast<int>(i), c, item);
        }
    }
    // Each column is fitted to its contents first and then capped, so it can grow again after a
    // narrow result. A site column needing 240 pixels gets 170, one needing 90 keeps 90. A width
    // the user dragged lasts until the next call.
    for (const auto& [column, widest] : {std::pair{1, kSiteWidth}, std::pair{2, kPhraseWidth}}) {
        table_->resizeColumnToContents(column);
        table_->setColumnWidth(column, std::min(widest, table_->columnWidth(column)));
    }
    svg_ = rankChartSvg(rows);
    chart_->load(QByteArray::fromStdString(svg_));
}

} // namespace torvane::ui
