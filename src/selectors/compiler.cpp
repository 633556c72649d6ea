// A recursive-descent reader of selector lists. Every construct collects its parts in local
// arrays and appends them to the program only when it is complete, so each compound's tests,
// each complex selector's compounds and each list's selectors lie side by side. Recursion
// follows only the nesting of :is() and its kin, which is bounded.
#include "compiler.h"

#include "an_plus_b.h"
#include "css_lexer.h"
#include "pseudo_names.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace torv::selectors {

namespace {

// Where a selector list stands, which decides what it may hold and what ends it.
enum class Place {
    top,      // the whole text: ends at the end
    nested,   // inside :is() :where() :not() or "of": ends at ")", no pseudo-elements
    relative, // inside :has(): each selector may start with a combinator
};

// How much of a name goes into a message.
constexpr int kShownNameBytes = 40;

// Setting bit 0x20 turns "A" (0x41) into "a" (0x61). Other bytes, those of UTF-8 characters
// included, stay as they are, so lowering never changes a length.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// Reads one selector text into one Program. The parse methods share the cursor and scratch_, and
// each returns false once something failed, with the error recorded, so a caller only has to
// return false too. What is nested is appended to the program before what holds it.
class Compiler {
  public:
    Compiler(const char *text, size_t length, uint32_t options, Program &program,
             DomSelectorErrorRecord &error)
        : program_(program), error_(error) {
        cursor_.text = text;
        cursor_.length = length;
        program_.xml = (options & DOM_SELECTOR_XML) != 0;
    }

    bool run() {
        if (!skipBlanks()) {
            return false;
        }
        if (cursor_.atEnd()) {
            return fail(0, "empty selector");
        }
        uint32_t root;
        if (!parseList(Place::top, nullptr, root)) {
            return false;
        }
        if (!cursor_.atEnd()) {
            return unexpected(cursor_.at);
        }
        // An inner list is pushed before the list around it, so the root is the last list and not
        // the first: for ":is(a)" the inner list is 0 and the root is 1.
        program_.root = root;
        return noteRootNames();
    }

  private:
    // A few names are compared in full by a selection; more only by their first letter.
    static constexpr uint32_t kComparedNames = 8;

    // Collects the names the elements of a list must have: the last compound of each selector
    // names one itself, or through an :is() or :where() whose selectors all do. False when a
    // selector leaves the name open (names then holds some of them) or memory ran short.
    bool collectNames(uint32_t listIndex, Growable<Span> &names, bool &enough) {
        const List &list = program_.lists[listIndex];
        for (uint32_t i = 0; i < list.complexCount; ++i) {
            const Complex &complex = program_.complexes[list.firstComplex + i];
            // A selector that matches nothing asks for no name, and it does not leave the name
            // open for the others either.
            if (complex.matchesNothing) {
                continue;
            }
            // The last compound is the one the selected element itself must pass: "div p, ul > li"
            // gives "p" and "li". A complex selector has at least one compound, so the index is
            // valid.
            const Compound &last =
                program_.compounds[complex.firstCompound + complex.compoundCount - 1];
            bool named = false;
            // One name is enough, as an element must pass all tests of the compound. Tests lie in
            // order of cost, so a type test comes before an :is(): "a:is(b)" gives "a" alone.
            for (uint32_t t = 0; t < last.testCount && !named && enough; ++t) {
                const Test &test = program_.tests[last.firstTest + t];
                if (test.kind == TestKind::type) {
                    named = true;
                    enough = names.push(test.name);
                } else if (test.kind == TestKind::is) {
                    const size_t before = names.size();
                    named = collectNames(test.list, names, enough);
                    if (!named) {
                        // Drops what an :is() with an open selector had collected. ":is(b, .c)"
                        // gives "b" before ".c" turns out to be open, and that "b" is not required
                        // of the element.
                        names.truncate(before);
                    }
                }
            }
            if (!named || !enough) {
                return false;
            }
        }
        return true;
    }

    bool noteRootNames() {
        Growable<Span> names;
        bool enough = true;
        const bool named = collectNames(program_.root, names, enough);
        // collectNames returns false for an open name and for lack of memory alike, so enough has
        // to be looked at before named.
        if (!enough) {
            return noMemory();
        }
        // An open name is no error: the program is complete and merely goes without the name
        // filter.
        if (!named) {
            return true;
        }
        program_.byFirstLetter = true;
        for (size_t i = 0; i < names.size(); ++i) {
            // The set has one bit for each byte value: "p" is 112, so it is bit 0 of byte 14. The
            // names are the lower-case spellings, so only lower-case letters get in.
            const auto letter = static_cast<unsigned char>(*program_.text(names[i]));
            program_.firstLetters[letter >> 3] |= static_cast<uint8_t>(1U << (letter & 7));
        }
        // With more than eight names rootNames is left alone and only the letters are noted. A
        // name that occurs twice counts twice.
        if (names.size() <= kComparedNames &&
            !program_.rootNames.append(names.data(), names.size())) {
            return noMemory();
        }
        return true;
    }

