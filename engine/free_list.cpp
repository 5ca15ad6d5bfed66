#include "free_list.h"
