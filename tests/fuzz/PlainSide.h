#pragma once
// The plain list's side of the refresh fuzzer, built in a unit of its own without the fuzzer's
// coverage: the fuzzer is guided by the code under test, and the reference's every byte compare
// reported to it cost more than the reference's own work.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace varnex::oracle {
class PlainPriceHistory;
}

namespace varnex::fuzz {

class PlainSide
{
public:
    explicit PlainSide(std::string_view historyText);
    ~PlainSide();
    PlainSide(const PlainSide&) = delete;
    PlainSide& operator=(const PlainSide&) = delete;

    // The refresh's text for a reply, or nothing when the reply is refused.
    std::optional<std::string> Refresh(std::string_view reply, char decimalSeparator);
    long long Count() const;
    std::string Text() const;

private:
    std::unique_ptr<oracle::PlainPriceHistory> m_history;
};

} // namespace varnex::fuzz
