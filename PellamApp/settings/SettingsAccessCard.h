#pragma once

#include <functional>

#include "lume/LumeCard.h"

namespace pellam {

class LumeButton;

// The warning at the top of the settings while Pellam cannot reach the desktop's accessibility service,
// with the button that turns it on.
class SettingsAccessCard : public LumeCard {
    Q_OBJECT

public:
    explicit SettingsAccessCard(std::function<void()> onGrant, QWidget* parent = nullptr);

    LumeButton* grantButton() const { return grant_; }

private:
    LumeButton* grant_;
};

} // namespace pellam
