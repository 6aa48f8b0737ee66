// Normalize::command and isPlausibleCommand on arbitrary bytes (clicked labels come from other applications).
// Checks: no crash; the key is well-formed UTF-8 with single inner spaces and none at either end; and for
// ASCII input the ASCII shortcut gives what the full Unicode path gives.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unicode/utf8.h>

#include "Normalize.h"

namespace {

bool wellFormed(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string key = pellam::Normalize::command(text);
    if (!wellFormed(key))
        std::abort();
    if (!key.empty() && (key.front() == ' ' || key.back() == ' ' || key.find("  ") != std::string::npos))
        std::abort();
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (ascii && pellam::detail::normalizeCommandAscii(text) != pellam::detail::normalizeCommandUnicode(text))
        std::abort();
    (void)pellam::Normalize::isPlausibleCommand(text);
    return 0;
}
