#include "LocalizedRoot.h"

#include <QLocale>
#include <QVBoxLayout>

#include "LanguageSelection.h"

namespace pellam {

LocalizedRoot::LocalizedRoot(LanguageSelection& language, Builder build, QWidget* parent)
    : QWidget(parent), language_(&language), build_(std::move(build)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(language_, &LanguageSelection::choiceChanged, this, &LocalizedRoot::rebuild);
    rebuild();
}

void LocalizedRoot::rebuild() {
    // Children take the locale of their parent, so set it before the content is built.
    setLocale(QLocale(QString::fromStdString(language_->effectiveLocale())));
    if (content_ != nullptr) {
        // The change may come from a control inside the old content, still on the stack: delete it
        // only once control is back in the event loop.
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    if (build_) {
        content_ = build_(this);
    }
    if (content_ != nullptr) {
        layout()->addWidget(content_);
    }
}

} // namespace pellam
