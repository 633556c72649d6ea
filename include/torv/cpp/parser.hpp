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

namespace detail {

/* A fragment parse's context element: its local name and namespace. */
struct FragmentContext {
    std::string name;
    uint8_t ns = DOM_NAMESPACE_HTML;
};

/* "td", "svg path" or "math mi", as the html5lib tests write a context: an HTML name (any case),
 * or "svg" or "math" and a blank before the name as the foreign element has it. */
inline FragmentContext fragmentContextOf(std::string_view context) {
    FragmentContext parsed;
    const size_t blank = context.find(' ');
    std::string_view name = context;
    if (blank != std::string_view::npos) {
        const std::string_view prefix = context.substr(0, blank);
        if (prefix == "svg") {
            parsed.ns = DOM_NAMESPACE_SVG;
        } else if (prefix == "math") {
            parsed.ns = DOM_NAMESPACE_MATHML;
        } else {
            throw std::invalid_argument("torv::Parser: a fragment context is a name, or 'svg' or "
                                        "'math' and a name, not '" +
                                        std::string(context) + "'");
        }
        name = context.substr(blank + 1);
    }
    if (name.empty() || name.find_first_of(" \t\n\r\f") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("torv::Parser: no element name in the fragment context '" +
                                    std::string(context) + "'");
    }
    parsed.name.assign(name.data(), name.size());
    if (parsed.ns == DOM_NAMESPACE_HTML) {
        for (char &c : parsed.name) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
    }
    return parsed;
}

} // namespace detail

/* A parser that owns its C record and destroys it; move-only.
 *
 * Mode::html5, the default, builds the tree a browser builds (the HTML standard's parsing
 * algorithm, torv/html5.h): html, head and body added, tables, lists and formatting repaired as
 * a browser repairs them, script and style read as raw text, character references decoded once
 * into the texts and values, which the serializer escapes again. It takes the scripting flag
 * (setScripting) and parses fragments as an element's contents (setFragmentContext); it has no
 * options and no allow-list, which belong to Mode::html, torv's forgiving tree that keeps the
 * markup as written.
 *
 * Tree modes (Mode::html5, Mode::html, Mode::xml) build a document on every parse and return
 * it. Events mode builds nothing and delivers events to a handler passed to the parse call: any
 * object with some
 * of the members initialize(), deinitialize(), elementBegin(std::string_view name),
 * elementEnd(std::string_view name), attribute(std::string_view name, std::string_view value),
 * text(std::string_view) and comment(std::string_view), or an Events made of lambdas. Handler
 * strings are valid only during the call: mostly views into the piece being parsed, otherwise
 * into the parser's buffer. A handler's exception stops the delivery of further
 * events and is rethrown by the parse call once the parse is closed.
 *
 * Input of any size can be parsed: whole (parse, parseFile, parseStream) or piece by piece
 * (begin, feed any number of times, end); pieces split anywhere give the tree of one call. In
 * the forgiving modes (html, xml, events), as in the C library, a parse starts in the state where
 * the previous one on the same parser stopped, so input that ended inside a tag continues there;
 * in Mode::html5 every parse starts afresh. A moved-from Parser can only be destroyed or assigned
 * to. One thread at a time per parser.
 */
