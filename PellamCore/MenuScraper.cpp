#include "MenuScraper.h"

#include "KeyCombo.h"
#include "Normalize.h"

namespace pellam {

namespace {

// The title as shown and stored: some applications pad their items' names with spaces. None when it is
// missing or nothing but white space.
std::optional<std::string> shownTitle(const AXElement& element) {
    auto title = element.title();
    if (!title) {
        return std::nullopt;
    }
    const auto kept = Normalize::trimmed(*title);
    if (kept.empty()) {
        return std::nullopt;
    }
    if (kept.size() != title->size()) {
        title = std::string(kept);
    }
    return title;
}

} // namespace

struct MenuScraper::Walk {
    const std::string* menuName;
    Date deadline;
    Result& result;
    std::size_t textBytes = 0;
    bool full = false; // maxTextBytes reached
};

MenuScraper::MenuScraper(platform::Accessibility& ax, Clock now) : ax_(&ax), now_(std::move(now)) {}

MenuScraper::Result MenuScraper::scrape(std::int32_t pid) const {
    Result result;
    const Date deadline = now_() + budget;

    AXElement app = AXElement::application(*ax_, pid, timeout);
    // The backend answers the menu bar with many calls of its own: it stops them at the deadline too.
    app.setDeadline(budget);
    auto menuBar = app.element("AXMenuBar");
    if (!menuBar && now_() < deadline) {
        // An application that has not touched its menus for a while can be slow to answer the first time.
        menuBar = app.withTimeout(coldTimeout).element("AXMenuBar");
        if (menuBar) {
            menuBar = menuBar->withTimeout(timeout);
        }
    }
    if (!menuBar) {
        result.truncated = true;
        return result;
    }

    const std::vector<AXElement> topItems = menuBar->children();
    Walk state{nullptr, deadline, result};
    // Index 0 is the system menu, never read.
    for (std::size_t i = 1; i < topItems.size(); ++i) {
        const AXElement& top = topItems[i];
        const auto title = shownTitle(top);
        if (!title) {
            continue;
        }
        const auto menus = top.children();
        if (menus.empty() || menus.front().childCount() == 0) {
            // Menus filled only when they open report no items.
            result.unreadableMenus.push_back(*title);
        } else {
            state.menuName = &*title;
            walk(menus.front(), 0, state);
        }
        if (result.visited >= maxItems || state.full || now_() >= deadline) {
            break;
        }
    }
    result.truncated = now_() >= deadline || result.visited >= maxItems || state.full;
    return result;
}

void MenuScraper::walk(const AXElement& menu, int depth, Walk& state) const {
    Result& result = state.result;
    if (depth >= maxDepth || result.visited >= maxItems || state.full || now_() >= state.deadline) {
        return;
    }
    for (const AXElement& item : menu.children()) {
        if (++result.visited >= maxItems || now_() >= state.deadline) {
            return;
        }
        auto title = shownTitle(item);
        if (!title) {
            continue; // separators and unreadable items, with whatever submenu they have
        }
        auto combo = KeyCombo::make(
            item.string(AXMenuAttribute::cmdChar), item.integer(AXMenuAttribute::cmdVirtualKey),
            item.integer(AXMenuAttribute::cmdGlyph), item.integer(AXMenuAttribute::cmdModifiers).value_or(0));
        if (combo) {
            MenuCommand command(*state.menuName, std::move(*title), std::move(*combo));
            state.textBytes += command.menu.size() + command.title.size() + command.key.size();
            if (state.textBytes > maxTextBytes) {
                state.full = true;
                return;
            }
            result.commands.push_back(std::move(command));
        }
        const auto submenus = item.children();
        if (!submenus.empty() && submenus.front().childCount() >= 1) {
            walk(submenus.front(), depth + 1, state);
            if (state.full) {
                return;
            }
        }
    }
}

} // namespace pellam
