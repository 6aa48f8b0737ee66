#pragma once

#include "Bundle.h"
#include "LocalizedText.h"

#include <functional>
#include <optional>
#include <string>

// The one place where texts built in code are translated, into the language chosen inside the
// program or else the user's. Callable from any thread.
namespace pellam::L10n {

using BundleProvider = std::function<Bundle()>;
using SelectedIdentifier = std::function<std::optional<std::string>()>;

// The base bundle whose `<code>.lproj` folders are searched. Until the application sets one, it is
// the folder named by PELLAM_RESOURCES, else "resources" in the current directory.
// Set both sources at start, before other threads look texts up: they are read without the lock, and
// a new provider does not clear a language bundle already cached.
void setBundleProvider(BundleProvider provider);
// The language chosen inside the program, read at every lookup; by default none.
void setSelectedIdentifier(SelectedIdentifier identifier);

// The language bundle of the selected language, or of the preferred one when none is selected or the
// selected one does not ship; cached by its code; the base bundle when that language has no folder.
Bundle bundle();
// An ICU locale id for formatting: the selected code when it ships, else `automaticLocale`.
std::string locale();
// The locale that following the user's languages gives: the first of `base`'s user languages
// ("de_DE"), else "en_US_POSIX".
std::string automaticLocale(const Bundle& base);
// The translation of `text.key()` (in the form for its count, if it has one) with its values
// inserted, or the key itself when none exists.
std::string string(const LocalizedText& text);

// Back to the defaults: default sources, empty cache. For tests.
void resetForTesting();

} // namespace pellam::L10n
