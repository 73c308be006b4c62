#include "PlainSide.h"

#include "PlainHistory.h"

namespace varnex::fuzz {

PlainSide::PlainSide(std::string_view historyText)
    : m_history(std::make_unique<oracle::PlainPriceHistory>())
{
    m_history->Load(historyText);
}

PlainSide::~PlainSide() = default;

std::optional<std::string> PlainSide::Refresh(std::string_view reply, char decimalSeparator)
{
    return oracle::RefreshedText(*m_history, reply, decimalSeparator);
}

long long PlainSide::Count() const
{
    return m_history->Count();
}

std::string PlainSide::Text() const
{
    return m_history->Text();
}

} // namespace varnex::fuzz
