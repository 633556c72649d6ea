// The quirks-mode decision of the HTML standard's initial insertion mode: which DOCTYPEs put a
// document in quirks or limited-quirks mode.
#pragma once

#include "../html5_tokenizer/tokens.h"
#include "tree_builder.h"

namespace torv::html5 {

QuirksMode quirksModeOf(const DoctypeToken &doctype);

} // namespace torv::html5
