// torv rewrite: the page written back as it streams, with the actions applied to the elements
// their selectors match.
#include "commands.h"

#include <cerrno>
#include <system_error>
#include <torv/torv.hpp>

namespace torv_tool {

namespace {

// Registers one handler under the action's selector and edits nothing itself; the change is made
// later, when the rewriter fed by runRewrite calls the handler for a matching element.
void addAction(torv::Rewriter &rewriter, const RewriteAction &action) {
    using Kind = RewriteAction::Kind;
    using torv::ContentKind;
    using torv::RewriterElement;
    // The handlers run after this function has returned, and they hold this pointer, not a copy of
    // the action. The caller must therefore keep the action alive and in place until the rewriter
    // is done; runRewrite passes entries of the request, which it never changes.
    const RewriteAction *a = &action;
    switch (action.kind) {
        case Kind::setAttribute:
            rewriter.onElement(a->selector,
                               [a](RewriterElement &e) { e.setAttribute(a->name, a->value); });
            break;
        case Kind::removeAttribute:
            rewriter.onElement(a->selector,
                               [a](RewriterElement &e) { e.removeAttribute(a->name); });
            break;
        case Kind::rename:
            rewriter.onElement(a->selector, [a](RewriterElement &e) { e.setName(a->name); });
            break;
        case Kind::remove:
            rewriter.onElement(a->selector, [](RewriterElement &e) { e.remove(); });
            break;
        case Kind::unwrap:
            rewriter.onElement(a->selector, [](RewriterElement &e) { e.unwrap(); });
            break;
        case Kind::before:
            rewriter.onElement(a->selector,
                               [a](RewriterElement &e) { e.before(a->value, ContentKind::html); });
            break;
        case Kind::after:
            rewriter.onElement(a->selector,
                               [a](RewriterElement &e) { e.after(a->value, ContentKind::html); });
            break;
        // These four share a handler because each needs an element with content. The check is made
        // per element, since one selector can match both kinds: with *, an append skips a br but
        // still changes a div.
        case Kind::prepend:
        case Kind::append:
        case Kind::replaceText:
        case Kind::replaceContent:
            rewriter.onElement(a->selector, [a](RewriterElement &e) {
                if (!e.canHaveContent()) {
                    return; // void elements have no content to change
                }
                if (a->kind == Kind::prepend) {
                    e.prepend(a->value, ContentKind::html);
                } else if (a->kind == Kind::append) {
                    e.append(a->value, ContentKind::html);
                } else {
                    // Only replaceText goes in as text, so a < in its value is escaped;
                    // replaceContent's value is inserted as markup.
                    e.setContent(a->value, a->kind == Kind::replaceText ? ContentKind::text
                                                                        : ContentKind::html);
                }
            });
            break;
    }
}

} // namespace

int runRewrite(const Request &request, InputSource &input, std::FILE *out) {
    torv::Rewriter rewriter(
        [out](std::string_view bytes) {
            // The callback returns nothing, so a short write is reported by throwing. EIO stands
            // in when errno is 0, which would otherwise read as success.
            if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
                throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(),
                                        "cannot write the output");
            }
        },
        request.scripting ? TORV_REWRITER_SCRIPTING : 0);
    // All handlers are registered before the first piece is written, in the order the help
    // promises to apply them.
    for (const RewriteAction &action : request.rewriteActions) {
        addAction(rewriter, action);
    }
    input.readPieces([&](std::string_view piece) { rewriter.write(piece); });
    rewriter.end();
    // The status is 0 even when no selector matched, unlike runSelect, which returns 1 then.
    return 0;
}

} // namespace torv_tool
