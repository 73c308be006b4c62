#pragma once
// Shared pieces of the window tests: a scripted quote GET and a report catcher.

#include "engine/QuoteRefresh.h"
#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

namespace varnex::testing {

// Answers every quote request with one line per requested code, at a price that rises by one
// cent per request, or fails when told to.
class FakeQuotes
{
public:
    engine::HttpGet Get()
    {
        return [this](const std::string& url) -> std::string {
            urls.push_back(url);
            if (failing)
                throw std::runtime_error("connection refused");
            ++served;
            std::string body;
            const std::string codes = url.substr(url.find("/list=") + 6);
            size_t start = 0;
            while (start <= codes.size()) {
                size_t comma = codes.find(',', start);
                if (comma == std::string::npos)
                    comma = codes.size();
                const std::string code = codes.substr(start, comma - start);
                body += "var quote_" + code + "=\"N,10.00,10.00," + std::to_string(10 + served) + ".00,1,1\";\n";
                start = comma + 1;
            }
            return body;
        };
    }

    std::vector<std::string> urls;
    int served = 0;
    bool failing = false;
};

// Catches the general error report instead of showing a box.
class ReportCatcher
{
public:
    ReportCatcher()
    {
        App().SetReporter([this](const QString& message) { reports << platform::ErrorReportText(message); });
    }
    ~ReportCatcher() { App().SetReporter({}); }
    QStringList reports;

private:
    static platform::Application& App() { return *static_cast<platform::Application*>(QCoreApplication::instance()); }
};

} // namespace varnex::testing

// A QtTest main that runs on the project's own application object.
#define VARNEX_QTEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        varnex::platform::Application app(argc, argv);                                                                 \
        app.setQuitOnLastWindowClosed(false);                                                                          \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
