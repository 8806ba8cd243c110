// The floor for --from-unicode: a plain program that reads UTF-8 in 1 MiB blocks, decodes each
// character and looks its PETSCII code up in an array indexed by the character, made once at
// the start from the program's tables, with no library but the C one. Line feeds, CR LF and
// lone CRs become 13 and a byte order mark at the start is skipped, so on good text it writes
// what --from-unicode writes and the benchmark can compare the two outputs. A character with no
// code or a byte that is no UTF-8 stops it with exit 1 and no more said.
// Usage: bench_unicode_table_reader [--lower] FILE >OUT
#include "PlainFloor.h"
#include "convert/PetsciiUnicodeTables.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Every character the two sets print lies below this.
constexpr char32_t kCharacters = 0x20000;
constexpr std::int16_t kNone = -1;

// The code each character is read as: the keyboard's code, where a code 96-127 or 224-255 is
// only a copy of another; small letters as capitals in the upper case / graphics set.
std::vector<std::int16_t> codesOf(int set) {
    const char32_t* printed = set == 0 ? kUpperGraphics : kLowerUpper;
    std::vector<std::int16_t> codes(kCharacters, kNone);
    for (int copies = 0; copies < 2; ++copies)
        for (int code = 0; code < 256; ++code) {
            const bool copy = (code >= 0x60 && code < 0x80) || code >= 0xE0;
            const char32_t c = printed[code];
            if (c != 0 && copy == (copies == 1) && codes[c] == kNone)
                codes[c] = std::int16_t(code);
        }
    if (set == 0)
        for (char32_t c = 'a'; c <= 'z'; ++c)
            codes[c] = codes[c - 'a' + 'A'];
    codes['\r'] = codes['\n'] = 13;
    return codes;
}

} // namespace

int main(int argc, char** argv) {
    plainfloor::Input input;
    if (const int status = plainfloor::openInput(argc, argv, input))
        return status;
    const int set = input.set;
    const int fd = input.fd;
    const std::vector<std::int16_t> codes = codesOf(set);
    constexpr size_t kBlock = 1 << 20;
    // Room before the block for the bytes of a character the last block cut.
    std::vector<unsigned char> buffer(4 + kBlock);
    std::vector<char> out(kBlock + 1);
    size_t carried = 0;
    bool afterCr = false, atStart = true;
    if (set == 1)
        out[0] = 14;
    size_t pending = set == 1 ? 1 : 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data() + 4, kBlock);
        if (got < 0) {
            std::perror(input.name);
            return 1;
        }
        if (got == 0)
            break;
        const unsigned char* in = buffer.data() + 4 - carried;
        const unsigned char* end = buffer.data() + 4 + got;
        char* o = out.data() + pending;
        while (in < end) {
            const unsigned char b = *in;
            char32_t c;
            int length;
            if (b < 0x80) {
                c = b;
                length = 1;
            } else if (b >= 0xC2 && b < 0xE0) {
                c = b & 0x1F;
                length = 2;
            } else if (b >= 0xE0 && b < 0xF0) {
                c = b & 0x0F;
                length = 3;
            } else if (b >= 0xF0 && b < 0xF5) {
                c = b & 0x07;
                length = 4;
            } else {
                return 1;
            }
            if (end - in < length)
                break; // the rest comes with the next block
            for (int i = 1; i < length; ++i) {
                if ((in[i] & 0xC0) != 0x80)
                    return 1;
                c = (c << 6) | (in[i] & 0x3F);
            }
            in += length;
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == 0xFEFF && atStart) {
                atStart = false;
                continue;
            }
            atStart = false;
            const std::int16_t code = c < kCharacters ? codes[c] : kNone;
            if (code == kNone)
                return 1;
            *o++ = char(code);
        }
        carried = size_t(end - in);
        std::memmove(buffer.data() + 4 - carried, in, carried);
        if (!plainfloor::writeAll(out.data(), size_t(o - out.data()))) {
            std::perror("standard output");
            return 1;
        }
        pending = 0;
    }
    ::close(fd);
    if (carried > 0)
        return 1;
    return plainfloor::writeAll(out.data(), pending) ? 0 : 1;
}
