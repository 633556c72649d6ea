#include <torv/parser.h>
