#include "NudgeAnnouncer.h"

#include <QAccessibleInterface>
#include <QGuiApplication>

namespace pellam {

// A leaf of the application with no window and no place on screen: only its role, its name and whether
// it is showing matter.
class NudgeAnnouncer::Element final : public QAccessibleInterface {
public:
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? text_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !showing_;
        state.readOnly = true;
        return state;
    }

    QString text_;
    bool showing_ = false;
};

NudgeAnnouncer::NudgeAnnouncer() : id_(QAccessible::registerAccessibleInterface(new Element)) {}

NudgeAnnouncer::~NudgeAnnouncer() {
    QAccessible::deleteAccessibleInterface(id_);
}

QAccessibleInterface* NudgeAnnouncer::element() const {
    return QAccessible::accessibleInterface(id_);
}

void NudgeAnnouncer::announce(const std::string& text) {
    auto* element = static_cast<Element*>(this->element());
    element->text_ = QString::fromStdString(text);
    element->showing_ = true;
    // Readers take the text from the element when it shows; a name change alone is not spoken.
    QAccessibleEvent event(element, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

void NudgeAnnouncer::withdraw() {
    auto* element = static_cast<Element*>(this->element());
    if (!element->showing_)
        return;
    element->showing_ = false;
    QAccessibleEvent event(element, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

} // namespace pellam
