#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using Arguments = std::vector<std::string>;
using Mode = CommandLine::Mode;

TEST(CommandLine, ReadsEachRequestAndRefusesWhatItCannotRead) {
    struct Case {
        Arguments arguments;
        Mode mode;
        Arguments preview;   // what the preview gets
        std::string problem; // a part of what is said to be wrong
    };
    const Case cases[] = {
        {{"pellam"}, Mode::tray, {}, ""},
        {{}, Mode::tray, {}, ""},
        {{"pellam", "-session", "1a2b_3"}, Mode::tray, {}, ""}, // a session manager's restart
        {{"pellam", "--session", "1a2b_3"}, Mode::tray, {}, ""},
        {{"pellam", "--help"}, Mode::help, {}, ""},
        {{"pellam", "-h"}, Mode::help, {}, ""},
        {{"pellam", "--version"}, Mode::version, {}, ""},
        {{"pellam", "--preview", "--help"}, Mode::help, {}, ""},
        {{"pellam", "--version", "--bogus"}, Mode::version, {}, ""}, // the first request decides
        {{"pellam", "--preview"}, Mode::preview, {}, ""},
        {{"pellam", "--preview", "edit", "/tmp/x"}, Mode::preview, {"edit", "/tmp/x"}, ""},
        {{"pellam", "--preview", "--all"}, Mode::preview, {"--all"}, ""},
        {{"pellam", "--preview", "/tmp/x", "--all"}, Mode::preview, {"/tmp/x", "--all"}, ""},
        {{"pellam", "--preview", "--desktop", "/tmp/x"}, Mode::preview, {"--desktop", "/tmp/x"}, ""},
        {{"pellam", "--preview", "--desktop", "/tmp/x", "y"}, Mode::invalid, {}, "unexpected argument 'y'"},
        {{"pellam", "--preview", "--desktop", "--all"}, Mode::invalid, {}, "do not go together"},
        {{"pellam", "--desktop"}, Mode::invalid, {}, "'--desktop' goes only after --preview"},
        {{"pellam", "--preview", "edit", ""}, Mode::preview, {"edit", ""}, ""},
        {{"pellam", "--preveiw"}, Mode::invalid, {}, "unknown option '--preveiw'"},
        {{"pellam", "--bogus", "--help"}, Mode::invalid, {}, "unknown option '--bogus'"},
        {{"pellam", "-x"}, Mode::invalid, {}, "unknown option '-x'"},
        {{"pellam", "--Preview"}, Mode::invalid, {}, "unknown option '--Preview'"},
        {{"pellam", "--preview=all"}, Mode::invalid, {}, "unknown option '--preview=all'"},
        {{"pellam", "--preview", "--verbose"}, Mode::invalid, {}, "unknown option '--verbose'"},
        {{"pellam", "--preview", "-x"}, Mode::invalid, {}, "unknown option '-x'"},
        {{"pellam", "--preview", "a", "--preview"}, Mode::invalid, {}, "'--preview' is given twice"},
        {{"pellam", "--preview", "a", "b", "c"}, Mode::invalid, {}, "unexpected argument 'c'"},
        {{"pellam", "--preview", "--all", "/tmp/x", "more"}, Mode::invalid, {}, "unexpected argument 'more'"},
        {{"pellam", "x", "--preview"}, Mode::invalid, {}, "unexpected argument 'x'"},
        {{"pellam", "--all"}, Mode::invalid, {}, "'--all' goes only after --preview"},
        {{"pellam", "-session"}, Mode::invalid, {}, "'-session' needs an argument"},
        {{"pellam", "-session", "1", "--preview"}, Mode::invalid, {}, "does not go with --preview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto commandLine = CommandLine::parse(c.arguments);
        EXPECT_EQ(commandLine.mode, c.mode);
        EXPECT_EQ(commandLine.previewArguments, c.mode == Mode::preview ? c.preview : Arguments{});
        if (c.problem.empty()) {
            EXPECT_EQ(commandLine.problem, "");
        } else {
            EXPECT_NE(commandLine.problem.find(c.problem), std::string::npos) << commandLine.problem;
        }
    }
}

TEST(CommandLine, UsageNamesEveryOptionTheFilesAndTheManualWithin80Columns) {
    const std::string usage = CommandLine::usage();
    for (const char* part :
         {"--preview [--all | --desktop | NAME] [DIR]", "--version", "-h, --help", "Pellam/Pellam.conf",
          "autostart/org.pellam.Pellam.desktop", "Pellam/usage.json", "Pellam/indexes/", "pellam(1)"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    std::size_t start = 0;
    for (std::size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(start, usage.size()) << "ends in a line break";
}

} // namespace
} // namespace pellam
