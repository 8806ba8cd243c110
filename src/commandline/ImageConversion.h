#pragma once

class CommandDoor;

// --copy IMAGE -o OTHER: a whole disk image, tape or archive written as a file of another kind
// that holds the same disk (a G64 as its D64, a D64 as a ZipCode set and back, a tape's or an
// archive's files as a new D64 or D81), through the door; refused with the reason, nothing
// written, where the other kind cannot hold it. Whether the request is such a conversion: one
// FILE that is a whole image, tape or archive, and -o a file named as another kind of them whose
// form the FILE's bytes are not in already. A copy within one kind is the bytes as they are.
bool convertedWhole(CommandDoor& door);
