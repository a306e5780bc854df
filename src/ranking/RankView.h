#pragma once

#include "ranking/RankOutcome.h"
#include "ranking/RankResult.h"

#include <string>

namespace torvane {

// What the rank check reads from and shows on the Ranking tab (or the command line, or a test).
// The tab's controls are the live values: the check reads each one when it needs it, so an edit
// made between two pages counts from the next page on.
class RankView {
public:
    virtual ~RankView() = default;

    virtual std::string siteText() = 0;     // sitetorankedit
    virtual std::string keywordsText() = 0; // keyphraseedit
    virtual void setKeywordsText(const std::string& text) = 0;
    virtual std::string depthText() = 0;                  // depthedit
    virtual bool engineSelected(RankEngineId engine) = 0; // the engine's check box
    virtual void setEngineStatus(RankEngineId engine, const std::string& caption) = 0;
    virtual void setEngineBusy(RankEngineId engine, bool lit) = 0;         // its lamp
    virtual void setEnginePosition(RankEngineId engine, int position) = 0; // 0 shows nothing

    // Why a request of the engine failed, for a view that says more than the caption (the
    // command line); the tab shows nothing of it.
    virtual void requestFailed(RankEngineId engine, const std::string& error) {
        (void)engine;
        (void)error;
    }

    // The engines defined under data/rank that the view lists after the eight, by their place
    // in its list. A view without them has none.
    virtual size_t definedEngineCount() { return 0; }
    virtual std::string definedEngineName(size_t index) {
        (void)index;
        return {};
    }
    virtual bool definedEngineSelected(size_t index) {
        (void)index;
        return false;
    }
    virtual void setDefinedEngineStatus(size_t index, const std::string& caption) {
        (void)index;
        (void)caption;
    }
    virtual void setDefinedEngineBusy(size_t index, bool lit) {
        (void)index;
        (void)lit;
    }
    // What the check came to for the engine: its kind and, when found, the position (the
    // display shows it; every other kind leaves the display blank).
    virtual void setDefinedEngineResult(size_t index, EngineRankResult::Kind kind, int position) {
        (void)index;
        (void)kind;
        (void)position;
    }
};

// A view that keeps the tab's state in a `RankResult`: for the command line and the tests.
class RankResultView : public RankView {
public:
    RankResult result;

    std::string siteText() override { return result.site; }
    std::string keywordsText() override { return result.keywords; }
    void setKeywordsText(const std::string& text) override { result.keywords = text; }
    std::string depthText() override { return result.depth; }
    bool engineSelected(RankEngineId engine) override { return result.engine(engine).selected; }
    void setEngineStatus(RankEngineId engine, const std::string& caption) override {
        result.engine(engine).status = caption;
        statusChanged(engine, caption);
    }
    void setEngineBusy(RankEngineId engine, bool lit) override { result.engine(engine).busy = lit; }
    void setEnginePosition(RankEngineId engine, int position) override {
        result.engine(engine).setPosition(position);
    }

    size_t definedEngineCount() override { return result.defined.size(); }
    std::string definedEngineName(size_t index) override { return result.defined[index].name; }
    bool definedEngineSelected(size_t index) override { return result.defined[index].selected; }
    void setDefinedEngineStatus(size_t index, const std::string& caption) override {
        result.defined[index].status = caption;
        definedStatusChanged(index, caption);
    }
    void setDefinedEngineBusy(size_t index, bool lit) override { result.defined[index].busy = lit; }
    void setDefinedEngineResult(size_t index, EngineRankResult::Kind kind, int position) override {
        result.defined[index].kind = kind;
        result.defined[index].setPosition(position);
    }

protected:
    // Told of every caption the check writes.
    virtual void statusChanged(RankEngineId engine, const std::string& caption) {
        (void)engine;
        (void)caption;
    }
    virtual void definedStatusChanged(size_t index, const std::string& caption) {
        (void)index;
        (void)caption;
    }
};

} // namespace torvane
