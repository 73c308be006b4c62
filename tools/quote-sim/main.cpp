// varnex-quote-sim: the loopback quote service for trying the ticker offline and for its tests.
//   varnex-quote-sim [--address A] [--port N] [--seed N] [--path FILE] [--days-back N] [--strict]
//                    [--suspend CODE]... [--fail list|q=403|garbage|hang]...
// It answers "/list=" and "/q=" line for line as the two services write each market, with the same
// prices (QuoteSimulator.h has the layouts).

#include "quote-sim/QuoteSimulator.h"

#include <csignal>
#include <ctime>
#include <pthread.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Turns the command line into a configured QuoteSimulator, serves it over a LoopbackServer and
// then sleeps until a signal ends the process. Options are first gathered into locals, so a bad
// one exits with 2 before a simulator or server exists. The simulator is fully set up before the
// server is constructed, and from then on requests reach it through the handler lambda. The exit
// code is 0 after a signal or --help, and 1 when setup or serving throws.
int main(int argc, char** argv)
{
    unsigned long port = 8770;
    // The default seed varies with the start time; pass --seed to get the same random sequence
    // again.
    unsigned long seed = static_cast<unsigned long>(std::time(nullptr));
    std::string pathFile;
    unsigned long daysBack = 0;
    bool strict = false;
    std::vector<std::string> suspended;
    std::string address = "127.0.0.1";
    std::vector<std::pair<std::string, varnex::tools::QuoteSimulator::Failure>> failures;
    constexpr const char* Usage =
        "usage: varnex-quote-sim [--address A] [--port N] [--seed N] [--path FILE] [--days-back N] [--strict]\n"
        "                        [--suspend CODE]... [--fail list|q=403|garbage|hang]...\n"
        "  /list= answers as the first service writes each market's lines (33 fields for sh, sz and bj,\n"
        "  19 for hk and rt_hk, 36 for gb_), /q= as the second (88, 78 and 73 fields cut at '~'), with\n"
        "  the same prices.\n"
        "  --strict: the Referer demanded, hq_str_ lines, no price before 09:25 China time;\n"
        "  --suspend: with --strict, a stock that does not trade (status S on /q=);\n"
        "  --address: a loopback address of 127/8 to listen on; --fail: make one service fail so.\n";
    // An option that takes a value matches only if another argument follows, so a trailing
    // "--port" falls through to the usage text and exit code 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", Usage);
            return 0;
        } else if (arg == "--strict") {
            strict = true;
        } else if (arg == "--suspend" && i + 1 < argc) {
            suspended.emplace_back(argv[++i]);
        } else if (arg == "--address" && i + 1 < argc) {
            address = argv[++i];
        } else if (arg == "--fail" && i + 1 < argc) {
            using Failure = varnex::tools::QuoteSimulator::Failure;
            const std::string value = argv[++i];
            const size_t equals = value.find('=');
            // Without '=', find gives npos and the whole text becomes the service, with an empty
            // mode that is rejected below. "q=403" splits into "q" and "403" and is stored under
            // "/q=", the path form SetFailure takes.
            const std::string service = value.substr(0, equals);
            const std::string mode = equals == std::string::npos ? std::string() : value.substr(equals + 1);
            const Failure failure = mode == "403" ? Failure::Forbidden : mode == "garbage" ? Failure::Garbage
                : mode == "hang"                  ? Failure::Hang
                                                  : Failure::None;
            // Failure::None doubles here as the mark of an unrecognised mode.
            if ((service != "list" && service != "q") || failure == Failure::None) {
                std::fprintf(stderr, "varnex-quote-sim: --fail takes list=MODE or q=MODE, MODE 403, garbage or hang\n");
                return 2;
            }
            failures.emplace_back("/" + service + "=", failure);
        } else if (arg == "--path" && i + 1 < argc) {
            pathFile = argv[++i];
        } else if ((arg == "--port" || arg == "--seed" || arg == "--days-back") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            // end stops at the first character not read, so "80x" is refused. The upper limits
            // keep the later casts to uint16_t and int lossless.
            if (*end != '\0' || (arg == "--port" && value > 65535) || (arg == "--days-back" && value > 3650)) {
                std::fprintf(stderr, "varnex-quote-sim: bad value for %s\n", arg.c_str());
                return 2;
            }
            (arg == "--port" ? port : arg == "--seed" ? seed : daysBack) = value;
        } else {
            std::fprintf(stderr, "%s", Usage);
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked before the server is built, because threads inherit the mask of their creator and
    // sigwait needs the signals blocked. Otherwise a signal could kill the process by its default
    // action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        // Declared before the server, so it is destroyed after it: the handler holds a reference
        // to it.
        varnex::tools::QuoteSimulator simulator(static_cast<uint32_t>(seed));
        simulator.SetDaysBack(static_cast<int>(daysBack));
        simulator.SetStrict(strict);
        for (const auto& code : suspended)
            simulator.Suspend(code);
        for (const auto& [path, failure] : failures)
            simulator.SetFailure(path, failure);
        if (!pathFile.empty()) {
            std::ifstream file(pathFile);
            if (!file)
                throw std::runtime_error("cannot read " + pathFile);
            std::ostringstream text;
            text << file.rdbuf();
            simulator.ReplayPaths(text.str());
        }
        varnex::tools::LoopbackServer server(
            [&simulator](const varnex::tools::LoopbackRequest& request) { return simulator.Handle(request); },
            static_cast<uint16_t>(port), address);
        std::printf("varnex-quote-sim listening on %s:%u\n", address.c_str(), static_cast<unsigned>(server.Port()));
        // Piped output is normally fully buffered, so without the flush a waiting script might not
        // see this line while sigwait blocks.
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnex-quote-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
