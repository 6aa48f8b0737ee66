#pragma once

#include <functional>

#include <QWidget>

namespace pellam {

class LanguageSelection;

// Hosts a window's content under the chosen language: the content is built by `build` with the
// chosen locale set, and built again whenever the choice changes.
class LocalizedRoot : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<QWidget*(QWidget* parent)>;
    LocalizedRoot(LanguageSelection& language, Builder build, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    void rebuild();

    LanguageSelection* language_;
    Builder build_;
    QWidget* content_ = nullptr;
};

} // namespace pellam
