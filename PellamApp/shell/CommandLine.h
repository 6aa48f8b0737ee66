#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// What the command line asks for, read before anything needs a display: a request it cannot read starts
// nothing, and help or the version is printed without a desktop.
class CommandLine {
public:
    enum class Mode {
        tray,    // no option: the tray program (or the settings of the copy already running)
        preview, // --preview and its own arguments
        help,
        version,
        invalid, // `problem` says what is wrong
    };

    // The arguments as the program got them, its path first. Read left to right: the first of --help and
    // --version, or the first fault, decides.
    static CommandLine parse(const std::vector<std::string>& arguments);

    // Every option, the files Pellam keeps and where to read more, for --help and after a fault.
    static std::string usage();

    Mode mode = Mode::tray;
    // The arguments after --preview, as PreviewOptions reads them.
    std::vector<std::string> previewArguments;
    std::string problem;

private:
    static CommandLine of(Mode mode);
    static CommandLine invalid(std::string problem);
};

} // namespace pellam
