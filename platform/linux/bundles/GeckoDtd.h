#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellam::platform {

// The general entities of the DTD files a Gecko window's markup names in its DOCTYPE
// (chrome://messenger/locale/messenger.dtd): where Thunderbird's menu titles and keys come from when
// they are written as label="&fileMenu.label;".
class GeckoDtd {
public:
    // The entities one DTD file declares, <!ENTITY name "value"> or 'value'. Parameter entities and
    // external entities are skipped; so are element, attribute and notation declarations. Absent when
    // the text is larger than largestDtd or is not a well-formed DTD (Gecko would not load the window).
    static std::optional<GeckoDtd> parse(std::string_view text);

    // Takes in the entities of a DTD that the window reads after this one. As in XML, a name keeps the
    // value of its first declaration, in this DTD or an earlier one.
    void merge(const GeckoDtd& later);

    // The text of the entity as an attribute shows it: character references and the predefined
    // entities (&amp;) resolved, line breaks and tabs as spaces, and references to other entities
    // replaced by their values (one level deep; an undeclared one stays as written). Absent when the
    // entity is not declared or its text is longer than longestValue.
    std::optional<std::string> value(std::string_view name) const;

    std::size_t size() const { return entities_.size(); }

    // Caps on what a DTD may hold; an entity past them counts as not declared.
    static constexpr std::size_t largestDtd = 1 << 20;
    static constexpr std::size_t mostEntities = 16384; // also for several DTDs merged
    static constexpr std::size_t longestName = 256;
    static constexpr std::size_t longestValue = 4096;

private:
    // Values as written between the quotes, checked when parsed; absent for one too long to keep, whose
    // name stays declared so that a later declaration cannot take it over.
    std::map<std::string, std::optional<std::string>, std::less<>> entities_;
};

} // namespace pellam::platform
