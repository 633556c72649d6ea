#include "foreign_names.h"

#include <cstddef>

namespace torv::rewriter {

namespace {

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

bool sameLowered(std::string_view mixed, std::string_view lowered) {
    if (mixed.size() != lowered.size()) {
        return false;
    }
    for (size_t i = 0; i < mixed.size(); ++i) {
        const char c = mixed[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        if (lower != lowered[i]) {
            return false;
        }
    }
    return true;
}

template <size_t N>
std::string_view adjusted(const std::string_view (&table)[N], std::string_view lowered) {
    // Every name there has a capital letter, and each is longer than three bytes.
    if (lowered.size() < 4) {
        return lowered;
    }
    for (const std::string_view name : table) {
        if (sameLowered(name, lowered)) {
            return name;
        }
    }
    return lowered;
}

} // namespace

std::string_view svgElementName(std::string_view lowered) {
    // The shortest of them has six letters; most SVG names (g, path, rect) have fewer.
    if (lowered.size() < 6) {
        return lowered;
    }
    return adjusted(kSvgElements, lowered);
}

std::string_view foreignAttributeName(std::string_view lowered, bool svg) {
    if (svg) {
        return adjusted(kSvgAttributes, lowered);
    }
    return lowered == "definitionurl" ? std::string_view("definitionURL") : lowered;
}

} // namespace torv::rewriter
