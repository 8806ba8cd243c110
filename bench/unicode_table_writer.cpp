// The floor for --to-unicode: a plain program that reads PETSCII in 1 MiB blocks and writes
// each code's character from a table of UTF-8 made once at the start, with no library but the
// C one. It writes what --to-unicode writes, so the benchmark can compare the two outputs.
// Usage: bench_unicode_table_writer [--lower] FILE >OUT
#include "PlainFloor.h"
#include "convert/PetsciiUnicodeTables.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Turns a byte stream into UTF-8 by table lookup alone, so the loop that handles the input makes
// no encoding decision. The table is filled once, before the first read, with a row for each of
// two character sets and a ready-encoded entry for each byte value. Each entry also names the set
// that applies to the following byte, which lets control codes switch rows mid-stream. Output is
// gathered for one block and written before the next is read.
struct Entry {
    char bytes[4];
    unsigned char size;
    unsigned char nextSet;
};

Entry table[2][256];

void fill() {
    const char32_t* sets[2] = {kUpperGraphics, kLowerUpper};
    for (int set = 0; set < 2; ++set) {
        for (int code = 0; code < 256; ++code) {
            Entry& e = table[set][code];
            // By default a code stays in its own set; only 14 and 142 below override this.
            e.nextSet = static_cast<unsigned char>(set);
            const char32_t c = sets[set][code];
            unsigned char* b = reinterpret_cast<unsigned char*>(e.bytes);
            if (c == 0) {
                if (code == 13 || code == 141) {
                    b[0] = '\n';
                    e.size = 1;
                } else {
                    // A code without a character adds nothing to the output, though it may still
                    // change the set.
                    e.size = 0;
                    if (code == 14)
                        e.nextSet = 1;
                    else if (code == 142)
                        e.nextSet = 0;
                }
            } else if (c < 0x80) {
                b[0] = static_cast<unsigned char>(c);
                e.size = 1;
            } else if (c < 0x800) {
                b[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
                b[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                e.size = 2;
            } else if (c < 0x10000) {
                // For example, U+2500 becomes E2 94 80.
                b[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
                b[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                b[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                e.size = 3;
            } else {
                b[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
                b[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                b[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                b[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
                e.size = 4;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    plainfloor::Input input;
    if (const int status = plainfloor::openInput(argc, argv, input))
        return status;
    int set = input.set;
    const int fd = input.fd;
    fill();
    constexpr size_t kBlock = 1 << 20;
    std::vector<unsigned char> in(kBlock);
    // Four bytes per input byte is the longest encoding, so a full block fits.
    std::vector<char> out(4 * kBlock);
    for (;;) {
        const ssize_t got = ::read(fd, in.data(), kBlock);
        if (got < 0) {
            std::perror(input.name);
            return 1;
        }
        if (got == 0)
            break;
        char* o = out.data();
        const Entry* codes = table[set];
        for (ssize_t i = 0; i < got; ++i) {
            const Entry& e = codes[in[size_t(i)]];
            // Copies all four bytes whatever the size; the next entry overwrites the surplus, and
            // the write below stops at o.
            std::memcpy(o, e.bytes, 4);
            o += e.size;
            // The switch holds from the next byte on, and across blocks, because set lives outside
            // the read loop.
            if (e.nextSet != set) {
                set = e.nextSet;
                codes = table[set];
            }
        }
        if (!plainfloor::writeAll(out.data(), size_t(o - out.data()))) {
            std::perror("standard output");
            return 1;
        }
    }
    ::close(fd);
    return 0;
}
