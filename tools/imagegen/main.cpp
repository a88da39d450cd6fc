// Draws every picture of the image set into PSD files, following the size table.
//   imagegen TABLE OUT_DIR [--sheets SHEET_DIR]
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/ContactSheet.h"
#include "tools/imagegen/ImageTable.h"
#include "tools/imagegen/Painters.h"
#include "tools/imagegen/PsdWriter.h"

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int WriteSheets(const std::string& dir, const std::vector<std::pair<std::string, cairo_surface_t*>>& pictures) {
  std::map<std::string, std::vector<CSheetItem>> tiles;
  std::vector<CSheetItem> screens;
  std::vector<CSheetItem> widgets;
  std::vector<CSheetItem> buttons;
  for (const auto& [path, surface] : pictures) {
    const std::string folder = FolderOf(path);
    std::string label = path.substr(folder.size() + 1);
    label = label.substr(0, label.size() - 4);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    if (folder == "smallpainew" || folder == "middlepainew" || folder == "middlepaidark") {
      tiles[folder].push_back({label, surface});
    } else if (w >= 400 || h >= 300) {
      screens.push_back({path, surface});
    } else if (folder == "newbutton" || folder == "nakibutton" || folder == "resultbutton" ||
               label.rfind("button", 0) == 0) {
      buttons.push_back({label, surface});
    } else {
      widgets.push_back({path, surface});
    }
  }
  int status = 0;
  for (const auto& [folder, items] : tiles) {
    status |= WriteContactSheet(dir + "/tiles_" + folder + ".png", items, 1.0, 64, 13, 0x1E5A36);
    status |= WriteContactSheet(dir + "/tiles_" + folder + "_x3.png", items, 3.0, 200, 10, 0x1E5A36);
  }
  status |= WriteContactSheet(dir + "/screens.png", screens, 0.5, 512, 4, 0x303030);
  status |= WriteContactSheet(dir + "/buttons.png", buttons, 1.0, 320, 6, 0x404040);
  status |= WriteContactSheet(dir + "/widgets.png", widgets, 2.0, 340, 8, 0x406050);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--sheets")) {
    std::fprintf(stderr, "usage: imagegen TABLE OUT_DIR [--sheets SHEET_DIR]\n");
    return 2;
  }
  std::vector<CImageEntry> entries;
  std::string error;
  if (ReadImageTable(argv[1], entries, error) != 0) {
    std::fprintf(stderr, "imagegen: %s\n", error.c_str());
    return 1;
  }
  PainterMap painters;
  AddTilePainters(painters);
  AddTablePainters(painters);
  AddScreenPainters(painters);
  AddWidgetPainters(painters);

  const std::filesystem::path out = argv[2];
  const bool sheets = argc == 5;
  std::vector<std::pair<std::string, cairo_surface_t*>> kept;
  int failures = 0;
  for (const auto& entry : entries) {
    const auto painter = painters.find(entry.path);
    if (painter == painters.end()) {
      std::fprintf(stderr, "imagegen: no drawing for %s\n", entry.path.c_str());
      ++failures;
      continue;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
    cairo_t* cr = cairo_create(surface);
    painter->second(cr, entry.width, entry.height);
    cairo_destroy(cr);
    const std::filesystem::path file = out / std::filesystem::u8path(entry.path);
    std::filesystem::create_directories(file.parent_path());
    if (WritePsd(file.string(), ToRgba(surface)) != 0) {
      std::fprintf(stderr, "imagegen: cannot write %s\n", file.string().c_str());
      ++failures;
    }
    if (sheets) {
      kept.emplace_back(entry.path, surface);
    } else {
      cairo_surface_destroy(surface);
    }
    painters.erase(painter);
  }
  for (const auto& [path, painter] : painters) {
    std::fprintf(stderr, "imagegen: %s is drawn but not in the table\n", path.c_str());
    ++failures;
  }
  if (sheets) {
    std::filesystem::create_directories(argv[4]);
    if (WriteSheets(argv[4], kept) != 0) {
      std::fprintf(stderr, "imagegen: cannot write the contact sheets\n");
      ++failures;
    }
    for (auto& picture : kept) cairo_surface_destroy(picture.second);
  }
  return failures == 0 ? 0 : 1;
}