    // ---- Errors ----------------------------------------------------------------------

    // Records the first error only; always false, so that callers can return it.
    bool fail(size_t offset, const char *format, ...) __attribute__((format(printf, 3, 4))) {
        // Callers may report again while they return from a failure, as parseLanguages does after
        // a failed store. The first report is the one that tells the cause.
        if (failed_) {
            return false;
        }
        failed_ = true;
        // Room left for " at offset " and twenty digits.
        char reason[DOM_SELECTOR_MESSAGE_SIZE - 32];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(reason, sizeof reason, format, arguments);
        va_end(arguments);
        error_.offset = static_cast<int64_t>(offset);
        // " at offset " takes 11 bytes, the digits at most 20 and the terminator one, which makes
        // the 32 that reason leaves free. A long reason is cut, but the offset never is.
        std::snprintf(error_.message, sizeof error_.message, "%s at offset %zu", reason, offset);
        return false;
    }

    // Offset -1 says that no place in the text is to blame. After an earlier error this changes
    // nothing, so callers can use it without knowing why the inner call failed.
    bool noMemory() {
        if (!failed_) {
            failed_ = true;
            error_.offset = -1;
            std::snprintf(error_.message, sizeof error_.message, "out of memory");
        }
        return false;
    }

    // "unexpected 'x'" with the character found (all bytes of a UTF-8 character), or
    // "unexpected end of selector".
    bool unexpected(size_t offset) {
        if (offset >= cursor_.length) {
            return fail(offset, "unexpected end of selector");
        }
        const auto first = static_cast<unsigned char>(cursor_.text[offset]);
        // Control bytes are shown as numbers, so that the message stays on one line.
        if (first < 0x20 || first == 0x7F) {
            return fail(offset, "unexpected byte 0x%02X", first);
        }
        size_t length = 1;
        // Takes in the bytes of the form 10xxxxxx after a lead byte, three at most: for C3 A9 the
        // length becomes 2. A byte below 0xC0 is shown alone.
        while (first >= 0xC0 && length < 4 && offset + length < cursor_.length &&
               (static_cast<unsigned char>(cursor_.text[offset + length]) & 0xC0U) == 0x80U) {
            ++length;
        }
        return fail(offset, "unexpected '%.*s'", static_cast<int>(length), cursor_.text + offset);
    }

    bool skipBlanks(bool *sawBlank = nullptr) {
        // The member hides the function of the same name, so the namespace has to be written out
        // here; the same holds for skipComments and readName.
        if (selectors::skipBlanks(cursor_, sawBlank) != LexStatus::ok) {
            return fail(cursor_.at, "unterminated comment");
        }
        return true;
    }

    bool skipComments() {
        if (selectors::skipComments(cursor_) != LexStatus::ok) {
            return fail(cursor_.at, "unterminated comment");
        }
        return true;
    }

    // Moves past the byte only when it is the wanted one; otherwise the cursor stays where the
    // error is reported.
    bool expect(char wanted) {
        if (cursor_.peek() != static_cast<unsigned char>(wanted)) {
            return unexpected(cursor_.at);
        }
        ++cursor_.at;
        return true;
    }

    // ---- Strings ---------------------------------------------------------------------

    // Reads a name or identifier into scratch_ (replacing what it held).
    bool readName() {
        // The cursor must be at the start of an identifier, which callers check with
        // startsIdentifier. A failure here is therefore reported as lack of memory.
        scratch_.clear();
        return selectors::readName(cursor_, scratch_) || noMemory();
    }

    bool readQuoted(size_t &offset) {
        scratch_.clear();
        // Keeps the place of the opening quote, so that an unterminated string is reported where
        // it starts and not at the end of the text.
        offset = cursor_.at;
        switch (readString(cursor_, scratch_)) {
            case LexStatus::ok:
                return true;
            case LexStatus::unterminated:
                return fail(offset, "unterminated string");
            case LexStatus::noMemory:
                break;
        }
        return noMemory();
    }

    // Reads a quoted string or a name into scratch_, as attribute values and languages are
    // written. found is false, and nothing read, when neither starts at the cursor.
    bool readStringOrName(bool &found) {
        found = true;
        if (cursor_.peek() == '"' || cursor_.peek() == '\'') {
            size_t quote;
            return readQuoted(quote);
        }
        if (startsIdentifier(cursor_)) {
            return readName();
        }
        found = false;
        return true;
    }

