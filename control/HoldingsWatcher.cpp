#include "control/HoldingsWatcher.h"

#include <algorithm>

namespace varnex::control {

HoldingsWatcher::HoldingsWatcher(engine::DataFiles files, WallClock clock, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_clock(std::move(clock))
{
}

void HoldingsWatcher::Load()
{
    try {
        TakeLots(QByteArray::fromStdString(m_files.LoadHoldingText()));
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
}

void HoldingsWatcher::Save(const QByteArray& text)
{
    if (text == m_text)
        return;
    try {
        m_files.SaveHoldingText(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        TakeLots(text);
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
}

void HoldingsWatcher::TakeLots(const QByteArray& text)
{
    m_lots = engine::LotsOf(engine::ReadHoldingLines(std::string_view(text.constData(), static_cast<size_t>(text.size()))));
    m_text = text;
    // The new lots against the lines shown now; a stock that left the lots leaves the figures.
    std::vector<HeldStock> kept;
    for (HeldStock& held : m_stocks)
        if (std::any_of(m_lots.begin(), m_lots.end(), [&](const engine::Lot& lot) { return lot.code == held.reckoning.code; }))
            kept.push_back(std::move(held));
    m_stocks = std::move(kept);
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

void HoldingsWatcher::Reckon(const std::vector<engine::QuoteLine>& lines)
{
    auto reckoned = engine::Reckon(m_lots, lines, m_clock());
    std::vector<HeldStock> stocks;
    // In the lots' order: this refresh's figures, else the last ones of their time.
    for (const engine::Lot& lot : m_lots) {
        if (std::any_of(stocks.begin(), stocks.end(), [&](const HeldStock& held) { return held.reckoning.code == lot.code; }))
            continue;
        const auto now = std::find_if(reckoned.begin(), reckoned.end(), [&](const engine::Reckoning& r) { return r.code == lot.code; });
        if (now != reckoned.end()) {
            stocks.push_back({std::move(*now), m_lastLinesCurrent});
            continue;
        }
        const auto before = std::find_if(m_stocks.begin(), m_stocks.end(), [&](const HeldStock& held) { return held.reckoning.code == lot.code; });
        if (before != m_stocks.end())
            stocks.push_back({before->reckoning, false});
    }
    m_stocks = std::move(stocks);
    emit Changed();
}

} // namespace varnex::control
