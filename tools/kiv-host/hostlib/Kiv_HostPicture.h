#pragma once
// The tool's PNG pictures (screenshots, compared pictures), through the
// library's codec; failures name the file as every file error does.

#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

// Writes Width x Height pixels (bytes B, G, R, A, rows from the top).
void SavePngPicture(const std::string& Path, int Width, int Height, const std::uint8_t* Bgra);
// Reads a picture as such pixels; its declared size is checked against the
// codec's limits before anything is allocated for it.
std::vector<std::uint8_t> LoadPngPicture(const std::string& Path, int& Width, int& Height);

}  // namespace kiv
