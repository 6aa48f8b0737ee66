// Translation tables come from files anyone can edit: parsing must never crash or hang, and the
// parsed values, used as patterns, must format safely.
#include "LocalizedText.h"
#include "StringsTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = {"5", "07"};
    (void)pellam::LocalizedText::format(bytes, arguments);
    if (const auto table = pellam::StringsTable::parse(bytes)) {
        for (const auto& [key, value] : table->entries()) {
            (void)pellam::LocalizedText::format(value, arguments);
            (void)table->find(key);
        }
    }
    return 0;
}
