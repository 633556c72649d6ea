/*
 * Builds small trees and turns a node into markup through the serializer's three outputs, each
 * returned as a std::string so that tests can compare them directly. The file route writes to a
 * per-process temporary path, reads it back and deletes it. Failures are recorded as non-fatal
 * expectations, so a test goes on with whatever string it gets.
 */
#include "dom_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace dom_test {

DomNodeRecord *withChildren(DomNodeRecord *parent,
                            std::initializer_list<DomNodeRecord *> children) {
    for (DomNodeRecord *child : children) {
        domNodeAppendChild(parent, child);
    }
    return parent;
}

std::string viaStream(DomNodeRecord *node) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    EXPECT_NE(stream, nullptr);
    // The expectation above does not stop the function, so a missing stream has to be handled here
    // as well.
    if (stream == nullptr) {
        return "";
    }
    domNodeSerializeToFd(node, stream);
    // Closing must come before the buffer is read: a memory stream sets the pointer and size only
    // when it is flushed or closed. The buffer then belongs to the caller, who frees it.
    fclose(stream);
    std::string markup(buffer, size);
    free(buffer);
    return markup;
}

std::string viaFile(DomNodeRecord *node) {
    const std::string path = temporaryPath("markup");
    EXPECT_EQ(domNodeSerializeToFile(node, path.c_str()), 0);
    std::string markup = fileContent(path);
    std::remove(path.c_str());
    return markup;
}

std::string viaString(DomNodeRecord *node) {
    char *string = nullptr;
    const int32_t length = domNodeSerializeToString(node, &string);
    EXPECT_NE(string, nullptr);
    if (string == nullptr) {
        return "";
    }
    std::string markup(string);
    // The copy ends at the first zero byte, so this comparison also catches a reported length that
    // disagrees with the terminator.
    EXPECT_EQ(static_cast<size_t>(length), markup.size());
    free(string);
    return markup;
}

std::string temporaryPath(const std::string &name) {
    return testing::TempDir() + "torv_dom_" + std::to_string(getpid()) + "_" + name;
}

std::string fileContent(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

} // namespace dom_test
