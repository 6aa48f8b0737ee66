#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace pellam {

class LanguageSelection;

// The "Language" picker of the settings window: one row per shipped language and an automatic row,
// and the restart note once the choice has changed. Shows nothing when there is nothing to choose.
class LanguagePicker : public QWidget {
    Q_OBJECT

public:
    explicit LanguagePicker(LanguageSelection& language, QWidget* parent = nullptr);

private:
    void rebuild();

    LanguageSelection* language_;
    QLabel* title_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace pellam
