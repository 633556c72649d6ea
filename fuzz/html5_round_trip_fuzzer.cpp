// The HTML standard's tree written out by its serialization algorithm and parsed again gives the
// same tree, as a document or as a fragment, scripting off or on. The trees for which the
// standard's own rules read the markup back differently are left out; round_trip.h lists them
// and why. Every other difference aborts with both trees and the markup.
//
// Input: a parameter byte (bit 0 scripting; bits 1-4 a context, 0 for a document), then markup.
// The contexts are those whose tokenizer starts in the data state or reads escapes (title,
// textarea): a fragment parsed in a raw text context is one of the exclusions.
#include "fuzz_support.h"
#include "round_trip.h"

#include <torv/html5.h>

namespace {

constexpr torv_fuzz::Html5Context kContexts[] = {
    {"body", DOM_NAMESPACE_HTML},   {"td", DOM_NAMESPACE_HTML},
    {"tr", DOM_NAMESPACE_HTML},     {"table", DOM_NAMESPACE_HTML},
    {"select", DOM_NAMESPACE_HTML}, {"template", DOM_NAMESPACE_HTML},
    {"title", DOM_NAMESPACE_HTML},  {"textarea", DOM_NAMESPACE_HTML},
    {"html", DOM_NAMESPACE_HTML},   {"colgroup", DOM_NAMESPACE_HTML},
    {"svg", DOM_NAMESPACE_SVG},     {"foreignObject", DOM_NAMESPACE_SVG},
    {"math", DOM_NAMESPACE_MATHML}, {"annotation-xml", DOM_NAMESPACE_MATHML},
    {"ul", DOM_NAMESPACE_HTML},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t parameters = data[0];
    torv_test::ParseSetup setup;
    setup.scripting = (parameters & 1) != 0;
    if (const torv_fuzz::Html5Context *context = torv_fuzz::html5ContextOf(parameters, kContexts)) {
        setup.contextName = context->name;
        setup.contextNamespace = context->ns;
    }
    const torv_test::RoundTrip result = torv_test::roundTrip(
        std::string_view(reinterpret_cast<const char *>(data + 1), size - 1), setup);
    FUZZ_CHECK(result.outcome != torv_test::RoundTrip::Outcome::kOutOfMemory);
    if (result.outcome == torv_test::RoundTrip::Outcome::kDifferent) {
        std::fprintf(stderr,
                     "the tree read back from its markup differs\nmarkup:\n%s\nfirst:\n%s"
                     "second:\n%s",
                     result.markup.c_str(), result.first.c_str(), result.second.c_str());
        std::abort();
    }
    return 0;
}
