// torv.Rewriter: the streaming rewriter (torv/rewrite.h) with Python callables as handlers. The
// rewriter reads each piece with the GIL released and takes it back only to call a Python
// handler or a Python output; the handles a handler gets are valid during that call only.
#include "document.h"
#include "input.h"
#include "strings.h"

#include <memory>
#include <string>
#include <string_view>
#include <torv/rewrite.h>
#include <vector>

namespace torv::python {

namespace {

// Lets Python callables change HTML as it streams through torv's C rewriter. Rewriter owns the C
// object and a State, which holds the handlers, the output and the first exception raised.
// Registering a handler stores an Entry in the State and gives the C side a trampoline with that
// Entry as its context. feed and finish run the C rewriter with the GIL released; the trampolines
// take it back, wrap the raw pointer in a handle and call Python. An exception cannot cross the C
// code, so it is kept in the State, and settle raises it once the C call has returned. Handlers
// have to be added before the first feed, and finish ends the input.
constexpr size_t pieceSize = size_t{64} * 1024;

// Borrowed: bindRewriter fills it in, and the module's attribute holds the reference. addSelected
// reads it to build its exceptions.
PyObject *selectorErrorType = nullptr; // torv.SelectorError, bound before this

// Declared early because ElementHandle points to a State, while State itself comes after Entry.
struct State;

// What a handle names in the error it raises when used after its handler returned.
const char *handleName(TorvRewriterElement *) {
    // The argument is never read, here or in the overloads below: Handle::get calls them with a
    // null pointer, and only its type chooses the words.
    return "the element";
}
const char *handleName(TorvRewriterEndTag *) {
    return "the end tag";
}
const char *handleName(TorvRewriterText *) {
    return "the text";
}
const char *handleName(TorvRewriterComment *) {
    return "the comment";
}
const char *handleName(TorvRewriterDoctype *) {
    return "the DOCTYPE";
}
const char *handleName(TorvRewriterDocumentEnd *) {
    return "the end";
}

// What handlers get: a pointer into the rewriter, cleared when the call returns.
template <class Raw>
struct Handle {
    // Set by callHandler for the length of one call and null before and after it; null is what
    // marks the handle as expired.
    Raw *raw = nullptr;
    Raw *get() const {
        // The bound methods pass get() to the C functions, so an expired handle ends in a Python
        // ValueError and not in a C call on a pointer that no longer holds.
        if (raw == nullptr) {
            throw py::value_error(std::string(handleName(raw)) + " is used outside its handler");
        }
        return raw;
    }
};
// Carries the State as well, because on_end_tag adds a handler while the stream runs and needs an
// Entry from the State's pool.
struct ElementHandle : Handle<TorvRewriterElement> {
    State *state = nullptr;
};
using EndTagHandle = Handle<TorvRewriterEndTag>;
using TextHandle = Handle<TorvRewriterText>;
using CommentHandle = Handle<TorvRewriterComment>;
using DoctypeHandle = Handle<TorvRewriterDoctype>;
using EndHandle = Handle<TorvRewriterDocumentEnd>;

// A handler and what it needs to run.
struct Entry {
    // The State that owns this Entry. The C side hands back only the Entry, so this is how a
    // trampoline finds where to keep an exception.
    State *state;
    py::object handler;
};

// What the callbacks of one Rewriter share. Entries and the C output callback hold its address, so
// it must not move; Rewriter keeps it behind a unique_ptr. Its Python objects may be changed only
// with the GIL held, while gathered is also written without it.
struct State {
    py::object output; // a callable, or None: output is gathered in `gathered`
    std::string gathered;
    // The first exception a handler or the output raised, raised again once the GIL is back.
    std::unique_ptr<py::error_already_set> error;
    // Held by pointer because the C rewriter keeps each Entry's address as a callback context:
    // growing the vector moves the unique_ptrs, not the entries they own.
    std::vector<std::unique_ptr<Entry>> entries;
    // End tag handlers waiting for their element's end, reused when they ran.
    std::vector<std::unique_ptr<Entry>> endTagEntries;
    // Indexes into endTagEntries of the entries no element is waiting on.
    std::vector<size_t> freeEndTags;

