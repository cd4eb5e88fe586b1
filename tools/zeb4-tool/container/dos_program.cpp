#include "zeb4-tool/container/dos_program.h"

#include <cstring>

#include "control/catalogue.h"
#include "platform/little_endian.h"

namespace zeb4::tool {

namespace {

constexpr uint32_t kHeaderBytes = 512;
constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kParagraphBytes = 16;
constexpr uint16_t kStackPointer = 0xA000;  // inside the zero-filled image, below its end

// The program, loaded at CS:0000. The message follows the code directly.
constexpr uint8_t kMessageOffset = 14;
constexpr uint8_t kCode[] = {
    0x0E,                        // push cs
    0x1F,                        // pop ds               ; DS = CS: the message is in the image
    0xBA, kMessageOffset, 0x00,  // mov dx, message
    0xB4, 0x09,                  // mov ah, 09h          ; print a '$'-terminated string
    0xCD, 0x21,                  // int 21h
    0xB8, 0x01,           0x4C,  // mov ax, 4C01h        ; exit with status 1
    0xCD, 0x21,                  // int 21h
};
static_assert(sizeof kCode == kMessageOffset);

}  // namespace

Bytes make_dos_program() {
  constexpr uint32_t kTotal = control::kProgramBytes;
  Bytes out(kTotal, 0);
  // MZ header: the file is 89 pages of 512 bytes, the last one holding 372.
  out[0] = 'M';
  out[1] = 'Z';
  platform::put_le16(&out[0x02], uint16_t(kTotal % kPageBytes));  // bytes in the last page
  platform::put_le16(&out[0x04],
                     uint16_t((kTotal + kPageBytes - 1) / kPageBytes));  // pages in the file
  platform::put_le16(&out[0x06], uint16_t(0));                           // relocations
  platform::put_le16(&out[0x08],
                     uint16_t(kHeaderBytes / kParagraphBytes));  // header size in paragraphs
  platform::put_le16(&out[0x0A], uint16_t(0));                   // extra paragraphs needed
  platform::put_le16(&out[0x0C], uint16_t(0xFFFF));              // extra paragraphs wanted
  platform::put_le16(&out[0x0E], uint16_t(0));              // initial SS, relative to the image
  platform::put_le16(&out[0x10], uint16_t(kStackPointer));  // initial SP
  platform::put_le16(&out[0x12], uint16_t(0));              // checksum (unused)
  platform::put_le16(&out[0x14], uint16_t(0));              // initial IP
  platform::put_le16(&out[0x16], uint16_t(0));              // initial CS, relative to the image
  platform::put_le16(&out[0x18], uint16_t(0x1C));           // relocation table offset
  platform::put_le16(&out[0x1A], uint16_t(0));              // overlay number
  std::memcpy(out.data() + kHeaderBytes, kCode, sizeof kCode);
  const size_t message = kHeaderBytes + kMessageOffset;
  std::memcpy(out.data() + message, kDosMessage, sizeof kDosMessage - 1);
  const char kEnd[] = "\r\n$";
  std::memcpy(out.data() + message + sizeof kDosMessage - 1, kEnd, 3);
  return out;
}

}  // namespace zeb4::tool
