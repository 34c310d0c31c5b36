/*
 * Maps a file opened by openRegularFile read-only and private, with the size taken from fstat on
 * that same descriptor. The descriptor is closed before the constructor returns, because the
 * mapping does not need it. An empty file keeps a null pointer and a size of zero.
 */
#include "MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "share/native/common/ErrorHandling.h"
#include "unix/native/common/RegularFile.h"

MappedFile::MappedFile(const std::string& path) {
  const int fd = openRegularFile(path);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const std::string reason = lastCRTError();
    close(fd);
    LX_THROW("Error reading \"" << path << "\" file: " << reason);
  }
  size = static_cast<std::size_t>(info.st_size);
  // An empty file cannot be mapped, and has no bytes to show.
  if (size != 0) data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // The error text is read before close so that close cannot change errno; an empty file leaves
  // data null rather than MAP_FAILED, so it throws nothing.
  const std::string reason = data == MAP_FAILED ? lastCRTError() : std::string();
  close(fd);
  if (data == MAP_FAILED) {
    data = nullptr;
    size = 0;
    LX_THROW("mmap(" << path << ") failed. Error: " << reason);
  }
}

// data is null for an empty file, which has nothing to unmap.
MappedFile::~MappedFile() {
  if (data != nullptr) munmap(data, size);
}
