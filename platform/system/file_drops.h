#pragma once

#include <functional>
#include <string>
#include <vector>

class TWinControl;

// Files dragged from the desktop onto a control: the handler gets the local
// file names of one drop, in the order the drag gave them. Drops of anything
// but local files are refused.
using TFilesDroppedEvent = std::function<void(const std::vector<std::string>& FileNames)>;
void AcceptDroppedFiles(TWinControl* Control, TFilesDroppedEvent Handler);