    // Copies scratch_ into the pool, in lower case when asked.
    bool store(Span &span, bool lower) {
        const size_t length = scratch_.size();
        const size_t offset = program_.strings.size();
        // Offset, length and terminator must fit the 32 bits of a Span. The first comparison keeps
        // the subtraction in the second from wrapping around.
        if (length > UINT32_MAX - 1 || offset > UINT32_MAX - length - 1 ||
            !program_.strings.reserve(offset + length + 1)) {
            return noMemory();
        }
        for (size_t i = 0; i < length; ++i) {
            program_.strings.push(lower ? lowerAscii(scratch_[i]) : scratch_[i]);
        }
        // The terminator lets the string be used as a C string, and the Span's length leaves it
        // out. For the type name "DIV" the pool gets "div" at 0 and then "DIV" at 4, each with
        // length 3.
        program_.strings.push('\0');
        span = {static_cast<uint32_t>(offset), static_cast<uint32_t>(length)};
        return true;
    }

    void lowerScratch() {
        for (size_t i = 0; i < scratch_.size(); ++i) {
            scratch_[i] = lowerAscii(scratch_[i]);
        }
    }

    // The word has to be in lower case and scratch_ lowered beforehand, since the bytes are
    // compared as they are.
    bool scratchIs(const char *word) const {
        return scratch_.size() == std::strlen(word) &&
               std::memcmp(scratch_.data(), word, scratch_.size()) == 0;
    }

    // A name as messages show it: control bytes (an escape can make them) as "?", so that the
    // message stays one line.
    void sanitizeScratch() {
        // This overwrites the name itself, so it is for names that are about to be reported and
        // not stored any more.
        for (size_t i = 0; i < scratch_.size(); ++i) {
            const auto c = static_cast<unsigned char>(scratch_[i]);
            if (c < 0x20 || c == 0x7F) {
                scratch_[i] = '?';
            }
        }
    }

    // How much of scratch_ a message shows; readies it for showing.
    int shownLength() {
        // Bytes change in place while size and address stay. So the call can stand among the
        // arguments of fail() next to scratch_.data() and shownEllipsis(), although C++ leaves
        // open which is evaluated first.
        sanitizeScratch();
        return scratch_.size() > kShownNameBytes ? kShownNameBytes
                                                 : static_cast<int>(scratch_.size());
    }
    const char *shownEllipsis() const { return scratch_.size() > kShownNameBytes ? "..." : ""; }

    // ---- Lists and complex selectors ---------------------------------------------------

    bool nestingAllowed(size_t offset) {
        // depth_ counts the nested lists that are open, zero at the top. Asking before each
        // descent is what bounds the recursion, and with it the stack.
        if (depth_ >= DOM_SELECTOR_MAX_NESTING) {
            return fail(offset, "nesting deeper than %d levels", DOM_SELECTOR_MAX_NESTING);
        }
        return true;
    }

    // owner: the pseudo-class that holds the list (for messages), null at the top.
    bool parseList(Place place, const char *owner, uint32_t &listIndex) {
        Growable<Complex> complexes;
        for (;;) {
            Complex complex;
            if (!parseComplex(place, owner, complex)) {
                return false;
            }
            if (!complexes.push(complex)) {
                return noMemory();
            }
            // A comma must be followed by another selector: for "a," the next round finds the end
            // of the text and parseCompound reports it.
            if (cursor_.peek() != ',') {
                break;
            }
            ++cursor_.at;
            if (!skipBlanks()) {
                return false;
            }
        }
        // The index is taken only now, because lists inside these selectors have appended their
        // own in the meantime. In ":is(a, b), c" the inner list holds complexes 0 and 1, and the
        // outer one starts at 2 and holds two.
        const List list{static_cast<uint32_t>(program_.complexes.size()),
                        static_cast<uint32_t>(complexes.size())};
        listIndex = static_cast<uint32_t>(program_.lists.size());
        if (!program_.complexes.append(complexes.data(), complexes.size()) ||
            !program_.lists.push(list)) {
            return noMemory();
        }
        return true;
    }

    // Leaves combinator untouched when c is none; parseComplex counts on this for its default
    // leading combinator.
    static bool combinatorAt(unsigned char c, Combinator &combinator) {
        switch (c) {
            case '>':
                combinator = Combinator::child;
                return true;
            case '+':
                combinator = Combinator::adjacent;
                return true;
            case '~':
                combinator = Combinator::sibling;
                return true;
            default:
                return false;
        }
    }

