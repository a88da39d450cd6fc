#include "app/DataCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Entry.h"
#include "app/ImageManager.h"
#include "data/ArchiveReader.h"
#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/ListLoader.h"
#include "data/ParamTable.h"
#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "draw/ImageLoader.h"
#include "platform/Cp932.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "sound/SeList.h"
#include "sound/WaveStaticSound.h"

namespace {

constexpr char kBrokenFolderText[] =
    "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\n"
    "Tobi-Rekゾルフェン 無料版をインストールしなおして下さい。";

// How the program reads an entry, and so how it is checked.
enum class EntryUse {
    BY_NAME,         // as its name's extension says: a text, a picture
    PARAMETER_TEXT,  // a text that must give keys
    SOUND,           // a sound of the sound list, as its name says
};

// The texts the program reads; the parameter texts must give keys.
struct RequiredText {
    const char* name;
    bool parameterText;
};
// clang-format off
constexpr RequiredText kRequiredTexts[] = {
    {"param\\param.txt",   true},
    {"param\\result.txt",  true},
    {"param\\message.txt", true},
    {CSeList::kListFile,    false},
};
// clang-format on

bool HasExtension(const std::string& name, std::string_view extension) {
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// What an entry's name says it is: the text from its last '.'.
std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsPictureName(const std::string& name) {
    return HasExtension(name, ".psd") || HasExtension(name, ".png") || HasExtension(name, ".bmp");
}

// Why the bytes of an entry cannot serve as the program uses them, or null when they can. A
// picture's size in the store goes to `pictureBytes`.
const char* EntryContentFault(const std::string& name, const std::uint8_t* data, std::uint32_t size,
                              EntryUse use, std::uint64_t& pictureBytes) {
    if (use == EntryUse::SOUND) {
        switch (CSeList::CheckSoundData(name, data, size)) {
            case SOUND_DATA_PLAYABLE:
                return nullptr;
            case SOUND_DATA_SILENT:
                return "鳴らせる音がありません";
            case SOUND_DATA_TOO_LARGE: {
                static const std::string text = "MIDIが効果音の最大の " +
                                                std::to_string(CSeList::kMaxMidiBytes) +
                                                " バイトを超えています";
                return text.c_str();
            }
            default:
                return "音の形式が読めません";
        }
    }
    if (HasExtension(name, ".txt")) {
        // A compressed text is held to the bound as it inflates, a plain one by its size.
        if (size > kLongestExpandedText && data[0] != kCompressedBufferFlag) {
            return "文章が長すぎます";
        }
        const std::string text = CParamTable::CleanText(data, size);
        if (text.empty()) return "文章がありません";
        if (use == EntryUse::PARAMETER_TEXT) {
            CParamTable::TextMap keys;
            CParamTable::ParseCleanedText(text, keys);
            if (keys.empty()) return "設定がひとつもありません";
        }
        return nullptr;
    }
    if (IsPictureName(name)) {
        // The header only: what size the picture has and that its pixel data fits the entry.
        CDataFile file;
        CImageLoader loader;
        int width = 0, height = 0;
        if (file.Read(CDataFile::MemoryBlockName(data, size)) != READ_OK ||
            loader.Detect(&file) != 0 || loader.GetSize(width, height) != 0) {
            return "画像の形式が読めません";
        }
        pictureBytes = CImageManager::PictureBytes(width, height);
        return nullptr;
    }
    return nullptr;
}

std::string DamagedText(const std::string& name, const std::string& what, const std::string& path) {
    return "データファイル " + name + " が壊れています（" + what + "）。\n" +
           platform::PathForPeople(path) + "\n" + kBrokenFolderText;
}

// An entry name (Shift-JIS) in the UTF-8 of the box; a byte it cannot spell shows as '?'.
std::string EntryForPeople(const std::string& name) {
    std::string text;
    if (platform::Cp932ToUtf8(name, text)) return text;
    text = name;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return text;
}

// The fault of one entry's content ("<entry> ..."), empty when it serves.
std::string CheckEntry(CArchiveSource& source, const std::string& entryName,
                       const ArchiveEntry& entry, EntryUse use, std::uint64_t& pictureBytes) {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    const int read = ReadArchiveEntry(source, entryName, entry, data, size);
    std::unique_ptr<std::uint8_t, decltype(&std::free)> owned(data, &std::free);
    const std::string shown = EntryForPeople(entryName);
    switch (read) {
        case READ_OK:
            break;
        case READ_BAD_COMPRESSED:
            return shown + " を展開できません";
        case READ_NO_MEMORY:
            return shown + " が大きすぎます";
        default:
            return shown + " を読み出せません";
    }
    const char* fault = EntryContentFault(entryName, data, size, use, pictureBytes);
    return fault == nullptr ? std::string() : shown + " の" + fault;
}

std::string TooLargeText(const std::string& name, std::uint64_t size, const std::string& path) {
    return DamagedText(name,
                       "大きさが " + std::to_string(size) + " バイトで、データファイルの最大の " +
                           std::to_string(kLargestArchive) + " バイトを超えています",
                       path);
}

// The box text for the first archive damaged in its structure, empty when all are whole.
std::string DamagedArchiveText() {
    for (const char* name : REQUIRED_DATA_FILES) {
        if (std::string_view(name) == PROBLEM_FILE_NAME) continue;
        // Spelled as the readers resolve it, so the file checked is the one they keep open
        // and its tables are read once.
        const std::string path = ResolvePath(name);
        std::uint64_t size = 0;
        switch (CheckArchiveFile(path, &size)) {
            case ARCHIVE_WHOLE:
                break;
            case ARCHIVE_UNREADABLE:
                return DamagedText(name, "読み出せません", path);
            case ARCHIVE_BAD_INDEX:
                return DamagedText(name, "中身の目録が読めません", path);
            case ARCHIVE_CUT_SHORT:
                return DamagedText(name, "途中で切れています", path);
            case ARCHIVE_TOO_LARGE:
                return TooLargeText(name, size, path);
        }
    }
    return std::string();
}

// A data name the program reads ("<folder>\<entry>", the entry of "<folder>.qzd"), and how.
struct UsedName {
    std::string name;
    EntryUse use = EntryUse::BY_NAME;
};

// The box text for a fault of the sound list (`what`), naming where the list is read from: the
// file beside the program, or the archive and its entry.
std::string ListFaultText(const std::string& what) {
    DataPlace place;
    CDataFile::FindPlace(CSeList::kListFile, NameOrigin::PROGRAM, place);
    if (!place.file.empty() && place.file == ResolvePath(CSeList::kListFile)) {
        return DamagedText(platform::PathForPeople(CSeList::kListFile), what, place.file);
    }
    return DamagedText("param.qzd", "selist.txt の" + what, ResolvePath("param.qzd"));
}

// Checks the entries the program reads by these names (no loose file stands in for them:
// UsedLooseFilesText has taken those) and adds the bytes their pictures take in the store to
// `pictureBytes`. Rows that name
// the same data are read once (once for each kind of entry among them), and the data of the
// rows together may not be more than the archive holds (the rows of an archive the build packs
// never overlap), so the check reads no more of an archive than its size, however many rows
// it lists. The box text for the first fault, empty when all serve.
std::string UsedEntriesText(const std::vector<UsedName>& used, std::uint64_t& pictureBytes) {
    // The names by archive, in the order first met.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, EntryUse>>>> archives;
    for (const UsedName& entry : used) {
        const std::size_t separator = entry.name.find('\\');
        if (separator == std::string::npos) continue;
        const std::string archive = entry.name.substr(0, separator) + ".qzd";
        auto found = std::find_if(archives.begin(), archives.end(),
                                  [&](const auto& item) { return item.first == archive; });
        if (found == archives.end()) found = archives.insert(archives.end(), {archive, {}});
        found->second.emplace_back(entry.name.substr(separator + 1), entry.use);
    }
    for (const auto& named : archives) {
        const std::string& archive = named.first;
        const auto& entries = named.second;
        const std::string path = ResolvePath(archive.c_str());
        std::string fault;
        const bool opened = WithKeptArchive(path, [&](CArchiveSource& source) {
            const ArchiveIndex* index = FindArchiveIndex(path, source);
            std::uint64_t total = 0;
            if (index == nullptr || !source.Size(total)) {
                fault = "中身の目録が読めません";
                return;
            }
            // Each piece of data as one kind of entry reads it, with the bytes a picture of it
            // takes in the store.
            std::map<std::tuple<std::uint32_t, std::uint32_t, std::string, EntryUse>, std::uint64_t>
                checked;
            std::set<std::pair<std::uint32_t, std::uint32_t>> bodies;
            std::uint64_t bodyBytes = 0;
            for (const auto& [entryName, use] : entries) {
                const auto row = index->find(entryName);
                if (row == index->end()) {
                    fault = EntryForPeople(entryName) + " がありません";
                    return;
                }
                if (bodies.insert({row->second.offset, row->second.size}).second) {
                    bodyBytes += row->second.size;
                }
            }
            if (bodyBytes > total) {
                fault = "中身が重なっています";
                return;
            }
            for (const auto& [entryName, use] : entries) {
                const ArchiveEntry& entry = index->at(entryName);
                const auto key =
                    std::make_tuple(entry.offset, entry.size, ExtensionOf(entryName), use);
                auto done = checked.find(key);
                if (done == checked.end()) {
                    std::uint64_t bytes = 0;
                    fault = CheckEntry(source, entryName, entry, use, bytes);
                    if (!fault.empty()) return;
                    done = checked.emplace(key, bytes).first;
                }
                pictureBytes += done->second;
            }
        });
        if (!opened) return DamagedText(archive, "読み出せません", path);
        if (!fault.empty()) return DamagedText(archive, fault, path);
    }
    return std::string();
}

// The loose files met so far: their paths, and their bytes by the folder they lie in.
struct LooseFiles {
    std::set<std::string> counted;
    std::map<std::string, std::uint64_t> bytes;
};

// Checks the loose files that the program reads for these names in place of their entries (a
// loose file wins over the entry), as their entries are checked: first by their sizes, before
// anything is read (a file no larger than an archive may be, and the files of one folder, counted
// in `loose` across calls, together no larger either, so that they cost no more than the archive
// they stand in for), then each read once as the program reads it, however many rows name it,
// and its content checked as the entry's would be. Adds the bytes their pictures take in the
// store to `pictureBytes`, and leaves in `used` only the rows no loose file stands in for. The
// box text for the first fault, naming the file; empty when all serve, and once the program is
// to end (nothing more is read then).
std::string UsedLooseFilesText(std::vector<UsedName>& used, LooseFiles& loose,
                               std::uint64_t& pictureBytes) {
    // The rows a loose file stands in for, with the file's path, and the others.
    std::vector<std::pair<UsedName, std::string>> rows;
    std::vector<UsedName> others;
    for (const UsedName& entry : used) {
        const std::size_t separator = entry.name.find('\\');
        const std::string path = ResolvePath(entry.name.c_str());
        platform::CInputFile file;
        if (separator == std::string::npos || !file.Open(path)) {
            others.push_back(entry);
            continue;
        }
        rows.emplace_back(entry, path);
        if (!loose.counted.insert(path).second) continue;
        const std::string shown = platform::PathForPeople(entry.name);
        std::uint64_t size = 0;
        if (!file.Size(size)) return DamagedText(shown, "読み出せません", path);
        if (size > kLargestArchive) return TooLargeText(shown, size, path);
        const std::string folder = entry.name.substr(0, separator);
        std::uint64_t& together = loose.bytes[folder];
        together += size;
        if (together > kLargestArchive) {
            return DamagedText(shown,
                               folder + " フォルダで使うファイルを合わせると " +
                                   std::to_string(together) + " バイトで、データファイルの最大の " +
                                   std::to_string(kLargestArchive) + " バイトを超えます",
                               path);
        }
    }
    used = std::move(others);
    std::map<std::pair<std::string, EntryUse>, std::uint64_t> checked;
    for (const auto& [entry, path] : rows) {
        if (platform::IsEndRequested()) return std::string();
        auto done = checked.find({path, entry.use});
        if (done == checked.end()) {
            const std::string shown = platform::PathForPeople(entry.name);
            CDataFile file;
            const int read = file.Read(entry.name);
            // A read given up for the end of the program tells nothing of the file.
            if (read != READ_OK && platform::IsEndRequested()) return std::string();
            if (read == READ_NO_MEMORY) return DamagedText(shown, "大きすぎます", path);
            if (read != READ_OK) return DamagedText(shown, "読み出せません", path);
            std::uint64_t bytes = 0;
            const char* fault =
                EntryContentFault(entry.name, file.GetData(), file.GetSize(), entry.use, bytes);
            if (fault != nullptr) return DamagedText(shown, fault, path);
            done = checked.emplace(std::make_pair(path, entry.use), bytes).first;
        }
        pictureBytes += done->second;
    }
    return std::string();
}

// The texts, the sounds of the sound list's effects and the pictures of the image set, each
// where it is read from, and what the pictures take in the store together. The box text for the
// first fault, empty when all serve.
std::string UsedDataText() {
    std::vector<UsedName> texts;
    for (const RequiredText& text : kRequiredTexts) {
        texts.push_back(
            {text.name, text.parameterText ? EntryUse::PARAMETER_TEXT : EntryUse::BY_NAME});
    }
    std::uint64_t pictureBytes = 0;
    LooseFiles loose;
    std::string fault = UsedLooseFilesText(texts, loose, pictureBytes);
    if (fault.empty()) fault = UsedEntriesText(texts, pictureBytes);
    if (!fault.empty()) return fault;
    // The list's bytes, read once, as the sound list reads them.
    CDataFile list;
    const int read = list.Read(CSeList::kListFile);
    // A loose list's read given up for the end of the program tells nothing of the list.
    if (read != READ_OK && platform::IsEndRequested()) return std::string();
    if (read == READ_OK && ListLineEndsMisread(list.GetData(), list.GetSize(), true)) {
        return ListFaultText("効果音の一覧の行が CR LF で終わっていません");
    }
    // The file names of the sound list by their numbers, as the sound list reads them.
    CListNames sounds;
    if (read != READ_OK ||
        sounds.ReadList(CDataFile::MemoryBlockName(list.GetData(), list.GetSize()), true) != 0) {
        return ListFaultText("効果音の一覧が読めません");
    }
    std::vector<UsedName> used;
    for (int effect = 0; effect < CSeList::kEffectCount; ++effect) {
        const auto listed = sounds.names.find(CSeList::ListNumberOf(effect));
        if (listed != sounds.names.end()) used.push_back({listed->second, EntryUse::SOUND});
    }
    CImageManager images;
    images.LoadAll();
    for (const std::string& path : images.GetPendingPaths()) used.push_back({path});
    fault = UsedLooseFilesText(used, loose, pictureBytes);
    if (fault.empty()) fault = UsedEntriesText(used, pictureBytes);
    if (!fault.empty()) return fault;
    const std::uint64_t held = pictureBytes + images.GetPendingBuiltBytes();
    if (held > CImageManager::kMaxHeldBytes) {
        return DamagedText("image.qzd",
                           "画像を合わせると " + std::to_string(held) +
                               " バイトで、画像の置き場の最大の " +
                               std::to_string(CImageManager::kMaxHeldBytes) + " バイトを超えます",
                           ResolvePath("image.qzd"));
    }
    return std::string();
}

}  // namespace

std::string ProblemFileFaultText(const std::string& path, const CProblemFile& file, int status,
                                 int error) {
    const std::string name = PROBLEM_FILE_NAME;
    const std::string where = platform::PathForPeople(path) + "\n" + kBrokenFolderText;
    switch (status) {
        case PROBLEM_FILE_UNREADABLE:
            return "問題ファイル " + name + " を読み出せません。" +
                   platform::FileReadErrorText(error) + "\n" + where;
        case PROBLEM_FILE_TOO_LARGE:
            return "問題ファイル " + name + " が壊れています（大きさが " +
                   std::to_string(file.GetFileSize()) + " バイトで、問題ファイルの最大の " +
                   std::to_string(PROBLEM_LARGEST_FILE) + " バイトを超えています）。\n" + where;
        case PROBLEM_FILE_TOO_SHORT:
            return "問題ファイル " + name + " が壊れています（" +
                   std::to_string(file.GetRecordCount()) + " 問。" +
                   std::to_string(PROBLEM_MIN_RECORDS) + " 問以上が必要です）。\n" +
                   kBrokenFolderText;
        default:
            return "問題ファイル " + name + " が壊れています（" +
                   std::to_string(file.GetRecordCount()) + " 問のうち出題できる問題が前半 " +
                   std::to_string(file.GetUsableCount(0)) + " 問、後半 " +
                   std::to_string(file.GetUsableCount(1)) + " 問。前半 " +
                   std::to_string(kFirstPoolQuestions) + " 問、後半 " +
                   std::to_string(kSecondPoolQuestions) + " 問以上が必要です）。\n" + where;
    }
}

int CheckDataFiles(const std::string& folder, std::string& boxText) {
    for (const char* name : REQUIRED_DATA_FILES) {
        const std::string path = folder + "\\" + name;
        platform::CInputFile file;
        int error = 0;
        if (!file.Open(path, platform::FOLLOW_LINKS, &error)) {
            boxText = "データファイル " + std::string(name) + " を読み出せません。" +
                      platform::FileReadErrorText(error) + "\n" + platform::PathForPeople(path) +
                      "\n" + kBrokenFolderText;
            return EXIT_DATA_MISSING;
        }
    }
    boxText = DamagedArchiveText();
    if (boxText.empty()) boxText = UsedDataText();
    if (!boxText.empty()) return EXIT_DATA_BROKEN;
    const std::string problemPath = folder + "\\" + PROBLEM_FILE_NAME;
    CProblemFile problems;
    int error = 0;
    const int status = problems.CheckServes(problemPath, &error);
    if (status != PROBLEM_FILE_OK) {
        boxText = ProblemFileFaultText(problemPath, problems, status, error);
        return EXIT_DATA_BROKEN;
    }
    return EXIT_NORMAL;
}
