// A selector as a plain tree of parts, its text, and a matcher that follows the definitions
// word for word: every combinator tries every candidate, :has() tries every element of the
// tree. Slow on purpose and written apart from the library, to check it against.
#pragma once

#include <cstdint>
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

// The work the matcher may do before it gives up: a step for each simple test, each node a walk
// passes and each byte of a value read. Its time is exponential in the length of a chain and
// polynomial in the tree, so callers that meet any input bound it; once the steps are spent, its
// answers mean nothing.
class Budget {
  public:
    explicit Budget(uint64_t steps) : left_(steps) {}

    // Takes steps; false when fewer were left.
    bool take(uint64_t steps = 1) {
        if (left_ < steps) {
            left_ = 0;
            exhausted_ = true;
            return false;
        }
        left_ -= steps;
        return true;
    }
    // Whether a step was wanted after the last one: the answers since mean nothing.
    bool exhausted() const { return exhausted_; }

  private:
    uint64_t left_;
    bool exhausted_ = false;
};

// Whether the element matches; scope is what :scope stands for (null: a root).
bool matches(const SelectorList &list, const DomNodeRecord *element, const DomNodeRecord *scope);
// The same within a budget, which the call spends from.
bool matches(const SelectorList &list, const DomNodeRecord *element, const DomNodeRecord *scope,
             Budget &budget);

} // namespace brute
