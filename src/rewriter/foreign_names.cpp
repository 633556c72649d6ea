/*
 * Looks lowercased SVG and MathML names up and hands back the spelling that has capitals. The
 * entry points for elements and attributes share one linear search, which takes the table as a
 * parameter, and length checks let short names leave before it. A name without an entry comes back
 * as the caller's own view, so nothing is copied or allocated. There is no mutable state, and the
 * calls need no order.
 */
#include "foreign_names.h"

#include "../html5_tree/ascii_case.h"

#include <cstddef>

namespace torv::rewriter {

namespace {

// Entries carry the spelling that is returned. The search stops at the first match and no two
// entries differ by case alone, so their order matters only for speed. The shortest, feTile, has
// six letters, and svgElementName relies on that bound: a shorter entry would never be found
// unless the check there is lowered too.
constexpr std::string_view kSvgElements[] = {"altGlyph",
                                             "altGlyphDef",
                                             "altGlyphItem",
                                             "animateColor",
                                             "animateMotion",
                                             "animateTransform",
                                             "clipPath",
                                             "feBlend",
                                             "feColorMatrix",
                                             "feComponentTransfer",
                                             "feComposite",
                                             "feConvolveMatrix",
                                             "feDiffuseLighting",
                                             "feDisplacementMap",
                                             "feDistantLight",
                                             "feDropShadow",
                                             "feFlood",
                                             "feFuncA",
                                             "feFuncB",
                                             "feFuncG",
                                             "feFuncR",
                                             "feGaussianBlur",
                                             "feImage",
                                             "feMerge",
                                             "feMergeNode",
                                             "feMorphology",
                                             "feOffset",
                                             "fePointLight",
                                             "feSpecularLighting",
                                             "feSpotLight",
                                             "feTile",
                                             "feTurbulence",
                                             "foreignObject",
                                             "glyphRef",
                                             "linearGradient",
                                             "radialGradient",
                                             "textPath"};

// Kept apart from the elements because a name may count in one role only: "viewbox" is an
// attribute here and no element, while glyphRef stands in both tables. The shortest entries, refX
// and refY, have four letters, which is the bound that adjusted checks.
constexpr std::string_view kSvgAttributes[] = {"attributeName",
                                               "attributeType",
                                               "baseFrequency",
                                               "baseProfile",
                                               "calcMode",
                                               "clipPathUnits",
                                               "diffuseConstant",
                                               "edgeMode",
                                               "filterUnits",
                                               "glyphRef",
                                               "gradientTransform",
                                               "gradientUnits",
                                               "kernelMatrix",
                                               "kernelUnitLength",
                                               "keyPoints",
                                               "keySplines",
                                               "keyTimes",
                                               "lengthAdjust",
                                               "limitingConeAngle",
                                               "markerHeight",
                                               "markerUnits",
                                               "markerWidth",
                                               "maskContentUnits",
                                               "maskUnits",
                                               "numOctaves",
                                               "pathLength",
                                               "patternContentUnits",
                                               "patternTransform",
                                               "patternUnits",
                                               "pointsAtX",
                                               "pointsAtY",
                                               "pointsAtZ",
                                               "preserveAlpha",
                                               "preserveAspectRatio",
                                               "primitiveUnits",
                                               "refX",
                                               "refY",
                                               "repeatCount",
                                               "repeatDur",
                                               "requiredExtensions",
                                               "requiredFeatures",
                                               "specularConstant",
                                               "specularExponent",
                                               "spreadMethod",
                                               "startOffset",
                                               "stdDeviation",
                                               "stitchTiles",
                                               "surfaceScale",
                                               "systemLanguage",
                                               "tableValues",
                                               "targetX",
                                               "targetY",
                                               "textLength",
                                               "viewBox",
                                               "viewTarget",
                                               "xChannelSelector",
                                               "yChannelSelector",
                                               "zoomAndPan"};

// The array is taken by reference, so N comes from the table and a new entry needs no count
// changed. The result points either at a table literal, which lives as long as the program, or at
// the caller's own bytes; callers have to treat it as the shorter-lived of the two.
template <size_t N>
std::string_view adjusted(const std::string_view (&table)[N], std::string_view lowered) {
    // Every name there has a capital letter, and each is longer than three bytes.
    if (lowered.size() < 4) {
        return lowered;
    }
    // A plain walk: "viewbox" passes entry after entry until "viewBox" equals it apart from case,
    // and that entry's spelling is returned.
    for (const std::string_view name : table) {
        if (html5::equalsLowercased(name, lowered)) {
            return name;
        }
    }
    // No entry means that the lowercase spelling is already the right one, as for "width".
    return lowered;
}

} // namespace

// This bound is stricter than the one in adjusted: "path" would pass there with its four letters,
// but returns here without a walk over the table. "fetile" has exactly six, goes on, and comes
// back as "feTile".
std::string_view svgElementName(std::string_view lowered) {
    // The shortest of them has six letters; most SVG names (g, path, rect) have fewer.
    if (lowered.size() < 6) {
        return lowered;
    }
    return adjusted(kSvgElements, lowered);
}

// The flag picks the rule set, as the two vocabularies share no adjustments: "viewbox" becomes
// "viewBox" with svg true and stays as it is with false, while "definitionurl" changes only with
// false.
std::string_view foreignAttributeName(std::string_view lowered, bool svg) {
    if (svg) {
        return adjusted(kSvgAttributes, lowered);
    }
    // A single name needs no table. The literal has static storage, so the view made from it
    // outlives the call.
    return lowered == "definitionurl" ? std::string_view("definitionURL") : lowered;
}

} // namespace torv::rewriter
