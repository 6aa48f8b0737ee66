// The ways the program ends: a termination signal, and exit() called from inside Qt when the display
// goes away. Each case runs in a child process of its own (death tests fork), so signals and exit()
// reach only that child.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/ProcessExit.h"
#include "shell/TerminationSignals.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// A logout's SIGHUP and a kill's SIGTERM take the event loop's way out, and end the grace with it.
TEST(TerminationDeathTest, SignalsReachTheEventLoopWhichEndsTheProgram) {
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        EXPECT_EXIT(
            {
                TerminationSignals::block();
                int received = 0;
                {
                    TerminationSignals listener(
                        [&](int signal) {
                            received = signal;
                            QCoreApplication::exit();
                        },
                        300ms);
                    kill(getpid(), number);
                    QCoreApplication::exec();
                }
                std::this_thread::sleep_for(600ms); // past the grace: it ended with the listener
                std::exit(received == number ? 7 : 1);
            },
            testing::ExitedWithCode(7), Not(HasSubstr("ending now")))
            << strsignal(number);
    }
}

// A main thread stuck in some long piece of work never returns to read the signal: the process ends
// anyway, as if the signal had killed it.
TEST(TerminationDeathTest, ABusyMainThreadStillEndsWithinTheGrace) {
    EXPECT_EXIT(
        {
            TerminationSignals::block();
            TerminationSignals listener([](int) {}, 200ms);
            kill(getpid(), SIGTERM);
            std::this_thread::sleep_for(20s);
            std::exit(0);
        },
        testing::ExitedWithCode(128 + SIGTERM), HasSubstr("ending now"));
}

TEST(TerminationDeathTest, ExitRunsTheLastWorkOnlyOnItsOwnThreadAndWhileItLives) {
    const auto work = [] { std::fputs("saved\n", stderr); };
    EXPECT_EXIT(
        {
            ProcessExit last(work);
            std::exit(3);
        },
        testing::ExitedWithCode(3), HasSubstr("saved"));
    EXPECT_EXIT(
        {
            { ProcessExit last(work); }
            std::exit(3);
        },
        testing::ExitedWithCode(3), Not(HasSubstr("saved")));
    // Another thread's exit() may run while the owner is in the middle of changing what the work saves.
    EXPECT_EXIT(
        {
            ProcessExit last(work);
            std::thread([] { std::exit(3); }).join();
        },
        testing::ExitedWithCode(3), Not(HasSubstr("saved")));
}

} // namespace
} // namespace pellam
