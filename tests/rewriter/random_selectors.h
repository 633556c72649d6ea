// Random streamable selectors for the tests that compare the stream matcher with the tree
// matcher: compounds of a type (from the names a test's documents use) and simple tests, lists
// in :is(), :not(), :where() and "of S", and all four combinators.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace torvtest {

// The text is built by recursive descent: selector() joins complex selectors with commas,
// complex() joins compounds with combinators, and compound() may nest further complex selectors.
// The same generator state and types give the same sequence of selectors.
class RandomSelectors {
  public:
    // The generator is held by reference, so it must outlive this object, and each draw advances
    // the caller's copy. types must not be empty, since its size becomes a divisor in below().
    RandomSelectors(std::mt19937 &random, std::vector<std::string> types)
        : random_(random), types_(std::move(types)) {}

    std::string selector() {
        std::string text = complex(0);
        // Each round adds another alternative with a chance of one in four, so most selectors have
        // a single part.
        while (below(4) == 0) {
            text += ", " + complex(0);
        }
        return text;
    }

  private:
    // Gives 0 to bound - 1; bound must be positive. The slight bias of the remainder does not
    // matter for picking test cases.
    int below(int bound) { return static_cast<int>(random_() % static_cast<uint32_t>(bound)); }

    std::string compound(int depth) {
        static const char *const kSimple[] = {".a",
                                              ".b",
                                              "#i1",
                                              "[class]",
                                              "[class~=b]",
                                              "[lang|=en]",
                                              "[class^=a]",
                                              ":first-child",
                                              ":nth-child(2n+1)",
                                              ":nth-child(2)",
                                              ":first-of-type",
                                              ":nth-of-type(2)",
                                              ":root",
                                              ":lang(en)",
                                              ":nth-child(-n+2)"};
        // Two compounds in three begin with a type. It is placed ahead of the simple tests because
        // CSS allows a type only at the start of a compound.
        std::string text = below(3) != 0
                               ? types_[static_cast<size_t>(below(static_cast<int>(types_.size())))]
                               : "";
        const int tests = below(3);
        for (int i = 0; i < tests; ++i) {
            text += kSimple[below(static_cast<int>(sizeof(kSimple) / sizeof(kSimple[0])))];
        }
        // Nesting is possible at depths 0 and 1 only. A compound at depth 2 skips both this and
        // the "of S" branch, which ends the recursion.
        if (depth < 2 && below(5) == 0) {
            static const char *const kLists[] = {":not(", ":is(", ":where("};
            text += std::string(kLists[below(3)]) + complex(depth + 1) + ")";
        }
        if (depth < 2 && below(8) == 0) {
            text += ":nth-child(odd of " + complex(depth + 1) + ")";
        }
        // With no type and no test drawn, "*" stands in, because an empty compound would leave a
        // combinator or a list without an operand.
        return text.empty() ? "*" : text;
    }

    std::string complex(int depth) {
        static const char *const kJoins[] = {" ", " > ", " + ", " ~ "};
        std::string text = compound(depth);
        // Adds zero, one or two further compounds, all at the same depth, since joining does not
        // nest.
        const int more = below(3);
        for (int i = 0; i < more; ++i) {
            text += kJoins[below(4)] + compound(depth);
        }
        return text;
    }

    std::mt19937 &random_;
    std::vector<std::string> types_;
};

} // namespace torvtest
