#include "GnomeKeybindingList.h"

#include <QXmlStreamReader>

namespace pellam::platform {

namespace {

// Longer names and titles than this are not ones a desktop writes.
constexpr qsizetype longestText = 4096;

// An attribute's value; an empty one counts as absent, as GNOME Settings reads these files.
std::optional<std::string> attribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    const auto value = attributes.value(name);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

} // namespace

GnomeKeybindingList GnomeKeybindingList::parse(std::string_view text, std::size_t maxEntries) {
    GnomeKeybindingList list;
    list.domain = settingsDomain;
    std::string listSchema;
    QXmlStreamReader xml(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = xml.attributes();
        const auto tooLong = [&attributes] {
            for (const auto& value : attributes) {
                if (value.value().size() > longestText) {
                    return true;
                }
            }
            return false;
        };
        if (xml.name() == QLatin1String("KeyListEntries")) {
            if (tooLong()) {
                continue;
            }
            // A later value wins, as in GNOME Settings.
            if (auto name = attribute(attributes, QLatin1String("name"))) {
                list.title = std::move(*name);
            }
            if (auto package = attribute(attributes, QLatin1String("package"))) {
                list.domain = std::move(*package);
            }
            if (auto group = attribute(attributes, QLatin1String("group"))) {
                list.group = std::move(*group);
            }
            if (auto wmName = attribute(attributes, QLatin1String("wm_name"))) {
                list.windowManager = std::move(*wmName);
            }
            if (auto schema = attribute(attributes, QLatin1String("schema"))) {
                listSchema = std::move(*schema);
            }
            continue;
        }
        if (xml.name() != QLatin1String("KeyListEntry") || tooLong()) {
            continue;
        }
        // Translations merged in from the build (<KeyListEntry xml:lang="de">Suchen</KeyListEntry>) name
        // no key, and so are no entries.
        const auto key = attribute(attributes, QLatin1String("name"));
        const auto description = attribute(attributes, QLatin1String("description"));
        const auto schema = attribute(attributes, QLatin1String("schema"));
        if (!key || !description || (!schema && listSchema.empty())) {
            continue;
        }
        if (list.entries.size() >= maxEntries) {
            break;
        }
        list.entries.push_back(
            {.key = *key,
             .schema = schema.value_or(listSchema),
             .description = *description,
             .context = attribute(attributes, QLatin1String("msgctxt")).value_or(""),
             .hidden = attributes.value(QLatin1String("hidden")) == QLatin1String("true")});
    }
    if (xml.hasError()) {
        list.error = "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
    }
    return list;
}

} // namespace pellam::platform
