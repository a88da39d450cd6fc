// Draws every picture of the image set into PSD files, following the size table.
//   imagegen TABLE OUT_DIR [--sheets SHEET_DIR]
#include <fontconfig/fontconfig.h>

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

// Returns the text before the first slash, or an empty string when there is none;
// "qzs/button_0.psd" gives "qzs".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Lays pictures out as a screen would, to judge them together.
struct CPlacement {
    // Points at strings owned elsewhere, which must outlive the placement list.
    const char* path;
    double x, y;
};

// Paints the placements in list order on a black 1024×768 canvas, so later pictures cover earlier
// ones. Paths with no drawn picture are skipped. Returns 0 when the PNG is written and 1
// otherwise.
int WriteMockScreen(const std::string& file, const std::map<std::string, cairo_surface_t*>& byPath,
                    const std::vector<CPlacement>& placements) {
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
    cairo_t* cr = cairo_create(screen);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const auto& place : placements) {
        const auto found = byPath.find(place.path);
        if (found == byPath.end()) continue;
        cairo_set_source_surface(cr, found->second, place.x, place.y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    const int status =
        cairo_surface_write_to_png(screen, file.c_str()) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(screen);
    return status;
}

int WriteMockScreens(const std::string& dir,
                     const std::map<std::string, cairo_surface_t*>& byPath) {
    // The question screen: table, centre, header, timer, hand, situation and keypad.
    std::vector<CPlacement> question = {{"misc/taku.psd", 0, 0},
                                        {"center/center_plain.psd", 304, 304},
                                        {"center/center_light2.psd", 304, 304},
                                        {"center/center_normal.psd", 304, 304},
                                        {"center/center_kaze.psd", 304, 304},
                                        {"qzs/設問部分.psd", 43, 44},
                                        {"qzs/time_plate.psd", 1024 - 240, 0},
                                        {"qzs/plate.psd", 474, 265},
                                        {"qzs/あがり状況.psd", 60, 307}};
    static const char* const hand[] = {"01_wan", "02_wan", "03_wan", "05_pin", "05_pin",
                                       "05_pin", "06_sou", "07_sou", "08_sou", "ton",
                                       "ton",    "ton",    "chun"};
    // question keeps c_str pointers into these strings. All 14 names are pushed before any pointer
    // is taken, so no reallocation moves a string while it is still referenced.
    static std::vector<std::string> names;
    names.clear();
    for (const char* tile : hand) names.push_back(std::string("middlepainew/") + tile + ".psd");
    // A fourteenth tile, placed apart from the hand.
    names.push_back("middlepainew/chun.psd");
    // Thirteen tiles 48 px apart from x 43; the fourteenth goes at 43 + 624 + 9 = 676, after a 9
    // px gap.
    for (int i = 0; i < 13; ++i) question.push_back({names[i].c_str(), 43.0 + 48 * i, 170});
    question.push_back({names[13].c_str(), 43.0 + 48 * 13 + 9, 170});
    static const char* const dora[] = {"smallpainew/04_sou.psd", "smallpainew/fuse_1gr.psd",
                                       "smallpainew/fuse_1gr.psd", "smallpainew/fuse_1gr.psd",
                                       "smallpainew/fuse_1gr.psd"};
    // Two rows of five, 30 px apart from x 118: the upper row shows 04_sou and then four backs,
    // and the lower row at y 395 is all backs.
    for (int i = 0; i < 5; ++i) {
        question.push_back({dora[i], 118.0 + 30 * i, 355});
        question.push_back({"smallpainew/fuse_1gr.psd", 118.0 + 30 * i, 395});
    }
    const struct {
        const char* path;
        double x, y;
    } keys[] = {{"qzs/button_ok.psd", 483, 346},  {"qzs/button_7.psd", 483, 412},
                {"qzs/button_8_b.psd", 557, 412}, {"qzs/button_9.psd", 630, 412},
                {"qzs/button_4.psd", 483, 485},   {"qzs/button_5.psd", 557, 485},
                {"qzs/button_6_c.psd", 630, 485}, {"qzs/button_1.psd", 483, 558},
                {"qzs/button_2.psd", 557, 558},   {"qzs/button_3.psd", 630, 558},
                {"qzs/button_0.psd", 483, 631},   {"qzs/button_clear.psd", 630, 631}};
    for (const auto& key : keys) question.push_back({key.path, key.x, key.y});
    // A copy of the question screen with the correct-answer mark painted last, so it lies on top.
    std::vector<CPlacement> judged = question;
    judged.push_back({"qzs/正解.psd", 155, 540});
    // Statuses are OR-ed, so any screen that fails makes the result nonzero while the rest are
    // still written.
    int status = WriteMockScreen(dir + "/mock_question.png", byPath, question);
    status |= WriteMockScreen(dir + "/mock_question_correct.png", byPath, judged);
    status |=
        WriteMockScreen(dir + "/mock_title.png", byPath,
                        {{"title/titleprototype.psd", 120, 120}, {"title/logo.psd", 149, 152}});
    status |= WriteMockScreen(dir + "/mock_menu.png", byPath,
                              {{"widget/mw-big.psd", 0, 0},
                               {"widget/banner_tobi-rek_l.psd", 122, 576},
                               {"newbutton/corner_minimum-base.psd", 964, 1},
                               {"newbutton/corner_close-hover.psd", 992, 1}});
    status |= WriteMockScreen(dir + "/mock_intro.png", byPath,
                              {{"widget/background_welcome.psd", 0, 0},
                               {"newbutton/btn_to_qzj-hover.psd", 100, 50},
                               {"newbutton/btn_to_qz-base.psd", 646, 645}});
    status |= WriteMockScreen(dir + "/mock_results.png", byPath,
                              {{"widget/mw_result.psd", 0, 0},
                               {"widget/dan_3.psd", 226, 530},
                               {"widget/sign_tobirek.psd", 580, 564},
                               {"widget/banner_tobi-rek_s.psd", 816, 636}});
    return status;
}

// Sorts the pictures into sheets. Tile folders are tested first, then size (400 wide or 300 high
// makes a screen), then button folders or names, and the rest go to widgets. Because of this
// order, a large button picture lands among the screens.
int WriteSheets(const std::string& dir,
                const std::vector<std::pair<std::string, cairo_surface_t*>>& pictures) {
    std::map<std::string, std::vector<CSheetItem>> tiles;
    std::vector<CSheetItem> screens;
    std::vector<CSheetItem> widgets;
    std::vector<CSheetItem> buttons;
    for (const auto& [path, surface] : pictures) {
        const std::string folder = FolderOf(path);
        // Drops the folder, the slash and the four-character extension: "newbutton/help-base.psd"
        // becomes "help-base".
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
        // Each tile folder gets two sheets, one at actual size and one magnified three times.
        status |=
            WriteContactSheet(dir + "/tiles_" + folder + ".png", items, 1.0, 64, 13, 0x1E5A36);
        status |=
            WriteContactSheet(dir + "/tiles_" + folder + "_x3.png", items, 3.0, 200, 10, 0x1E5A36);
    }
    status |= WriteContactSheet(dir + "/screens.png", screens, 0.5, 512, 4, 0x303030);
    status |= WriteContactSheet(dir + "/buttons.png", buttons, 1.0, 320, 6, 0x404040);
    status |= WriteContactSheet(dir + "/widgets.png", widgets, 2.0, 340, 8, 0x406050);
    // If a path appeared twice, the map would keep only its first surface.
    std::map<std::string, cairo_surface_t*> byPath(pictures.begin(), pictures.end());
    status |= WriteMockScreens(dir, byPath);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Accepts TABLE and OUT_DIR alone, or with "--sheets SHEET_DIR"; "--sheets" with no directory
    // gives four arguments and is refused. Usage errors exit with 2, all other failures with 1.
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
        // A missing painter is counted and skipped, so every missing name is reported in one run.
        if (painter == painters.end()) {
            std::fprintf(stderr, "imagegen: no drawing for %s\n", entry.path.c_str());
            ++failures;
            continue;
        }
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
        cairo_t* cr = cairo_create(surface);
        painter->second(cr, entry.width, entry.height);
        cairo_destroy(cr);
        const std::filesystem::path file = out / std::filesystem::u8path(entry.path);
        // Creates the picture's subfolder, e.g. OUT_DIR/qzs, on demand.
        std::filesystem::create_directories(file.parent_path());
        if (WritePsd(file.string(), ToRgba(surface)) != 0) {
            std::fprintf(stderr, "imagegen: cannot write %s\n", file.string().c_str());
            ++failures;
        }
        // With sheets the surfaces are kept until the sheets are written and freed at the end;
        // otherwise each is freed at once.
        if (sheets) {
            kept.emplace_back(entry.path, surface);
        } else {
            cairo_surface_destroy(surface);
        }
        // Used painters are removed, so whatever is left after the loop was never asked for by the
        // table. A path listed twice finds no painter the second time and is reported as missing.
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
    // Hand back the font caches so that leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    // Exits 0 only when no picture, sheet or table check failed.
    return failures == 0 ? 0 : 1;
}
