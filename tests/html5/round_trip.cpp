// The round trip of a standard tree through its markup, and the trees it leaves out.
#include "round_trip.h"

#include "document_order.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <torv/html5.h>
#include <utility>
#include <vector>

namespace torv_test {
namespace {

std::string treeLines(const DomNodeRecord *root);

bool isHtml(const DomNodeRecord *node, const char *name) {
    return node->nodeType == DOM_NODE_TYPE_ELEMENT && node->nodeNamespace == DOM_NAMESPACE_HTML &&
           strcmp(node->nodeName, name) == 0;
}

bool isAnyHtml(const DomNodeRecord *node, std::initializer_list<const char *> names) {
    return std::any_of(names.begin(), names.end(),
                       [node](const char *name) { return isHtml(node, name); });
}

TorvHtml5Parser *newParser(const ParseSetup &setup) {
    const uint32_t options = setup.scripting ? TORV_HTML5_SCRIPTING : 0;
    return setup.contextName == nullptr
               ? torvHtml5ParserNew(options)
               : torvHtml5ParserNewFragment(setup.contextName, setup.contextNamespace, options);
}

// Owns a parser; the tree is its document.
struct Parsed {
    explicit Parsed(const ParseSetup &setup) : parser(newParser(setup)) {}
    ~Parsed() { torvHtml5ParserDestroy(parser); }
    Parsed(const Parsed &) = delete;
    Parsed &operator=(const Parsed &) = delete;

    bool parse(std::string_view input) {
        return parser != nullptr &&
               torvHtml5ParserParseString(parser, input.data(), input.size()) == 1;
    }
    DomNodeRecord *tree() const { return torvHtml5ParserGetDocument(parser); }

