// A library doing one task on one kind of input: what the comparison table is made of.
#pragma once

#include "inputs.h"

#include <cstddef>
#include <vector>

namespace torvbench {

enum class Task {
    Events,        // parse, every event going to handlers that do nothing
    EventsLengths, // the same with torv's span handlers, strings with their lengths
    Tree,          // one tree's lifetime: parse and build it, then destroy it
    Write,         // write a finished tree to a new in-memory string, then release the string
};

struct Contender {
    const char *library; // table column
    Task task;
    InputKind kind; // the inputs it runs on
    // Events and EventsLengths: false when the library rejects the input.
    bool (*parseEvents)(const Input &input) = nullptr;
    // Tree and Write: the built tree, or null when the library rejects the input.
    void *(*buildTree)(const Input &input) = nullptr;
    void (*destroyTree)(void *tree) = nullptr;
    // Write: the length of the string written (and released).
    size_t (*writeTree)(void *tree) = nullptr;
};

using Contenders = std::vector<Contender>;

// A library's trees of one kind: building and destroying them, and writing them out when the
// library can.
inline void addTreeContenders(Contenders &contenders, const char *library, InputKind kind,
                              void *(*buildTree)(const Input &), void (*destroyTree)(void *),
                              size_t (*writeTree)(void *) = nullptr) {
    contenders.push_back({.library = library,
                          .task = Task::Tree,
                          .kind = kind,
                          .buildTree = buildTree,
                          .destroyTree = destroyTree});
    if (writeTree != nullptr) {
        contenders.push_back({.library = library,
                              .task = Task::Write,
                              .kind = kind,
                              .buildTree = buildTree,
                              .destroyTree = destroyTree,
                              .writeTree = writeTree});
    }
}

void addTorvContenders(Contenders &contenders);
void addExpatContenders(Contenders &contenders);
void addLibxml2Contenders(Contenders &contenders);
void addPugixmlContenders(Contenders &contenders);
void addRapidxmlContenders(Contenders &contenders);
void addTinyxml2Contenders(Contenders &contenders);
void addGumboContenders(Contenders &contenders);

// torv's standard HTML tree, in one call and in 64 KiB pieces, under these library names.
inline constexpr const char *kTorvStandard = "torv";
inline constexpr const char *kTorvStandardInPieces = "torv, 64 KiB pieces";
void addTorvHtml5Contenders(Contenders &contenders);

} // namespace torvbench
