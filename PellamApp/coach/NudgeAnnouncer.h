#pragma once

#include <string>

#include <QAccessible>

namespace pellam {

// Has screen readers speak a toast. The toast's panel stays hidden from them like every overlay, so the
// words go through an element of its own: an accessible of the notification role, owned by this object
// and registered with Qt, that is shown with the text of each toast. Qt passes that on as
// "object:state-changed:showing" on the accessibility bus, which screen readers speak for notifications
// wherever the focus is.
class NudgeAnnouncer {
public:
    NudgeAnnouncer();
    ~NudgeAnnouncer();
    NudgeAnnouncer(const NudgeAnnouncer&) = delete;
    NudgeAnnouncer& operator=(const NudgeAnnouncer&) = delete;

    // Shows the element with this text; every call is announced, the same text again too.
    void announce(const std::string& text);
    // Marks the element as no longer showing; nothing when it is not showing.
    void withdraw();

    // The element, as a screen reader sees it.
    QAccessibleInterface* element() const;

private:
    class Element;
    QAccessible::Id id_;
};

} // namespace pellam
