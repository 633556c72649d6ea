// Generated documents, so the benchmarks run anywhere and cover shapes the corpus lacks. They are
// well-formed XML with an HTML vocabulary, so both the XML and the HTML parsers accept them.
#pragma once

#include "inputs.h"

#include <cstddef>
#include <string>
#include <vector>

namespace torvbench {

enum class Shape {
    MarkupDense,    // short tags, little text between them
    TextDense,      // long paragraphs, few tags
    AttributeHeavy, // elements with many quoted attributes
    DeeplyNested,   // nests 90 levels deep, within every peer's default depth limit (tinyxml2: 98)
};

const char *shapeName(Shape shape);

// A document of the shape, about `size` bytes long (a little more, to close what is open). The
// same shape and size always give the same bytes.
std::string generateDocument(Shape shape, size_t size);

// Every shape, each once as an XML input and once as an HTML input.
std::vector<Input> syntheticInputs(size_t size);

// The piece written the given number of times over, for the inputs built of one repeated piece.
std::string repeated(const std::string &piece, size_t times);

} // namespace torvbench
