#pragma once

#include "ranking/RankResult.h"
#include "ranking/RankView.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace torvane {
class ParallelHttp;
class RankCheck;
} // namespace torvane

namespace torvane::ui {

class LedCounter;
class StatusLamp;
class TForm1;

// The Ranking tab: the site, phrase and depth, one row per engine (check box with the engine's
// status as its caption, lamp, three-digit position), "Rank Site", and the three report buttons.
// Its controls are the `RankResult`; the rank check reads and writes them through this page.
class RankingPage : public QWidget, public torvane::RankView {
    Q_OBJECT
public:
    explicit RankingPage(TForm1* form, QWidget* parent = nullptr);
    ~RankingPage() override;

    // The tab as it stands, for the reports and the mail.
    torvane::RankResult rankResult() const;
    bool running() const;
    // Ends a check in progress (the window is closing).
    void abandonCheck();

    void rankbtnClick();           // Rank Site
    void sitetorankeditDropDown(); // the site box drops its list down
    void ranktextbtnClick();       // TEXT Report
    void rankhtmlbtnClick();       // HTML Report
    void rankemailbtnClick();      // EMAIL Report
    void rankhistbtnClick();       // History...

    // RankView
    std::string siteText() override;
    std::string keywordsText() override;
    void setKeywordsText(const std::string& text) override;
    std::string depthText() override;
    bool engineSelected(torvane::RankEngineId engine) override;
    void setEngineStatus(torvane::RankEngineId engine, const std::string& caption) override;
    void setEngineBusy(torvane::RankEngineId engine, bool lit) override;
    void setEnginePosition(torvane::RankEngineId engine, int position) override;
    size_t definedEngineCount() override;
    std::string definedEngineName(size_t index) override;
    bool definedEngineSelected(size_t index) override;
    void setDefinedEngineStatus(size_t index, const std::string& caption) override;
    void setDefinedEngineBusy(size_t index, bool lit) override;
    void setDefinedEngineResult(size_t index, torvane::EngineRankResult::Kind kind,
                                int position) override;

private:
    struct Row {
        QCheckBox* box = nullptr;
        StatusLamp* lamp = nullptr;
        LedCounter* digit = nullptr;
    };
    Row& row(torvane::RankEngineId engine) { return rows_[static_cast<size_t>(engine)]; }
    // A row of an engine of data/rank, below the eight.
    struct DefinedRow : Row {
        std::string name;
        std::string caption;
        torvane::EngineRankResult::Kind kind = torvane::EngineRankResult::Kind::NotChecked;
    };
    // Asks for the file and writes the ranking report there.
    void saveReport(bool html);

    TForm1* form_;
    std::unique_ptr<torvane::RankCheck> check_;
    // The defined engines' requests when several go at once; it keeps the proxy of the first
    // check, as the check's own client keeps the proxy of the start.
    std::unique_ptr<torvane::ParallelHttp> parallel_;
    QComboBox* sitetorankedit_;
    QLineEdit* keyphraseedit_;
    QComboBox* depthedit_;
    std::array<Row, torvane::kRankEngineCount> rows_;
    std::vector<DefinedRow> definedRows_;
    QPushButton* rankbtn_;
};

} // namespace torvane::ui
