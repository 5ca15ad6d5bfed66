#include "engine/parse/free_list.h"
