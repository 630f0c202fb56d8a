// The crash mail's screenshot as PNG: 8 bits a pixel, indexed colour with a fixed palette
// of 256 colours (3 bits red, 3 green, 2 blue), written by libpng.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::crash {

using Palette = std::array<std::uint8_t, 768>;  // 256 entries of red, green, blue

// The 3-3-2 palette: entry (r << 5) | (g << 2) | b.
Palette Palette332();

// Maps pixels given as blue, green, red, unused (the order GDI gives) to the nearest entry
// of the 3-3-2 palette in each channel.
std::vector<std::uint8_t> QuantizeBgrx332(const std::uint8_t* bgrx, std::size_t pixels);

// A PNG file of `width` x `height` palette indices, rows top to bottom. Empty when the
// sizes do not match or compression fails.
std::string EncodePalettePng(std::uint32_t width, std::uint32_t height, const Palette& palette,
                             const std::vector<std::uint8_t>& indices);

}  // namespace kestrin::crash
