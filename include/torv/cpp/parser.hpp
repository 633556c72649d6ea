/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * Parser: owns a C parser record, parses whole inputs or pieces into trees or events.
 */
#ifndef TORV_CPP_PARSER_HPP
#define TORV_CPP_PARSER_HPP

#include <torv/cpp/events.hpp>
#include <torv/cpp/node.hpp>

namespace torv {

/* A parser that owns its C record and destroys it; move-only.
 *
 * Tree modes (Mode::html, Mode::xml) build a document on every parse and return it. Events mode
 * builds nothing and delivers events to a handler passed to the parse call: any object with some
 * of the members initialize(), deinitialize(), elementBegin(std::string_view name),
 * elementEnd(std::string_view name), attribute(std::string_view name, std::string_view value),
 * text(std::string_view) and comment(std::string_view), or an Events made of lambdas. Handler
 * strings are valid only during the call: mostly views into the piece being parsed, otherwise
 * into the parser's buffer. A handler's exception stops the delivery of further
 * events and is rethrown by the parse call once the parse is closed.
 *
 * Input of any size can be parsed: whole (parse, parseFile, parseStream) or piece by piece
 * (begin, feed any number of times, end). As in the C library a parse starts in the state where
 * the previous one on the same parser stopped, so input that ended inside a tag continues there.
 * A moved-from Parser can only be destroyed or assigned to. One thread at a time per parser.
 */
class Parser {
  public:
    /* Throws std::bad_alloc when the record or its builder cannot be allocated. */
    explicit Parser(Mode mode = Mode::html) : state_(std::make_unique<State>()) {
        state_->mode = mode;
        record_ = torvParserNew();
        if (record_ == nullptr) {
            throw std::bad_alloc();
        }
        if (torvParserInitialize(record_, extensionTypeOf(mode), nullptr, nullptr) == 0) {
            torvParserDestroy(record_, 1);
            record_ = nullptr;
            throw std::bad_alloc();
        }
    }
    Parser(Parser &&other) noexcept
        : record_(std::exchange(other.record_, nullptr)), state_(std::move(other.state_)) {}
    Parser &operator=(Parser &&other) noexcept {
        if (this != &other) {
            destroy();
            record_ = std::exchange(other.record_, nullptr);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;
    ~Parser() { destroy(); }

    Mode mode() const noexcept { return state_->mode; }
    /* The C record, for calls this header does not wrap; null after a move. */
    TorvParserRecord *raw() const noexcept { return record_; }

    /* HTML only (the other modes ignore options): the builder's option bits for later parses. */
    void setOptions(HtmlOptions options) noexcept {
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_OPTIONS,
                                    static_cast<intptr_t>(options));
    }
    HtmlOptions options() const noexcept {
        intptr_t options = 0;
        torvParserExtensionGetParam(record_, TORV_HTML_PARAM_OPTIONS, &options);
        return static_cast<HtmlOptions>(options);
    }
    /* HTML only: keeps a copy of the names and sets HtmlOptions::allowedOnly, so elements with
     * other names are marked escaped. An empty list allows no element. Attributes are not
     * filtered: an allowed element keeps all of its attributes. */
    void setAllowedElements(std::vector<std::string> names) {
        auto list = std::make_unique<AllowList>();
        list->names = std::move(names);
        list->pointers.reserve(list->names.size() + 1);
        for (const std::string &name : list->names) {
            list->pointers.push_back(name.c_str());
        }
        list->pointers.push_back(nullptr);
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_ALLOWED_ELEMENTS,
                                    reinterpret_cast<intptr_t>(list->pointers.data()));
        state_->allowList = std::move(list);
        setOptions(options() | HtmlOptions::allowedOnly);
    }
    void setAllowedElements(std::initializer_list<std::string_view> names) {
        setAllowedElements(std::vector<std::string>(names.begin(), names.end()));
    }
    /* Forgets the allow-list and clears HtmlOptions::allowedOnly. */
    void clearAllowedElements() noexcept {
        setOptions(options() & ~HtmlOptions::allowedOnly);
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_ALLOWED_ELEMENTS, 0);
        state_->allowList.reset();
    }

    /* Parses a whole block and returns the document (a null Node in events mode). */
    Node parse(std::string_view markup) {
        begin();
        return feedAndEnd(markup);
    }
    template <class Handler>
    void parse(std::string_view markup, Handler &&handler) {
        begin(handler);
        feedAndEnd(markup);
    }
    /* Parses a file. Throws std::system_error when it cannot be opened or read. */
    Node parseFile(const std::string &path) {
        File file(path);
        begin();
        return readAndEnd(file.stream, path);
    }
    template <class Handler>
    void parseFile(const std::string &path, Handler &&handler) {
        File file(path);
        begin(handler);
        readAndEnd(file.stream, path);
    }
    /* Parses what remains of an open stream, which is not closed. Throws std::system_error on a
     * read error. */
    Node parseStream(std::FILE *stream) {
        begin();
        return readAndEnd(stream, "stream");
    }
    template <class Handler>
    void parseStream(std::FILE *stream, Handler &&handler) {
        begin(handler);
        readAndEnd(stream, "stream");
    }

