#pragma once

// What each market and each quote service is called: the words are the views', by the rows' ids.

#include "engine/Markets.h"
#include "engine/QuoteService.h"

#include <QString>

namespace varnex::ui {

// The name a market's times are shown with: "北京时间".
QString ClockName(const engine::Market& market);
// A market's codes, as the hint under the code list words them.
QString CodeKinds(const engine::Market& market);
// How a person knows a quote service: "新浪".
QString ServiceName(const engine::QuoteService& service);

} // namespace varnex::ui
