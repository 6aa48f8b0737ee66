#include "update/UpdateWindow.h"

#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "desktop/support/EventLoop.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "support/ShippedTables.h"

namespace pellam {
namespace {

using Kind = UpdateOutcome::Failure::Kind;

void press(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&widget, &down);
    QApplication::sendEvent(&widget, &up);
}

class UpdateWindowTest : public testing::Test {
protected:
    test::ShippedTables tables;
    std::vector<QUrl> opened;
    UpdateWindow window{"1.4.0", [this](const QUrl& url) {
                            opened.push_back(url);
                            return true;
                        }};
};

TEST_F(UpdateWindowTest, SaysWhatTheCheckFound) {
    window.showChecking();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.message().text(), "Checking for updates…");
    EXPECT_EQ(window.windowTitle(), "Software Update");
    EXPECT_EQ(window.accessibleName(), "Software Update");

    window.showOutcome(UpdateOutcome::UpToDate{"1.4.0"});
    EXPECT_EQ(window.message().text(), "Pellam is up to date.");
    EXPECT_EQ(window.detail().text(), "You have version 1.4.0.");
    EXPECT_FALSE(window.notesLink().isVisibleTo(&window));

    window.showOutcome(UpdateOutcome::Failure{Kind::timedOut, "no answer"});
    EXPECT_EQ(window.message().text(), "The update check failed: The update server did not answer in time.");
    EXPECT_FALSE(window.detail().isVisibleTo(&window));
}

TEST_F(UpdateWindowTest, OpensSecureReleaseNotesOnlyWhenClicked) {
    const QUrl notes("https://pellam.org/notes/1.5");
    window.showOutcome(UpdateOutcome::Available{"1.5", std::nullopt, notes});
    EXPECT_EQ(window.message().text(), "Pellam 1.5 is available.");
    EXPECT_EQ(window.detail().text(), "You have version 1.4.0.");
    ASSERT_TRUE(window.notesLink().isVisibleTo(&window));
    EXPECT_EQ(window.notesLink().accessibleName(), "Release Notes");
    EXPECT_TRUE(opened.empty());

    window.notesLink().click();
    EXPECT_EQ(opened, std::vector<QUrl>{notes});

    // Anything but an https page is not offered, and nothing is opened for it.
    for (const char* unsafe : {"http://pellam.org/notes", "file:///etc/passwd", "javascript:alert(1)", ""}) {
        window.showOutcome(UpdateOutcome::Available{"1.5", std::nullopt, QUrl(unsafe)});
        EXPECT_FALSE(window.notesLink().isVisibleTo(&window)) << unsafe;
        window.notesLink().click();
    }
    EXPECT_EQ(opened.size(), 1U);
}

TEST_F(UpdateWindowTest, WorksFromTheKeyboard) {
    window.showOutcome(UpdateOutcome::Available{"1.5", std::nullopt, QUrl("https://pellam.org/notes")});
    EXPECT_TRUE(window.notesLink().focusPolicy() & Qt::TabFocus);
    press(window.notesLink(), Qt::Key_Space);
    EXPECT_EQ(opened.size(), 1U);

    press(window, Qt::Key_Return); // OK is the default button
    EXPECT_FALSE(window.isVisible());

    // Escape and Ctrl+W close it, wherever the focus is.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        window.showOutcome(UpdateOutcome::UpToDate{"1.4.0"});
        window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
        press(window.okButton(), key, modifiers);
        EXPECT_FALSE(window.isVisible()) << key;
    }
}

TEST_F(UpdateWindowTest, ItsButtonsAreTheOtherWindowsButtonsAndShowWhereTheKeyboardIs) {
    window.showOutcome(UpdateOutcome::Available{"1.5", std::nullopt, QUrl("https://pellam.org/notes")});
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(window.okButton().kind(), LumeButton::Kind::primary);
    EXPECT_EQ(window.notesLink().kind(), LumeButton::Kind::secondary);
    ASSERT_TRUE(window.okButton().hasFocus());

    press(window.okButton(), Qt::Key_Tab);
    ASSERT_TRUE(window.notesLink().hasFocus());
    EXPECT_TRUE(window.notesLink().state().focused) << "the focus ring shows";
    EXPECT_FALSE(window.okButton().state().focused);
    press(window.notesLink(), Qt::Key_Tab);
    EXPECT_TRUE(window.okButton().state().focused);

    // A long message wraps, and the window is as tall as its lines need.
    window.showOutcome(UpdateOutcome::Failure{Kind::insecureConnection, "handshake"});
    const LumeLabel& message = window.message();
    EXPECT_GE(message.height(), message.heightForWidth(message.width()));
    EXPECT_GT(message.heightForWidth(message.width()), message.heightForWidth(10000))
        << "on more than one line";
}

} // namespace
} // namespace pellam