    TorvHtml5Parser *parser;
};

bool readsItsTextRaw(const DomNodeRecord *element, bool scripting) {
    return isAnyHtml(element, {"script", "style", "xmp", "iframe", "noembed", "noframes"}) ||
           (scripting && isHtml(element, "noscript"));
}

// Whether the tokenizer reads a fragment in this context as raw text or script data.
bool contextReadsRaw(const ParseSetup &setup) {
    if (setup.contextName == nullptr || setup.contextNamespace != DOM_NAMESPACE_HTML) {
        return false;
    }
    for (const char *name :
         {"style", "xmp", "iframe", "noembed", "noframes", "script", "plaintext"}) {
        if (strcmp(setup.contextName, name) == 0) {
            return true;
        }
    }
    return setup.scripting && strcmp(setup.contextName, "noscript") == 0;
}

// Whether "<name>text</name>" reads back as that element holding exactly that text.
bool rawTextReadsBack(const DomNodeRecord *element, bool scripting) {
    const DomNodeRecord *text = element->firstChild;
    if (text != nullptr && (text->nodeType != DOM_NODE_TYPE_TEXT || text->nextSibling != nullptr)) {
        return false;
    }
    const std::string value = text != nullptr ? text->nodeValue : "";
    const std::string name = element->nodeName;
    ParseSetup body;
    body.contextName = "body";
    body.contextNamespace = DOM_NAMESPACE_HTML;
    body.scripting = scripting;
    Parsed again(body);
    if (!again.parse("<" + name + ">" + value + "</" + name + ">")) {
        return true; // memory ran short: the comparison decides
    }
    const DomNodeRecord *read = again.tree()->firstChild;
    if (read == nullptr || read->nextSibling != nullptr || !isHtml(read, name.c_str())) {
        return false;
    }
    const DomNodeRecord *readText = read->firstChild;
    return readText == nullptr ? value.empty()
                               : readText->nextSibling == nullptr && readText->nodeValue == value;
}

// The node the parser had as the element's parent when it read the element's start tag: its
// parent, through a template's contents to the template; null at the top.
const DomNodeRecord *openParent(const DomNodeRecord *node) {
    const DomNodeRecord *parent = node->parentNode;
    if (parent != nullptr && parent->nodeType == DOM_NODE_TYPE_DOCUMENT_FRAGMENT) {
        parent = parent->parentNode;
    }
    return parent != nullptr && parent->nodeType == DOM_NODE_TYPE_ELEMENT ? parent : nullptr;
}

bool isForeign(const DomNodeRecord *node, std::initializer_list<const char *> names, uint8_t ns) {
    return node->nodeNamespace == ns &&
           std::any_of(names.begin(), names.end(),
                       [node](const char *name) { return strcmp(node->nodeName, name) == 0; });
}

bool bordersScope(const DomNodeRecord *node, bool buttonScope) {
    return isAnyHtml(node, {"applet", "caption", "html", "table", "td", "th", "marquee", "object",
                            "template"}) ||
           (buttonScope && isHtml(node, "button")) ||
           isForeign(node, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"},
                     DOM_NAMESPACE_MATHML) ||
           isForeign(node, {"foreignObject", "desc", "title"}, DOM_NAMESPACE_SVG);
}

// Whether the stack of open elements above element, its open parents, has an element of this
// name in scope (the button scope when buttonScope).
bool openInScope(const DomNodeRecord *element, const char *name, bool buttonScope = false) {
    for (const DomNodeRecord *up = openParent(element); up != nullptr; up = openParent(up)) {
        if (isHtml(up, name)) {
            return true;
        }
        if (bordersScope(up, buttonScope)) {
            return false;
        }
    }
    return false;
}

bool isSpecial(const DomNodeRecord *node) {
    return bordersScope(node, true) ||
           isAnyHtml(
               node,
               {"address",    "area",     "article", "aside",  "base",   "basefont",  "bgsound",
                "blockquote", "body",     "br",      "center", "col",    "colgroup",  "dd",
                "details",    "dir",      "div",     "dl",     "dt",     "embed",     "fieldset",
                "figcaption", "figure",   "footer",  "form",   "frame",  "frameset",  "h1",
                "h2",         "h3",       "h4",      "h5",     "h6",     "head",      "header",
                "hgroup",     "hr",       "iframe",  "img",    "input",  "keygen",    "li",
                "link",       "listing",  "main",    "menu",   "meta",   "nav",       "noembed",
                "noframes",   "noscript", "ol",      "p",      "param",  "plaintext", "pre",
                "script",     "search",   "section", "select", "source", "style",     "summary",
                "tbody",      "textarea", "tfoot",   "thead",  "title",  "tr",        "track",
                "ul",         "wbr",      "xmp"});
}

// The walk of an li, dd or dt start tag up the stack: whether it meets one of names before a
// special element other than address, div and p.
bool closesListItem(const DomNodeRecord *element, std::initializer_list<const char *> names) {
    for (const DomNodeRecord *up = openParent(element); up != nullptr; up = openParent(up)) {
        if (isAnyHtml(up, names)) {
            return true;
        }
        if (isSpecial(up) && !isAnyHtml(up, {"address", "div", "p"})) {
            return false;
        }
    }
    return false;
}

bool formatsAnchor(const DomNodeRecord *element) {
    for (const DomNodeRecord *up = openParent(element); up != nullptr; up = openParent(up)) {
        if (isHtml(up, "a")) {
            return true;
        }
        if (isAnyHtml(up, {"applet", "object", "marquee", "td", "th", "caption", "template"})) {
            return false; // a marker in the list of active formatting elements
        }
    }
    return false;
}

// Whether "generate implied end tags" (but for the element named except, if any) pops the
// element's open parent.
bool parentEndsImplied(const DomNodeRecord *element, const char *except = "") {
    const DomNodeRecord *parent = openParent(element);
    return parent != nullptr && !isHtml(parent, except) &&
           isAnyHtml(parent,
                     {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc"});
}

// Whether the element's start tag, read with its open parents as the stack of open elements,
// closes one of them or is ignored ("in body"): foster parenting and the adoption agency can nest
// elements so, and their markup then reads back as siblings.
bool startTagClosesParent(const DomNodeRecord *element, bool quirks) {
    const bool inSelect = openInScope(element, "select");
    if ((isAnyHtml(element,
                   {"address", "article", "aside",   "blockquote", "center",   "details",
                    "dialog",  "dir",     "div",     "dl",         "fieldset", "figcaption",
                    "figure",  "footer",  "header",  "hgroup",     "main",     "menu",
                    "nav",     "ol",      "p",       "search",     "section",  "summary",
                    "ul",      "h1",      "h2",      "h3",         "h4",       "h5",
                    "h6",      "pre",     "listing", "form",       "li",       "dd",
                    "dt",      "hr",      "xmp"}) ||
         (!quirks && isHtml(element, "table"))) &&
        openInScope(element, "p", true)) {
        return true;
    }
    const DomNodeRecord *parent = openParent(element);
    if (isHtml(element, "form")) {
        for (const DomNodeRecord *up = parent; up != nullptr && !isHtml(up, "template");
             up = openParent(up)) {
            if (isHtml(up, "form")) {
                return true; // ignored while a form is open
            }
        }
    }
    if ((isHtml(element, "li") && closesListItem(element, {"li"})) ||
        (isAnyHtml(element, {"dd", "dt"}) && closesListItem(element, {"dd", "dt"}))) {
        return true;
    }
    const bool isHeading = isAnyHtml(element, {"h1", "h2", "h3", "h4", "h5", "h6"});
    if (isHeading && parent != nullptr && isAnyHtml(parent, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
        return true;
    }
    if ((isHtml(element, "a") && formatsAnchor(element)) ||
        (isHtml(element, "nobr") && openInScope(element, "nobr")) ||
        (isHtml(element, "button") && openInScope(element, "button")) ||
        (isAnyHtml(element, {"select", "input"}) && inSelect)) {
        return true;
    }
    if (isAnyHtml(element, {"option", "optgroup"})) {
        return inSelect ? parentEndsImplied(element, isHtml(element, "option") ? "optgroup" : "")
                        : parent != nullptr && isHtml(parent, "option");
    }
    if (isHtml(element, "hr") && inSelect && parentEndsImplied(element)) {
        return true;
    }
    if (isAnyHtml(element, {"rb", "rtc", "rp", "rt"}) && openInScope(element, "ruby")) {
        return parentEndsImplied(element, isAnyHtml(element, {"rb", "rtc"}) ? "" : "rtc");
    }
    return false;
}

bool isHtmlIntegrationPoint(const DomNodeRecord *node) {
    if (isForeign(node, {"foreignObject", "desc", "title"}, DOM_NAMESPACE_SVG)) {
        return true;
    }
    if (!isForeign(node, {"annotation-xml"}, DOM_NAMESPACE_MATHML)) {
        return false;
    }
    for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
        if (strcmp(a->nodeName, "encoding") == 0 &&
            (strcasecmp(a->nodeValue, "text/html") == 0 ||
             strcasecmp(a->nodeValue, "application/xhtml+xml") == 0)) {
            return true;
        }
    }
    return false;
}

// An element of another namespace than its foreign parent (no HTML integration point), or at the
// top of a fragment in a foreign context: foster parenting can put an element there that the
// parent reads differently. Whether its start tag, read in that parent, makes an element of
// another namespace: an HTML name that does not leave foreign content takes the parent's (below
// mi, mo, mn, ms and mtext, mglyph and malignmark do), and so does svg below math.
bool readsBackInAnotherNamespace(const DomNodeRecord *element, const ParseSetup &setup) {
    const DomNodeRecord *parent = openParent(element);
    ParseSetup inParent = setup;
    if (parent != nullptr) {
        if (parent->nodeNamespace == DOM_NAMESPACE_HTML || isHtmlIntegrationPoint(parent) ||
            parent->nodeNamespace == element->nodeNamespace) {
            return false;
        }
        inParent.contextName = parent->nodeName;
        inParent.contextNamespace = parent->nodeNamespace;
    } else if (setup.contextName == nullptr || setup.contextNamespace == DOM_NAMESPACE_HTML ||
               setup.contextNamespace == element->nodeNamespace) {
        return false;
    }
    // The names decide (font leaves foreign content by its attributes), not the values; names
    // that markup could not write plainly ("=", quotes) decide nothing.
    std::string startTag = "<" + std::string(element->nodeName);
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        if (strspn(a->nodeName, "abcdefghijklmnopqrstuvwxyz0123456789-:") == strlen(a->nodeName)) {
            startTag += " " + std::string(a->nodeName);
        }
    }
    Parsed again(inParent);
    if (!again.parse(startTag + ">")) {
        return false; // memory ran short: the comparison decides
    }
    const DomNodeRecord *read = again.tree()->firstChild;
    return read != nullptr && read->nodeType == DOM_NODE_TYPE_ELEMENT &&
           read->nodeNamespace != element->nodeNamespace;
}

// Whether root or a node below it meets the test.
template <typename Test>
bool anyBelow(const DomNodeRecord *root, Test &&test) {
    return firstInDocumentOrder(root, test) != nullptr;
}

bool hasAttribute(const DomNodeRecord *element, const char *name) {
    for (const DomNodeRecord *a = element->attributes; a != nullptr; a = a->nextSibling) {
        if (strcmp(a->nodeName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The parser copies the contents of the option its select shows (the last with a selected
// attribute, else the first) into a selectedcontent element as that option closes, and does so
// again for the written markup: only that copy reads back the same.
bool holdsTheShownOption(const DomNodeRecord *selectedContent) {
    const DomNodeRecord *select = selectedContent->parentNode;
    while (select != nullptr && !isHtml(select, "select")) {
        select = select->parentNode;
    }
    if (select == nullptr) {
        return true;
    }
    const DomNodeRecord *first = nullptr;
    const DomNodeRecord *lastSelected = nullptr;
    anyBelow(select, [&](const DomNodeRecord *node) {
        if (isHtml(node, "option")) {
            first = first != nullptr ? first : node;
            lastSelected = hasAttribute(node, "selected") ? node : lastSelected;
        }
        return false;
    });
    const DomNodeRecord *shown = lastSelected != nullptr ? lastSelected : first;
    return treeLines(selectedContent) == (shown != nullptr ? treeLines(shown) : "");
}

// Whether an element other than noframes follows a frameset in the html element: reconstructing
// the active formatting elements after the frameset's end puts one there, and the modes after a
// frameset ignore its start tag.
bool followsFrameset(const DomNodeRecord *element) {
    if (isHtml(element, "noframes") || element->parentNode == nullptr ||
        !isHtml(element->parentNode, "html")) {
        return false;
    }
    for (const DomNodeRecord *before = element->previousSibling; before != nullptr;
         before = before->previousSibling) {
        if (isHtml(before, "frameset")) {
            return true;
        }
    }
    return false;
}

// Why the node's markup reads back differently, or null.
const char *exclusionOf(const DomNodeRecord *node, const ParseSetup &setup, bool quirks) {
    const bool scripting = setup.scripting;
    if (node->nodeType == DOM_NODE_TYPE_TEXT && strchr(node->nodeValue, '\r') != nullptr) {
        return "a text holding a carriage return";
    }
    if (node->nodeType != DOM_NODE_TYPE_ELEMENT) {
        return nullptr;
    }
    for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
        if (strchr(a->nodeValue, '\r') != nullptr) {
            return "an attribute value holding a carriage return";
        }
    }
    if (readsBackInAnotherNamespace(node, setup)) {
        return "an element below a foreign element that reads its start tag in another namespace";
    }
    if (node->nodeNamespace != DOM_NAMESPACE_HTML) {
        return nullptr;
    }
    if (isHtml(node, "selectedcontent") && !holdsTheShownOption(node)) {
        return "a selectedcontent element that holds no copy of the option its select shows";
    }
    if (isAnyHtml(node, {"pre", "listing", "textarea"}) && node->firstChild != nullptr &&
        node->firstChild->nodeType == DOM_NODE_TYPE_TEXT &&
        node->firstChild->nodeValue[0] == '\n') {
        return "a pre, listing or textarea whose text starts with a line feed";
    }
    if (isHtml(node, "plaintext")) {
        return "a plaintext element";
    }
    if (followsFrameset(node)) {
        return "an element after a frameset";
    }
    if (startTagClosesParent(node, quirks)) {
        return "an element nested where its start tag closes an open element or is ignored";
    }
    if (readsItsTextRaw(node, scripting) && !rawTextReadsBack(node, scripting)) {
        return "a raw text element whose text does not end at its end tag";
    }
    return nullptr;
}

const char *treeExclusion(const DomNodeRecord *root, const ParseSetup &setup) {
    const bool quirks = (root->nodeFlags & DOM_NODE_FLAG_QUIRKS) != 0;
    const char *why = nullptr;
    anyBelow(root, [&](const DomNodeRecord *node) {
        why = exclusionOf(node, setup, quirks);
        return why != nullptr;
    });
    return why;
}

void appendEscaped(std::string &out, const char *text) {
    for (; *text != '\0'; ++text) {
        if (*text == '\n') {
            out += "\\n";
        } else if (*text == '\\') {
            out += "\\\\";
        } else {
            out += *text;
        }
    }
}

void appendNode(std::string &out, const DomNodeRecord *node, size_t depth) {
    out.append(2 * depth, ' ');
    switch (node->nodeType) {
        case DOM_NODE_TYPE_ELEMENT: {
            out += "<" + std::to_string(node->nodeNamespace) + ":" + node->nodeName + ">";
            std::vector<std::string> attributes;
            for (const DomNodeRecord *a = node->attributes; a != nullptr; a = a->nextSibling) {
                std::string attribute = std::to_string(a->nodeNamespace) + ":" + a->nodeName + "=";
                appendEscaped(attribute, a->nodeValue);
                attributes.push_back(std::move(attribute));
            }
            std::sort(attributes.begin(), attributes.end());
            for (const std::string &attribute : attributes) {
                out += " " + attribute;
            }
            break;
        }
        case DOM_NODE_TYPE_TEXT:
            out += '"';
            for (const DomNodeRecord *text = node;
                 text != nullptr && text->nodeType == DOM_NODE_TYPE_TEXT;
                 text = text->nextSibling) {
                appendEscaped(out, text->nodeValue);
            }
            out += '"';
            break;
        case DOM_NODE_TYPE_COMMENT:
            out += "<!--";
            appendEscaped(out, node->nodeValue);
            out += "-->";
            break;
        case DOM_NODE_TYPE_DOCUMENT_TYPE:
            out += "<!DOCTYPE " + std::string(node->nodeName) + ">";
            break;
        default:
            out += "#" + std::to_string(node->nodeType);
            break;
    }
    out += '\n';
}

// One line per node below root, adjacent texts as one, a DOCTYPE by its name alone.
std::string treeLines(const DomNodeRecord *root) {
    std::string out;
    size_t depth = 0;
    const DomNodeRecord *node = root->firstChild;
    while (node != nullptr) {
        appendNode(out, node, depth);
        while (node->nodeType == DOM_NODE_TYPE_TEXT && node->nextSibling != nullptr &&
               node->nextSibling->nodeType == DOM_NODE_TYPE_TEXT) {
            node = node->nextSibling;
        }
        if (node->firstChild != nullptr) {
            depth += 1;
            node = node->firstChild;
            continue;
        }
        while (node != root && node->nextSibling == nullptr) {
            node = node->parentNode;
            depth -= 1;
        }
        node = node == root ? nullptr : node->nextSibling;
    }
    return out;
}

constexpr uint8_t kModeFlags = DOM_NODE_FLAG_QUIRKS | DOM_NODE_FLAG_LIMITED_QUIRKS;

} // namespace

RoundTrip roundTrip(std::string_view input, const ParseSetup &setup) {
    RoundTrip result;
    Parsed first(setup);
    char *markup = nullptr;
    const int32_t length =
        first.parse(input) ? domNodeSerializeToString(first.tree(), &markup) : -1;
    if (markup == nullptr || length < 0) {
        std::free(markup);
        result.outcome = RoundTrip::Outcome::kOutOfMemory;
        return result;
    }
    result.markup.assign(markup, static_cast<size_t>(length));
    std::free(markup);
    Parsed second(setup);
    if (!second.parse(result.markup)) {
        result.outcome = RoundTrip::Outcome::kOutOfMemory;
        return result;
    }
    result.first = treeLines(first.tree());
    result.second = treeLines(second.tree());
    const char *why = contextReadsRaw(setup) ? "a fragment in a context read as raw text"
                                             : treeExclusion(first.tree(), setup);
    if (why == nullptr && result.first != result.second &&
        (first.tree()->nodeFlags & kModeFlags) != (second.tree()->nodeFlags & kModeFlags)) {
        why = "a DOCTYPE whose identifiers or errors set the document's mode";
    }
    if (why != nullptr) {
        result.outcome = RoundTrip::Outcome::kExcluded;
        result.exclusion = why;
    } else if (result.first != result.second) {
        result.outcome = RoundTrip::Outcome::kDifferent;
    }
    return result;
}

} // namespace torv_test
