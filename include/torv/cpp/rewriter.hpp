/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * The streaming rewriter (what it does: torv/rewrite.h): Rewriter, with handlers as callables.
 *
 *   torv::Rewriter rewriter([&](std::string_view bytes) { out.write(bytes.data(), bytes.size());
 * }); rewriter.onElement("a[href^='http']", [](torv::RewriterElement &a) { a.setAttribute("rel",
 * "noopener");
 *   });
 *   rewriter.write(piece); ... rewriter.end();
 *
 * An exception thrown by a handler or by the output ends the rewrite: nothing more is
 * written, and write() or end() throws it again. The handles handlers get, and the
 * string_views they give, are valid during the handler's call only.
 */
#ifndef TORV_CPP_REWRITER_HPP
#define TORV_CPP_REWRITER_HPP

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <torv/cpp/selectors.hpp>
#include <torv/rewrite.h>
#include <vector>

namespace torv {

/* How inserted content is read: characters (escaped where they would read as markup) or
 * markup written as given. */
enum class ContentKind { text, html };

/* Why a rewrite stopped: status() is TORV_REWRITER_OUT_OF_MEMORY, _HANDLER_FAILED, ... */
class RewriteError : public std::runtime_error {
  public:
    RewriteError(const std::string &message, int32_t status)
        : std::runtime_error(message), status_(status) {}
    int32_t status() const noexcept { return status_; }

  private:
    int32_t status_;
};

/* Where a token lay in the input: byte offsets, end exclusive. */
struct SourceRange {
    uint64_t begin;
    uint64_t end;
};

namespace rewriter_detail {

inline std::string_view view(const char *text, size_t length) {
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

inline int32_t kind(ContentKind content) {
    return content == ContentKind::html ? TORV_REWRITER_HTML : TORV_REWRITER_TEXT;
}

// A call that gives 0 for an argument it refuses (or memory running short).
inline void check(int32_t result, const char *what) {
    if (result == 0) {
        throw std::invalid_argument(what);
    }
}

} // namespace rewriter_detail

class RewriterEndTag {
  public:
    explicit RewriterEndTag(TorvRewriterEndTag *raw) noexcept : raw_(raw) {}
    std::string_view name() const noexcept {
        size_t length = 0;
        const char *name = torvRewriterEndTagName(raw_, &length);
        return rewriter_detail::view(name, length);
    }
    /* True when the input has no end tag there. */
    bool implied() const noexcept { return torvRewriterEndTagImplied(raw_) != 0; }
    SourceRange source() const noexcept {
        SourceRange range{};
        torvRewriterEndTagSource(raw_, &range.begin, &range.end);
        return range;
    }
    void setName(const std::string &name) {
        rewriter_detail::check(torvRewriterEndTagSetName(raw_, name.c_str()), "invalid name");
    }
    void before(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_BEFORE, content, kind);
    }
    void after(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_AFTER, content, kind);
    }
    void remove() noexcept { torvRewriterEndTagRemove(raw_); }
    TorvRewriterEndTag *raw() const noexcept { return raw_; }

  private:
    void insert(int32_t where, std::string_view content, ContentKind kind) {
        if (torvRewriterEndTagInsert(raw_, where, content.data(), content.size(),
                                     rewriter_detail::kind(kind)) == 0) {
            throw std::bad_alloc();
        }
    }
    TorvRewriterEndTag *raw_;
};

using EndTagHandler = std::function<void(RewriterEndTag &)>;

namespace rewriter_detail {

struct State;

// An end tag handler waiting for its element's end; reused once it ran.
struct EndTagSlot {
    State *state;
    EndTagHandler handler;
    bool used;
};

struct State {
    std::function<void(std::string_view)> output;
    std::exception_ptr error;
    bool rethrown = false; // an error came back out already: later ones are not kept
    std::vector<std::unique_ptr<EndTagSlot>> endTagSlots;

    EndTagSlot *slot() {
        for (const std::unique_ptr<EndTagSlot> &slot : endTagSlots) {
            if (!slot->used) {
                return slot.get();
            }
        }
        endTagSlots.push_back(std::make_unique<EndTagSlot>(EndTagSlot{this, nullptr, false}));
        return endTagSlots.back().get();
    }

