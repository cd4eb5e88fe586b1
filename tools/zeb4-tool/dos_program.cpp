#include "zeb4-tool/dos_program.h"

#include <cstring>

#include "control/catalogue.h"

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

void put16(Bytes& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

Bytes make_dos_program() {
  constexpr uint32_t kTotal = control::kProgramBytes;
  Bytes out(kTotal, 0);
  // MZ header: the file is 89 pages of 512 bytes, the last one holding 372.
  out[0] = 'M';
  out[1] = 'Z';
  put16(out, 0x02, kTotal % kPageBytes);                     // bytes in the last page
  put16(out, 0x04, (kTotal + kPageBytes - 1) / kPageBytes);  // pages in the file
  put16(out, 0x06, 0);                                       // relocations
  put16(out, 0x08, kHeaderBytes / kParagraphBytes);          // header size in paragraphs
  put16(out, 0x0A, 0);                                       // extra paragraphs needed
  put16(out, 0x0C, 0xFFFF);                                  // extra paragraphs wanted
  put16(out, 0x0E, 0);                                       // initial SS, relative to the image
  put16(out, 0x10, kStackPointer);                           // initial SP
  put16(out, 0x12, 0);                                       // checksum (unused)
  put16(out, 0x14, 0);                                       // initial IP
  put16(out, 0x16, 0);                                       // initial CS, relative to the image
  put16(out, 0x18, 0x1C);                                    // relocation table offset
  put16(out, 0x1A, 0);                                       // overlay number
  std::memcpy(out.data() + kHeaderBytes, kCode, sizeof kCode);
  const size_t message = kHeaderBytes + kMessageOffset;
  std::memcpy(out.data() + message, kDosMessage, sizeof kDosMessage - 1);
  const char kEnd[] = "\r\n$";
  std::memcpy(out.data() + message + sizeof kDosMessage - 1, kEnd, 3);
  return out;
}

}  // namespace zeb4::tool