    // Stops at the "," or ")" or end that follows it, blanks skipped.
    bool parseComplex(Place place, const char *owner, Complex &complex) {
        // Only a relative selector can change this, as in ":has(> a)". Elsewhere a combinator at
        // the start reaches parseCompound, which reports it as unexpected.
        complex.leading = Combinator::descendant;
        complex.matchesNothing = false;
        if (place == Place::relative && combinatorAt(cursor_.peek(), complex.leading)) {
            ++cursor_.at;
            if (!skipBlanks()) {
                return false;
            }
        }
        Growable<Compound> compounds;
        Combinator combinator = Combinator::descendant;
        for (;;) {
            bool pseudoElement = false;
            Compound compound;
            if (!parseCompound(place, owner, compound, pseudoElement)) {
                return false;
            }
            // A compound keeps the combinator on its left. In "a > b c" b gets child and c gets
            // descendant; a has nothing to its left and keeps the default.
            compound.combinator = combinator;
            if (!compounds.push(compound)) {
                return noMemory();
            }
            bool sawBlank = false;
            if (!skipBlanks(&sawBlank)) {
                return false;
            }
            const unsigned char next = cursor_.peek();
            // At the top a ")" closes nothing, so it does not end the selector and is reported
            // further down.
            if (cursor_.atEnd() || next == ',' || (next == ')' && place != Place::top)) {
                // A pseudo-element is no element of the tree, so "p::before" is accepted as valid
                // but can select nothing.
                complex.matchesNothing = pseudoElement;
                break;
            }
            if (pseudoElement) {
                return fail(cursor_.at, "nothing may follow a pseudo-element");
            }
            // Blanks may stand around any combinator, so a blank means "descendant" only when no
            // other combinator follows it: "a > b" has one combinator, not two.
            if (combinatorAt(next, combinator)) {
                ++cursor_.at;
                if (!skipBlanks()) {
                    return false;
                }
            } else if (sawBlank) {
                combinator = Combinator::descendant;
            } else {
                // Two compounds cannot touch: in "a*" the "*" starts no further part of the first
                // compound, and nothing joins it to a second.
                return unexpected(cursor_.at);
            }
        }
        // Child and adjacent lead to a single element on the left, while descendant and sibling
        // may have many candidates to walk through. The flag holds up to the first of those: in "a
        // > b + c d" it is true for a, b and c, and false for d.
        bool walkFree = true;
        for (size_t i = 0; i < compounds.size(); ++i) {
            const Combinator joined = compounds[i].combinator;
            walkFree = walkFree &&
                       (i == 0 || joined == Combinator::child || joined == Combinator::adjacent);
            compounds[i].walkFreeLeft = walkFree;
        }
        complex.firstCompound = static_cast<uint32_t>(program_.compounds.size());
        complex.compoundCount = static_cast<uint32_t>(compounds.size());
        // Each compound's walks and, for :has(), the relative selector's own result.
        if (program_.featureCount > UINT32_MAX - complex.compoundCount - 1) {
            return noMemory();
        }
        // Numbers are handed out in runs: a first selector of two compounds takes 0 to 2, and the
        // next one starts at 3. Nested selectors have taken theirs by now, as they were finished
        // earlier.
        complex.feature = program_.featureCount;
        program_.featureCount += complex.compoundCount + 1;
        return program_.compounds.append(compounds.data(), compounds.size()) || noMemory();
    }

    // ---- Compounds -------------------------------------------------------------------

    // How soon a test runs within its compound: cheap and selective ones first.
    static int costOf(TestKind kind) {
        // Costs must stay within 0 to 5, the range parseCompound loops over. A test of a higher
        // cost would be counted in testCount but never copied to the program.
        switch (kind) {
            case TestKind::type:
            case TestKind::never:
                return 0;
            case TestKind::id:
            case TestKind::className:
                return 1;
            case TestKind::attributeExists:
            case TestKind::attributeValue:
            case TestKind::root:
            case TestKind::scope:
            case TestKind::link:
            case TestKind::checked:
            case TestKind::firstChild:
            case TestKind::lastChild:
            case TestKind::onlyChild:
            case TestKind::empty:
                return 2;
            case TestKind::nthChild:
            case TestKind::nthLastChild:
            case TestKind::nthOfType:
            case TestKind::nthLastOfType:
            case TestKind::lang:
            case TestKind::disabled:
            case TestKind::enabled:
                return 3;
            // These run whole selectors against the element, so the simple tests get the chance to
            // rule it out first.
            case TestKind::is:
            case TestKind::notList:
                return 4;
            case TestKind::has:
                return 5;
        }
        return 5;
    }

