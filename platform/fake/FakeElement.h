#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Accessibility.h"

namespace pellam::platform {

class FakeElement;
using FakeNode = std::shared_ptr<FakeElement>;

// An attribute value as a scripted tree holds it: element values are nodes, not handles.
using FakeValue =
    std::variant<std::string, std::int64_t, double, bool, FakeNode, std::vector<FakeNode>, AXPoint, AXSize>;

// One element of a scripted accessibility tree.
class FakeElement {
public:
    static FakeNode make(std::string role, std::string title = {});

    FakeElement& set(std::string name, FakeValue value);
    FakeElement& unset(const std::string& name);
    FakeElement& setChildren(std::vector<FakeNode> children);
    // "AXChildren", or the empty list.
    std::vector<FakeNode> children() const;

    std::map<std::string, FakeValue, std::less<>> attributes;
    // Seconds every request to this element takes; one that outlasts the request's timeout fails.
    double delay = 0;
    // Every request to this element fails with this error after its delay.
    AXError failure = AXError::success;
    // Cleared when the owning application goes away.
    bool valid = true;
};

} // namespace pellam::platform
