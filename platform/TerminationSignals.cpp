#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace varnex::platform {

namespace {
// The pipe's write end, for the handler; the object owns both ends.
volatile sig_atomic_t g_writeEnd = -1;
constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto ignored = ::write(g_writeEnd, &byte, 1);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (g_writeEnd >= 0)
        throw std::logic_error("termination signals are already handled");
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    m_readEnd.Reset(ends[0]);
    m_writeEnd.Reset(ends[1]);
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd.Get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : Handled)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (int signalNumber : Handled)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    g_writeEnd = -1; // the ends close as the object goes
}

void TerminationSignals::OnReadable()
{
    unsigned char byte = 0;
    while (::read(m_readEnd.Get(), &byte, 1) == 1)
        emit Received(byte);
}

} // namespace varnex::platform