    bool parseCompound(Place place, const char *owner, Compound &compound, bool &pseudoElement) {
        Growable<Test> tests;
        // Tells that something was read, even if it added no test, as "*" and pseudo-elements do.
        bool any = false;
        bool universal = false; // "*" alone adds no test, but still asks for an element
        if (!parseTypePart(tests, any, universal)) {
            return false;
        }
        for (;;) {
            if (!skipComments()) {
                return false;
            }
            const unsigned char c = cursor_.peek();
            // Any other byte ends the compound. Whether it may stand there is for parseComplex to
            // say.
            if (c != '#' && c != '.' && c != '[' && c != ':') {
                break;
            }
            // "::before:hover" goes on, and "::before.x" is an error.
            if (pseudoElement && !userActionFollows()) {
                return fail(cursor_.at, "nothing may follow a pseudo-element");
            }
            bool ok;
            switch (c) {
                case '#':
                    ok = parseId(tests);
                    break;
                case '.':
                    ok = parseClass(tests);
                    break;
                case '[':
                    ok = parseAttribute(tests);
                    break;
                default:
                    ok = parsePseudo(place, owner, tests, pseudoElement);
                    break;
            }
            if (!ok) {
                return false;
            }
            any = true;
        }
        if (!any) {
            return unexpected(cursor_.at);
        }
        // Read after the parts are parsed, because the lists inside :is() and its kin put their
        // own tests into the program first.
        compound.firstTest = static_cast<uint32_t>(program_.tests.size());
        compound.testCount = static_cast<uint32_t>(tests.size());
        // True in the end only for compounds made of :scope tests and nothing else. "*:scope" does
        // not count, nor does a compound without tests such as "*".
        compound.scopeOnly = tests.size() > 0 && !universal;
        if (!program_.tests.reserve(program_.tests.size() + tests.size())) {
            return noMemory();
        }
        // One pass per cost keeps tests of equal cost in the order written. "a:has(b).x" is stored
        // as a, .x, :has(b), so the costly test runs last. The pushes go unchecked, as the room
        // was reserved above.
        for (int cost = 0; cost <= 5; ++cost) {
            for (size_t i = 0; i < tests.size(); ++i) {
                if (costOf(tests[i].kind) == cost) {
                    program_.tests.push(tests[i]);
                }
            }
        }
        for (size_t i = 0; i < tests.size(); ++i) {
            compound.scopeOnly = compound.scopeOnly && tests[i].kind == TestKind::scope;
        }
        return true;
    }

    // Whether the pseudo-class at the cursor is a user-action state (the only thing that may
    // follow a pseudo-element).
    bool userActionFollows() {
        // A second colon would begin another pseudo-element, which is not allowed after the first.
        if (cursor_.peek() != ':' || cursor_.peek(1) == ':') {
            return false;
        }
        // Looks ahead with a cursor and a name of its own, so that parsePseudo still finds the
        // colon and scratch_ is left alone.
        Cursor ahead = cursor_;
        ++ahead.at;
        if (!startsIdentifier(ahead)) {
            return false;
        }
        Growable<char> name;
        if (!selectors::readName(ahead, name)) {
            return false;
        }
        for (size_t i = 0; i < name.size(); ++i) {
            name[i] = lowerAscii(name[i]);
        }
        return isUserActionPseudoClass(name.data(), name.size()) && ahead.peek() != '(';
    }

    static Test blankTest(TestKind kind) {
        Test test{};
        test.kind = kind;
        // Zero is the index of a real list, so "no list" needs a value of its own.
        test.list = kNoList;
        return test;
    }

    bool pushTest(Growable<Test> &tests, const Test &test) {
        return tests.push(test) || noMemory();
    }

    // After "*|" or "|": the element name or "*".
    bool parseNameAfterNamespace(Growable<Test> &tests, bool &any, bool &universal) {
        if (cursor_.peek() == '*') {
            ++cursor_.at;
            any = true;
            universal = true;
            return true;
        }
        if (!startsIdentifier(cursor_)) {
            return unexpected(cursor_.at);
        }
        return parseTypeName(tests, any);
    }

    bool parseTypeName(Growable<Test> &tests, bool &any) {
        if (!readName()) {
            return false;
        }
        Test test = blankTest(TestKind::type);
        // Both spellings are kept, because names in SVG and MathML count as written:
        // "foreignObject" is stored as "foreignobject" and once more unchanged.
        if (!store(test.name, true) || !store(test.exactName, false)) {
            return false;
        }
        any = true;
        return pushTest(tests, test);
    }

