#pragma once

#include <functional>

#include <QPointer>

#include "lume/LumeAlert.h"
#include "lume/LumeCard.h"

namespace pellam {

class LumeButton;
class LumeLabel;

// What Pellam records and what it cannot, and the way to erase all of it: "Forget Everything…" asks
// first, and once confirmed the button gives way to "Erased." for as long as the program runs.
class SettingsPrivacyCard : public LumeCard {
    Q_OBJECT

public:
    // `forgotten` outlives the card: a new language builds the card anew, and the erasure stays shown.
    SettingsPrivacyCard(std::function<void()> onForget, bool& forgotten, QWidget* parent = nullptr);

    void refresh();

    LumeButton* forgetButton() const { return forget_; }
    LumeLabel* erasedLabel() const { return erased_; }
    // The open confirmation, if any.
    LumeAlert* alert() const { return alert_; }

signals:
    // Everything was erased; the numbers shown elsewhere are out of date.
    void forgot();

private:
    void confirm();

    std::function<void()> onForget_;
    bool* forgotten_;
    LumeButton* forget_;
    LumeLabel* erased_;
    QPointer<LumeAlert> alert_;
};

} // namespace pellam
