#include "AppcastParser.h"

#include <QXmlStreamReader>

namespace pellam {
namespace {

constexpr QLatin1String sparkleNamespace("http://www.andymatuschak.org/xml-namespaces/sparkle");

bool isRss(const QXmlStreamReader& reader, QLatin1String name) {
    return reader.namespaceUri().isEmpty() && reader.name() == name;
}

bool isSparkle(const QXmlStreamReader& reader, QLatin1String name) {
    return reader.namespaceUri() == sparkleNamespace && reader.name() == name;
}

QString text(QXmlStreamReader& reader) {
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// The fields of one <item>, read up to its end tag.
struct ItemFields {
    QString title, date, version, shortVersion, enclosureVersion, enclosureShortVersion, notes, link;
    bool otherChannel = false;

    void read(QXmlStreamReader& reader) {
        while (reader.readNextStartElement()) {
            if (isRss(reader, QLatin1String("title"))) {
                title = text(reader);
            } else if (isRss(reader, QLatin1String("pubDate"))) {
                date = text(reader);
            } else if (isRss(reader, QLatin1String("link"))) {
                link = text(reader);
            } else if (isSparkle(reader, QLatin1String("version"))) {
                version = text(reader);
            } else if (isSparkle(reader, QLatin1String("shortVersionString"))) {
                shortVersion = text(reader);
            } else if (isSparkle(reader, QLatin1String("releaseNotesLink"))) {
                notes = text(reader);
            } else if (isSparkle(reader, QLatin1String("channel"))) {
                otherChannel = true;
                reader.skipCurrentElement();
            } else if (isRss(reader, QLatin1String("enclosure"))) {
                const auto attributes = reader.attributes();
                enclosureVersion = attributes.value(sparkleNamespace, QLatin1String("version")).toString();
                enclosureShortVersion =
                    attributes.value(sparkleNamespace, QLatin1String("shortVersionString")).toString();
                reader.skipCurrentElement();
            } else {
                reader.skipCurrentElement();
            }
        }
    }

    std::optional<AppcastItem> item() const {
        if (otherChannel) {
            return std::nullopt;
        }
        const QString versionText = !version.isEmpty() ? version : enclosureVersion;
        auto parsed = Version::parse(versionText.toStdString());
        if (!parsed) {
            return std::nullopt;
        }
        const QString shown = !shortVersion.isEmpty()            ? shortVersion
                              : !enclosureShortVersion.isEmpty() ? enclosureShortVersion
                                                                 : versionText.trimmed();
        const QDateTime published = QDateTime::fromString(date, Qt::RFC2822Date);
        const QUrl address(!notes.isEmpty() ? notes : link, QUrl::StrictMode);
        return AppcastItem{*parsed, shown.toStdString(), title.toStdString(),
                           published.isValid() ? std::optional(published) : std::nullopt,
                           address.isValid() ? address : QUrl()};
    }
};

} // namespace

std::optional<AppcastItem> AppcastParser::newest(const QByteArray& feed) {
    if (feed.size() > maximumBytes) {
        return std::nullopt;
    }
    QXmlStreamReader reader(feed);
    std::optional<AppcastItem> newest;
    if (!reader.readNextStartElement() || !isRss(reader, QLatin1String("rss"))) {
        return std::nullopt;
    }
    while (reader.readNextStartElement()) {
        if (!isRss(reader, QLatin1String("channel"))) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (!isRss(reader, QLatin1String("item"))) {
                reader.skipCurrentElement();
                continue;
            }
            ItemFields fields;
            fields.read(reader);
            auto item = fields.item();
            if (item && (!newest || newest->version < item->version)) {
                newest = std::move(item);
            }
        }
    }
    // Read to the end: a feed cut short or broken after its last item is not trusted either.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return newest;
}

} // namespace pellam