    // Takes the entry freed last, or adds one. The pool therefore grows with the number of
    // elements waiting at once, not with the length of the document: a thousand sibling elements
    // that each set an end tag handler and close before the next opens share one entry, while
    // three nested ones need three.
    Entry *endTagEntry(py::object handler) {
        if (!freeEndTags.empty()) {
            Entry *entry = endTagEntries[freeEndTags.back()].get();
            freeEndTags.pop_back();
            entry->handler = std::move(handler);
            return entry;
        }
        endTagEntries.push_back(std::make_unique<Entry>(Entry{this, std::move(handler)}));
        return endTagEntries.back().get();
    }
    void releaseEndTag(Entry *entry) {
        // Drops the reference to the callable at once, so that it does not live on until the entry
        // is reused. This changes reference counts and needs the GIL.
        entry->handler = py::none();
        // Finds the index by the entry's address. The search is linear in the size of the pool,
        // which stays near the greatest number of handlers that waited together.
        for (size_t i = 0; i < endTagEntries.size(); ++i) {
            if (endTagEntries[i].get() == entry) {
                freeEndTags.push_back(i);
                return;
            }
        }
    }
};

// Calls a Python handler with a handle that is cleared afterwards; an exception is kept.
template <class Handle, class Raw>
int32_t callHandler(Entry *entry, Raw *raw) {
    // Declared first so that it is destroyed last: the Python object below gives up its reference
    // on the way out, which must happen with the GIL still held.
    py::gil_scoped_acquire acquired;
    State *state = entry->state;
    // After one exception no further handler runs, even if the C side still calls back, and the
    // exception kept first is not replaced.
    if (state->error) {
        return 0;
    }
    // The handle belongs to its Python object, which a handler may keep: cleared after the
    // call, it then refuses to be used.
    Handle *handle = nullptr;
    // Declared outside the try because handle points into it: the clearing after the catch blocks
    // needs the Python object still alive.
    py::object object;
    try {
        Handle made;
        made.raw = raw;
        if constexpr (std::is_same_v<Handle, ElementHandle>) {
            made.state = state;
        }
        // The cast copies made into a new Python object. Clearing made would therefore change
        // nothing for a handler that kept its argument, so the next line fetches a reference to
        // the copy.
        object = py::cast(made);
        handle = &object.cast<Handle &>();
        // What the handler returns is ignored; only an exception stops the rewrite.
        entry->handler(object);
        handle->raw = nullptr;
        return 1;
    } catch (py::error_already_set &error) {
        // Moved to the heap and kept for settle. The C++ exception ends here, because the caller
        // is the C rewriter; the 0 returned below is all it gets to know.
        state->error = std::make_unique<py::error_already_set>(std::move(error));
    } catch (const std::exception &error) {
        // C++ exceptions that are not Python errors, such as a failed cast, become a RuntimeError.
        // error_already_set takes the error just set out of the interpreter, so none is left
        // pending when the GIL goes.
        PyErr_SetString(PyExc_RuntimeError, error.what());
        state->error = std::make_unique<py::error_already_set>();
    }
    // Reached only after an exception. handle is still null when the cast itself failed; otherwise
    // the handler may have stored its argument before raising, and that has to expire as well.
    if (handle != nullptr) {
        handle->raw = nullptr;
    }
    return 0;
}

// This and the trampolines below give callHandler the handle type for their raw pointer. The
// context is the Entry passed at registration, so the cast must match what onElement and its
// siblings hand over.
int32_t elementTrampoline(TorvRewriterElement *raw, void *context) {
    return callHandler<ElementHandle>(static_cast<Entry *>(context), raw);
}
int32_t endTagTrampoline(TorvRewriterEndTag *raw, void *context) {
    auto *entry = static_cast<Entry *>(context);
    const int32_t result = callHandler<EndTagHandle>(entry, raw);
    // callHandler let go of the GIL when it returned; it is taken again because releaseEndTag
    // drops a Python reference.
    py::gil_scoped_acquire acquired;
    // Done whether the handler succeeded or not. An end tag handler runs once, so its entry can
    // serve another element from here on, and entry must not be used after this.
    entry->state->releaseEndTag(entry);
    return result;
}
int32_t textTrampoline(TorvRewriterText *raw, void *context) {
    return callHandler<TextHandle>(static_cast<Entry *>(context), raw);
}
int32_t commentTrampoline(TorvRewriterComment *raw, void *context) {
    return callHandler<CommentHandle>(static_cast<Entry *>(context), raw);
}
int32_t doctypeTrampoline(TorvRewriterDoctype *raw, void *context) {
    return callHandler<DoctypeHandle>(static_cast<Entry *>(context), raw);
}
int32_t endTrampoline(TorvRewriterDocumentEnd *raw, void *context) {
    return callHandler<EndHandle>(static_cast<Entry *>(context), raw);
}

int32_t outputTrampoline(const char *bytes, size_t length, void *context) {
    // The context is the State here, not an Entry as in the handler trampolines: the constructor
    // passes state_.get() with this callback.
    auto *state = static_cast<State *>(context);
    // Only compares a pointer, and output does not change after construction, so the test needs no
    // GIL.
    if (state->output.is_none()) {
        state->gathered.append(bytes, length); // no Python involved: the GIL stays released
        return 1;
    }
    py::gil_scoped_acquire acquired;
    // Once a handler or an earlier write has failed, nothing more reaches the Python output.
    if (state->error) {
        return 0;
    }
    try {
        // Copies the bytes into a Python object of its own, so the callable may keep it after the
        // C buffer is gone. Its return value is ignored, including the count a file's write gives.
        state->output(py::bytes(bytes, length));
        return 1;
    } catch (py::error_already_set &error) {
        state->error = std::make_unique<py::error_already_set>(std::move(error));
    }
    return 0;
}

// Text or HTML, as UTF-8 bytes.
std::string contentOf(py::handle content) {
    // Bytes are taken as they stand, without a check that they are UTF-8; a str is encoded. Other
    // bytes-like objects, such as bytearray, are refused with TypeError.
    if (py::isinstance<py::bytes>(content)) {
        return std::string(py::reinterpret_borrow<py::bytes>(content));
    }
    if (!py::isinstance<py::str>(content)) {
        throw py::type_error("content must be str or bytes");
    }
    return py::reinterpret_borrow<py::str>(content).cast<std::string>();
}

int32_t kindOf(bool html) {
    return html ? TORV_REWRITER_HTML : TORV_REWRITER_TEXT;
}

// The C functions used with it report failure as 0. It raises ValueError whatever the cause, so
// the text handed in has to describe the refusal.
void check(int32_t result, const char *why) {
    if (result == 0) {
        throw py::value_error(why);
    }
}

// Owns the C rewriter and the State its callbacks point to. Copying is deleted because a copy
// would destroy the same C object twice.
class Rewriter {
  public:
    Rewriter(py::object output, bool scripting) : state_(std::make_unique<State>()) {
        // Callable is tested before write, so an object that is both gets called directly.
        if (!output.is_none() && !PyCallable_Check(output.ptr())) {
            if (!py::hasattr(output, "write")) {
                throw py::type_error("output must be None, a callable or a file object");
            }
            // The bound method replaces the file object and keeps it alive. From here on a file
            // and a callable are handled alike.
            output = output.attr("write");
        }
        // Set before the C rewriter is created, so the State is complete by the time anything can
        // call outputTrampoline.
        state_->output = std::move(output);
        raw_ = torvRewriterNew(outputTrampoline, state_.get(),
                               scripting ? TORV_REWRITER_SCRIPTING : 0);
        if (raw_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    Rewriter(const Rewriter &) = delete;
    Rewriter &operator=(const Rewriter &) = delete;
    // The body runs before the members are destroyed, so the C rewriter goes first and the State
    // and entries it points to outlive it.
    ~Rewriter() { torvRewriterDestroy(raw_); }

    // Like onText and onComment, supplies only the C function and the trampoline; addSelected does
    // the checks and the error handling they share.
    void onElement(py::handle selector, py::object handler) {
        addSelected(selector, std::move(handler),
                    [&](const char *css, Entry *entry, DomSelectorErrorRecord *error) {
                        return torvRewriterOnElement(raw_, css, elementTrampoline, entry, error);
                    });
    }
    void onText(py::object selector, py::object handler) {
        addSelected(selector, std::move(handler),
                    [&](const char *css, Entry *entry, DomSelectorErrorRecord *error) {
                        return torvRewriterOnText(raw_, css, textTrampoline, entry, error);
                    });
    }
    void onComment(py::object selector, py::object handler) {
        addSelected(selector, std::move(handler),
                    [&](const char *css, Entry *entry, DomSelectorErrorRecord *error) {
                        return torvRewriterOnComment(raw_, css, commentTrampoline, entry, error);
                    });
    }
    void onDoctype(py::object handler) {
        // Without a selector there is no error record to read, so check turns a refusal straight
        // into ValueError.
        Entry *entry = keep(std::move(handler));
        check(torvRewriterOnDoctype(raw_, doctypeTrampoline, entry),
              "handlers are added before the first piece of input");
    }
    void onEnd(py::object handler) {
        Entry *entry = keep(std::move(handler));
        check(torvRewriterOnEnd(raw_, endTrampoline, entry),
              "handlers are added before the first piece of input");
    }

    // The output of this piece when no output was given, else b"".
    py::bytes feed(py::handle data) {
        // Made while the GIL is held and kept until the end of the call: the C rewriter reads its
        // bytes with the GIL released, so they have to stay in place.
        const Input input(data, "feed");
        int32_t fed;
        {
            // Ends with the inner block, so settle runs with the GIL again. In between the
            // trampolines take it for themselves, one call at a time.
            py::gil_scoped_release released;
            fed = torvRewriterFeed(raw_, input.bytes().data(), input.bytes().size());
        }
        return settle(fed);
    }

    py::bytes finish() {
        int32_t finished;
        {
            // finish can still call handlers and write output, such as the on_end handlers, so it
            // is run and settled in the same way as feed.
            py::gil_scoped_release released;
            finished = torvRewriterFinish(raw_);
        }
        return settle(finished);
    }

    size_t largestHeld() const { return torvRewriterLargestHeld(raw_); }

  private:
    Entry *keep(py::object handler) {
        // Checked at registration, so the mistake shows at the line that made it and not in the
        // middle of a stream.
        if (!PyCallable_Check(handler.ptr())) {
            throw py::type_error("a handler must be callable");
        }
        // The entry has to be in the State before its address goes to the C rewriter. The pointer
        // returned stays valid as long as the State does.
        state_->entries.push_back(std::make_unique<Entry>(Entry{state_.get(), std::move(handler)}));
        return state_->entries.back().get();
    }

    // Registers a handler that has a selector. add makes the C call, returns nonzero on success
    // and fills in the error record otherwise.
    template <class Add>
    void addSelected(py::handle selector, py::object handler, Add &&add) {
        Entry *entry = keep(std::move(handler));
        std::string css;
        if (!selector.is_none()) {
            css = utf8Argument(selector, "a selector");
        }
        DomSelectorErrorRecord error{};
        // None becomes a null selector, which for text and comments means everywhere; an empty str
        // is still passed on as a selector. css lives until the call has returned.
        if (add(selector.is_none() ? nullptr : css.c_str(), entry, &error) != 0) {
            return;
        }
        // A negative offset marks an error that has no place in the selector text. It becomes
        // MemoryError or ValueError; an offset of 0 or more becomes a SelectorError.
        if (error.offset < 0) {
            // Memory failure is told apart by the wording alone, so this text has to stay equal to
            // the one the library writes.
            if (std::string_view(error.message) == "out of memory") {
                throw std::bad_alloc();
            }
            throw py::value_error(error.message);
        }
        // Built by hand, since the exception also carries the offset as an attribute. It is then
        // set as the current Python error, which error_already_set picks up.
        py::object exception = py::reinterpret_borrow<py::object>(selectorErrorType)(error.message);
        exception.attr("offset") = error.offset;
        PyErr_SetObject(selectorErrorType, exception.ptr());
        throw py::error_already_set();
    }

    // Turns the outcome of a C call into a result or an exception. It touches Python objects, so
    // it is called only after the GIL is back.
    py::bytes settle(int32_t ok) {
        // Looked at before ok: a handler that raised also made its trampoline return 0, and the C
        // rewriter's own message would hide the Python exception.
        if (state_->error) {
            // Moving it out empties state_->error, so the same exception is not raised a second
            // time by a later call. restore hands it back to the interpreter, and the new
            // error_already_set carries it to the caller with its traceback.
            std::unique_ptr<py::error_already_set> error = std::move(state_->error);
            error->restore();
            throw py::error_already_set();
        }
        if (ok == 0) {
            const int32_t status = torvRewriterStatus(raw_);
            if (status == TORV_REWRITER_OUT_OF_MEMORY) {
                throw std::bad_alloc();
            }
            throw py::value_error(torvRewriterMessage(raw_));
        }
        // Copied before the string is cleared, so each call returns only what was written since
        // the last one. With an output of its own nothing was gathered, and this is b"".
        py::bytes out(state_->gathered);
        state_->gathered.clear();
        return out;
    }

    // The callbacks' context. It is created before raw_, which is given its address.
    std::unique_ptr<State> state_;
    TorvRewriter *raw_ = nullptr;
};

// Rewriter.rewrite(source): the output piece by piece, for an iterable of pieces or a file
// object read 64 KiB at a time.
class RewriteIterator {
  public:
    // rewriter_ is declared ahead of rewriter_cpp_ and therefore initialized first; the cast reads
    // the member, as the parameter has been moved from by then.
    RewriteIterator(py::object rewriter, py::object source)
        : rewriter_(std::move(rewriter)), rewriter_cpp_(rewriter_.cast<Rewriter *>()) {
        // read is looked for first because file objects are iterable too, and iterating one would
        // give lines, however short or long, instead of pieces of a fixed size.
        if (py::hasattr(source, "read")) {
            read_ = source.attr("read");
        } else {
            pieces_ = py::iter(source);
        }
    }

    py::bytes next() {
        // Goes on until there is output to give, since a piece may yield none while the rewriter
        // still holds it back. When the Rewriter has an output of its own, every result is empty:
        // a single call then reads the whole source, finishes and raises StopIteration.
        while (!done_) {
            py::object piece;
            // Null unless the source had a read method, so this also says which of the two sources
            // is in use.
            if (read_) {
                piece = read_(pieceSize);
                // An empty read is the end of a file, so the piece is made null, the mark for the
                // end further down. An empty piece from an iterable does not end anything; it is
                // fed like the others.
                if (py::len(piece) == 0) {
                    piece = py::object();
                }
            } else {
                PyObject *item = PyIter_Next(pieces_.ptr());
                // PyIter_Next returns null both at the end and on an error; only the pending
                // exception tells them apart. Without this test a generator that raised would look
                // finished and the output would be cut short without a word.
                if (item == nullptr) {
                    if (PyErr_Occurred() != nullptr) {
                        throw py::error_already_set();
                    }
                } else {
                    // PyIter_Next returns a new reference, so it is taken over and not counted
                    // again.
                    piece = py::reinterpret_steal<py::object>(item);
                }
            }
            py::bytes out;
            if (!piece) {
                // Set before finish, so that an exception from it does not lead to a second
                // finish: the next call goes straight to StopIteration.
                done_ = true;
                out = rewriter_cpp_->finish();
            } else {
                out = rewriter_cpp_->feed(piece);
            }
            if (py::len(out) != 0) {
                return out;
            }
        }
        throw py::stop_iteration();
    }

  private:
    // Keeps the Python Rewriter alive for as long as the iterator exists; rewriter_cpp_ is a plain
    // pointer into it.
    py::object rewriter_;
    Rewriter *rewriter_cpp_;
    py::object read_;
    py::iterator pieces_;
    bool done_ = false;
};

py::str nameOf(const char *name, size_t length) {
    return decoded(name, length);
}

// Registers the classes handlers receive. callHandler casts its handles to them, which fails for a
// type that is not registered, so this has to be done before any handler runs.
void bindHandles(py::module_ &module) {
    // The methods work on the copy inside the Python object, the one callHandler clears, and reach
    // the C element through get().
    py::class_<ElementHandle>(module, "RewriterElement",
                              "An element at its start tag, as an element handler sees it.")
        .def_property_readonly("name",
                               [](const ElementHandle &e) {
                                   size_t length = 0;
                                   const char *name = torvRewriterElementName(e.get(), &length);
                                   return nameOf(name, length);
                               })
        .def_property_readonly("namespace",
                               [](const ElementHandle &e) {
                                   const uint8_t ns = torvRewriterElementNamespace(e.get());
                                   // Anything that is neither SVG nor MathML is reported as
                                   // "html".
                                   return ns == DOM_NAMESPACE_SVG      ? "svg"
                                          : ns == DOM_NAMESPACE_MATHML ? "mathml"
                                                                       : "html";
                               })
        .def_property_readonly(
            "self_closing",
            [](const ElementHandle &e) { return torvRewriterElementSelfClosing(e.get()) != 0; })
        .def_property_readonly(
            "can_have_content",
            [](const ElementHandle &e) { return torvRewriterElementCanHaveContent(e.get()) != 0; })
        .def_property_readonly("source",
                               [](const ElementHandle &e) {
                                   uint64_t begin = 0;
                                   uint64_t end = 0;
                                   torvRewriterElementSource(e.get(), &begin, &end);
                                   return py::make_tuple(begin, end);
                               })
        .def_property_readonly(
            "attributes",
            [](const ElementHandle &e) {
                // Builds a new list of pairs at each access: changing it does not change the
                // element, and a list fetched before set_attribute does not show the change.
                py::list attributes;
                for (size_t i = 0; i < torvRewriterElementAttributeCount(e.get()); ++i) {
                    size_t nameLength = 0;
                    size_t valueLength = 0;
                    const char *name = torvRewriterElementAttributeName(e.get(), i, &nameLength);
                    const char *value = torvRewriterElementAttributeValue(e.get(), i, &valueLength);
                    attributes.append(
                        py::make_tuple(decoded(name, nameLength), decoded(value, valueLength)));
                }
                return attributes;
            })
        .def(
            "raw_attribute",
            [](ElementHandle &e, size_t index) -> py::object {
                size_t length = 0;
                const char *raw = torvRewriterElementAttributeRaw(e.get(), index, &length);
                // The C call returns null for an index that is out of range. A negative index does
                // not get this far: it does not convert to size_t, and pybind11 raises TypeError.
                if (raw == nullptr) {
                    throw py::index_error("no attribute at that index");
                }
                return decoded(raw, length);
            },
            "raw_attribute(index)\n--\n\nThe attribute as written in the input.")
        .def(
            "get",
            [](const ElementHandle &e, py::handle name, py::object fallback) -> py::object {
                size_t length = 0;
                const char *value = torvRewriterElementGetAttribute(
                    e.get(), utf8Argument(name, "an attribute name"), &length);
                // Null means the attribute is absent. One with an empty value gives '' and not the
                // default, because the pointer is tested and not the length.
                return value != nullptr ? py::object(decoded(value, length)) : fallback;
            },
            py::arg("name"), py::arg("default") = py::none(),
            "get(name, default=None)\n--\n\nThe attribute's decoded value, or default.")
        .def(
            "set_attribute",
            [](ElementHandle &e, py::handle name, py::handle value) {
                // The value goes through contentOf, so it may be bytes, and is passed with its
                // length; the name must convert to a C string.
                const std::string text = contentOf(value);
                check(torvRewriterElementSetAttribute(e.get(), utf8Argument(name, "a name"),
                                                      text.data(), text.size()),
                      "invalid attribute name");
            },
            py::arg("name"), py::arg("value"),
            "set_attribute(name, value)\n--\n\nSets the attribute (added at the end when new).")
        .def(
            "remove_attribute",
            [](ElementHandle &e, py::handle name) {
                torvRewriterElementRemoveAttribute(e.get(), utf8Argument(name, "a name"));
            },
            py::arg("name"), "remove_attribute(name)\n--\n\nRemoves the attribute if it is there.")
        .def(
            "rename_attribute",
            [](ElementHandle &e, py::handle name, py::handle newName) {
                // The old name is copied into a string of its own, so it does not depend on the
                // conversion of the new name within the same call.
                const std::string from = utf8Argument(name, "a name");
                check(torvRewriterElementRenameAttribute(e.get(), from.c_str(),
                                                         utf8Argument(newName, "a name")),
                      "no such attribute, or an invalid name");
            },
            py::arg("name"), py::arg("new_name"),
            "rename_attribute(name, new_name)\n--\n\nGives the attribute another name.")
        .def(
            "rename",
            [](ElementHandle &e, py::handle name) {
                check(torvRewriterElementSetName(e.get(), utf8Argument(name, "a name")),
                      "invalid name");
            },
            py::arg("name"), "rename(name)\n--\n\nRenames the element, start and end tag.")
        .def(
            "before",
            [](ElementHandle &e, py::handle content, bool html) {
                // contentOf makes a copy in a local string that lives until the C call returns.
                // The other inserting methods, here and in the classes below, follow the same
                // pattern and differ in the position constant.
                const std::string text = contentOf(content);
                check(torvRewriterElementInsert(e.get(), TORV_REWRITER_BEFORE, text.data(),
                                                text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "before(content, *, html=False)\n--\n\nInserts content before the element.")
        .def(
            "after",
            [](ElementHandle &e, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterElementInsert(e.get(), TORV_REWRITER_AFTER, text.data(),
                                                text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "after(content, *, html=False)\n--\n\nInserts content after the element.")
        .def(
            "prepend",
            [](ElementHandle &e, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterElementInsert(e.get(), TORV_REWRITER_PREPEND, text.data(),
                                                text.size(), kindOf(html)),
                      "the element cannot have content");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "prepend(content, *, html=False)\n--\n\nInserts content at the start of the "
            "element's content.")
        .def(
            "append",
            [](ElementHandle &e, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterElementInsert(e.get(), TORV_REWRITER_APPEND, text.data(),
                                                text.size(), kindOf(html)),
                      "the element cannot have content");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "append(content, *, html=False)\n--\n\nInserts content at the end of the "
            "element's content.")
        .def(
            "set_content",
            [](ElementHandle &e, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(
                    torvRewriterElementSetContent(e.get(), text.data(), text.size(), kindOf(html)),
                    "the element cannot have content");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "set_content(content, *, html=False)\n--\n\nReplaces the element's content.")
        .def(
            "remove", [](ElementHandle &e) { torvRewriterElementRemove(e.get()); },
            "remove()\n--\n\nRemoves the element with its content.")
        .def(
            "unwrap", [](ElementHandle &e) { torvRewriterElementUnwrap(e.get()); },
            "unwrap()\n--\n\nRemoves the element's tags, keeping its content.")
        .def_property_readonly(
            "removed",
            [](const ElementHandle &e) { return torvRewriterElementRemoved(e.get()) != 0; })
        .def(
            "on_end_tag",
            [](ElementHandle &e, py::object handler) {
                // Repeats the test in keep, because these handlers take their entry from the end
                // tag pool and do not pass through keep.
                if (!PyCallable_Check(handler.ptr())) {
                    throw py::type_error("a handler must be callable");
                }
                Entry *entry = e.state->endTagEntry(std::move(handler));
                if (torvRewriterElementOnEndTag(e.get(), endTagTrampoline, entry) == 0) {
                    // A refused registration means the trampoline will never run for this entry,
                    // so it is given back here; otherwise it would count as waiting for as long as
                    // the State lives.
                    e.state->releaseEndTag(entry);
                    throw py::value_error("the element cannot have content, nor an end tag");
                }
            },
            py::arg("handler"),
            "on_end_tag(handler)\n--\n\nCalls handler(end_tag) where the element ends.");

    // Has no State, so an end tag handler cannot register further handlers through its argument.
    py::class_<EndTagHandle>(module, "RewriterEndTag", "Where an element ends.")
        .def_property_readonly("name",
                               [](const EndTagHandle &t) {
                                   size_t length = 0;
                                   const char *name = torvRewriterEndTagName(t.get(), &length);
                                   return nameOf(name, length);
                               })
        .def_property_readonly(
            "implied",
            [](const EndTagHandle &t) { return torvRewriterEndTagImplied(t.get()) != 0; })
        .def(
            "rename",
            [](EndTagHandle &t, py::handle name) {
                check(torvRewriterEndTagSetName(t.get(), utf8Argument(name, "a name")),
                      "invalid name");
            },
            py::arg("name"), "rename(name)\n--\n\nWrites the end tag with another name.")
        .def(
            "before",
            [](EndTagHandle &t, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterEndTagInsert(t.get(), TORV_REWRITER_BEFORE, text.data(),
                                               text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "before(content, *, html=False)\n--\n\nInserts content before the end tag.")
        .def(
            "after",
            [](EndTagHandle &t, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterEndTagInsert(t.get(), TORV_REWRITER_AFTER, text.data(),
                                               text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "after(content, *, html=False)\n--\n\nInserts content after the end tag.")
        .def(
            "remove", [](EndTagHandle &t) { torvRewriterEndTagRemove(t.get()); },
            "remove()\n--\n\nLeaves the end tag out.");

    // One run of text may reach the handler as several chunks, with last marking the final one.
    // replace and remove act on the current chunk only, so a handler that looks for a word has to
    // allow for it being split.
    py::class_<TextHandle>(module, "RewriterText", "A chunk of text, as it streams.")
        .def_property_readonly("chunk",
                               [](const TextHandle &t) {
                                   size_t length = 0;
                                   const char *text = torvRewriterTextChunk(t.get(), &length);
                                   return decoded(text, length);
                               })
        .def_property_readonly(
            "last", [](const TextHandle &t) { return torvRewriterTextLast(t.get()) != 0; })
        .def_property_readonly(
            "raw", [](const TextHandle &t) { return torvRewriterTextRaw(t.get()) != 0; })
        .def(
            "replace",
            [](TextHandle &t, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterTextReplace(t.get(), text.data(), text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "replace(content, *, html=False)\n--\n\nReplaces this chunk.")
        .def(
            "remove", [](TextHandle &t) { torvRewriterTextRemove(t.get()); },
            "remove()\n--\n\nLeaves this chunk out.")
        .def(
            "before",
            [](TextHandle &t, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterTextInsert(t.get(), TORV_REWRITER_BEFORE, text.data(),
                                             text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "before(content, *, html=False)\n--\n\nInserts content before this chunk.")
        .def(
            "after",
            [](TextHandle &t, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterTextInsert(t.get(), TORV_REWRITER_AFTER, text.data(), text.size(),
                                             kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "after(content, *, html=False)\n--\n\nInserts content after this chunk.");

    py::class_<CommentHandle>(module, "RewriterComment", "A comment.")
        .def_property_readonly("text",
                               [](const CommentHandle &c) {
                                   size_t length = 0;
                                   const char *text = torvRewriterCommentText(c.get(), &length);
                                   return decoded(text, length);
                               })
        .def(
            "replace",
            [](CommentHandle &c, py::handle content, bool html) {
                // The content goes to the C side with the kind kindOf picks: by default it is
                // text, and html=True has it taken as markup.
                const std::string text = contentOf(content);
                check(torvRewriterCommentReplace(c.get(), text.data(), text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "replace(content, *, html=False)\n--\n\nReplaces the comment (as text: a comment "
            "holding it).")
        .def(
            "remove", [](CommentHandle &c) { torvRewriterCommentRemove(c.get()); },
            "remove()\n--\n\nLeaves the comment out.");

    // The three names come as C strings without a length, and decodedOrNone lets a missing one be
    // None.
    py::class_<DoctypeHandle>(module, "RewriterDoctype", "The DOCTYPE.")
        .def_property_readonly(
            "name",
            [](const DoctypeHandle &d) { return decodedOrNone(torvRewriterDoctypeName(d.get())); })
        .def_property_readonly("public_id",
                               [](const DoctypeHandle &d) {
                                   return decodedOrNone(torvRewriterDoctypePublicId(d.get()));
                               })
        .def_property_readonly("system_id",
                               [](const DoctypeHandle &d) {
                                   return decodedOrNone(torvRewriterDoctypeSystemId(d.get()));
                               })
        .def(
            "remove", [](DoctypeHandle &d) { torvRewriterDoctypeRemove(d.get()); },
            "remove()\n--\n\nLeaves the DOCTYPE out.");

    // Offers append alone: at the end there is no markup left to change, only room to write after
    // it.
    py::class_<EndHandle>(module, "RewriterEnd", "The end of the document.")
        .def(
            "append",
            [](EndHandle &e, py::handle content, bool html) {
                const std::string text = contentOf(content);
                check(torvRewriterEndAppend(e.get(), text.data(), text.size(), kindOf(html)),
                      "out of memory");
            },
            py::arg("content"), py::kw_only(), py::arg("html") = false,
            "append(content, *, html=False)\n--\n\nWrites content after everything else.");
}

// The wording on output and errors describes settle, and the one on adding handlers describes
// check in onDoctype and onEnd; a change there has to be carried over.
constexpr const char *rewriterDoc = R"doc(Rewriter(output=None, *, scripting=False)
--

Changes HTML, or reads things out of it, as it streams: handlers chosen by CSS selectors
run at each element's start tag, on text and comments, and everything no handler touched
is written out byte for byte. Memory stays bounded by the longest tag, not the document.

output: None (feed() and finish() return the output so far as bytes), a callable taking
bytes, or a file object opened for binary writing. Handlers are added before the first
piece; an exception in one ends the rewrite and comes out of feed() or finish().

    >>> r = torv.Rewriter()
    >>> r.on_element("a[href^=http]", lambda a: a.set_attribute("rel", "noopener"))
    >>> r.feed(b'<a href="http://x">x</a>') + r.finish()
    b'<a href="http://x" rel="noopener">x</a>')doc";

} // namespace

void bindRewriter(py::module_ &module) {
    // Raises AttributeError if SelectorError is not on the module yet, so the code that binds it
    // has to run earlier.
    selectorErrorType = module.attr("SelectorError").ptr();
    // Before Rewriter, so that the handle classes exist by the time Python can create one and run
    // handlers.
    bindHandles(module);
    // Has no constructor in Python: rewrite is the way to get one. __iter__ returns the object
    // itself, so a second loop goes on where the first stopped.
    py::class_<RewriteIterator>(module, "RewriteIterator", "The output of Rewriter.rewrite().")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &RewriteIterator::next);
    // rewrite takes self as a Python object, not as a Rewriter reference, so that the iterator can
    // hold a counted reference. That keeps an expression such as Rewriter().rewrite(source)
    // working once the temporary is gone.
    py::class_<Rewriter>(module, "Rewriter", rewriterDoc)
        .def(py::init<py::object, bool>(), py::arg("output") = py::none(), py::kw_only(),
             py::arg("scripting") = false)
        .def("on_element", &Rewriter::onElement, py::arg("selector"), py::arg("handler"),
             "on_element(selector, handler)\n--\n\nCalls handler(element) at the start tag of "
             "each element the selector matches. SelectorError for a selector that is invalid "
             "or needs content a stream has not read (:last-child, :has(), ...).")
        .def("on_text", &Rewriter::onText, py::arg("selector"), py::arg("handler"),
             "on_text(selector, handler)\n--\n\nCalls handler(text) with each chunk of text "
             "inside the elements the selector matches (None: everywhere).")
        .def("on_comment", &Rewriter::onComment, py::arg("selector"), py::arg("handler"),
             "on_comment(selector, handler)\n--\n\nCalls handler(comment) for each comment "
             "inside the elements the selector matches (None: everywhere).")
        .def("on_doctype", &Rewriter::onDoctype, py::arg("handler"),
             "on_doctype(handler)\n--\n\nCalls handler(doctype) at the DOCTYPE.")
        .def("on_end", &Rewriter::onEnd, py::arg("handler"),
             "on_end(handler)\n--\n\nCalls handler(end) after the last byte.")
        .def("feed", &Rewriter::feed, py::arg("data"),
             "feed(data)\n--\n\nReads a piece of input (bytes or str); returns the output it "
             "decided when the Rewriter has no output, else b''.")
        .def("finish", &Rewriter::finish,
             "finish()\n--\n\nEnds the input; returns the rest of the output as feed() does.")
        .def(
            "rewrite",
            [](py::object self, py::object source) { return RewriteIterator(self, source); },
            py::arg("source"),
            "rewrite(source)\n--\n\nFeeds source (an iterable of bytes or str, or a file "
            "object, read 64 KiB at a time) and finishes, giving the output piece by piece (with "
            "an output of its own, the Rewriter gives nothing here).")
        .def_property_readonly("largest_held", &Rewriter::largestHeld,
                               "The most input bytes held at once so far.");
}

} // namespace torv::python
