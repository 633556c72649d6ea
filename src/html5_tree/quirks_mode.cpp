// The DOCTYPE public and system identifiers that select quirks and limited-quirks mode, compared
// without regard to ASCII case as the HTML standard compares them.
#include "quirks_mode.h"

#include "ascii_case.h"

#include <string_view>

namespace torv::html5 {
namespace {

// Maps a doctype token to a rendering mode through an ordered series of tests in which the first
// match wins. Doctypes that are malformed or not named html come first, then public identifiers,
// whole or by prefix, then one system identifier, and last the two families that give limited
// quirks. The order matters because a token can satisfy several tests, and the quirks answers have
// to come before the milder ones. The table entries must be written in lowercase, while their
// order among themselves has no effect.
constexpr std::string_view kQuirksPublicPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

// The length check comes first, so a text shorter than the prefix fails without a comparison. Only
// the leading part is compared, and whatever follows it, such as a language code, is ignored.
bool startsWithLower(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsLowercased(text.substr(0, prefix.size()), prefix);
}

} // namespace

QuirksMode quirksModeOf(const DoctypeToken &doctype) {
    const std::string_view publicId = doctype.hasPublicId ? doctype.publicId : std::string_view();
    const std::string_view systemId = doctype.systemId;
    // The name is compared exactly, unlike the identifiers, so it has to arrive in lowercase to
    // pass.
    if (doctype.forceQuirks || !doctype.hasName || doctype.name != "html") {
        return QuirksMode::kQuirks;
    }
    if (doctype.hasPublicId) {
        // These must match in full. A public identifier of HTML alone selects quirks here, but one
        // that merely begins with those letters does not.
        if (equalsLowercased(publicId, "-//w3o//dtd w3 html strict 3.0//en//") ||
            equalsLowercased(publicId, "-/w3c/dtd html 4.0 transitional/en") ||
            equalsLowercased(publicId, "html")) {
            return QuirksMode::kQuirks;
        }
        // The closing slashes in the prefixes keep versions apart: -//W3C//DTD HTML 4.0
        // Transitional//EN matches an entry, whereas the same identifier with 4.01 does not and
        // goes on to the later tests.
        for (std::string_view prefix : kQuirksPublicPrefixes) {
            if (startsWithLower(publicId, prefix)) {
                return QuirksMode::kQuirks;
            }
        }
    }
    // Tested whatever the public identifier was, so this system identifier gives quirks even next
    // to an XHTML 1.0 Transitional public identifier that would otherwise give limited quirks.
    if (doctype.hasSystemId &&
        equalsLowercased(systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
        return QuirksMode::kQuirks;
    }
    const bool html401 = startsWithLower(publicId, "-//w3c//dtd html 4.01 frameset//") ||
                         startsWithLower(publicId, "-//w3c//dtd html 4.01 transitional//");
    if (doctype.hasPublicId && html401) {
        // For HTML 4.01 Frameset and Transitional the system identifier decides: present, the
        // result is limited quirks; absent, full quirks.
        return doctype.hasSystemId ? QuirksMode::kLimitedQuirks : QuirksMode::kQuirks;
    }
    // The XHTML 1.0 counterparts give limited quirks with or without a system identifier.
    if (doctype.hasPublicId &&
        (startsWithLower(publicId, "-//w3c//dtd xhtml 1.0 frameset//") ||
         startsWithLower(publicId, "-//w3c//dtd xhtml 1.0 transitional//"))) {
        return QuirksMode::kLimitedQuirks;
    }
    // Reached by a plain html doctype with no identifiers, and by public identifiers that matched
    // nothing above, such as -//W3C//DTD HTML 4.01//EN.
    return QuirksMode::kNoQuirks;
}

} // namespace torv::html5
