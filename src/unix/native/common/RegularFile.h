// Opening a path that must name a regular file. Opening is a side effect of
// its own (it releases a writer blocked on a FIFO, and acts on some devices),
// so the path is checked before it is opened, and the descriptor again after,
// as a file may be swapped in between.
#ifndef LX_UNIX_COMMON_REGULARFILE_H
#define LX_UNIX_COMMON_REGULARFILE_H

#include <string>

// A close-on-exec, non-blocking descriptor of `path` above 2, read-only.
// Throws "Error opening \"<path>\" file: <reason>" when the path cannot be
// opened or names no regular file once links are followed.
int openRegularFile(const std::string& path);

#endif
