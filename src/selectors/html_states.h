// Pseudo-classes whose meaning HTML gives: :link, :checked, :disabled, :enabled and :lang().
// In a document nobody interacts with, the states come from the attributes alone.
#pragma once

#include "match_run.h"

#include <torv/dom.h>

namespace torv::selectors {

// a and area elements with an href attribute.
bool isLink(DomNodeRecord *element);

// Checkboxes and radio buttons with a checked attribute, and options with a selected one.
bool isChecked(DomNodeRecord *element);

// The form elements (button, input, select, textarea, optgroup, option, fieldset) that are
// disabled: by their own disabled attribute, an option by its disabled optgroup, and the others
// by a disabled fieldset around them (unless they are in its first legend).
bool isDisabled(MatchRun &run, DomNodeRecord *element);
// Those form elements that are not disabled.
bool isEnabled(MatchRun &run, DomNodeRecord *element);

// Whether the element's language (from its own or its nearest ancestor's lang attribute; in
// XML its xml:lang, else its lang) is in one of the language ranges, by extended filtering and
// without regard to ASCII case.
bool hasLanguage(MatchRun &run, const Test &test, DomNodeRecord *element);

// Extended filtering (RFC 4647, 3.3.2) of one language tag by one range in lower case; the
// streaming matcher asks it with the language it keeps per open element.
bool languageInRange(const char *language, size_t length, const char *range, size_t rangeLength);

} // namespace torv::selectors
