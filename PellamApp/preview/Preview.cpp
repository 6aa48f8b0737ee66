#include "Preview.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <system_error>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "AXElement.h"
#include "AppIndex.h"
#include "Bundle.h"
#include "Date.h"
#include "MenuScraper.h"
#include "PreviewOptions.h"
#include "PreviewSample.h"
#include "PreviewTable.h"
#include "PreviewTargets.h"
#include "SheetData.h"
#include "SheetLayout.h"
#include "ShippedShortcutsReader.h"
#include "presentation/OverlayPanel.h"
#include "view/SheetView.h"

namespace pellam {

namespace {

void print(const std::string& line) {
    std::cout << line << std::endl;
}

// Lets the desktop and this process's own windows catch up for a while.
void spin(double seconds) {
    if (seconds <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

// The sheet drawn straight into an image with a transparent background, at the screen's pixel density.
// Failures leave no file, as a failed capture would.
void writeImage(const SheetView& view, const std::string& path, double pixelRatio) {
    const QSizeF size = view.size() * pixelRatio;
    QImage image(QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return;
    }
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        view.paint(painter);
    }
    image.save(QString::fromStdString(path), "PNG");
}

} // namespace

int Preview::run(const std::vector<std::string>& arguments, PlatformServices& platform) {
    return run(arguments, platform, Waits{});
}

int Preview::run(const std::vector<std::string>& arguments, PlatformServices& platform, Waits waits) {
    const auto options = PreviewOptions::parse(arguments);
    std::error_code ignored;
    std::filesystem::create_directories(options.outputDirectory, ignored);

    // The desktop's bindings are read from its own files and settings, not from other applications.
    if (options.desktop) {
        return renderDesktop(options.outputDirectory, platform, waits) ? 0 : 1;
    }

    if (!AXElement::isTrusted(platform.accessibility)) {
        std::cerr << untrustedMessage << std::flush;
        return 1;
    }

    const auto candidates = PreviewTargets::candidates(platform.workspace.runningApplications(), ownBundleID);
    const bool frontmostOnly = !options.all && !options.query;
    const auto targets = PreviewTargets::select(
        options, candidates, frontmostOnly ? platform.workspace.frontmostApplication() : std::nullopt);
    if (targets.empty()) {
        print(PreviewTargets::noMatchLine(candidates));
        return 1;
    }

    print(PreviewTable::header());
    for (const auto& app : targets) {
        render(app, options.outputDirectory, platform, waits);
    }
    return 0;
}

std::string Preview::fileName(std::string_view appName) {
    std::string name(appName);
    for (auto& c : name) {
        if (c == '/' || c == ' ') {
            c = '-';
        }
    }
    return name + ".png";
}

void Preview::render(const platform::RunningApplication& app, const std::string& directory,
                     PlatformServices& platform, const Waits& waits) {
    const std::string name = app.name.empty() ? "unknown" : app.name;
    platform.workspace.activate(app.pid);
    spin(waits.activation);

    MenuScraper scraper(platform.accessibility);
    scraper.timeout = 0.3f;
    scraper.coldTimeout = 2.5f;
    scraper.maxDepth = 4;
    scraper.maxItems = 4000;
    scraper.budget = 2.0;
    ShippedShortcutsReader shipped(platform.shipped);
    shipped.languages = ShippedShortcutsReader::gettextNames(Bundle::userLanguagesFromEnvironment());
    const auto started = std::chrono::steady_clock::now();
    auto result = scraper.scrape(app.pid);
    // As the running program does: what an application ships stands in where it tells more than its menus.
    const auto stoodIn = shipped.standIn(app.pid, result);
    const auto source = stoodIn ? stoodIn->kind : IndexSource::menuBar;
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();

    if (result.commands.empty()) {
        print(PreviewTable::format({name, "0", "0", PreviewTable::scrapeCell(ms), "-",
                                    PreviewTable::emptyResultNote(result.truncated, ms)}));
        return;
    }

    AppIndex index;
    index.bundleID = app.bundleID.empty() ? name : app.bundleID;
    index.appName = name;
    index.bundleVersion = "preview";
    index.commands = result.commands;
    index.unreadableMenus = result.unreadableMenus;
    index.truncated = false;
    index.scrapedAt = Date::now();
    index.source = source;
    show(index, app.icon, ms, result.truncated, directory, waits);
}

bool Preview::renderDesktop(const std::string& directory, PlatformServices& platform, const Waits& waits) {
    const auto languages = ShippedShortcutsReader::gettextNames(Bundle::userLanguagesFromEnvironment());
    const auto started = std::chrono::steady_clock::now();
    auto bindings = platform.desktop ? platform.desktop->read(languages) : std::nullopt;
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    if (!bindings) {
        print(
            "The desktop of this session keeps no bindings Pellam can read (XDG_CURRENT_DESKTOP: GNOME, KDE, "
            "sway, XFCE, LXDE, Openbox).");
        return false;
    }
    AppIndex index;
    index.bundleID = std::string(ScrapeService::desktopBundleID);
    index.appName = bindings->desktop;
    index.bundleVersion = "preview";
    index.commands = ShippedShortcutsReader::commands(bindings->groups);
    index.scrapedAt = Date::now();
    index.source = IndexSource::desktopBindings;
    print(PreviewTable::header());
    if (index.commands.empty()) {
        print(PreviewTable::format({index.appName, "0", "0", PreviewTable::scrapeCell(ms), "-",
                                    PreviewTable::emptyResultNote(false, ms)}));
        return false;
    }
    show(index, std::string(ScrapeService::desktopIcon), ms, false, directory, waits);
    return true;
}

void Preview::show(const AppIndex& index, const std::string& icon, std::int64_t ms, bool truncated,
                   const std::string& directory, const Waits& waits) {
    const std::string& name = index.appName;
    auto sections = index.displaySections();
    const auto rows =
        std::accumulate(sections.begin(), sections.end(), std::size_t{0},
                        [](std::size_t sum, const auto& section) { return sum + section.second.size(); });

    // Read once: the screen may go away while the event loop runs.
    const QScreen* screen = OverlayPanel::screenWithPointer();
    const bool onScreen = screen != nullptr;
    const auto frame = onScreen ? OverlayPanel::visibleFrame(*screen) : SheetPlacement::Rect{};
    const double pixelRatio = onScreen ? screen->devicePixelRatio() : 1;
    auto sample = PreviewSample::from(sections);
    SheetData data;
    data.appName = name;
    if (!icon.empty()) {
        data.icon = icon;
    }
    data.sections = std::move(sections);
    data.forYou = std::move(sample.forYou);
    data.learned = std::move(sample.learned);
    data.unreadableMenus = index.unreadableMenus;
    data.isScraping = false;
    data.available = SheetData::availableIn({frame.width, frame.height});
    const SheetView view(std::move(data));
    const QSizeF size = view.size();

    // Shown on screen as the live sheet would be, for whoever watches the run; the file is drawn apart.
    auto panel = std::make_unique<OverlayPanel>();
    panel->setContent([&view](QPainter& painter) { view.paint(painter); });
    panel->setFrame(
        {frame.midX() - size.width() / 2, frame.midY() - size.height() / 2, size.width(), size.height()});
    panel->present(false);
    spin(waits.shown);
    // Without a screen there is nothing the sheet could have been shown on, so nothing is written.
    if (onScreen) {
        writeImage(view, directory + "/" + fileName(name), pixelRatio);
    }
    panel->hide();

    const auto& shown = view.data();
    const auto layout = SheetLayout::plan(shown.sections, shown.available, SheetLayout::chromeWithBand);
    PreviewTable::Measures measures;
    measures.sheet = {size.width(), size.height()};
    measures.frame = {frame.width, frame.height};
    measures.milliseconds = ms;
    measures.truncated = truncated;
    measures.unreadableMenus = index.unreadableMenus.size();
    measures.source = index.source;
    measures.layout = layout;
    print(PreviewTable::format({name, std::to_string(index.commands.size()), std::to_string(rows),
                                PreviewTable::scrapeCell(ms), std::to_string(layout.columns.size()),
                                PreviewTable::joined(PreviewTable::notes(measures))}));
}

} // namespace pellam