    // Runs a call from C, keeping what it throws for the C++ caller.
    template <class Call>
    int32_t guard(Call &&call) noexcept {
        try {
            call();
            return 1;
        } catch (...) {
            if (!error && !rethrown) {
                error = std::current_exception();
            }
            return 0;
        }
    }
};

inline int32_t endTagTrampoline(TorvRewriterEndTag *raw, void *context) noexcept {
    auto *slot = static_cast<EndTagSlot *>(context);
    RewriterEndTag endTag(raw);
    const int32_t result = slot->state->guard([&] { slot->handler(endTag); });
    slot->handler = nullptr;
    slot->used = false;
    return result;
}

} // namespace rewriter_detail

class RewriterElement {
  public:
    RewriterElement(TorvRewriterElement *raw, rewriter_detail::State *state) noexcept
        : raw_(raw), state_(state) {}

    /* ASCII letters lowercased; SVG names in their mixed case. */
    std::string_view name() const noexcept {
        size_t length = 0;
        const char *name = torvRewriterElementName(raw_, &length);
        return rewriter_detail::view(name, length);
    }
    /* DOM_NAMESPACE_HTML, _SVG or _MATHML. */
    uint8_t namespaceId() const noexcept { return torvRewriterElementNamespace(raw_); }
    bool selfClosing() const noexcept { return torvRewriterElementSelfClosing(raw_) != 0; }
    bool canHaveContent() const noexcept { return torvRewriterElementCanHaveContent(raw_) != 0; }
    SourceRange source() const noexcept {
        SourceRange range{};
        torvRewriterElementSource(raw_, &range.begin, &range.end);
        return range;
    }

    size_t attributeCount() const noexcept { return torvRewriterElementAttributeCount(raw_); }
    std::string_view attributeName(size_t index) const noexcept {
        size_t length = 0;
        const char *name = torvRewriterElementAttributeName(raw_, index, &length);
        return rewriter_detail::view(name, length);
    }
    std::string_view attributeValue(size_t index) const noexcept {
        size_t length = 0;
        const char *value = torvRewriterElementAttributeValue(raw_, index, &length);
        return rewriter_detail::view(value, length);
    }
    /* The attribute as written in the input ("href='a&amp;b'"), or as it will be written. */
    std::string_view attributeRaw(size_t index) const noexcept {
        size_t length = 0;
        const char *raw = torvRewriterElementAttributeRaw(raw_, index, &length);
        return rewriter_detail::view(raw, length);
    }
    /* The decoded value, or nothing when there is no such attribute. */
    std::optional<std::string_view> attribute(const std::string &name) const noexcept {
        size_t length = 0;
        const char *value = torvRewriterElementGetAttribute(raw_, name.c_str(), &length);
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string_view(value, length);
    }
    bool hasAttribute(const std::string &name) const noexcept {
        return attribute(name).has_value();
    }

    /* Throws std::invalid_argument for a name that is no valid name. */
    void setAttribute(const std::string &name, std::string_view value) {
        rewriter_detail::check(
            torvRewriterElementSetAttribute(raw_, name.c_str(), value.data(), value.size()),
            "invalid attribute name");
    }
    void removeAttribute(const std::string &name) {
        torvRewriterElementRemoveAttribute(raw_, name.c_str());
    }
    /* Throws std::invalid_argument when there is no such attribute or the name is invalid. */
    void renameAttribute(const std::string &name, const std::string &newName) {
        rewriter_detail::check(
            torvRewriterElementRenameAttribute(raw_, name.c_str(), newName.c_str()),
            "no such attribute, or an invalid name");
    }
    void setName(const std::string &name) {
        rewriter_detail::check(torvRewriterElementSetName(raw_, name.c_str()), "invalid name");
    }

