#include "LumeAccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "LumeSectionHeaderView.h"
#include "LumeSlider.h"
#include "LumeSliderAccessible.h"

namespace pellam {

void LumeAccessibleFactory::install() {
    // Qt keeps one entry per factory, so installing again changes nothing.
    QAccessible::installFactory(&LumeAccessibleFactory::create);
}

QAccessibleInterface* LumeAccessibleFactory::create(const QString& className, QObject* object) {
    if (className == QLatin1String(LumeSlider::staticMetaObject.className())) {
        if (auto* slider = qobject_cast<LumeSlider*>(object))
            return new LumeSliderAccessible(slider);
    }
    if (className == QLatin1String(LumeSectionHeaderView::staticMetaObject.className())) {
        if (auto* header = qobject_cast<LumeSectionHeaderView*>(object))
            return new QAccessibleWidget(header, QAccessible::Heading);
    }
    return nullptr;
}

} // namespace pellam
