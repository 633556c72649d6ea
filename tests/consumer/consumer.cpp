// Parses a page through the C++ header; exits 0 when what it finds is as expected.
#include <iostream>
#include <string>
#include <torv/torv.hpp>

int main() {
    torv::Parser parser;
    const torv::Node document = parser.parse("<p id=7>a<a href=x>l</a>");
    int links = 0;
    for (torv::Node link : document.findAll("a")) {
        links += link.attribute("href") == std::string_view("x") ? 1 : 0;
    }
    const bool ok = links == 1 && document.find("p").attributeAs<int32_t>("id") == 7;
    std::cout << document.serialize() << '\n';
    return ok ? 0 : 1;
}
