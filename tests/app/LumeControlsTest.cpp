// The Lume controls as a user drives them: keys, the pointer, the wheel, focus.
#include <memory>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "desktop/support/EventLoop.h"
#include "lume/LumeAlert.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "lume/LumePicker.h"
#include "lume/LumeSectionHeaderView.h"
#include "lume/LumeSlider.h"
#include "lume/LumeSwitch.h"
#include "support/ScopedEnv.h"

namespace pellam {
namespace {

void press(QWidget& widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &up);
}

bool wheel(QWidget& widget) {
    const QPointF at = QRectF(widget.rect()).center();
    QWheelEvent event(at, widget.mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

// A shown, active window to hold a control, so focus behaves as on a desktop.
class LumeControlsTest : public testing::Test {
protected:
    LumeControlsTest() { column->setContentsMargins(20, 20, 20, 20); }

    template <class Control> Control* add(Control* control) {
        column->addWidget(control);
        return control;
    }
    void activate() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    }

    test::ScopedEnv reduceMotion{"PELLAM_REDUCE_MOTION", "1"};
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
};

TEST_F(LumeControlsTest, ButtonsArePressedBySpaceEnterAndReturnButNotWhenDisabled) {
    auto* button = add(new LumeButton("Forget Everything…", LumeButton::Kind::destructive));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), "Forget Everything…");
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    for (const int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const int before = clicks;
        press(*button, key);
        EXPECT_TRUE(test::waitUntil([&] { return clicks == before + 1; }, 1)) << key;
    }
    button->setEnabled(false);
    press(*button, Qt::Key_Return);
    test::waitUntil([] { return false; }, 0.2);
    EXPECT_EQ(clicks, 3);
}

TEST_F(LumeControlsTest, TheFocusRingShowsForKeyboardFocusOnly) {
    auto* first = add(new LumeButton("Cancel", LumeButton::Kind::secondary));
    auto* second = add(new LumeButton("Turn On Accessibility…", LumeButton::Kind::primary));
    activate();
    EXPECT_EQ(first->focusPolicy(), Qt::TabFocus) << "a click does not take the focus";

    second->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(second->state().focused);
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(second->state().focused);
    EXPECT_FALSE(first->state().focused) << "focus from a click shows no ring";
    press(*first, Qt::Key_Shift);
    EXPECT_TRUE(first->state().focused) << "until the keyboard is used";
}

