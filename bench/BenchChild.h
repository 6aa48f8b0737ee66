#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace pellam::bench {

// A child process, ended and reaped when this goes out of scope.
class Child {
public:
    // Runs argv with extra "NAME=value" variables; with talk, the child's stdin and stdout are pipes of ours.
    Child(std::vector<std::string> argv, bool talk, std::vector<std::string> variables = {}) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (talk && (pipe(in) != 0 || pipe(out) != 0))
            return;
        // Everything the child needs is made before fork: a threaded parent's child may not allocate.
        for (char** entry = environ; *entry != nullptr; ++entry)
            variables.emplace_back(*entry);
        std::vector<char*> env;
        for (auto& variable : variables)
            env.push_back(variable.data());
        env.push_back(nullptr);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (talk) {
                dup2(in[0], STDIN_FILENO);
                dup2(out[1], STDOUT_FILENO);
            } else {
                std::freopen("/dev/null", "w", stdout);
            }
            std::freopen("/dev/null", "w", stderr);
            execve(args[0], args.data(), env.data()); // the first of equal names wins: ours come first
            _exit(127);
        }
        if (talk) {
            close(in[0]);
            close(out[1]);
            to_ = fdopen(in[1], "w");
            from_ = fdopen(out[0], "r");
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (to_)
            std::fclose(to_);
        if (from_)
            std::fclose(from_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // Sends a line (unless empty) and reads one back.
    std::string ask(const char* line) {
        char buffer[256] = {};
        if (!to_ || !from_ || (*line && (std::fputs(line, to_) < 0 || std::fflush(to_) != 0)) ||
            !std::fgets(buffer, sizeof buffer, from_))
            return {};
        return buffer;
    }

private:
    pid_t pid_ = -1;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
};

} // namespace pellam::bench
