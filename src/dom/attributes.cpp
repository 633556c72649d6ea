#include <torv/dom.h>