    // A type or universal selector, with or without a namespace prefix.
    bool parseTypePart(Growable<Test> &tests, bool &any, bool &universal) {
        if (cursor_.peek() == '*') {
            ++cursor_.at;
            // A doubled bar is no namespace separator, so in "*||a" the "*" stands alone and the
            // bar is then reported as unexpected.
            if (cursor_.peek() == '|' && cursor_.peek(1) != '|') {
                ++cursor_.at;
                return parseNameAfterNamespace(tests, any, universal);
            }
            any = true;
            universal = true;
            return true;
        }
        if (cursor_.peek() == '|' && cursor_.peek(1) != '|') {
            ++cursor_.at;
            return parseNameAfterNamespace(tests, any, universal);
        }
        // A compound needs no type part: ".a" starts with its class. any stays false, so
        // parseCompound still notices when nothing follows.
        if (!startsIdentifier(cursor_)) {
            return true;
        }
        const size_t start = cursor_.at;
        if (!parseTypeName(tests, any)) {
            return false;
        }
        // The bar shows only after the name was read and pushed as a type, which does no harm
        // because compiling fails. scratch_ still holds the name for the message, since store()
        // only copies it.
        if (cursor_.peek() == '|' && cursor_.peek(1) != '|') {
            return fail(start, "undeclared namespace prefix '%.*s%s'", shownLength(),
                        scratch_.data(), shownEllipsis());
        }
        return true;
    }

    bool parseId(Growable<Test> &tests) {
        const size_t hash = cursor_.at++;
        // "#1a" fails here, as an identifier cannot start with a digit. The message points at the
        // "#".
        if (!startsIdentifier(cursor_)) {
            return fail(hash, "expected a name after '#'");
        }
        Test test = blankTest(TestKind::id);
        // The order matters: readName() fills scratch_ and store() copies it from there. The value
        // keeps its case, because passesIdTest compares bytes.
        return readName() && store(test.value, false) && pushTest(tests, test);
    }

    bool parseClass(Growable<Test> &tests) {
        const size_t dot = cursor_.at++;
        if (!startsIdentifier(cursor_)) {
            return fail(dot, "expected a class name after '.'");
        }
        Test test = blankTest(TestKind::className);
        return readName() && store(test.value, false) && pushTest(tests, test);
    }

    bool parseAttributeOperator(Test &test) {
        const unsigned char c = cursor_.peek();
        if (c == '=') {
            test.op = AttributeOperator::equals;
            ++cursor_.at;
            return true;
        }
        // All operators but "=" are two bytes long and end in "=", so one check serves them all:
        // "[a~b]" fails at the "~".
        if (cursor_.peek(1) != '=') {
            return unexpected(cursor_.at);
        }
        switch (c) {
            case '~':
                test.op = AttributeOperator::includes;
                break;
            case '|':
                test.op = AttributeOperator::dashMatch;
                break;
            case '^':
                test.op = AttributeOperator::prefix;
                break;
            case '$':
                test.op = AttributeOperator::suffix;
                break;
            case '*':
                test.op = AttributeOperator::substring;
                break;
            default:
                return unexpected(cursor_.at);
        }
        cursor_.at += 2;
        return true;
    }

    bool parseAttribute(Growable<Test> &tests) {
        ++cursor_.at;
        if (!skipBlanks()) {
            return false;
        }
        // A bar followed by "=" is the start of an operator and not a prefix, so "[|=x]" is
        // reported for its missing name.
        if (cursor_.peek() == '*' && cursor_.peek(1) == '|') {
            cursor_.at += 2;
        } else if (cursor_.peek() == '|' && cursor_.peek(1) != '=') {
            ++cursor_.at;
        }
        if (!startsIdentifier(cursor_)) {
            return unexpected(cursor_.at);
        }
        const size_t nameStart = cursor_.at;
        Test test = blankTest(TestKind::attributeExists);
        // The spelling as written has to go into the pool before lowerScratch() overwrites it.
        if (!readName() || !store(test.exactName, false)) {
            return false;
        }
        lowerScratch();
        // "[lang|=en]" goes on to its operator, while "[ns|a]" is an error.
        if (cursor_.peek() == '|' && cursor_.peek(1) != '=') {
            return fail(nameStart, "undeclared namespace prefix '%.*s%s'", shownLength(),
                        scratch_.data(), shownEllipsis());
        }
        // Has to be asked while scratch_ holds the lowered name, as the value and the flag replace
        // it later. XML names get no such folding.
        const bool ignoresCase =
            !program_.xml && htmlValueIgnoresCase(scratch_.data(), scratch_.size());
        if (!store(test.name, false) || !skipBlanks()) {
            return false;
        }
        if (cursor_.peek() == ']') {
            ++cursor_.at;
            return pushTest(tests, test);
        }
        test.kind = TestKind::attributeValue;
        if (!parseAttributeOperator(test) || !skipBlanks()) {
            return false;
        }
        const size_t valueStart = cursor_.at;
        bool found;
        if (!readStringOrName(found)) {
            return false;
        }
        if (!found) {
            return fail(valueStart, "attribute value must be a name or a quoted string");
        }
        // The value waits in scratch_ while the flag is read.
        Growable<char> value;
        // The value cannot go into the pool yet: whether it is stored in lower case depends on the
        // flag that may follow.
        if (!value.append(scratch_.data(), scratch_.size())) {
            return noMemory();
        }
        if (!skipBlanks()) {
            return false;
        }
        test.foldCase = ignoresCase;
        test.foldsForHtmlOnly = ignoresCase;
        if (startsIdentifier(cursor_)) {
            const size_t flagStart = cursor_.at;
            if (!readName()) {
                return false;
            }
            lowerScratch();
            test.foldsForHtmlOnly = false; // a flag says how to compare, for every element
            if (scratchIs("i")) {
                test.foldCase = true;
            } else if (scratchIs("s")) {
                test.foldCase = false;
            } else {
                return fail(flagStart, "unknown attribute flag '%.*s%s'", shownLength(),
                            scratch_.data(), shownEllipsis());
            }
            if (!skipBlanks()) {
                return false;
            }
        }
        if (!expect(']')) {
            return false;
        }
        scratch_.clear();
        if (!scratch_.append(value.data(), value.size())) {
            return noMemory();
        }
        // If the name's values ignore case, "A" is stored as "a" plus "A" for foreign elements.
        // With the flag "i" only "a" is stored, and with "s" only "A". compareValue relies on the
        // value being lowered whenever foldCase is set.
        return store(test.value, test.foldCase) &&
               (!test.foldsForHtmlOnly || store(test.exactValue, false)) && pushTest(tests, test);
    }