TEST_F(LumeControlsTest, TheSliderCommitsADragWhenItEndsAndAKeyAtOnce) {
    auto* slider = add(new LumeSlider(0.1, 1.5, 0.05));
    slider->setFixedWidth(300);
    activate();
    std::vector<double> moved;
    std::vector<double> committed;
    QObject::connect(slider, &LumeSlider::moved, [&](double value) { moved.push_back(value); });
    QObject::connect(slider, &LumeSlider::committed, [&](double value) { committed.push_back(value); });
    slider->setCurrent(0.25);
    EXPECT_TRUE(moved.empty()) << "a value set by the program is not reported";

    const double y = slider->knob().center().y();
    auto mouse = [&](QEvent::Type type, double x) {
        QMouseEvent event(type, QPointF(x, y), slider->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    };
    mouse(QEvent::MouseButtonPress, 10); // on the track: the knob jumps there and follows
    mouse(QEvent::MouseMove, 150);
    mouse(QEvent::MouseMove, 290);
    EXPECT_GE(moved.size(), 2u);
    EXPECT_TRUE(committed.empty());
    mouse(QEvent::MouseButtonRelease, 290);
    EXPECT_EQ(committed, std::vector<double>{1.5});

    const std::vector<std::pair<int, double>> keys{
        {Qt::Key_Home, 0.1}, {Qt::Key_Right, 0.15},   {Qt::Key_PageUp, 0.35},
        {Qt::Key_Left, 0.3}, {Qt::Key_PageDown, 0.1}, {Qt::Key_End, 1.5},
    };
    for (const auto& [key, value] : keys) {
        committed.clear();
        press(*slider, key);
        ASSERT_EQ(committed.size(), 1u) << key;
        EXPECT_DOUBLE_EQ(committed.front(), value) << key;
    }
    EXPECT_FALSE(wheel(*slider)) << "the wheel scrolls the window, not the value";
    EXPECT_DOUBLE_EQ(slider->current(), 1.5);

    slider->setValueText("1.5s");
    auto* accessible = QAccessible::queryAccessibleInterface(slider);
    EXPECT_EQ(accessible->text(QAccessible::Value), "1.5s");
    EXPECT_EQ(accessible->valueInterface()->currentValue().toDouble(), 1.5);
    EXPECT_EQ(accessible->valueInterface()->minimumStepSize().toDouble(), 0.05);
}

TEST_F(LumeControlsTest, APickerIgnoresTheWheelAndKeepsItsKeys) {
    auto* combo = add(new QComboBox);
    combo->addItems({"Hold", "Double-tap and hold"});
    LumePicker::apply(*combo, 180);
    EXPECT_EQ(combo->width(), 186) << "the face and room for the focus ring";
    EXPECT_FALSE(wheel(*combo));
    EXPECT_EQ(combo->currentIndex(), 0);
    press(*combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(LumeControlsTest, APickerIsAsWideAsItsWidestItemWhenTheItemsComeAndChange) {
    const LumeFont font(LumePicker::textSize);
    auto* combo = add(new QComboBox);
    auto* picker = LumePicker::apply(*combo, 120);
    EXPECT_EQ(combo->width(), 126) << "no items: the width given";
    const QStringList items{"Halten", "Zweimal drücken und halten", "Automatique (comme le système)"};
    for (const QString& item : items) {
        combo->addItem(item);
        EXPECT_GE(picker->textRoom(), font.width(item)) << item.toStdString();
    }
    combo->setItemText(0, "Automatisch (wie das System), und noch etwas länger");
    EXPECT_GE(picker->textRoom(), font.width(combo->itemText(0)));
    combo->clear();
    combo->addItem("Strg");
    EXPECT_EQ(combo->width(), 126) << "short items again: back to the width given";
}

TEST_F(LumeControlsTest, TheSwitchFlipsWithSpace) {
    auto* control = add(new LumeSwitch);
    control->setChecked(true);
    press(*control, Qt::Key_Space);
    EXPECT_FALSE(control->isChecked());
}

TEST_F(LumeControlsTest, TheAlertTakesCancelForEscapeAndEnter) {
    struct Case {
        int key;
        bool onConfirm;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {Qt::Key_Escape, false, QDialog::Rejected},
        {Qt::Key_Return, false, QDialog::Rejected},
        {Qt::Key_Return, true, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        LumeAlert alert("Forget everything Pellam has observed?", "This cannot be undone.", "Cancel",
                        "Forget Everything", &window);
        alert.open();
        press(c.onConfirm ? *alert.confirmButton() : *alert.cancelButton(), c.key);
        ASSERT_TRUE(test::waitUntil([&] { return !alert.isVisible(); }, 1)) << c.key;
        EXPECT_EQ(alert.result(), c.result) << c.key << " on " << (c.onConfirm ? "confirm" : "cancel");
    }
}

TEST_F(LumeControlsTest, AWrappedLabelGrowsTallerAsItGetsNarrower) {
    auto* label = add(new LumeLabel("Pellam writes down a command only when a click lands on something that "
                                    "already appears in that app's own menu bar with a shortcut.",
                                    {12, LumeFont::Weight::regular, Lume::inkSecondary}));
    label->setWordWrap(true);
    const int line = label->heightForWidth(10'000);
    EXPECT_GT(label->heightForWidth(200), 2 * line);
    label->setText(label->text() + "\n\nIt cannot record what you typed.");
    EXPECT_GE(label->heightForWidth(10'000), 3 * line) << "a blank line between paragraphs";
}

TEST_F(LumeControlsTest, ASectionHeaderIsAHeadingNamedAsWritten) {
    auto* header = add(new LumeSectionHeaderView("This week"));
    auto* accessible = QAccessible::queryAccessibleInterface(header);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), "This week");
    EXPECT_EQ(header->header().shown(), "THIS WEEK");
}

} // namespace
} // namespace pellam
