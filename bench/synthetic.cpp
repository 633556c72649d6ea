/*
 * Builds markup documents of a requested size in four shapes, as input for the benchmarks. A
 * Writer collects the text and draws words from its own Random, so the same shape and size give
 * the same bytes on each call. The shape functions append whole units until the Writer is full,
 * and generateDocument puts the head before them and the closing tags after. syntheticInputs
 * offers each document as both XML and HTML, so the markup has to be well-formed XML too.
 */
#include "synthetic.h"

#include <array>
#include <cstdint>

namespace torvbench {

namespace {

// With html and body around them, 92 elements are open at the deepest point.
constexpr int kNestingDepth = 90;

// xorshift64: a fixed seed keeps every run's documents identical.
class Random {
  public:
    // Each xor-shift step is invertible, so a nonzero state never becomes zero; a zero state would
    // return zero forever.
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // The result lies in 0 to bound - 1; bound must not be 0, since it is the divisor.
    size_t below(size_t bound) { return static_cast<size_t>(next() % bound); }

  private:
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

// Changing, adding or reordering words changes the generated documents, so timings from before and
// after no longer compare.
constexpr std::array kWords = {"the",   "markup", "parser", "reads", "every", "byte",    "and",
                               "hands", "events", "to",     "its",   "tree",  "builder", "of",
                               "nodes", "fast",   "small",  "text",  "with",  "names"};

class Writer {
  public:
    // The spare 4096 bytes leave room for the last unit's overshoot and the closing tags without
    // regrowing; they are no limit.
    explicit Writer(size_t size) : target_(size) { out_.reserve(size + 4096); }
    // The head counts towards the target. Callers test this only between whole units, so a
    // document ends with its elements closed and somewhat above the target.
    bool full() const { return out_.size() >= target_; }
    void put(const char *text) { out_ += text; }
    void put(const std::string &text) { out_ += text; }
    void number(size_t value) { out_ += std::to_string(value); }
    void word() { out_ += kWords[random_.below(kWords.size())]; }
    void words(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) {
                out_ += ' ';
            }
            word();
        }
    }
    size_t below(size_t bound) { return random_.below(bound); }
    // Moves the text out, so this must be the last call on the Writer.
    std::string take() { return std::move(out_); }

  private:
    size_t target_;
    std::string out_;
    Random random_;
};

void markupDense(Writer &w) {
    size_t row = 0;
    while (!w.full()) {
        w.put("<div><span>");
        w.word();
        w.put("</span><b>");
        // The remainder keeps this text to one or two digits (0 to 96), while the href below grows
        // with the row.
        w.number(row % 97);
        w.put("</b><i>x</i><br/><a href=\"#");
        w.number(row);
        w.put("\">");
        w.word();
        w.put("</a><hr/></div>\n");
        ++row;
    }
}

void textDense(Writer &w) {
    while (!w.full()) {
        w.put("<p>");
        for (int sentence = 0; sentence < 24; ++sentence) {
            // Gives 8 to 17 words a sentence.
            w.words(8 + w.below(10));
            if (w.below(6) == 0) {
                w.put(" <em>");
                w.word();
                w.put("</em>");
            }
            w.put(". ");
        }
        w.put("</p>\n");
    }
}

void attributeHeavy(Writer &w) {
    size_t field = 0;
    while (!w.full()) {
        w.put("<input type=\"text\" name=\"field");
        w.number(field);
        w.put("\" id=\"f");
        w.number(field);
        w.put("\" class=\"form-control wide\" value=\"");
        w.words(2);
        w.put("\" data-index=\"");
        w.number(field);
        w.put("\" disabled=\"disabled\" title=\"");
        w.words(3);
        w.put("\"/>\n<a href=\"https://example.org/");
        w.word();
        w.put("/");
        w.number(field);
        w.put("\" rel=\"nofollow\" target=\"_blank\" class=\"link\" title=\"");
        w.word();
        w.put("\">");
        w.word();
        w.put("</a>\n");
        ++field;
    }
}

void deeplyNested(Writer &w) {
    while (!w.full()) {
        for (int level = 0; level < kNestingDepth; ++level) {
            w.put("<div class=\"l");
            w.number(static_cast<size_t>(level));
            w.put("\">");
            w.word();
        }
        for (int level = 0; level < kNestingDepth; ++level) {
            w.put("</div>");
        }
        w.put("\n");
    }
}

} // namespace

const char *shapeName(Shape shape) {
    switch (shape) {
        case Shape::MarkupDense:
            return "markup-dense";
        case Shape::TextDense:
            return "text-dense";
        case Shape::AttributeHeavy:
            return "attribute-heavy";
        case Shape::DeeplyNested:
            return "deeply-nested";
    }
    // Reached only by a value outside the four enumerators.
    return "unknown";
}

std::string generateDocument(Shape shape, size_t size) {
    Writer w(size);
    w.put("<!DOCTYPE html>\n<html><head><title>synthetic</title></head><body>\n");
    switch (shape) {
        case Shape::MarkupDense:
            markupDense(w);
            break;
        case Shape::TextDense:
            textDense(w);
            break;
        case Shape::AttributeHeavy:
            attributeHeavy(w);
            break;
        case Shape::DeeplyNested:
            deeplyNested(w);
            break;
    }
    w.put("</body></html>\n");
    return w.take();
}

std::vector<Input> syntheticInputs(size_t size) {
    std::vector<Input> inputs;
    if (size == 0) {
        return inputs;
    }
    for (Shape shape :
         {Shape::MarkupDense, Shape::TextDense, Shape::AttributeHeavy, Shape::DeeplyNested}) {
        std::string bytes = generateDocument(shape, size);
        for (InputKind kind : {InputKind::Xml, InputKind::Html}) {
            std::string name = std::string("synthetic/") + shapeName(shape) + "." + kindName(kind);
            inputs.push_back(Input{name, kind, false, bytes});
        }
    }
    return inputs;
}

// Reserves the exact final length, so appending never reallocates; zero times gives an empty
// string.
std::string repeated(const std::string &piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t index = 0; index < times; ++index) {
        out += piece;
    }
    return out;
}

} // namespace torvbench