    // ---- Pseudo-classes and pseudo-elements -----------------------------------------------

    bool parsePseudo(Place place, const char *owner, Growable<Test> &tests, bool &pseudoElement) {
        const size_t colon = cursor_.at++;
        const bool doubleColon = cursor_.peek() == ':';
        if (doubleColon) {
            ++cursor_.at;
        }
        if (!startsIdentifier(cursor_)) {
            return unexpected(cursor_.at);
        }
        if (!readName()) {
            return false;
        }
        lowerScratch();
        const bool functional = cursor_.peek() == '(';
        // A few pseudo-elements may be written with one colon, such as ":before". They take this
        // way too, unless a "(" follows.
        if (doubleColon ||
            (!functional && isSingleColonPseudoElement(scratch_.data(), scratch_.size()))) {
            if (functional || !isPseudoElement(scratch_.data(), scratch_.size())) {
                return fail(colon, "unknown pseudo-element '::%.*s%s'", shownLength(),
                            scratch_.data(), shownEllipsis());
            }
            // owner is null only at the top, so the message always has a name to show.
            if (place != Place::top) {
                return fail(colon, "pseudo-element inside ':%s()'", owner);
            }
            // No test is added; parseComplex turns the flag into matchesNothing once the selector
            // ends.
            pseudoElement = true;
            return true;
        }
        const PseudoClass *pseudo = findPseudoClass(scratch_.data(), scratch_.size());
        if (pseudo == nullptr) {
            return fail(colon, "unknown pseudo-class ':%.*s%s%s'", shownLength(), scratch_.data(),
                        shownEllipsis(), functional ? "()" : "");
        }
        // Catches both mistakes at once: ":root()" has parentheses it must not have, and ":not"
        // lacks the ones it needs. Both messages take the name as their one argument.
        if (functional != (pseudo->argument != PseudoArgument::none)) {
            return fail(colon,
                        functional ? "':%s' takes no argument"
                                   : "':%s()' needs an argument in parentheses",
                        pseudo->name);
        }
        Test test = blankTest(pseudo->kind);
        if (!functional) {
            return parsePlainPseudo(*pseudo, tests, test);
        }
        ++cursor_.at;
        if (!skipBlanks()) {
            return false;
        }
        bool ok = false;
        switch (pseudo->argument) {
            case PseudoArgument::selectors:
                ok = parseNestedList(colon, Place::nested, pseudo->name, test.list);
                break;
            case PseudoArgument::relativeSelectors:
                ok = parseHasArgument(colon, test);
                break;
            case PseudoArgument::nthWithOf:
            case PseudoArgument::nth:
                ok = parseNthArgument(*pseudo, test);
                break;
            case PseudoArgument::languages:
                ok = parseLanguages(test);
                break;
            // Cannot be reached with a "(", as the check above has refused that; ok would stay
            // false.
            case PseudoArgument::none:
                break;
        }
        // The argument readers stop before the ")" and leave it to expect(). The test joins the
        // compound only when the parentheses are closed.
        return ok && skipBlanks() && expect(')') && pushTest(tests, test);
    }

