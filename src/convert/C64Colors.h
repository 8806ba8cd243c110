#pragma once

#include <array>
#include <cstdint>

// The sixteen colours of the C64's VIC-II, by their colour number.
enum C64Color : std::uint8_t {
    kBlack,
    kWhite,
    kRed,
    kCyan,
    kPurple,
    kGreen,
    kBlue,
    kYellow,
    kOrange,
    kBrown,
    kLightRed,
    kDarkGrey,
    kGrey,
    kLightGreen,
    kLightBlue,
    kLightGrey,
};

// Their RGB values (0xRRGGBB) as Philip "Pepto" Timmermann measured them on a PAL C64.
constexpr std::array<std::uint32_t, 16> kC64Rgb = {
    0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
    0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595,
};
