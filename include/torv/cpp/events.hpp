/*
 * torv for C++, part of <torv/torv.hpp>: include that header, not this one.
 *
 * Event handlers: objects with event members, or Events made of lambdas, and the C
 * trampolines that call them.
 */
#ifndef TORV_CPP_EVENTS_HPP
#define TORV_CPP_EVENTS_HPP

#include <torv/cpp/basics.hpp>

namespace torv {

namespace detail {

/* Marks a handler slot of Events that holds nothing. */
struct NoHandler {};

template <class F>
constexpr bool isSet = !std::is_same_v<F, NoHandler>;

/* Which of the seven event members a handler object has. */
template <class H, class = void>
struct HasInitialize : std::false_type {};
template <class H>
struct HasInitialize<H, std::void_t<decltype(std::declval<H &>().initialize())>> : std::true_type {
};
template <class H, class = void>
struct HasDeinitialize : std::false_type {};
template <class H>
struct HasDeinitialize<H, std::void_t<decltype(std::declval<H &>().deinitialize())>>
    : std::true_type {};
template <class H, class = void>
struct HasElementBegin : std::false_type {};
template <class H>
struct HasElementBegin<H,
                       std::void_t<decltype(std::declval<H &>().elementBegin(std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasElementEnd : std::false_type {};
template <class H>
struct HasElementEnd<H, std::void_t<decltype(std::declval<H &>().elementEnd(std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasAttribute : std::false_type {};
template <class H>
struct HasAttribute<
    H, std::void_t<decltype(std::declval<H &>().attribute(std::string_view(), std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasText : std::false_type {};
template <class H>
struct HasText<H, std::void_t<decltype(std::declval<H &>().text(std::string_view()))>>
    : std::true_type {};
template <class H, class = void>
struct HasComment : std::false_type {};
template <class H>
struct HasComment<H, std::void_t<decltype(std::declval<H &>().comment(std::string_view()))>>
    : std::true_type {};

template <class H>
constexpr bool handlesAnyEvent =
    HasInitialize<H>::value || HasDeinitialize<H>::value || HasElementBegin<H>::value ||
    HasElementEnd<H>::value || HasAttribute<H>::value || HasText<H>::value || HasComment<H>::value;

/* What the C handlers receive as userContext while an events parse runs. The first exception a
 * handler throws is kept here, later events are not delivered, and the parse call rethrows it:
 * exceptions never pass through the C library. */
struct EventContext {
    void *handler = nullptr;
    std::exception_ptr error;
};

template <class H>
struct Trampolines {
    template <class Call>
    static void deliver(void *context, Call call) noexcept {
        auto *events = static_cast<EventContext *>(context);
        if (events == nullptr || events->handler == nullptr || events->error) {
            return;
        }
        try {
            call(*static_cast<H *>(events->handler));
        } catch (...) {
            events->error = std::current_exception();
        }
    }
    static void initialize(TorvParserRecord *, void *context) {
        deliver(context, [](H &h) { h.initialize(); });
    }
    static void deinitialize(TorvParserRecord *, void *context) {
        deliver(context, [](H &h) { h.deinitialize(); });
    }
    /* Strings arrive with their lengths (the span handlers): no terminator is looked for. */
    static void elementBegin(TorvParserRecord *, void *context, const char *name, size_t length) {
        deliver(context, [=](H &h) { h.elementBegin(std::string_view(name, length)); });
    }
    static void elementEnd(TorvParserRecord *, void *context, const char *name, size_t length) {
        deliver(context, [=](H &h) { h.elementEnd(std::string_view(name, length)); });
    }
    static void attribute(TorvParserRecord *, void *context, const char *name, size_t nameLength,
                          const char *value, size_t valueLength) {
        deliver(context, [=](H &h) {
            h.attribute(std::string_view(name, nameLength), std::string_view(value, valueLength));
        });
    }
    static void text(TorvParserRecord *, void *context, const char *text, size_t length) {
        deliver(context, [=](H &h) { h.text(std::string_view(text, length)); });
    }
    static void comment(TorvParserRecord *, void *context, const char *text, size_t length) {
        deliver(context, [=](H &h) { h.comment(std::string_view(text, length)); });
    }

    /* Only the members H has are installed; the others stay null and are not delivered. */
    static TorvSpanHandlerSet handlerSet() noexcept {
        TorvSpanHandlerSet set{};
        if constexpr (HasInitialize<H>::value) {
            set.initialize = &initialize;
        }
        if constexpr (HasDeinitialize<H>::value) {
            set.deinitialize = &deinitialize;
        }
        if constexpr (HasElementBegin<H>::value) {
            set.elementBegin = &elementBegin;
        }
        if constexpr (HasElementEnd<H>::value) {
            set.elementEnd = &elementEnd;
        }
        if constexpr (HasAttribute<H>::value) {
            set.attributeNew = &attribute;
        }
        if constexpr (HasText<H>::value) {
            set.textNew = &text;
        }
        if constexpr (HasComment<H>::value) {
            set.commentNew = &comment;
        }
        return set;
    }
};

} // namespace detail

/* Event handlers made of lambdas, one per event, each set by its on... member:
 *
 *   auto handlers = torv::Events()
 *       .onElementBegin([](std::string_view name) { ... })
 *       .onAttribute([](std::string_view name, std::string_view value) { ... });
 *
 * Unset events are not delivered. Each call returns a new Events holding the callables by value;
 * nothing is type-erased or allocated. */
template <class Initialize = detail::NoHandler, class Deinitialize = detail::NoHandler,
          class ElementBegin = detail::NoHandler, class ElementEnd = detail::NoHandler,
          class Attribute = detail::NoHandler, class Text = detail::NoHandler,
          class Comment = detail::NoHandler>
class Events {
  public:
    Events() = default;
    Events(Initialize a, Deinitialize b, ElementBegin c, ElementEnd d, Attribute e, Text f,
           Comment g)
        : slots_(std::move(a), std::move(b), std::move(c), std::move(d), std::move(e), std::move(f),
                 std::move(g)) {}

    template <class F>
    auto onInitialize(F f) && {
        return std::move(*this).template with<0>(std::move(f));
    }
    template <class F>
    auto onDeinitialize(F f) && {
        return std::move(*this).template with<1>(std::move(f));
    }
    template <class F>
    auto onElementBegin(F f) && {
        return std::move(*this).template with<2>(std::move(f));
    }
    template <class F>
    auto onElementEnd(F f) && {
        return std::move(*this).template with<3>(std::move(f));
    }
    template <class F>
    auto onAttribute(F f) && {
        return std::move(*this).template with<4>(std::move(f));
    }
    template <class F>
    auto onText(F f) && {
        return std::move(*this).template with<5>(std::move(f));
    }
    template <class F>
    auto onComment(F f) && {
        return std::move(*this).template with<6>(std::move(f));
    }

    /* The handler members the parser looks for; each exists only when its callable is set. */
    template <class F = Initialize, std::enable_if_t<detail::isSet<F>, int> = 0>
    void initialize() {
        std::get<0>(slots_)();
    }
    template <class F = Deinitialize, std::enable_if_t<detail::isSet<F>, int> = 0>
    void deinitialize() {
        std::get<1>(slots_)();
    }
    template <class F = ElementBegin, std::enable_if_t<detail::isSet<F>, int> = 0>
    void elementBegin(std::string_view name) {
        std::get<2>(slots_)(name);
    }
    template <class F = ElementEnd, std::enable_if_t<detail::isSet<F>, int> = 0>
    void elementEnd(std::string_view name) {
        std::get<3>(slots_)(name);
    }
    template <class F = Attribute, std::enable_if_t<detail::isSet<F>, int> = 0>
    void attribute(std::string_view name, std::string_view value) {
        std::get<4>(slots_)(name, value);
    }
    template <class F = Text, std::enable_if_t<detail::isSet<F>, int> = 0>
    void text(std::string_view text) {
        std::get<5>(slots_)(text);
    }
    template <class F = Comment, std::enable_if_t<detail::isSet<F>, int> = 0>
    void comment(std::string_view text) {
        std::get<6>(slots_)(text);
    }

  private:
    using Slots =
        std::tuple<Initialize, Deinitialize, ElementBegin, ElementEnd, Attribute, Text, Comment>;

    // This Events with the callable of event I replaced by f; the others move along.
    template <size_t I, class F>
    auto with(F f) && {
        return std::move(*this).template with<I>(std::move(f), std::make_index_sequence<7>());
    }
    template <size_t I, class F, size_t... J>
    auto with(F f, std::index_sequence<J...>) && {
        using Result = Events<std::conditional_t<J == I, F, std::tuple_element_t<J, Slots>>...>;
        return Result(slotOr<J, I>(f)...);
    }
    template <size_t J, size_t I, class F>
    decltype(auto) slotOr(F &f) {
        if constexpr (J == I) {
            return std::move(f);
        } else {
            return std::move(std::get<J>(slots_));
        }
    }

    Slots slots_;
};

} // namespace torv

#endif /* TORV_CPP_EVENTS_HPP */
