/*
 * Builds the _torv extension module when Python imports it: the one module object is handed in
 * turn to the function that registers each group of bindings, and release_cached_memory is added
 * last.
 */
#include "document.h"

PYBIND11_MODULE(_torv, module) {
    // Every docstring starts with its own signature line, which inspect.signature reads.
    pybind11::options options;
    // The setting holds for as long as options lives, so options has to stay in scope until the
    // last def.
    options.disable_function_signatures();
    module.doc() = "The torv library's extension module; use it through the torv package.";
    torv::python::defineNodeTypes(module);
    torv::python::bindNodes(module);
    torv::python::bindEditing(module);
    torv::python::bindParsing(module);
    torv::python::bindEvents(module);
    torv::python::bindText(module);
    torv::python::bindSelectors(module);
    torv::python::bindRewriter(module);
    module.def(
        "release_cached_memory", [] { domReleaseCachedMemory(); },
        R"(release_cached_memory()
--

Hands back to the system the memory torv keeps from released documents (up to 64 MiB, shared
by all threads) for the documents parsed after them. Parsing goes on working afterwards, and
keeps memory again; call it when a program is done parsing for a while.)");
}
