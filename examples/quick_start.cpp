// Parses an HTML file, lists its links, counts the elements with events, moves the links into a
// page of its own, and writes the page back out with only a few elements allowed.
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <torv/torv.hpp>

int main(int argc, char **argv) {
    const std::string path = argc > 1 ? argv[1] : "page.html";
    try {
        torv::Parser parser; // HTML, as a browser builds it (torv::Mode::html5)
        torv::Node document = parser.parseFile(path);
        for (torv::Node link : document.findAll("a")) {
            std::cout << "link: " << link.attribute("href").value_or("(none)") << '\n';
        }
        if (torv::Node image = document.find("img")) {
            std::cout << "image: " << image.attribute("alt").value_or("") << '\n';
        }

        int elements = 0;
        torv::Parser events(torv::Mode::events);
        events.parseFile(path,
                         torv::Events().onElementBegin([&](std::string_view) { ++elements; }));
        std::cout << "start tags: " << elements << '\n';

        // The links move out of the parsed page into a list on a new one; the parser's document
        // keeps the rest.
        torv::Document links(torv::Mode::html);
        const torv::Node list = links->append(links.createElement("ul"));
        for (torv::Node link : document.findAll("a")) {
            torv::OwnedNode item = links.createElement("li"); // autoclose, as parsed ones are
            item->append(link.remove());
            list.append(std::move(item));
        }
        links->serialize(std::cout);
        std::cout << '\n';

        torv::Parser filtered(torv::Mode::html); // the forgiving tree, which takes an allow-list
        filtered.setOptions(torv::HtmlOptions::ignoreComments);
        filtered.setAllowedElements(
            {"html", "head", "title", "body", "p", "b", "i", "ul", "li", "a"});
        std::cout << filtered.parseFile(path).serialize() << '\n';
    } catch (const std::system_error &error) {
        std::cerr << "quick_start: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
