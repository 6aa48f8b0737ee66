// UsageStore::Payload::decode on arbitrary bytes (the usage log is a file anything may have written).
// Checks: no crash; a decoded payload survives encode and decode unchanged, and encodes the same again.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "UsageStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Payload = pellam::UsageStore::Payload;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Payload> payload = Payload::decode(text);
    if (payload) {
        const std::string encoded = payload->encode();
        const std::optional<Payload> again = Payload::decode(encoded);
        if (!again || !(*again == *payload) || again->encode() != encoded)
            std::abort();
    }
    return 0;
}
