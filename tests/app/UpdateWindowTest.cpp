#include "update/UpdateWindow.h"

#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "support/ShippedTables.h"

namespace pellam {
namespace {

using Kind = UpdateOutcome::Failure::Kind;

void press(QWidget& widget, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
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

    window.showOutcome(UpdateOutcome::UpToDate{"1.4.0"});
    ASSERT_TRUE(window.isVisible());
    press(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace pellam
