#include "AppDelegate.h"

#include "presentation/SheetController.h"
#include "scrape/ScrapeService.h"
#include "shell/MenuBarController.h"

namespace pellam {

AppDelegate::~AppDelegate() = default;
void AppDelegate::requestAccess() {}
void AppDelegate::refreshIndex() {}
void AppDelegate::quit() {}
void AppDelegate::showSettings() {}
void AppDelegate::checkForUpdates() {}

} // namespace pellam
