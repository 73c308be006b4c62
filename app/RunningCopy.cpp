#include "app/RunningCopy.h"

#include "platform/SingleInstance.h"
#include "varnex/BuildConfig.h"

#include <cstdio>
#include <unistd.h>

namespace varnex::app {

// The program's name, "v" and its version, as every version has named it.
std::string SingleInstanceName()
{
    return std::string(config::ProgramName) + " v" + std::string(config::Version);
}

int SendToRunningCopy(varnex::platform::Command command)
{
    using namespace platform;
    const char* program = config::ExecutableName.data();
    try {
        const std::string marker = SingleInstanceLock::PathFor(SingleInstanceName());
        std::string error;
        switch (SendCommand(CommandSocketPath(marker), command, error)) {
        case SendResult::NotRunning:
            std::fprintf(stderr, "%s: no running copy to ask to %s\n", program, CommandWord(command).data());
            return 1;
        case SendResult::Failed:
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        case SendResult::Done:
            break;
        }
        if (command != Command::Quit)
            return 0;
        // It has written its history; it has ended once its marker is free.
        for (int tries = 0; tries < 1500; ++tries) {
            if (SingleInstanceLock::TryAcquire(SingleInstanceName()))
                return 0;
            ::usleep(20000);
        }
        std::fprintf(stderr, "%s: the running copy wrote its prices but did not end within 30 s\n", program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return 1;
}

void BringRunningCopyForward()
{
    // A copy that is hung must not keep the box from showing for long.
    constexpr int ShowAnswerTimeMs = 2000;
    try {
        std::string ignored;
        platform::SendCommand(platform::CommandSocketPath(platform::SingleInstanceLock::PathFor(SingleInstanceName())),
                              platform::Command::Show, ignored, ShowAnswerTimeMs);
    } catch (const std::exception&) {
        // An older copy without commands: its box says enough.
    }
}

} // namespace varnex::app
