#include <torv/variant.h>
