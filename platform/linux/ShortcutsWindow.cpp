#include "ShortcutsWindow.h"

#include <QXmlStreamReader>

namespace pellam::platform {

std::optional<ShortcutsWindow> ShortcutsWindow::parse(std::string_view builderXml) {
    QXmlStreamReader xml(QByteArray(builderXml.data(), static_cast<qsizetype>(builderXml.size())));
    ShortcutsWindow window;
    bool hasWindow = false;
    std::vector<std::string> objects; // the classes of the objects open around the current element
    std::vector<Group> open;          // the groups open around it
    std::optional<Shortcut> shortcut; // the item being read
    std::string shortcutType;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const auto attributes = xml.attributes();
            if (name == QLatin1String("interface")) {
                window.domain_ = attributes.value("domain").toString().toStdString();
            } else if (name == QLatin1String("object")) {
                const std::string type = attributes.value("class").toString().toStdString();
                objects.push_back(type);
                if (type == "GtkShortcutsWindow") {
                    hasWindow = true;
                } else if (type == "GtkShortcutsGroup") {
                    open.emplace_back();
                } else if (type == "GtkShortcutsShortcut") {
                    shortcut.emplace();
                    shortcutType.clear();
                }
            } else if (name == QLatin1String("property") && !objects.empty()) {
                const std::string property = attributes.value("name").toString().toStdString();
                const Text text{xml.readElementText().toStdString(),
                                attributes.value("context").toString().toStdString(),
                                attributes.value("translatable") == QLatin1String("yes") ||
                                    attributes.value("translatable") == QLatin1String("true") ||
                                    attributes.value("translatable") == QLatin1String("1")};
                if (objects.back() == "GtkShortcutsGroup" && property == "title" && !open.empty()) {
                    open.back().title = text;
                } else if (objects.back() == "GtkShortcutsShortcut" && shortcut) {
                    if (property == "title") {
                        shortcut->title = text;
                    } else if (property == "accelerator") {
                        shortcut->accelerator = text.text;
                    } else if (property == "shortcut-type") {
                        shortcutType = text.text;
                    }
                }
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("object") &&
                   !objects.empty()) {
            const std::string type = objects.back();
            objects.pop_back();
            if (type == "GtkShortcutsShortcut" && shortcut) {
                // Several accelerators are separated by spaces; the first is the one the window shows first.
                const auto first = shortcut->accelerator.find_first_not_of(' ');
                if (first != std::string::npos && (shortcutType.empty() || shortcutType == "accelerator") &&
                    !open.empty()) {
                    const auto end = shortcut->accelerator.find(' ', first);
                    shortcut->accelerator = shortcut->accelerator.substr(first, end - first);
                    open.back().shortcuts.push_back(std::move(*shortcut));
                }
                shortcut.reset();
            } else if (type == "GtkShortcutsGroup" && !open.empty()) {
                if (!open.back().shortcuts.empty()) {
                    window.groups_.push_back(std::move(open.back()));
                }
                open.pop_back();
            }
        }
    }
    if (xml.hasError() || !hasWindow) {
        return std::nullopt;
    }
    return window;
}

} // namespace pellam::platform
