#include "app/DataCheck.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Entry.h"
#include "app/ImageManager.h"
#include "data/ArchiveReader.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/ListLoader.h"
#include "data/ParamTable.h"
#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "draw/ImageLoader.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/audio/RiffReader.h"
#include "sound/SeList.h"
#include "sound/WaveChunks.h"

namespace {

constexpr char kBrokenFolderText[] =
    "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\n"
    "Tobi-Rekゾルフェン 無料版をインストールしなおして下さい。";

// Entries the program reads by name, per archive; the parameter texts must give keys.
struct RequiredEntry {
    const char* archive;
    const char* entry;
    bool parameterText;
};
// clang-format off
constexpr RequiredEntry kRequiredEntries[] = {
    {"param.qzd", "param.txt",   true},
    {"param.qzd", "result.txt",  true},
    {"param.qzd", "message.txt", true},
    {"param.qzd", "selist.txt",  false},
};
// clang-format on

bool HasExtension(const std::string& name, std::string_view extension) {
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

bool IsPictureName(const std::string& name) {
    return HasExtension(name, ".psd") || HasExtension(name, ".png") || HasExtension(name, ".bmp");
}

// Why the bytes of an entry cannot serve as what its name says, or null when they can.
const char* EntryContentFault(const std::string& name, const std::uint8_t* data, std::uint32_t size,
                              bool parameterText) {
    if (HasExtension(name, ".txt")) {
        const std::string text = CParamTable::CleanText(data, size);
        if (text.empty()) return "文章がありません";
        if (parameterText) {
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
        if (file.Read(CDataFile::MemoryBlockName(data, size)) != READ_OK ||
            loader.Detect(&file) != 0) {
            return "画像の形式が読めません";
        }
        return nullptr;
    }
    if (HasExtension(name, ".wav")) {
        platform::RiffReader riff;
        WaveChunks chunks;
        WAVEFORMATEX format;
        if (riff.OpenMemory(data, size) != 0 ||
            DescendWaveFormat(riff, "CheckDataFiles", chunks, format) != 0 ||
            !DescendWaveData(riff, "CheckDataFiles", chunks)) {
            return "音の形式が読めません";
        }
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
                       const ArchiveEntry& entry, bool parameterText) {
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
    const char* fault = EntryContentFault(entryName, data, size, parameterText);
    return fault == nullptr ? std::string() : shown + " の" + fault;
}

bool IsParameterText(std::string_view archive, const std::string& entry) {
    for (const RequiredEntry& required : kRequiredEntries) {
        if (archive == required.archive && entry == required.entry) return required.parameterText;
    }
    return false;
}

// The box text for the first damaged archive, empty when all are whole.
std::string DamagedArchiveText() {
    for (const char* name : REQUIRED_DATA_FILES) {
        if (std::string_view(name) == PROBLEM_FILE_NAME) continue;
        // Spelled as the readers resolve it, so the file checked is the one they keep open
        // and its tables are read once.
        const std::string path = ResolvePath(name);
        switch (CheckArchiveFile(path)) {
            case ARCHIVE_WHOLE:
                break;
            case ARCHIVE_UNREADABLE:
                return DamagedText(name, "読み出せません", path);
            case ARCHIVE_BAD_INDEX:
                return DamagedText(name, "中身の目録が読めません", path);
            case ARCHIVE_CUT_SHORT:
                return DamagedText(name, "途中で切れています", path);
        }
        std::string fault;
        const bool opened = WithKeptArchive(path, [&](CArchiveSource& source) {
            const ArchiveIndex* index = FindArchiveIndex(path, source);
            if (index == nullptr) {
                fault = "中身の目録が読めません";
                return;
            }
            for (const RequiredEntry& required : kRequiredEntries) {
                if (std::string_view(name) == required.archive &&
                    index->count(required.entry) == 0) {
                    fault = std::string(required.entry) + " がありません";
                    return;
                }
            }
            for (const auto& [entryName, entry] : *index) {
                fault = CheckEntry(source, entryName, entry, IsParameterText(name, entryName));
                if (!fault.empty()) return;
            }
        });
        if (!opened) return DamagedText(name, "読み出せません", path);
        if (!fault.empty()) return DamagedText(name, fault, path);
    }
    return std::string();
}

// The file names of a list file, as the sound list reads them.
class CListedNames : public CListLoader {
public:
    std::vector<std::string> names;

protected:
    int CreateObject(CListLoaderEntry*) override { return 0; }
    void OnEntryAdded(CListLoaderEntry* entry, int32_t) override {
        names.push_back(entry->fileName);
    }
};

// Data names the program reads that its archives do not hold: each "<folder>\<entry>" must
// be an entry of "<folder>.qzd" (or a loose file in its place). The box text for the first,
// empty when all are there.
std::string MissingNamesText(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::size_t separator = name.find('\\');
        if (separator == std::string::npos) continue;
        const std::string archive = name.substr(0, separator) + ".qzd";
        const std::string entryName = name.substr(separator + 1);
        const std::string path = ResolvePath(archive.c_str());
        bool present = platform::FileExists(ResolvePath(name.c_str()));
        WithKeptArchive(path, [&](CArchiveSource& source) {
            const ArchiveIndex* index = FindArchiveIndex(path, source);
            present = present || (index != nullptr && index->count(entryName) != 0);
        });
        if (!present)
            return DamagedText(archive, EntryForPeople(entryName) + " がありません", path);
    }
    return std::string();
}

// The sounds of the sound list and the pictures of the image set, each where it is read from.
std::string MissingListedText() {
    CListedNames sounds;
    if (sounds.ReadList(CSeList::kListFile, true) != 0) {
        return DamagedText("param.qzd", "selist.txt の効果音の一覧が読めません",
                           ResolvePath("param.qzd"));
    }
    std::string text = MissingNamesText(sounds.names);
    if (!text.empty()) return text;
    CImageManager images;
    images.LoadAll();
    return MissingNamesText(images.GetPendingPaths());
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
    if (boxText.empty()) boxText = MissingListedText();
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
