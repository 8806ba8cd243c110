/*
 * Turns an error number into text, decoding strerror's bytes in the local 8-bit encoding.
 */
#include "io/SystemError.h"

#include <cstring>

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
