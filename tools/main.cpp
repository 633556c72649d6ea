// torv: show, rewrite and search HTML and XML documents from the command line.
#include "tool.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    return torv_tool::runTool(std::vector<std::string>(argv + 1, argv + argc));
}
