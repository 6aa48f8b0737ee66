// AppIndex::decode on arbitrary bytes (the index cache reads files that anything may have written).
// Checks: no crash; a decoded index survives encode and decode unchanged; and decode agrees with the
// reference path, nlohmann's parser followed by AppIndex::fromJson, wherever the two have the same rules.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "AppIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<pellam::AppIndex> index = pellam::AppIndex::decode(text);
    if (index) {
        const std::string encoded = index->encode();
        const std::optional<pellam::AppIndex> again = pellam::AppIndex::decode(encoded);
        if (!again || !(*again == *index) || again->encode() != encoded)
            std::abort();
    }

    // The reference path has no nesting limit and stops reading at a NUL byte; compare where neither matters.
    const auto brackets =
        std::count_if(text.begin(), text.end(), [](char c) { return c == '[' || c == '{'; });
    if (brackets <= 64 && text.find('\0') == std::string_view::npos) {
        const auto tree = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
        const std::optional<pellam::AppIndex> expected =
            tree.is_discarded() ? std::nullopt : pellam::AppIndex::fromJson(tree);
        if (expected != index)
            std::abort();
    }
    return 0;
}