    bool parsePlainPseudo(const PseudoClass &pseudo, Growable<Test> &tests, Test &test) {
        if (test.kind == TestKind::nthOfType || test.kind == TestKind::nthLastOfType) {
            // First and last of type are the rule 0n+1, which only position 1 fulfils.
            test.a = 0;
            test.b = 1;
            // Being the only one of a type means being first from both ends, so a second test that
            // counts from the end joins the one of its own kind. An element must pass both.
            if (std::strcmp(pseudo.name, "only-of-type") == 0) {
                Test last = test;
                last.kind = TestKind::nthLastOfType;
                if (!pushTest(tests, last)) {
                    return false;
                }
            }
        }
        return pushTest(tests, test);
    }

    bool parseNestedList(size_t colon, Place place, const char *owner, uint32_t &list) {
        if (!nestingAllowed(colon)) {
            return false;
        }
        ++depth_;
        const bool ok = parseList(place, owner, list);
        // Taken back on failure as well, so the count matches the lists that are open.
        --depth_;
        return ok;
    }

    bool parseHasArgument(size_t colon, Test &test) {
        // The flag stays up through all lists inside, so ":has(:is(:has(a)))" is refused too. It
        // is lowered afterwards, which lets ":has(a):has(b)" pass.
        if (insideHas_) {
            return fail(colon, "':has()' inside ':has()'");
        }
        insideHas_ = true;
        const bool ok = parseNestedList(colon, Place::relative, "has", test.list);
        insideHas_ = false;
        return ok;
    }

    bool parseNthArgument(const PseudoClass &pseudo, Test &test) {
        const size_t start = cursor_.at;
        AnPlusB rule;
        if (!readAnPlusB(cursor_, rule)) {
            // Reports where the argument starts, although readAnPlusB leaves the cursor at the
            // byte that went wrong.
            return fail(start, "expected An+B, odd or even");
        }
        test.a = rule.a;
        test.b = rule.b;
        // The rule cannot run into a following word, so a word here is a token of its own.
        if (!skipBlanks()) {
            return false;
        }
        if (!startsIdentifier(cursor_)) {
            // Without "of" the test keeps kNoList: ":nth-child(2n+1)" only gets a = 2 and b = 1.
            return true;
        }
        const size_t word = cursor_.at;
        if (!readName()) {
            return false;
        }
        lowerScratch();
        if (!scratchIs("of")) {
            return unexpected(word);
        }
        if (pseudo.argument != PseudoArgument::nthWithOf) {
            return fail(word, "'of' is for ':nth-child()' and ':nth-last-child()' only");
        }
        if (!skipBlanks()) {
            return false;
        }
        if (program_.featureCount == UINT32_MAX) {
            return noMemory();
        }
        // Comes from the same counter as the numbers of the selectors and is taken before the list
        // is read. Starting at 0, ":nth-child(2 of a)" gets 0, its inner selector 1 and 2, and the
        // outer selector starts at 3.
        test.feature = program_.featureCount++;
        return parseNestedList(word, Place::nested, pseudo.name, test.list);
    }

    bool parseLanguages(Test &test) {
        Growable<Span> ranges;
        for (;;) {
            bool found;
            if (!readStringOrName(found)) {
                return false;
            }
            // Every comma needs a range after it, so ":lang(en,)" fails at the ")".
            if (!found) {
                return unexpected(cursor_.at);
            }
            Span range;
            if (!store(range, true) || !ranges.push(range)) {
                return noMemory();
            }
            if (!skipBlanks()) {
                return false;
            }
            if (cursor_.peek() != ',') {
                break;
            }
            ++cursor_.at;
            if (!skipBlanks()) {
                return false;
            }
        }
        // The ranges of one test lie side by side: for ":lang(en, fr)" rangeCount is 2 and
        // firstRange is the place of "en".
        test.firstRange = static_cast<uint32_t>(program_.ranges.size());
        test.rangeCount = static_cast<uint32_t>(ranges.size());
        return program_.ranges.append(ranges.data(), ranges.size()) || noMemory();
    }

    Cursor cursor_;
    Program &program_;
    DomSelectorErrorRecord &error_;
    // Holds the last name or string read. Each read replaces it, so its text must be stored or
    // copied before the next one.
    Growable<char> scratch_;
    int depth_ = 0;
    bool insideHas_ = false;
    // Set by the first error and never cleared, so a Compiler serves for one text only.
    bool failed_ = false;
};

} // namespace

bool compileSelector(const char *text, size_t length, uint32_t options, Program &program,
                     DomSelectorErrorRecord &error) {
    // The values of "no error". Lack of memory leaves -1 as well, so the return value and not the
    // offset tells success. After a failure the program may hold parts that were already complete.
    error.offset = -1;
    error.message[0] = '\0';
    Compiler compiler(text, length, options, program, error);
    return compiler.run();
}

} // namespace torv::selectors
