#pragma once

#include "engine/Text.h"

#include <string>
#include <string_view>

namespace varnex::engine {

// The price history: groups of price entries (oldest first), each closed by its stock's key line.
// Nothing is ever removed; the whole list is "price.txt".
class PriceHistory
{
public:
    long long Count() const { return m_lines.Count(); }
    const std::string& At(long long index) const { return m_lines.At(index); }
    // First entry equal to key, ignoring letter case, or -1.
    long long IndexOf(std::string_view key) const { return m_lines.IndexOf(key); }
    void Append(std::string entry) { m_lines.Append(std::move(entry)); }
    void Insert(long long index, std::string entry) { m_lines.Insert(index, std::move(entry)); }

    void LoadFromText(std::string_view text) { m_lines = LineList::FromText(text); }
    std::string Text() const { return m_lines.Text(); }

private:
    LineList m_lines;
};

} // namespace varnex::engine
