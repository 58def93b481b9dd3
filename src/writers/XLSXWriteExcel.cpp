#include "writers/Writers.h"
// placeholder replaced below
