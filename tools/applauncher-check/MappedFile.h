// A regular file's bytes, mapped read-only, so that a reader looks at the few
// bytes it needs (a header first) and a hash reads every byte once, without a
// copy of the file in memory.
#ifndef LX_TOOLS_CHECKER_MAPPEDFILE_H
#define LX_TOOLS_CHECKER_MAPPEDFILE_H

#include <cstddef>
#include <string>
#include <string_view>

class MappedFile final {
 public:
  // Opens with the launcher's own rule (a regular file, never a FIFO or a
  // device) and throws its "Error opening ..." message, or one naming the
  // failed mmap.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(data), size}; }

 private:
  void* data = nullptr;
  std::size_t size = 0;
};

#endif
