#include "control/HoldingsWatcher.h"

#include <algorithm>

namespace varnex::control {

HoldingsWatcher::HoldingsWatcher(engine::DataFiles files, WallClock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_file(std::move(files), engine::HoldingFileName, [this](const QByteArray& text) { TakeLots(text); })
{
    connect(&m_file, &LineFileWatcher::ErrorReported, this, &HoldingsWatcher::ErrorReported);
}

void HoldingsWatcher::Load()
{
    m_file.Load();
}

void HoldingsWatcher::TakeLots(const QByteArray& text)
{
    m_lots = engine::LotsOf(engine::ReadHoldingLines(std::string_view(text.constData(), static_cast<size_t>(text.size()))));
    Reckon(m_lastLines);
}

const HeldStock* HoldingsWatcher::Find(const std::string& code) const
{
    const auto found = std::find_if(m_stocks.begin(), m_stocks.end(), [&](const HeldStock& held) {
        return engine::CodeNumber(held.reckoning.code) == engine::CodeNumber(code);
    });
    return found == m_stocks.end() ? nullptr : &*found;
}

void HoldingsWatcher::OnRefreshFinished(const engine::RefreshOutcome& outcome)
{
    if (outcome.Updated()) {
        m_lastLines = outcome.lines;
        m_lastLinesCurrent = true;
        Reckon(m_lastLines);
        return;
    }
    if (outcome.status == engine::RefreshOutcome::Status::NoCodes)
        return;
    // The refresh failed: every figure stays, as of its own time, and so do those of lots saved
    // before the next success.
    m_lastLinesCurrent = false;
    for (HeldStock& held : m_stocks)
        held.current = false;
    emit Changed();
}

void HoldingsWatcher::OnRecordedShown(const std::vector<engine::QuoteLine>& lines)
{
    m_lastLines = lines;
    m_lastLinesCurrent = false;
    Reckon(m_lastLines);
}

void HoldingsWatcher::Reckon(const std::vector<engine::QuoteLine>& lines)
{
    // Old prices, never old lots: every held stock is reckoned from the newest line that priced
    // it, this refresh's when it came with a trade.
    std::vector<uint64_t> fresh;
    for (const engine::QuoteLine& line : lines) {
        if (!engine::CanReckonFrom(line))
            continue;
        const uint64_t code = engine::CodeNumber(line.code);
        // A recorded price never stands in for one a reply gave.
        if (line.state == engine::QuoteLine::State::Recorded && m_pricedLines.contains(code))
            continue;
        m_pricedLines[code] = line;
        fresh.push_back(code);
    }
    std::vector<engine::QuoteLine> priced;
    priced.reserve(m_pricedLines.size());
    for (const auto& [code, line] : m_pricedLines)
        priced.push_back(line);
    std::vector<HeldStock> stocks;
    for (engine::Reckoning& reckoning : engine::Reckon(m_lots, priced, m_clock())) {
        const bool current =
            m_lastLinesCurrent && std::find(fresh.begin(), fresh.end(), reckoning.codeNumber) != fresh.end();
        stocks.push_back({std::move(reckoning), current});
    }
    m_stocks = std::move(stocks);
    emit Changed();
}

} // namespace varnex::control