    void before(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_BEFORE, content, kind);
    }
    void after(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_AFTER, content, kind);
    }
    /* At the start of the content. Throws std::invalid_argument when it cannot have any. */
    void prepend(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_PREPEND, content, kind);
    }
    void append(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_APPEND, content, kind);
    }
    void setContent(std::string_view content, ContentKind kind = ContentKind::text) {
        rewriter_detail::check(torvRewriterElementSetContent(raw_, content.data(), content.size(),
                                                             rewriter_detail::kind(kind)),
                               "the element cannot have content");
    }
    /* With its content. */
    void remove() noexcept { torvRewriterElementRemove(raw_); }
    /* Its tags only, the content kept. */
    void unwrap() noexcept { torvRewriterElementUnwrap(raw_); }
    bool removed() const noexcept { return torvRewriterElementRemoved(raw_) != 0; }

    /* Runs handler where the element ends. Throws std::invalid_argument for an element that
     * cannot have content (it ends with its start tag). */
    void onEndTag(EndTagHandler handler) {
        rewriter_detail::EndTagSlot *slot = state_->slot();
        slot->handler = std::move(handler);
        slot->used = true;
        if (torvRewriterElementOnEndTag(raw_, rewriter_detail::endTagTrampoline, slot) == 0) {
            slot->handler = nullptr;
            slot->used = false;
            throw std::invalid_argument("the element has no end tag");
        }
    }

    TorvRewriterElement *raw() const noexcept { return raw_; }

  private:
    void insert(int32_t where, std::string_view content, ContentKind kind) {
        rewriter_detail::check(torvRewriterElementInsert(raw_, where, content.data(),
                                                         content.size(),
                                                         rewriter_detail::kind(kind)),
                               "the element cannot have content");
    }
    TorvRewriterElement *raw_;
    rewriter_detail::State *state_;
};

class RewriterText {
  public:
    explicit RewriterText(TorvRewriterText *raw) noexcept : raw_(raw) {}
    /* This chunk's characters, decoded. */
    std::string_view chunk() const noexcept {
        size_t length = 0;
        const char *text = torvRewriterTextChunk(raw_, &length);
        return rewriter_detail::view(text, length);
    }
    /* The last chunk of this text. */
    bool last() const noexcept { return torvRewriterTextLast(raw_) != 0; }
    /* Raw text of script, style, ... */
    bool raw() const noexcept { return torvRewriterTextRaw(raw_) != 0; }
    void replace(std::string_view content, ContentKind kind = ContentKind::text) {
        rewriter_detail::check(torvRewriterTextReplace(raw_, content.data(), content.size(),
                                                       rewriter_detail::kind(kind)),
                               "out of memory");
    }
    void remove() noexcept { torvRewriterTextRemove(raw_); }
    void before(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_BEFORE, content, kind);
    }
    void after(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_AFTER, content, kind);
    }

  private:
    void insert(int32_t where, std::string_view content, ContentKind kind) {
        rewriter_detail::check(torvRewriterTextInsert(raw_, where, content.data(), content.size(),
                                                      rewriter_detail::kind(kind)),
                               "out of memory");
    }
    TorvRewriterText *raw_;
};

class RewriterComment {
  public:
    explicit RewriterComment(TorvRewriterComment *raw) noexcept : raw_(raw) {}
    std::string_view text() const noexcept {
        size_t length = 0;
        const char *text = torvRewriterCommentText(raw_, &length);
        return rewriter_detail::view(text, length);
    }
    /* As text: a comment holding it; as HTML: that markup. */
    void replace(std::string_view content, ContentKind kind = ContentKind::text) {
        rewriter_detail::check(torvRewriterCommentReplace(raw_, content.data(), content.size(),
                                                          rewriter_detail::kind(kind)),
                               "out of memory");
    }
    void remove() noexcept { torvRewriterCommentRemove(raw_); }
    void before(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_BEFORE, content, kind);
    }
    void after(std::string_view content, ContentKind kind = ContentKind::text) {
        insert(TORV_REWRITER_AFTER, content, kind);
    }

  private:
    void insert(int32_t where, std::string_view content, ContentKind kind) {
        rewriter_detail::check(torvRewriterCommentInsert(raw_, where, content.data(),
                                                         content.size(),
                                                         rewriter_detail::kind(kind)),
                               "out of memory");
    }
    TorvRewriterComment *raw_;
};

