#pragma once
// A GET for the controller that answers when the test says so (or at once, from a queue of
// answers given beforehand), and that an abort cuts short like the real client.

#include "control/BackgroundGet.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnex::testing {

// A quote body with one line per requested code, at the given price against a close of 10.00.
inline std::string QuoteBodyFor(const std::string& url, const std::string& price)
{
    std::string body;
    const std::string codes = url.substr(url.find("/list=") + 6);
    size_t start = 0;
    while (start <= codes.size()) {
        size_t comma = codes.find(',', start);
        if (comma == std::string::npos)
            comma = codes.size();
        body += "var quote_" + codes.substr(start, comma - start) + "=\"N,10.00,10.00," + price + ",1,1\";\n";
        start = comma + 1;
    }
    return body;
}

class GatedGet
{
public:
    // Each request is answered with one line per code at a price one higher than the last: 11.00, 12.00...
    bool autoAnswer = false;

    control::BlockingGet Blocking()
    {
        return {[this](const std::string& url) { return Get(url); },
                [this] {
                    std::lock_guard lock(m_mutex);
                    m_aborted = true;
                    ++m_aborts;
                    m_changed.notify_all();
                }};
    }

    void Answer(std::string body) { Push({false, std::move(body)}); }
    void Fail(std::string reason) { Push({true, std::move(reason)}); }
    // Answers the newest request with the next rising price.
    void AnswerRising() { Answer(QuoteBodyFor(Urls().back(), NextPrice())); }

    std::vector<std::string> Urls() const
    {
        std::lock_guard lock(m_mutex);
        return m_urls;
    }
    size_t Requests() const { return Urls().size(); }
    int Aborts() const
    {
        std::lock_guard lock(m_mutex);
        return m_aborts;
    }
    // Waits until the GET has been asked this many times, woken by each request as the worker
    // thread makes it; the event loop is not needed for that, and nothing polls.
    bool WaitForRequests(size_t count, int timeoutMs = 5000) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_urls.size() >= count; });
    }

private:
    struct Reply
    {
        bool fails;
        std::string bytes;
    };

    std::string NextPrice() { return std::to_string(11 + m_served++) + ".00"; }

    void Push(Reply reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies.push_back(std::move(reply));
        m_changed.notify_all();
    }

    std::string Get(const std::string& url)
    {
        std::unique_lock lock(m_mutex);
        m_urls.push_back(url);
        m_changed.notify_all();
        if (autoAnswer)
            return QuoteBodyFor(url, NextPrice());
        m_changed.wait(lock, [this] { return m_aborted || !m_replies.empty(); });
        if (m_aborted) {
            m_aborted = false;
            throw std::runtime_error("request abandoned");
        }
        Reply reply = std::move(m_replies.front());
        m_replies.pop_front();
        if (reply.fails)
            throw std::runtime_error(reply.bytes);
        return reply.bytes;
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Reply> m_replies;
    std::vector<std::string> m_urls;
    bool m_aborted = false;
    int m_aborts = 0;
    int m_served = 0;
};

} // namespace varnex::testing
