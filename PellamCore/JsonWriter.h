#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellam {

// Writes compact JSON straight into a string, byte for byte as nlohmann's dump() with default settings
// would write the same values (ill-formed UTF-8 becomes U+FFFD, as with its "replace" error handler).
// The caller keeps the structure well formed; commas and colons are placed here.
class JsonWriter {
public:
    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void string(std::string_view value);
    void integer(std::int64_t value);
    void boolean(bool value);
    void number(double value);

    std::string take() { return std::move(out_); }

private:
    void separate();
    void appendEscaped(std::string_view value);

    std::string out_;
    bool needsComma_ = false;
};

} // namespace pellam
