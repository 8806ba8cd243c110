#pragma once

// What the plain floor programs share, with no library but the C one: how they are called,
// "[--lower] FILE", and writing a whole block to standard output.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plainfloor {

// The file a floor reads, open, and the character set of its PETSCII: 0 the upper case /
// graphics set, 1 (--lower) the lower / upper case set.
struct Input {
    int set = 0;
    int fd = -1;
    const char* name = nullptr;
};

// Reads the arguments and opens the file: 0, or the exit status after saying why (2 for a
// wrong call, 1 for a file that does not open).
inline int openInput(int argc, char** argv, Input& input) {
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--lower") == 0) {
        input.set = 1;
        ++arg;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: %s [--lower] FILE\n", argv[0]);
        return 2;
    }
    input.name = argv[arg];
    input.fd = ::open(input.name, O_RDONLY);
    if (input.fd < 0) {
        std::perror(input.name);
        return 1;
    }
    return 0;
}

// False when a write fails.
inline bool writeAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace plainfloor