class RewriterDoctype {
  public:
    explicit RewriterDoctype(TorvRewriterDoctype *raw) noexcept : raw_(raw) {}
    std::optional<std::string> name() const { return text(torvRewriterDoctypeName(raw_)); }
    std::optional<std::string> publicId() const { return text(torvRewriterDoctypePublicId(raw_)); }
    std::optional<std::string> systemId() const { return text(torvRewriterDoctypeSystemId(raw_)); }
    void remove() noexcept { torvRewriterDoctypeRemove(raw_); }

  private:
    static std::optional<std::string> text(const char *value) {
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    }
    TorvRewriterDoctype *raw_;
};

class RewriterEnd {
  public:
    explicit RewriterEnd(TorvRewriterDocumentEnd *raw) noexcept : raw_(raw) {}
    void append(std::string_view content, ContentKind kind = ContentKind::text) {
        rewriter_detail::check(torvRewriterEndAppend(raw_, content.data(), content.size(),
                                                     rewriter_detail::kind(kind)),
                               "out of memory");
    }

  private:
    TorvRewriterDocumentEnd *raw_;
};

using ElementHandler = std::function<void(RewriterElement &)>;
using TextHandler = std::function<void(RewriterText &)>;
using CommentHandler = std::function<void(RewriterComment &)>;
using DoctypeHandler = std::function<void(RewriterDoctype &)>;
using EndHandler = std::function<void(RewriterEnd &)>;

/* A streaming rewrite; movable, not copyable. Handlers are added before the first write(). */
class Rewriter {
  public:
    /* options: TORV_REWRITER_SCRIPTING or 0. Throws std::bad_alloc. */
    explicit Rewriter(std::function<void(std::string_view)> output, uint32_t options = 0)
        : state_(std::make_unique<rewriter_detail::State>()) {
        state_->output = std::move(output);
        raw_.reset(torvRewriterNew(outputTrampoline, state_.get(), options));
        if (!raw_) {
            throw std::bad_alloc();
        }
    }

    /* Throws SelectorError for a selector that is invalid or not streamable. */
    Rewriter &onElement(const std::string &selector, ElementHandler handler) {
        auto *entry = keep(std::move(handler), elements_);
        DomSelectorErrorRecord error;
        added(torvRewriterOnElement(raw_.get(), selector.c_str(), elementTrampoline, entry, &error),
              error);
        return *this;
    }
    /* Text inside the elements the selector matches. */
    Rewriter &onText(const std::string &selector, TextHandler handler) {
        return addText(selector.c_str(), std::move(handler));
    }
    /* Every text of the document. */
    Rewriter &onText(TextHandler handler) { return addText(nullptr, std::move(handler)); }
    Rewriter &onComment(const std::string &selector, CommentHandler handler) {
        return addComment(selector.c_str(), std::move(handler));
    }
    Rewriter &onComment(CommentHandler handler) { return addComment(nullptr, std::move(handler)); }
    Rewriter &onDoctype(DoctypeHandler handler) {
        auto *entry = keep(std::move(handler), doctypes_);
        if (torvRewriterOnDoctype(
                raw_.get(), handleTrampoline<TorvRewriterDoctype, RewriterDoctype>, entry) == 0) {
            throw std::logic_error("handlers are added before the first write");
        }
        return *this;
    }
    Rewriter &onEnd(EndHandler handler) {
        auto *entry = keep(std::move(handler), ends_);
        if (torvRewriterOnEnd(raw_.get(), handleTrampoline<TorvRewriterDocumentEnd, RewriterEnd>,
                              entry) == 0) {
            throw std::logic_error("handlers are added before the first write");
        }
        return *this;
    }

    /* Reads a piece of input. Throws what a handler or the output threw, or RewriteError. */
    void write(std::string_view piece) {
        if (torvRewriterFeed(raw_.get(), piece.data(), piece.size()) == 0) {
            failed();
        }
    }
    /* The end of the input. */
    void end() {
        if (torvRewriterFinish(raw_.get()) == 0) {
            failed();
        }
    }

