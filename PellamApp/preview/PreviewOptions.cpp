#include "PreviewOptions.h"

#include <algorithm>

namespace pellam {

PreviewOptions PreviewOptions::parse(const std::vector<std::string>& arguments) {
    PreviewOptions options;
    options.all = std::find(arguments.begin(), arguments.end(), "--all") != arguments.end();
    options.desktop = std::find(arguments.begin(), arguments.end(), "--desktop") != arguments.end();
    std::vector<std::string> positional;
    for (const auto& argument : arguments) {
        if (!argument.starts_with("--")) {
            positional.push_back(argument);
        }
    }
    // With --all or --desktop the first positional argument is the folder; otherwise it is the name fragment.
    const bool named = !options.all && !options.desktop;
    const std::size_t directoryAt = named ? 1 : 0;
    // An empty folder argument keeps the default: as a folder it would put the pictures in "/".
    if (positional.size() > directoryAt && !positional[directoryAt].empty()) {
        options.outputDirectory = positional[directoryAt];
    }
    if (named && !positional.empty()) {
        options.query = positional.front();
    }
    return options;
}

} // namespace pellam
