#include "CommandLine.h"

namespace pellam {

namespace {

bool isOption(std::string_view argument) {
    return argument.size() > 1 && argument.front() == '-';
}

std::string inQuotes(std::string_view argument) {
    return "'" + std::string(argument) + "'";
}

} // namespace

CommandLine CommandLine::of(Mode mode) {
    CommandLine commandLine;
    commandLine.mode = mode;
    return commandLine;
}

CommandLine CommandLine::invalid(std::string problem) {
    CommandLine commandLine;
    commandLine.mode = Mode::invalid;
    commandLine.problem = std::move(problem);
    return commandLine;
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    bool onlyDirectory = false; // --all or --desktop: no NAME
    bool session = false;
    std::vector<std::string_view> positional;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool inPreview = commandLine.mode == Mode::preview;
        if (argument == "--help" || argument == "-h") {
            return of(Mode::help);
        }
        if (argument == "--version") {
            return of(Mode::version);
        }
        if (argument == "--preview") {
            if (inPreview) {
                return invalid("'--preview' is given twice");
            }
            commandLine.mode = Mode::preview;
            continue;
        }
        if (argument == "-session" || argument == "--session") {
            // A session manager restores the program with Qt's own option, which QApplication takes.
            if (i + 1 == arguments.size()) {
                return invalid(inQuotes(argument) + " needs an argument: the session's identifier");
            }
            session = true;
            ++i;
            continue;
        }
        if (argument == "--all" || argument == "--desktop") {
            if (!inPreview) {
                return invalid(inQuotes(argument) + " goes only after --preview");
            }
            if (onlyDirectory) {
                return invalid("'--all' and '--desktop' do not go together");
            }
            onlyDirectory = true;
        } else if (isOption(argument)) {
            return invalid("unknown option " + inQuotes(argument));
        } else if (!inPreview) {
            return invalid("unexpected argument " + inQuotes(argument) + " (the tray program takes none)");
        } else {
            positional.push_back(argument);
        }
        commandLine.previewArguments.push_back(argument);
    }
    if (session && commandLine.mode == Mode::preview) {
        return invalid("'-session' restores the tray program and does not go with --preview");
    }
    // NAME and DIR, or with --all or --desktop only DIR.
    if (const std::size_t most = onlyDirectory ? 1 : 2; positional.size() > most) {
        return invalid("unexpected argument " + inQuotes(positional[most]) +
                       " (--preview takes a NAME and a DIR, with --all or --desktop only a DIR)");
    }
    return commandLine;
}

std::string CommandLine::usage() {
    // Within 80 columns, the width of a terminal that was never widened.
    return "Usage: pellam\n"
           "       pellam --preview [--all | --desktop | NAME] [DIR]\n"
           "       pellam --version | --help\n"
           "Shows and teaches the keyboard shortcuts of the application in front.\n"
           "Without an option it starts in the system tray, or opens the settings of\n"
           "the copy already running.\n"
           "\n"
           "Options:\n"
           "  --preview [--all | --desktop | NAME] [DIR]\n"
           "        read the menus of running applications, save each one's sheet as\n"
           "        DIR/NAME.png (DIR is /tmp/pellam-preview unless given) and print a\n"
           "        table of the reads: the application in front, those whose name\n"
           "        contains NAME, or with --all every one with a window; with\n"
           "        --desktop the sheet of the desktop's own shortcuts\n"
           "  --version   print the version and exit\n"
           "  -h, --help  print this help and exit\n"
           "\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/Pellam/Pellam.conf\n"
           "        the settings (XDG_CONFIG_HOME is ~/.config unless set)\n"
           "  $XDG_CONFIG_HOME/autostart/org.pellam.Pellam.desktop\n"
           "        present when Pellam starts at login\n"
           "  $XDG_DATA_HOME/Pellam/usage.json\n"
           "        the menu commands picked and the shortcuts learned\n"
           "        (XDG_DATA_HOME is ~/.local/share unless set)\n"
           "  $XDG_DATA_HOME/Pellam/indexes/\n"
           "        the menus of applications read before\n"
           "\n"
           "The manual page pellam(1) says more: man pellam\n";
}

} // namespace pellam