    /* The most input bytes held at once so far. */
    size_t largestHeld() const noexcept { return torvRewriterLargestHeld(raw_.get()); }
    TorvRewriter *raw() const noexcept { return raw_.get(); }

  private:
    template <class Handler>
    struct Entry {
        rewriter_detail::State *state;
        Handler handler;
    };
    struct Destroy {
        void operator()(TorvRewriter *raw) const noexcept { torvRewriterDestroy(raw); }
    };

    template <class Handler>
    Entry<Handler> *keep(Handler handler, std::vector<std::unique_ptr<Entry<Handler>>> &list) {
        list.push_back(
            std::make_unique<Entry<Handler>>(Entry<Handler>{state_.get(), std::move(handler)}));
        return list.back().get();
    }

    static void added(int32_t result, const DomSelectorErrorRecord &error) {
        if (result != 0) {
            return;
        }
        if (error.offset < 0) {
            if (std::string_view(error.message) == "out of memory") {
                throw std::bad_alloc();
            }
            throw std::logic_error(error.message);
        }
        throw SelectorError(error.message, static_cast<size_t>(error.offset));
    }

    Rewriter &addText(const char *selector, TextHandler handler) {
        auto *entry = keep(std::move(handler), texts_);
        DomSelectorErrorRecord error;
        added(torvRewriterOnText(raw_.get(), selector,
                                 handleTrampoline<TorvRewriterText, RewriterText>, entry, &error),
              error);
        return *this;
    }
    Rewriter &addComment(const char *selector, CommentHandler handler) {
        auto *entry = keep(std::move(handler), comments_);
        DomSelectorErrorRecord error;
        added(torvRewriterOnComment(raw_.get(), selector,
                                    handleTrampoline<TorvRewriterComment, RewriterComment>, entry,
                                    &error),
              error);
        return *this;
    }

    // What a handler or the output threw comes back once; later calls say the rewrite failed.
    [[noreturn]] void failed() {
        if (state_->error) {
            std::exception_ptr error = state_->error;
            state_->error = nullptr;
            state_->rethrown = true;
            std::rethrow_exception(error);
        }
        const int32_t status = torvRewriterStatus(raw_.get());
        if (status == TORV_REWRITER_OUT_OF_MEMORY) {
            throw std::bad_alloc();
        }
        throw RewriteError(torvRewriterMessage(raw_.get()), status);
    }

    static int32_t outputTrampoline(const char *bytes, size_t length, void *context) noexcept {
        auto *state = static_cast<rewriter_detail::State *>(context);
        return state->guard([&] { state->output(std::string_view(bytes, length)); });
    }
    static int32_t elementTrampoline(TorvRewriterElement *raw, void *context) noexcept {
        auto *entry = static_cast<Entry<ElementHandler> *>(context);
        RewriterElement element(raw, entry->state);
        return entry->state->guard([&] { entry->handler(element); });
    }
    // Text, comment, DOCTYPE and end handlers: the handle wraps only the raw pointer.
    template <class Raw, class Wrapper>
    static int32_t handleTrampoline(Raw *raw, void *context) noexcept {
        auto *entry = static_cast<Entry<std::function<void(Wrapper &)>> *>(context);
        Wrapper handle(raw);
        return entry->state->guard([&] { entry->handler(handle); });
    }

    std::unique_ptr<rewriter_detail::State> state_;
    std::vector<std::unique_ptr<Entry<ElementHandler>>> elements_;
    std::vector<std::unique_ptr<Entry<TextHandler>>> texts_;
    std::vector<std::unique_ptr<Entry<CommentHandler>>> comments_;
    std::vector<std::unique_ptr<Entry<DoctypeHandler>>> doctypes_;
    std::vector<std::unique_ptr<Entry<EndHandler>>> ends_;
    std::unique_ptr<TorvRewriter, Destroy> raw_;
};

} // namespace torv

#endif /* TORV_CPP_REWRITER_HPP */
