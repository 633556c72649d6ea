// torv events: the event stream of a parser without a builder, one event per line.
#include "commands.h"
#include "visible_text.h"

#include <string>
#include <torv/torv.hpp>

namespace torv_tool {

namespace {

// Writes each event as its handler's name followed by its quoted strings.
class EventPrinter {
  public:
    explicit EventPrinter(std::FILE *out) : out_(out) {}

    void initialize() { write("initialize"); }
    void deinitialize() { write("deinitialize"); }
    void elementBegin(std::string_view name) { write("elementBegin", name); }
    void elementEnd(std::string_view name) { write("elementEnd", name); }
    void attribute(std::string_view name, std::string_view value) {
        write("attributeNew", name, value);
    }
    void text(std::string_view text) { write("textNew", text); }
    void comment(std::string_view text) { write("commentNew", text); }

  private:
    template <class... Texts>
    void write(const char *event, Texts... texts) {
        line_ = event;
        ((line_ += ' ', appendQuoted(line_, texts)), ...);
        line_ += '\n';
        std::fwrite(line_.data(), 1, line_.size(), out_);
    }

    std::FILE *out_;
    std::string line_;
};

} // namespace

int runEvents(const Request &, InputSource &input, std::FILE *out) {
    torv::Parser parser(torv::Mode::events);
    EventPrinter printer(out);
    parser.begin(printer);
    input.readPieces([&](std::string_view piece) { parser.feed(piece); });
    parser.end();
    return 0;
}

} // namespace torv_tool
