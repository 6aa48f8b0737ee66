#pragma once

#include <functional>

#include <QMargins>
#include <QWidget>

class QScrollArea;

namespace pellam {

class LanguageSelection;

// The window of the settings and the welcome: titled, closable, neither resizable nor minimisable, its
// content in a vertical scroll area on the window background, sized to fit the content (its frame no
// taller than the usable height of the screen it is on, scrolling beyond it) and kept inside that area. The
// content is built under the chosen language and built again when it changes. Closing only hides the window,
// so it can be shown again as it was.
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
    // Sizes the window to its content and, when shown, moves it inside its screen's usable area.
    void fit();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPalette();
    // The window manager's frame around the window: none before it is shown.
    QMargins frameMargins() const;
    void keepInside(const QRect& area);

    QScrollArea* scroll_;
    QWidget* body_;
    bool fitPending_ = false;
    QMargins frame_;
    bool placed_ = false;
};

} // namespace pellam
