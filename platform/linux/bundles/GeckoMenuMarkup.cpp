#include "GeckoMenuMarkup.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <QXmlStreamReader>

namespace pellam::platform {

namespace {

// The window's DTD files are not read here, so their entities are undeclared. Each reference is kept as
// its name between two private-use marks: that tells it apart from text that only looks like one
// ("&amp;x;"), and keeps the markup readable where Qt would otherwise reject an undeclared entity.
constexpr char16_t entityOpen = u'\uE000';
constexpr char16_t entityClose = u'\uE001';

class EntityMarks : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override {
        return QChar(entityOpen) + name + QChar(entityClose);
    }
};

bool isNamed(QStringView name, const char* expected) {
    return name == QLatin1String(expected);
}

// An attribute's text, or the entity it consists of; both empty when absent or too long.
struct AttributeValue {
    std::string text;
    std::string entity;
};

AttributeValue attributeValue(const QXmlStreamAttributes& attributes, const char* name) {
    QString text = attributes.value(QLatin1String(name)).toString();
    if (text.size() >= 3 && text.front() == QChar(entityOpen) && text.back() == QChar(entityClose) &&
        text.count(QChar(entityOpen)) == 1 && text.count(QChar(entityClose)) == 1) {
        auto entity = text.sliced(1, text.size() - 2).toStdString();
        return entity.size() > GeckoMenuMarkup::longestText ? AttributeValue{}
                                                            : AttributeValue{{}, std::move(entity)};
    }
    // A reference amid other text stays as written.
    text.replace(QChar(entityOpen), u'&').replace(QChar(entityClose), u';');
    auto plain = text.toStdString();
    return plain.size() > GeckoMenuMarkup::longestText ? AttributeValue{}
                                                       : AttributeValue{std::move(plain), {}};
}

// An attribute as written, entity references included.
std::string attributeText(const QXmlStreamAttributes& attributes, const char* name) {
    auto value = attributeValue(attributes, name);
    return value.entity.empty() ? std::move(value.text) : "&" + value.entity + ";";
}

GeckoMenuMarkup::Text menuTitle(const QXmlStreamAttributes& attributes) {
    auto label = attributeValue(attributes, "label");
    return {attributeText(attributes, "data-l10n-id"), std::move(label.entity), std::move(label.text),
            attributeText(attributes, "data-l10n-args")};
}

bool hasTitle(const GeckoMenuMarkup::Text& title) {
    return !title.l10nId.empty() || !title.entity.empty() || !title.label.empty();
}

// Gecko hides any element that has the attribute, whatever its value ("true", "hidden", "").
bool isHidden(const QXmlStreamAttributes& attributes) {
    return attributes.hasAttribute(QLatin1String("hidden"));
}

bool isLocalization(QStringView rel) {
    const auto tokens = rel.split(u' ', Qt::SkipEmptyParts);
    return std::any_of(tokens.begin(), tokens.end(),
                       [](QStringView token) { return token == QLatin1String("localization"); });
}

void addFileOnce(std::vector<std::string>& files, std::string file) {
    if (!file.empty() && files.size() < GeckoMenuMarkup::mostFiles &&
        std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(std::move(file));
}

// The files of the parameter entities the document type declares:
// <!ENTITY % messengerDTD SYSTEM "chrome://messenger/locale/messenger.dtd">
void addDtdFiles(std::string_view doctype, std::vector<std::string>& files) {
    constexpr std::string_view blanks = " \t\r\n";
    constexpr std::string_view declaration = "<!ENTITY";
    const auto skipBlanks = [&](std::string_view text) {
        const auto start = text.find_first_not_of(blanks);
        return start == std::string_view::npos ? std::string_view{} : text.substr(start);
    };
    const auto skipWord = [&](std::string_view text) {
        const auto end = text.find_first_of(blanks);
        return end == std::string_view::npos ? std::string_view{} : text.substr(end);
    };
    // The quoted literal at the start of text, and what follows it.
    const auto literal =
        [&](std::string_view text) -> std::optional<std::pair<std::string_view, std::string_view>> {
        text = skipBlanks(text);
        if (text.empty() || (text.front() != '"' && text.front() != '\''))
            return std::nullopt;
        const auto close = text.find(text.front(), 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        return std::pair(text.substr(1, close - 1), text.substr(close + 1));
    };

    for (auto at = doctype.find(declaration); at != std::string_view::npos;
         at = doctype.find(declaration, at + declaration.size())) {
        auto rest = skipBlanks(doctype.substr(at + declaration.size()));
        if (!rest.starts_with('%'))
            continue;
        rest = skipBlanks(skipWord(skipBlanks(rest.substr(1)))); // past the entity's name
        std::optional<std::pair<std::string_view, std::string_view>> system;
        if (rest.starts_with("SYSTEM")) {
            system = literal(rest.substr(6));
        } else if (rest.starts_with("PUBLIC")) {
            if (const auto publicId = literal(rest.substr(6)))
                system = literal(publicId->second);
        }
        if (system && system->first.size() <= GeckoMenuMarkup::longestText)
            addFileOnce(files, std::string(system->first));
    }
}

// What an open element is to the menu bar being read.
enum class OpenElement : std::uint8_t { other, keyset, menubar, menu, popup, submenu, group };

// The menus and submenus being read, each moved into its parent when its element closes.
class MenuBuilder {
public:
    bool canOpenMenu() const { return menus_.size() < GeckoMenuMarkup::mostMenus; }
    bool canOpenSubmenu() const { return submenus_.size() + 1 < GeckoMenuMarkup::deepestSubmenu; }

    void openMenu(GeckoMenuMarkup::Text title) { menu_ = GeckoMenuMarkup::Menu{std::move(title), {}}; }
    void closeMenu() {
        if (menu_ && hasTitle(menu_->title))
            menus_.push_back(std::move(*menu_));
        menu_.reset();
    }
    void openSubmenu(GeckoMenuMarkup::Text title) {
        GeckoMenuMarkup::Item item;
        item.title = std::move(title);
        item.isSubmenu = true;
        submenus_.push_back(std::move(item));
    }
    void closeSubmenu() {
        if (submenus_.empty())
            return;
        auto item = std::move(submenus_.back());
        submenus_.pop_back();
        if (hasTitle(item.title))
            add(std::move(item));
    }
    void add(GeckoMenuMarkup::Item item) {
        if (items_ >= GeckoMenuMarkup::mostItems)
            return;
        if (!submenus_.empty()) {
            submenus_.back().submenu.push_back(std::move(item));
        } else if (menu_) {
            menu_->items.push_back(std::move(item));
        } else {
            return;
        }
        ++items_;
    }

    std::vector<GeckoMenuMarkup::Menu> take() { return std::move(menus_); }

private:
    std::vector<GeckoMenuMarkup::Menu> menus_;
    std::optional<GeckoMenuMarkup::Menu> menu_;
    std::vector<GeckoMenuMarkup::Item> submenus_; // the open submenus, innermost last
    std::size_t items_ = 0;
};

} // namespace

std::optional<GeckoMenuMarkup> GeckoMenuMarkup::parse(std::string_view xhtml) {
    if (xhtml.size() > largestMarkup)
        return std::nullopt;
    const auto bytes = QByteArray::fromRawData(xhtml.data(), static_cast<qsizetype>(xhtml.size()));
    QXmlStreamReader xml(bytes);
    EntityMarks marks;
    xml.setEntityResolver(&marks);

    GeckoMenuMarkup markup;
    MenuBuilder builder;
    std::vector<OpenElement> open;
    int keysets = 0;
    bool hasMenubar = false;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            addDtdFiles(xml.text().toString().toStdString(), markup.dtds_);
        } else if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const auto attributes = xml.attributes();
            const OpenElement parent = open.empty() ? OpenElement::other : open.back();
            // A template's content is not part of the window until a script copies it in.
            if (open.size() >= deepestElement || isNamed(name, "template")) {
                xml.skipCurrentElement();
                continue;
            }
            OpenElement kind = OpenElement::other;
            if (isNamed(name, "link")) {
                if (isLocalization(attributes.value(QLatin1String("rel"))))
                    addFileOnce(markup.localizations_, attributeText(attributes, "href"));
            } else if (isNamed(name, "keyset")) {
                kind = OpenElement::keyset;
                ++keysets;
            } else if (isNamed(name, "key")) {
                auto id = attributeText(attributes, "id");
                if (keysets > 0 && !id.empty() && markup.keys_.size() < mostKeys) {
                    auto key = attributeValue(attributes, "key");
                    auto keycode = attributeValue(attributes, "keycode");
                    markup.keys_.try_emplace(std::move(id),
                                             Key{std::move(key.text), std::move(keycode.text),
                                                 attributeText(attributes, "modifiers"),
                                                 attributeText(attributes, "data-l10n-id"),
                                                 std::move(key.entity), std::move(keycode.entity)});
                }
            } else if (isNamed(name, "menubar") && !hasMenubar) {
                hasMenubar = true;
                kind = OpenElement::menubar;
            } else if (parent == OpenElement::menubar) {
                if (!isNamed(name, "menu") || isHidden(attributes) || !builder.canOpenMenu()) {
                    xml.skipCurrentElement();
                    continue;
                }
                builder.openMenu(menuTitle(attributes));
                kind = OpenElement::menu;
            } else if (parent == OpenElement::menu || parent == OpenElement::submenu) {
                if (!isNamed(name, "menupopup")) {
                    xml.skipCurrentElement();
                    continue;
                }
                kind = OpenElement::popup;
            } else if (parent == OpenElement::popup || parent == OpenElement::group) {
                if (isHidden(attributes)) {
                    xml.skipCurrentElement();
                    continue;
                }
                if (isNamed(name, "menu") && builder.canOpenSubmenu()) {
                    builder.openSubmenu(menuTitle(attributes));
                    kind = OpenElement::submenu;
                } else if (isNamed(name, "menugroup")) {
                    kind = OpenElement::group;
                } else {
                    Item item;
                    if (isNamed(name, "menuseparator")) {
                        item.separator = true;
                        builder.add(std::move(item));
                    } else if (isNamed(name, "menuitem")) {
                        item.title = menuTitle(attributes);
                        item.keyId = attributeText(attributes, "key");
                        if (hasTitle(item.title))
                            builder.add(std::move(item));
                    }
                    xml.skipCurrentElement();
                    continue;
                }
            }
            open.push_back(kind);
        } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
            const OpenElement kind = open.back();
            open.pop_back();
            if (kind == OpenElement::keyset) {
                --keysets;
            } else if (kind == OpenElement::menu) {
                builder.closeMenu();
            } else if (kind == OpenElement::submenu) {
                builder.closeSubmenu();
            }
        }
    }
    if (xml.hasError() || !hasMenubar)
        return std::nullopt;
    markup.menus_ = builder.take();
    return markup;
}

const GeckoMenuMarkup::Key* GeckoMenuMarkup::key(std::string_view id) const {
    const auto found = keys_.find(id);
    return found == keys_.end() ? nullptr : &found->second;
}

} // namespace pellam::platform
