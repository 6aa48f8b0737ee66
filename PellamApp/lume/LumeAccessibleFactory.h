#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

namespace pellam {

// Gives screen readers what Qt's own descriptions of the Lume controls would miss: a slider's value
// in its own words, and section headers as headings. The controls install it as they are made.
class LumeAccessibleFactory {
public:
    static void install();
    // For QAccessible::installFactory: an interface for a Lume control, nothing for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);
};

} // namespace pellam
