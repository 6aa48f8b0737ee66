#include "SheetController.h"

#include <QPainter>

#include "AXElement.h"
#include "L10n.h"
#include "LocalizedText.h"
#include "SheetData.h"
#include "presentation/OverlayPanel.h"
#include "presentation/SheetPosition.h"
#include "scrape/ScrapeService.h"
#include "view/SheetView.h"

namespace pellam {

namespace {

constexpr std::int64_t bandLimit = 4;

} // namespace

SheetController::SheetController(ScrapeService& scraper, const UsageStore& store,
                                 platform::Accessibility& accessibility, platform::Workspace& workspace,
                                 const platform::SettingsStore& settings)
    : scraper_(&scraper), store_(&store), accessibility_(&accessibility), workspace_(&workspace),
      settings_(&settings) {}

SheetController::~SheetController() = default;

void SheetController::show() {
    if (scraper_->frontUnknown()) {
        showFrontUnknown();
        return;
    }
    const auto& frontmost = scraper_->frontmost();
    if (!frontmost) {
        return;
    }
    const auto& index = scraper_->index();
    // An index of the application that was in front before is not shown for this one.
    if (!index || index->bundleID != frontmost->bundleID || index->commands.empty()) {
        return;
    }
    const SheetPosition position = SheetPosition::current(*settings_);
    const auto placed = workspace_->frontmostWindowFrame();
    // Where the window system does not say where the window in front is (Wayland), the frame its
    // application reports tells the screen before the pointer does. The desktop has no window of its own.
    std::optional<SheetPlacement::Rect> window;
    if ((position == SheetPosition::followWindow || !placed) && !scraper_->desktopInFront()) {
        window = frontmostWindowFrame(frontmost->pid);
    }
    present(frontmost->name, frontmost->icon, *index, scraper_->isScraping(), position, placed, window);
}

bool SheetController::showDesktop() {
    const auto& index = scraper_->desktopIndex();
    if (!index || index->commands.empty()) {
        return false;
    }
    const auto placed = workspace_->frontmostWindowFrame();
    present(index->appName, std::string(ScrapeService::desktopIcon), *index, false,
            SheetPosition::current(*settings_), placed, std::nullopt);
    return true;
}

void SheetController::present(const std::string& name, const std::optional<std::string>& icon,
                              const AppIndex& index, bool reading, SheetPosition position,
                              const std::optional<platform::WindowFrame>& placed,
                              const std::optional<SheetPlacement::Rect>& window) {
    const auto pointer = OverlayPanel::mouseLocation();
    const auto place =
        window ? std::optional(SheetPlacement::Point{window->midX(), window->midY()}) : pointer;
    QScreen* screen = OverlayPanel::activeScreen(placed, place);
    if (screen == nullptr) {
        return;
    }
    const SheetPlacement::Rect visible = OverlayPanel::visibleFrame(*screen);

    const std::string& bundleID = index.bundleID;
    auto data = SheetData::assemble(
        name, icon, index.displaySections(), store_->topMisses(bundleID, Date::now() - Date::week, bandLimit),
        [this, &bundleID](const std::string& key) { return store_->hasLearned(bundleID, key); },
        index.unreadableMenus, reading, Size{visible.width, visible.height});
    const QSizeF size = setView(std::make_shared<SheetView>(std::move(data)));

    const double width = size.width();
    const double height = size.height();
    SheetPlacement::Point origin;
    switch (position.value) {
    case SheetPosition::center:
        origin = SheetPlacement::centerOrigin(width, height, visible);
        break;
    case SheetPosition::nearPointer:
        // Where nobody knows the pointer's place, or it is on another screen than the one the user works
        // on, the middle of the screen is as near as any.
        if (pointer && OverlayPanel::holds(*screen, *pointer)) {
            origin = SheetPlacement::nearPointerOrigin(width, height, visible, *pointer);
        } else {
            origin = SheetPlacement::centerOrigin(width, height, visible);
        }
        break;
    case SheetPosition::followWindow:
        origin = SheetPlacement::followWindowOrigin(width, height, visible, window);
        break;
    }
    panel_->setFrame({origin.x, origin.y, width, height});
    panel_->present(true);
}

void SheetController::showFrontUnknown() {
    QScreen* screen = OverlayPanel::screenWithPointer();
    if (screen == nullptr) {
        return;
    }
    const SheetPlacement::Rect visible = OverlayPanel::visibleFrame(*screen);
    SheetData data;
    data.appName = L10n::string(LocalizedText("Pellam"));
    data.frontUnknown = true;
    data.available = SheetData::availableIn({visible.width, visible.height});
    const QSizeF size = setView(std::make_shared<SheetView>(std::move(data)));
    // There is no window of its own to follow: centred, as the other positions fall back to.
    const auto origin = SheetPlacement::centerOrigin(size.width(), size.height(), visible);
    panel_->setFrame({origin.x, origin.y, size.width(), size.height()});
    panel_->present(true);
}

QSizeF SheetController::setView(std::shared_ptr<SheetView> view) {
    if (!panel_) {
        panel_ = std::make_unique<OverlayPanel>();
    }
    // The panel keeps its own reference, so the content outlives a later replacement of view_.
    panel_->setContent([view](QPainter& painter) { view->paint(painter); });
    view_ = std::move(view);
    return view_->size();
}

std::optional<SheetPlacement::Rect> SheetController::frontmostWindowFrame(std::int32_t pid) const {
    // No timeout of our own: the platform's default applies, as for any single read.
    const AXElement application = AXElement::application(*accessibility_, pid, 0);
    const auto window = application.element("AXFocusedWindow");
    if (!window) {
        return std::nullopt;
    }
    const auto position = window->point("AXPosition");
    const auto size = window->size("AXSize");
    if (!position || !size) {
        return std::nullopt;
    }
    return SheetPlacement::fromTopLeft(position->x, position->y, size->width, size->height,
                                       OverlayPanel::firstScreenHeight());
}

} // namespace pellam
