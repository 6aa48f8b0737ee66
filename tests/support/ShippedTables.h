#pragma once

#include <optional>
#include <string>

#include "Bundle.h"
#include "L10n.h"

namespace pellam::test {

// Texts looked up in the shipped translation tables, in the language a test chooses (English until it
// chooses another); the lookup's defaults come back at the end of scope.
class ShippedTables {
public:
    ShippedTables() {
        const Bundle resources(PELLAM_RESOURCES_DIR, {"en"});
        L10n::setBundleProvider([resources] { return resources; });
        L10n::setSelectedIdentifier([this] { return language; });
    }
    ~ShippedTables() { L10n::resetForTesting(); }
    ShippedTables(const ShippedTables&) = delete;
    ShippedTables& operator=(const ShippedTables&) = delete;

    void use(std::string code) { language = std::move(code); }

    std::optional<std::string> language = "en";
};

} // namespace pellam::test
