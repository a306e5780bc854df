#pragma once

#include "ranking/RankResult.h"

#include <QWidget>

#include <array>
#include <optional>

class QRadioButton;

namespace torvane::ui {

class SimpleComboBox;
class TForm1;

// The Search tab, the listing check: one engine of eight, a site address or keywords, and
// "Check Site", which opens the engine's own search for that text in the browser.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    explicit SearchPage(TForm1* form, QWidget* parent = nullptr);

    // The engine whose radio button is on; none before start-up turns InfoSeek on.
    std::optional<torvane::RankEngineId> chosenEngine() const;
    void chooseEngine(torvane::RankEngineId engine);

    // The list of `search` from sites/tvxurls.tvx, when that file exists.
    void reloadSites();
    // The focus came into the tab from outside it.
    void TabSheet6Enter();
    // Check Site.
    void BitBtn11Click();

private:
    void focusMoved(QWidget* old, QWidget* now);

    TForm1* form_;
    std::array<QRadioButton*, torvane::kRankEngineCount> radios_{}; // in RankEngineId order
    SimpleComboBox* search_;
};

} // namespace torvane::ui
