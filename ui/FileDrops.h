#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace dt {

// The local files a drag from the file manager carries, in its order, as
// the file system spells their paths (fromFsPaths gives the program's text);
// none for anything else.
std::vector<std::string> droppedFiles(const QMimeData* data);

} // namespace dt
