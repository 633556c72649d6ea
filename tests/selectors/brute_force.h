// A selector as a plain tree of parts, its text, and a matcher that follows the definitions
// word for word: every combinator tries every candidate, :has() tries every element of the
// tree. Slow on purpose and written apart from the library, to check it against.
#pragma once

#include <memory>
#include <string>
#include <torv/dom.h>
#include <vector>

namespace brute {

enum class Combinator { descendant, child, adjacent, sibling };

struct SelectorList;

struct Simple {
    enum Kind {
        type,
        universal,
        id,
        className,
        attributeExists,
        attribute,
        root,
        empty,
        firstChild,
        lastChild,
        onlyChild,
        firstOfType,
        lastOfType,
        onlyOfType,
        nthChild,
        nthLastChild,
        nthOfType,
        nthLastOfType,
        is,
        where,
        notList,
        has,
        scope,
        lang,
    };
    Kind kind = universal;
    std::string name;  // type, attribute name
    std::string value; // id, class, attribute value, language range
    char op = '=';     // one of = ~ | ^ $ *
    char flag = 0;     // 0, 'i' or 's'
    int a = 0;
    int b = 0;
    std::shared_ptr<SelectorList> list; // is, where, not, has, nth "of S"
};

struct Compound {
    std::vector<Simple> simples;
};

struct Complex {
    Combinator leading = Combinator::descendant; // relative selectors (in :has) only
    std::vector<Compound> compounds;
    std::vector<Combinator> combinators; // combinators[i] joins compounds[i] and compounds[i + 1]
};

struct SelectorList {
    bool relative = false;
    std::vector<Complex> complexes;
};

std::string textOf(const SelectorList &list);

// Whether the element matches; scope is what :scope stands for (null: a root).
bool matches(const SelectorList &list, const DomNodeRecord *element, const DomNodeRecord *scope);

} // namespace brute
