#include "tools/imagegen/PsdWriter.h"

#include <cstdio>

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

}  // namespace

std::vector<std::uint8_t> PackBitsRow(const std::uint8_t* row, int length) {
  std::vector<std::uint8_t> out;
  int i = 0;
  while (i < length) {
    int run = 1;
    while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // A literal group ends where a run of two equal bytes begins.
    int start = i;
    int count = 0;
    while (i < length && count < 128) {
      if (i + 1 < length && row[i + 1] == row[i]) break;
      ++i;
      ++count;
    }
    out.push_back(static_cast<std::uint8_t>(count - 1));
    out.insert(out.end(), row + start, row + start + count);
  }
  return out;
}

std::vector<std::uint8_t> EncodePsd(const CRgbaImage& image) {
  const int channels = 4;
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'8', 'B', 'P', 'S'});
  Put16(out, 1);
  out.insert(out.end(), 6, 0);
  Put16(out, channels);
  Put32(out, static_cast<std::uint32_t>(image.height));
  Put32(out, static_cast<std::uint32_t>(image.width));
  Put16(out, 8);
  Put16(out, 3);
  Put32(out, 0);  // colour-mode data
  Put32(out, 0);  // image resources
  Put32(out, 0);  // layers and masks
  Put16(out, 1);  // PackBits

  std::vector<std::vector<std::uint8_t>> rows;
  rows.reserve(static_cast<std::size_t>(channels * image.height));
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(image.width));
  for (int c = 0; c < channels; ++c) {
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
      for (int x = 0; x < image.width; ++x) plane[static_cast<std::size_t>(x)] = src[x * 4 + c];
      rows.push_back(PackBitsRow(plane.data(), image.width));
    }
  }
  for (const auto& row : rows) Put16(out, static_cast<unsigned>(row.size()));
  for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

int WritePsd(const std::string& path, const CRgbaImage& image) {
  const std::vector<std::uint8_t> bytes = EncodePsd(image);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return (std::fclose(file) == 0 && written) ? 0 : 1;
}
