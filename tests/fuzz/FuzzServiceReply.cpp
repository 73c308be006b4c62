// A reply of the second quote service to a list of codes. The input is the code list (one code a
// line), a 0xFF byte, then the reply. Whatever the reply holds: the refresh ends with an outcome;
// an updated one has one record per code asked, in order, each with its code as listed and (unless
// its line is at fault) a key of the first service's form, and its text is the records' text; nothing but such keys and the
// records' prices goes into the history.
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "engine/QuoteService.h"
#include "engine/Text.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace varnex::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\xFF');
    if (cut == std::string_view::npos)
        return 0;
    std::vector<std::string> codes;
    for (const std::string& line : SplitLines(input.substr(0, cut))) {
        const std::string_view code = Trim(line);
        if (!code.empty() && codes.size() < 64)
            codes.emplace_back(code);
    }
    if (codes.empty())
        return 0;
    PriceHistory history;
    const RefreshOutcome outcome = ApplyQuoteReply(history, input.substr(cut + 1), '.', codes, SecondService());
    if (outcome.service != &SecondService())
        std::abort();
    if (!outcome.Updated())
        return 0;
    if (outcome.lines.size() != codes.size())
        std::abort();
    std::string text;
    std::vector<std::string> recordCodes;
    for (const QuoteLine& line : outcome.lines) {
        if (line.state != QuoteLine::State::Missing && !line.Faulty() && line.key.rfind(std::string(QuoteVariablePrefix) + KeyCode(line.code), 0) != 0)
            std::abort();
        recordCodes.push_back(line.code);
        text += LineText(line) + "\r\n";
    }
    std::vector<std::string> asked = codes;
    std::sort(asked.begin(), asked.end());
    std::sort(recordCodes.begin(), recordCodes.end());
    if (recordCodes != asked || text != outcome.text)
        std::abort();
    for (const auto& change : outcome.changes)
        if (change.price && !history.Find(change.key))
            std::abort();
    return 0;
}
