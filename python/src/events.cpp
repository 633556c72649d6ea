// torv.events(data): the parser's event stream as (kind, name, value) tuples, made lazily. The
// input is scanned a piece at a time with the GIL released; the events of a piece are kept as
// bytes until Python asks for them, so memory stays bounded by the piece, not the input.
#include "document.h"
#include "input.h"
#include "strings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torv::python {

namespace {

// The values index the kinds table in tupleOf, so a kind added or moved here needs the same change
// there, at the same position.
enum class Kind : uint8_t { begin, end, attribute, text, comment };

// An input of 150,000 bytes is fed as pieces of 65,536, 65,536 and 18,928 bytes.
constexpr size_t pieceSize = size_t{64} * 1024;

// The events of one piece: their strings one after another in bytes, each event pointing in.
struct EventBuffer {
    // Places are offsets, not pointers, because bytes may move to a larger allocation while later
    // events are added.
    struct Event {
        Kind kind;
        size_t nameAt, nameLength, valueAt, valueLength;
    };
    std::vector<Event> events;
    std::string bytes;

    // Adding an attribute with name id and value x to an empty buffer gives nameAt 0, nameLength
    // 2, valueAt 2 and valueLength 1. The strings have no separator, so the lengths are needed to
    // read them back.
    void add(Kind kind, std::string_view name, std::string_view value) {
        const size_t nameAt = bytes.size();
        bytes.append(name);
        const size_t valueAt = bytes.size();
        bytes.append(value);
        events.push_back({kind, nameAt, name.size(), valueAt, value.size()});
    }
    void clear() noexcept {
        events.clear();
        bytes.clear();
    }

    // The members a torv::Parser in events mode calls.
    void elementBegin(std::string_view name) { add(Kind::begin, name, {}); }
    void elementEnd(std::string_view name) { add(Kind::end, name, {}); }
    void attribute(std::string_view name, std::string_view value) {
        add(Kind::attribute, name, value);
    }
    void text(std::string_view text) { add(Kind::text, {}, text); }
    void comment(std::string_view text) { add(Kind::comment, {}, text); }
};

class Events {
  public:
    explicit Events(py::handle data) { input_.emplace(data, "events"); }

    py::object next() {
        // busy_ is set before the GIL is released and cleared after it is taken back, so a second
        // thread calling next() during a scan gets a ValueError instead of reading a buffer that
        // is being refilled.
        if (busy_) {
            throw py::value_error("events iterator already running in another thread");
        }
        // A loop rather than a single test, since a piece may complete no event. finished_ is
        // looked at after the buffer has run out, so the events of the last piece are still given
        // out.
        while (index_ == buffer_.events.size()) {
            if (finished_) {
                throw py::stop_iteration();
            }
            scanPiece();
        }
        return tupleOf(buffer_.events[index_++]);
    }

  private:
    void scanPiece() {
        busy_ = true;
        buffer_.clear();
        index_ = 0;
        try {
            // Nothing in this scope may touch a Python object. The destructor takes the GIL back
            // on both ways out, before the catch block or the lines after it run.
            py::gil_scoped_release released;
            const std::string_view bytes = input_->bytes();
            if (!started_) {
                parser_.begin(buffer_);
                started_ = true;
            }
            // substr cuts the last piece to what is left. For empty input it gives an empty piece
            // at offset 0, so the same pass still reaches end().
            const std::string_view piece = bytes.substr(offset_, pieceSize);
            parser_.feed(piece);
            offset_ += piece.size();
            if (offset_ == bytes.size()) {
                parser_.end();
                finished_ = true;
            }
        } catch (...) {
            busy_ = false;
            // Keeps a later call from scanning again, which would read through the input_ emptied
            // on the next line.
            finished_ = true;
            input_.reset();
            throw;
        }
        busy_ = false;
        if (finished_) {
            input_.reset(); // a bytearray given in can be resized again
        }
    }

    py::object tupleOf(const EventBuffer::Event &event) const {
        static const char *const kinds[] = {"begin", "end", "attribute", "text", "comment"};
        const char *bytes = buffer_.bytes.data();
        py::object name = py::none();
        py::object value = py::none();
        // The kind decides what is None, not the length: an attribute with an empty value gives
        // '', while a begin event has None there.
        if (event.kind == Kind::begin || event.kind == Kind::end || event.kind == Kind::attribute) {
            name = decoded(bytes + event.nameAt, event.nameLength);
        }
        if (event.kind == Kind::attribute || event.kind == Kind::text ||
            event.kind == Kind::comment) {
            value = decoded(bytes + event.valueAt, event.valueLength);
        }
        // Interning gives one shared str for each kind instead of a new one for each event. The
        // call returns a new reference, which reinterpret_steal takes over below.
        PyObject *kind = PyUnicode_InternFromString(kinds[static_cast<int>(event.kind)]);
        if (kind == nullptr) {
            throw py::error_already_set();
        }
        return py::make_tuple(py::reinterpret_steal<py::str>(kind), name, value);
    }

    std::optional<Input> input_;
    Parser parser_{Mode::events};
    EventBuffer buffer_;
    size_t index_ = 0;
    size_t offset_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool busy_ = false;
};

constexpr const char *eventsDoc = R"(events(data)
--

The parser's events, in input order, as (kind, name, value) tuples, without building a tree:

  ('begin', name, None)      a start tag's name is complete
  ('end', name, None)        an end tag, or the end of a self-closing tag
  ('attribute', name, value) value is '' for an attribute without one
  ('text', None, text)       the text before a tag (often empty)
  ('comment', None, text)    a complete comment

data is str (read as UTF-8) or a bytes-like object. Events are made as they are asked for,
from pieces of the input scanned with the GIL released, so memory stays small for any input.
The same rules serve HTML and XML: the HTML repairs belong to the trees of parse_html.)";

} // namespace

void bindEvents(py::module_ &module) {
    py::class_<Events>(module, "_Events")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &Events::next);
    module.def(
        "events", [](py::object data) { return std::make_unique<Events>(data); }, py::arg("data"),
        eventsDoc);
}

} // namespace torv::python
