// The adjustment tables, sorted by their lowercase names for a binary search.
#include "foreign_adjustments.h"

#include <algorithm>
#include <iterator>
#include <torv/dom.h>

namespace torv::html5 {
namespace {

// Restores the mixed-case names SVG and MathML use from lowercase ones, and tells which attributes
// belong to a namespace. The two SVG functions share one path: a bitmap of name lengths, worked
// out at compile time, rejects a name cheaply, and a binary search settles the rest. The MathML
// and namespace functions compare strings directly. Nothing here allocates or changes state: a
// returned view points either into these constant tables or at the caller's own characters, so the
// caller's buffer must outlive it.
struct Adjusted {
    std::string_view lower;
    std::string_view adjusted;
};

// A new row has to go in its sorted place. Nothing checks the order at compile time, and a
// misplaced row could make the search miss names that are in the table.
constexpr Adjusted kSvgTagNames[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

constexpr Adjusted kSvgAttributeNames[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// For each first letter, the lengths of the table's names that start with it, as bits: most
// names are in no table, and most of those are ruled out by one bit.
struct LengthsByLetter {
    // Indexed by letter, 'a' being 0. Bit n is set when some name with that first letter is n
    // characters long. In the attribute table "viewbox" (7) and "viewtarget" (10) give bits[21]
    // the value 128 + 1024 = 1152.
    uint64_t bits[26];
};

template <size_t N>
constexpr LengthsByLetter lengthsOf(const Adjusted (&table)[N]) {
    LengthsByLetter lengths{};
    for (const Adjusted &entry : table) {
        // Each lowercase name must start with a letter from a to z and be shorter than 64
        // characters. The results below are constexpr, so a row that breaks this fails to compile
        // instead of indexing or shifting out of range.
        lengths.bits[entry.lower[0] - 'a'] |= uint64_t{1} << entry.lower.size();
    }
    return lengths;
}

// Each bitmap must be built from the same table it is later passed with, or lookUp would reject
// names that the table holds.
constexpr LengthsByLetter kSvgTagLengths = lengthsOf(kSvgTagNames);
constexpr LengthsByLetter kSvgAttributeLengths = lengthsOf(kSvgAttributeNames);

template <size_t N>
std::string_view lookUp(const Adjusted (&table)[N], const LengthsByLetter &lengths,
                        std::string_view name) {
    // The size and letter tests come first because they keep the shift below 64 and the index
    // within 26 entries. The attribute "fill" stops here: the only f name, "filterunits", sets bit
    // 11, and bit 4 is clear.
    if (name.empty() || name.size() >= 64 || name[0] < 'a' || name[0] > 'z' ||
        ((lengths.bits[name[0] - 'a'] >> name.size()) & 1) == 0) {
        return name;
    }
    // A set bit only means that some name has this letter and length. The tag "fefuncx" gets this
    // far because "feblend" also has 7 letters, and the search then lands on "fegaussianblur".
    const Adjusted *found = std::lower_bound(
        std::begin(table), std::end(table), name,
        [](const Adjusted &entry, std::string_view key) { return entry.lower < key; });
    // The end test guards the dereference, since a name sorting after the last row finds no entry.
    // A name that isn't matched exactly comes back unchanged.
    return found != std::end(table) && found->lower == name ? found->adjusted : name;
}

} // namespace

std::string_view adjustSvgTagName(std::string_view name) {
    return lookUp(kSvgTagNames, kSvgTagLengths, name);
}

std::string_view adjustSvgAttributeName(std::string_view name) {
    return lookUp(kSvgAttributeNames, kSvgAttributeLengths, name);
}

// One name doesn't need a table. The match is exact, so a name already holding capitals passes
// through as it is.
std::string_view adjustMathmlAttributeName(std::string_view name) {
    return name == "definitionurl" ? std::string_view("definitionURL") : name;
}

uint8_t foreignAttributeNamespace(std::string_view name) {
    // The size test requires at least one character after the prefix, so a bare "xlink:" falls
    // through to the end and gets no namespace.
    if (name.size() > 6 && name.substr(0, 6) == "xlink:") {
        const std::string_view local = name.substr(6);
        if (local == "actuate" || local == "arcrole" || local == "href" || local == "role" ||
            local == "show" || local == "title" || local == "type") {
            return DOM_NAMESPACE_XLINK;
        }
        // The prefix alone isn't enough: "xlink:href" is namespaced, but "xlink:other" is an
        // ordinary attribute whose name happens to contain a colon.
        return DOM_NAMESPACE_NONE;
    }
    // These are whole names, not prefixes, so "xml:base" and "xmlns:other" both end up with
    // DOM_NAMESPACE_NONE.
    if (name == "xml:lang" || name == "xml:space") {
        return DOM_NAMESPACE_XML;
    }
    if (name == "xmlns" || name == "xmlns:xlink") {
        return DOM_NAMESPACE_XMLNS;
    }
    return DOM_NAMESPACE_NONE;
}

} // namespace torv::html5
