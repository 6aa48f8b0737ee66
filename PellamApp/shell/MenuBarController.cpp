#include "MenuBarController.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace pellam {

MenuBarController::~MenuBarController() = default;

} // namespace pellam
