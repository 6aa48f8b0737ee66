#pragma once

#include <QWidget>

namespace pellam {

class LumeLabel;

namespace platform {
class SettingsStore;
}

// The line under the cards: how to bring up the sheet with the trigger as set, and the version.
class SettingsFooter : public QWidget {
    Q_OBJECT

public:
    explicit SettingsFooter(const platform::SettingsStore& settings, QWidget* parent = nullptr);

    void refresh();

    LumeLabel* hintLabel() const { return hint_; }
    LumeLabel* versionLabel() const { return version_; }

private:
    const platform::SettingsStore* settings_;
    LumeLabel* hint_;
    LumeLabel* version_;
};

} // namespace pellam
