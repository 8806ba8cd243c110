#pragma once

#include <QString>

// The error bytes a dump of a disk keeps beside its sectors, one a sector: the drive's job code
// for what went wrong reading it, the DOS error being the code + 18. $00 and $01 both say none.
namespace sectorErrors {

enum : unsigned char {
    None = 0x01,
    HeaderNotFound = 0x02, // 20
    NoSync = 0x03,         // 21
    NoDataBlock = 0x04,    // 22
    DataChecksum = 0x05,   // 23
    ByteDecoding = 0x06,   // 24
    HeaderChecksum = 0x09, // 27
};

// Whether an error byte says the sector had an error.
inline bool isError(unsigned char code) {
    return code != 0x00 && code != None;
}

// An error byte as the DOS error it stands for: "23 (data checksum)"; an unknown code as the
// byte it is.
QString described(unsigned char code);

} // namespace sectorErrors
