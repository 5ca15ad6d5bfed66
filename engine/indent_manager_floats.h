#pragma once

#include "engine/indent_manager.h"

// The cell's indent manager as the document model uses it: the basic manager
// plus the registration of floating images and panels (AddImageFloat), which
// comes with the line layout of text blocks.
class IndentManager : public IndentManagerBasic {};
