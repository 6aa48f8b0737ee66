#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QSizeF>

#include "AppIndex.h"
#include "SheetPlacement.h"
#include "SheetPosition.h"
#include "UsageStore.h"
#include "platform/Accessibility.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"

namespace pellam {

class OverlayPanel;
class ScrapeService;
class SheetView;

// Puts the sheet of the application in front on screen when the trigger is held, and takes it away.
class SheetController {
public:
    SheetController(ScrapeService& scraper, const UsageStore& store, platform::Accessibility& accessibility,
                    platform::Workspace& workspace, const platform::SettingsStore& settings);
    ~SheetController();

    void show();
    // The sheet of the desktop's own bindings, whichever application is in front; false when there are
    // none to show.
    bool showDesktop();
    // Absent until the first sheet was shown.
    OverlayPanel* panel() const { return panel_.get(); }
    // The sheet last shown, if any.
    const SheetView* view() const { return view_.get(); }

    // The focused window of the process in bottom-left global coordinates, if it can be read.
    std::optional<SheetPlacement::Rect> frontmostWindowFrame(std::int32_t pid) const;

private:
    // The application in front cannot be told: a sheet that says so.
    void showFrontUnknown();
    // Puts the sheet of `index` on the screen of the window in front (`placed`, else `window`, else the
    // pointer's), where the position setting asks.
    void present(const std::string& name, const std::optional<std::string>& icon, const AppIndex& index,
                 bool reading, SheetPosition position, const std::optional<platform::WindowFrame>& placed,
                 const std::optional<SheetPlacement::Rect>& window);
    // Puts the view in the panel (made on first use) and gives its size.
    QSizeF setView(std::shared_ptr<SheetView> view);

    ScrapeService* scraper_;
    const UsageStore* store_;
    platform::Accessibility* accessibility_;
    platform::Workspace* workspace_;
    const platform::SettingsStore* settings_;
    std::unique_ptr<OverlayPanel> panel_;
    std::shared_ptr<SheetView> view_;
};

} // namespace pellam