    /* Starts a parse fed piece by piece: the builder starts a new document (the previous one is
     * destroyed). A parse still open is ended first. */
    void begin() {
        end();
        callInitialize();
        state_->open = true;
    }
    /* The same in events mode, delivering to handler, which must live until end(). Throws
     * std::logic_error in a tree mode, whose builder owns the handlers. */
    template <class Handler>
    void begin(Handler &handler) {
        if (state_->mode != Mode::events) {
            throw std::logic_error("torv::Parser: event handlers need Mode::events");
        }
        end();
        using H = std::remove_reference_t<Handler>;
        static_assert(detail::handlesAnyEvent<H>,
                      "torv::Parser: the handler has none of the event members (or they cannot "
                      "be called on it; a const handler needs const members)");
        const TorvSpanHandlerSet handlers = detail::Trampolines<H>::handlerSet();
        if (torvParserSetSpanHandlers(record_, &handlers, &state_->events) == 0) {
            throw std::bad_alloc();
        }
        state_->events = detail::EventContext{};
        state_->events.handler = const_cast<void *>(static_cast<const void *>(&handler));
        callInitialize();
        state_->open = true;
        rethrowHandlerError();
    }
    /* Scans one more piece of any size. Rethrows a handler's exception after ending the parse. */
    void feed(std::string_view piece) {
        if (!state_->open) {
            throw std::logic_error("torv::Parser: feed() without begin()");
        }
        // The C scanner counts in 32 bits; larger pieces go in several calls.
        constexpr size_t maxPiece = size_t{1} << 30;
        while (!piece.empty()) {
            const size_t count = piece.size() < maxPiece ? piece.size() : maxPiece;
            _torvParseChunk(record_, piece.data(), static_cast<uint32_t>(count));
            piece.remove_prefix(count);
            rethrowHandlerError();
        }
    }
    /* Ends the parse begun last (nothing when none is open) and returns the document: the text
     * after the last tag is delivered (or goes into the tree) as parse() delivers it, the parser
     * releases its saved names, and the deinitialize handler runs. */
    Node end() {
        if (state_->open) {
            state_->open = false;
            torvParserFinish(record_);
            if (record_->handlers.deinitialize != nullptr) {
                record_->handlers.deinitialize(record_, record_->userContext);
            }
            if (state_->mode == Mode::events) {
                torvParserSetSpanHandlers(record_, nullptr, nullptr); // keeps its record
                std::exception_ptr error = std::exchange(state_->events.error, nullptr);
                if (error) {
                    std::rethrow_exception(error);
                }
            }
        }
        return document();
    }

    /* The document of the latest parse; a null Node before the first one and in events mode. */
    Node document() const noexcept {
        switch (state_->mode) {
            case Mode::html:
                return Node(torvExtensionHtmlGetDocument(record_));
            case Mode::xml:
                return Node(torvExtensionXmlGetDocument(record_));
            default:
                return Node();
        }
    }

  private:
    struct AllowList {
        std::vector<std::string> names;
        std::vector<const char *> pointers; // into names, then a null pointer
    };
    // Kept on the heap so that moving a Parser leaves every address the record holds valid.
    struct State {
        Mode mode = Mode::html;
        bool open = false;
        detail::EventContext events;
        std::unique_ptr<AllowList> allowList;
    };
    struct File {
        explicit File(const std::string &path) : stream(std::fopen(path.c_str(), "rb")) {
            if (stream == nullptr) {
                throw std::system_error(errno, std::generic_category(),
                                        "cannot open '" + path + "'");
            }
        }
        File(const File &) = delete;
        File &operator=(const File &) = delete;
        ~File() { std::fclose(stream); }
        std::FILE *stream;
    };

    static int32_t extensionTypeOf(Mode mode) noexcept {
        switch (mode) {
            case Mode::html:
                return TORV_EXTENSION_HTML;
            case Mode::xml:
                return TORV_EXTENSION_XML;
            default:
                return TORV_EXTENSION_NONE;
        }
    }

    void destroy() noexcept {
        if (record_ != nullptr) {
            if (state_->open) {
                // A parse left open delivers nothing more: its handler may be gone.
                state_->open = false;
                _torvParserResetBuffer(record_);
                torvParserFinish(record_);
            }
            torvParserDestroy(record_, 1);
            record_ = nullptr;
        }
    }

    void callInitialize() {
        if (record_->handlers.initialize != nullptr) {
            record_->handlers.initialize(record_, record_->userContext);
        }
    }

    void rethrowHandlerError() {
        if (state_->mode == Mode::events && state_->events.error) {
            end();
        }
    }

    Node feedAndEnd(std::string_view markup) {
        try {
            feed(markup);
        } catch (...) {
            end();
            throw;
        }
        return end();
    }

    Node readAndEnd(std::FILE *stream, const std::string &what) {
        try {
            std::vector<char> buffer(size_t{64} * 1024);
            size_t count;
            while ((count = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) {
                feed(std::string_view(buffer.data(), count));
            }
            if (std::ferror(stream)) {
                const int error = errno;
                throw std::system_error(error, std::generic_category(),
                                        "cannot read '" + what + "'");
            }
        } catch (...) {
            end();
            throw;
        }
        return end();
    }

    TorvParserRecord *record_ = nullptr;
    std::unique_ptr<State> state_;
};

} // namespace torv

#endif /* TORV_CPP_PARSER_HPP */