class Parser {
  public:
    /* Throws std::bad_alloc when the record or its builder cannot be allocated. */
    explicit Parser(Mode mode = Mode::html5) : state_(std::make_unique<State>()) {
        state_->mode = mode;
        if (mode == Mode::html5) {
            makeStandardParser();
            return;
        }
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
        : record_(std::exchange(other.record_, nullptr)),
          standard_(std::exchange(other.standard_, nullptr)), state_(std::move(other.state_)) {}
    Parser &operator=(Parser &&other) noexcept {
        if (this != &other) {
            destroy();
            record_ = std::exchange(other.record_, nullptr);
            standard_ = std::exchange(other.standard_, nullptr);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;
    ~Parser() { destroy(); }

    Mode mode() const noexcept { return state_->mode; }
    /* The C record, for calls this header does not wrap; null after a move and in Mode::html5,
     * whose C parser is rawStandard(). */
    TorvParserRecord *raw() const noexcept { return record_; }
    /* Mode::html5's C parser (torv/html5.h); null in the other modes. A change of the scripting
     * flag or the fragment context makes a new one at the next parse. */
    TorvHtml5Parser *rawStandard() const noexcept { return standard_; }

    /* Mode::html only (Mode::xml and Mode::events ignore options): the builder's option bits for
     * later parses. Mode::html5 builds every node: any option but none throws
     * std::logic_error there. */
    void setOptions(HtmlOptions options) {
        if (state_->mode == Mode::html5) {
            if (options != HtmlOptions::none) {
                throw std::logic_error(
                    "torv::Parser: options belong to Mode::html, the forgiving HTML tree");
            }
            return;
        }
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_OPTIONS,
                                    static_cast<intptr_t>(options));
    }
    HtmlOptions options() const noexcept {
        intptr_t options = 0;
        if (record_ != nullptr) {
            torvParserExtensionGetParam(record_, TORV_HTML_PARAM_OPTIONS, &options);
        }
        return static_cast<HtmlOptions>(options);
    }
    /* Mode::html only: keeps a copy of the names and sets HtmlOptions::allowedOnly, so elements
     * with other names are marked escaped. An empty list allows no element. Attributes are not
     * filtered: an allowed element keeps all of its attributes. Throws std::logic_error in
     * Mode::html5, which has no allow-list (rather than keep every element unnoticed). */
    void setAllowedElements(std::vector<std::string> names) {
        if (state_->mode == Mode::html5) {
            throw std::logic_error(
                "torv::Parser: allow-lists belong to Mode::html, the forgiving HTML tree");
        }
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
        if (record_ == nullptr) {
            return;
        }
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_OPTIONS,
                                    static_cast<intptr_t>(options() & ~HtmlOptions::allowedOnly));
        torvParserExtensionSetParam(record_, TORV_HTML_PARAM_ALLOWED_ELEMENTS, 0);
        state_->allowList.reset();
    }

    /* Mode::html5 only: the scripting flag for later parses (off by default). On, noscript
     * holds raw text, as in a browser that runs scripts. Throws std::logic_error in the other
     * modes, and std::bad_alloc at the next parse when the new C parser cannot be made. */
    void setScripting(bool on) {
        requireStandard("setScripting");
        if (state_->scripting != on) {
            state_->scripting = on;
            state_->standardStale = true;
        }
    }
    bool scripting() const noexcept { return state_->scripting; }
    /* Mode::html5 only: later parses parse fragments, as the HTML standard's fragment parsing
     * algorithm parses markup set as the contents (innerHTML) of a context element: "div",
     * "td", "select", "svg path" or "math mi" (an HTML name in any case, or svg or math, a
     * blank, and the foreign element's name as written). Each parse then returns a
     * NodeType::documentFragment holding the parsed nodes. "" goes back to whole documents.
     * Throws std::invalid_argument for a context that names no element and std::logic_error in
     * the other modes. */
    void setFragmentContext(std::string_view context) {
        requireStandard("setFragmentContext");
        std::optional<detail::FragmentContext> parsed;
        if (!context.empty()) {
            parsed = detail::fragmentContextOf(context);
        }
        state_->fragment = std::move(parsed);
        state_->standardStale = true;
    }
    /* The context element of fragment parses ("svg path" as "path" in Namespace::svg), or
     * nullopt for whole documents. */
    std::optional<std::pair<std::string, Namespace>> fragmentContext() const {
        if (!state_->fragment) {
            return std::nullopt;
        }
        return std::make_pair(state_->fragment->name, static_cast<Namespace>(state_->fragment->ns));
    }
    /* Mode::html5: the encoding the latest document declares, by its name in the Encoding
     * standard ("UTF-8", "windows-1252"): a byte order mark, else <meta charset> or
     * <meta http-equiv="Content-Type"> near the start. Input is read as UTF-8 whatever it says.
     * nullopt when it declares none, in the other modes and while a parse is open; valid until
     * the next parse. */
    std::optional<std::string_view> declaredEncoding() const noexcept {
        const char *name =
            standard_ != nullptr ? torvHtml5ParserGetDeclaredEncoding(standard_) : nullptr;
        return name != nullptr ? std::optional<std::string_view>(name) : std::nullopt;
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
        if (state_->mode == Mode::html5) {
            if (state_->standardStale) {
                makeStandardParser();
            }
            // An empty piece starts the new document; memory running short shows in the tree.
            torvHtml5ParserFeed(standard_, "", 0);
            state_->open = true;
            return;
        }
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
        if (state_->mode == Mode::html5) {
            if (!piece.empty()) {
                torvHtml5ParserFeed(standard_, piece.data(), piece.size());
            }
            return;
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
        if (state_->open && state_->mode == Mode::html5) {
            state_->open = false;
            torvHtml5ParserFinish(standard_);
        } else if (state_->open) {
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
            case Mode::html5:
                return Node(torvHtml5ParserGetDocument(standard_));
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
        Mode mode = Mode::html5;
        bool open = false;
        detail::EventContext events;
        std::unique_ptr<AllowList> allowList;
        // Mode::html5: what its C parser is made with, and whether it must be made again.
        bool scripting = false;
        std::optional<detail::FragmentContext> fragment;
        bool standardStale = false;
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

    void requireStandard(const char *what) const {
        if (state_->mode != Mode::html5) {
            throw std::logic_error(std::string("torv::Parser: ") + what + " needs Mode::html5");
        }
    }

    // The C parser for the current scripting flag and fragment context; the previous one goes
    // with its document, which the new parse replaces anyway.
    void makeStandardParser() {
        const uint32_t options = state_->scripting ? TORV_HTML5_SCRIPTING : 0u;
        TorvHtml5Parser *made = state_->fragment
                                    ? torvHtml5ParserNewFragment(state_->fragment->name.c_str(),
                                                                 state_->fragment->ns, options)
                                    : torvHtml5ParserNew(options);
        if (made == nullptr) {
            throw std::bad_alloc();
        }
        torvHtml5ParserDestroy(standard_);
        standard_ = made;
        state_->standardStale = false;
    }

    void destroy() noexcept {
        torvHtml5ParserDestroy(std::exchange(standard_, nullptr));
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
    TorvHtml5Parser *standard_ = nullptr;
    std::unique_ptr<State> state_;
};

} // namespace torv

#endif /* TORV_CPP_PARSER_HPP */
