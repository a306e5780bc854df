#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

class QLabel;
class QLineEdit;
class QTableWidget;
class QSvgWidget;

namespace torvane::ui {

// The Ranking tab's "History...": the stored results of the rank checks as a table, filtered by
// site, phrase, engine and date as `torvane rank history` filters them, and beside it the chart
// of the positions over time that the HTML ranking report carries.
class Trankhistory : public QDialog {
    Q_OBJECT
public:
    // Opens with the filter set to the site and phrase given (the Ranking tab's).
    Trankhistory(std::filesystem::path baseDir, const std::string& site, const std::string& phrase,
                 QWidget* parent = nullptr);

    // Reads the history again with the filter as it stands.
    void showRows();

    QTableWidget* table() const { return table_; }
    QSvgWidget* chart() const { return chart_; }
    // The picture the chart shows, as SVG text.
    const std::string& chartSvg() const { return svg_; }
    QLabel* notice() const { return notice_; }

private:
    std::filesystem::path baseDir_;
    QLineEdit* site_;
    QLineEdit* phrase_;
    QLineEdit* engine_;
    QLineEdit* since_;
    QTableWidget* table_;
    QSvgWidget* chart_;
    QLabel* notice_;
    std::string svg_;
};

} // namespace torvane::ui
