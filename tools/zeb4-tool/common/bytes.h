// Byte buffers and the refusal every importer throws. Owned by zeb4-tool.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeb4::tool {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// An input the tool cannot use. The message says what is wrong; the caller
// puts the file name in front of it.
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Refused at a line of a text source; build puts the file in front in the
// form editors jump to, FILE:LINE: message.
class SourceLineError : public ImportError {
 public:
  SourceLineError(int line, const std::string& message)
      : ImportError("line " + std::to_string(line) + ": " + message),
        line_(line),
        message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

inline uint16_t read_be16(ByteView bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}
inline void write_be16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}
inline uint16_t read_le16(ByteView bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
inline uint32_t read_le32(ByteView bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

inline ByteView view_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace zeb4::tool
