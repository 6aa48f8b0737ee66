#pragma once

#include <functional>

#include <QWidget>

class QScrollArea;

namespace pellam {

class LanguageSelection;

// The window of the settings and the welcome: titled, closable, neither resizable nor minimisable, its
// content in a vertical scroll area on the window background, sized to fit the content (no taller than
// the screen's usable height, scrolling beyond it). The content is built under the chosen language and
// built again when it changes. Closing only hides the window, so it can be shown again as it was.
class PanelWindow : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    // Without a language selection the content is built once.
    PanelWindow(const QString& title, LanguageSelection* language, Builder content);

    // The content as built now (a language change replaces it).
    QWidget* content() const;
    QScrollArea* scrollArea() const { return scroll_; }

    // Shows the window in front and gives it the keyboard.
    void present();
    // Puts the window in the middle of the screen's usable area.
    void center();
    // Sizes the window to its content.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPalette();

    QScrollArea* scroll_;
    QWidget* body_;
    bool fitPending_ = false;
};

} // namespace pellam
