#include "FakeElement.h"

namespace pellam::platform {

FakeNode FakeElement::make(std::string role, std::string title) {
    auto node = std::make_shared<FakeElement>();
    node->set("AXRole", std::move(role));
    if (!title.empty()) {
        node->set("AXTitle", std::move(title));
    }
    return node;
}

FakeElement& FakeElement::set(std::string name, FakeValue value) {
    attributes.insert_or_assign(std::move(name), std::move(value));
    return *this;
}

FakeElement& FakeElement::unset(const std::string& name) {
    attributes.erase(name);
    return *this;
}

FakeElement& FakeElement::setChildren(std::vector<FakeNode> children) {
    return set("AXChildren", std::move(children));
}

std::vector<FakeNode> FakeElement::children() const {
    auto it = attributes.find("AXChildren");
    if (it == attributes.end()) {
        return {};
    }
    auto* list = std::get_if<std::vector<FakeNode>>(&it->second);
    return list ? *list : std::vector<FakeNode>{};
}

} // namespace pellam::platform
