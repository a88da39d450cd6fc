/*
 * Builds and caches a player's profile card. ComposeText turns the profile fields into markup,
 * colouring title lines by their wording, and SetText stores it and drops any old picture.
 * GetPlane then renders that markup over the card background on the first request after a change
 * and keeps the result. A process-wide array holds the four seat cards. The placeholder builder
 * fills it only while entry 0 is null, and DeletePlayerCards nulls each entry so the builder can
 * run again.
 */
#include "screens/table/PlayerCard.h"

#include "app/ImageManager.h"
#include "app/MarkupText.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "draw/FastPlane.h"
#include "mahjong/Prefecture.h"

namespace {

constexpr size_t kShortTitle = 2;
constexpr size_t kShortLastTitle = 5;
constexpr int kTitleLines = 3;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

std::string Coloured(const char* colourTag, const std::string& line) {
    std::string text = " ";
    text.append(colourTag).append(line).append("</#>");
    return text;
}

// The colour of the first two title lines: the beginner's title, a champion's, any other.
std::string FirstTitles(const std::string& line, bool first) {
    // Lines of two bytes or fewer, including an empty line, stay uncoloured. The beginner colour
    // applies only to the first line, not the second.
    if (line.size() <= kShortTitle) return line;
    if (first && line == SjisText("初心者")) return Coloured("<#ffff66>", line);
    if (EndsWith(line, SjisText("王"))) return Coloured("<#0099ff>", line);
    return Coloured("<#66ffff>", line);
}

std::string ThirdTitle(const std::string& line) {
    // The third line uses a longer threshold of five bytes before any colour is applied.
    if (line.size() <= kShortLastTitle) return line;
    if (EndsWith(line, "STAFF") || StartsWith(line, SjisText("★")) ||
        StartsWith(line, SjisText("●"))) {
        return Coloured("<#66ff66>", line);
    }
    if (EndsWith(line, SjisText("優勝")) || EndsWith(line, SjisText("王")) ||
        EndsWith(line, SjisText("賞"))) {
        return Coloured("<#0099ff>", line);
    }
    return Coloured("<#66ffff>", line);
}

}  // namespace

std::array<CPlayerCard*, 4>& PlayerCardArray() {
    static std::array<CPlayerCard*, 4> cards{};
    return cards;
}

void BuildPlaceholderPlayerCards() {
    std::array<CPlayerCard*, 4>& cards = PlayerCardArray();
    // An existing set is kept. After DeletePlayerCards nulls entry 0, this builds a fresh set.
    if (cards[0] != nullptr) return;
    const std::string unset = SjisText("未設定");
    for (CPlayerCard*& card : cards) {
        // An empty text equals the card's initial empty text, so SetText returns early and the
        // card stays marked rendered with no plane until Build sets real text.
        card = new CPlayerCard("");
        CPlayerCard::Build(*card, unset, unset, 0, 0, SjisText("不明"), true, 0, 0);
    }
}

void DeletePlayerCards() {
    for (CPlayerCard*& card : PlayerCardArray()) {
        delete card;
        card = nullptr;
    }
}

CPlayerCard::CPlayerCard(const std::string& initialText) {
    SetText(initialText);
}

CPlayerCard::~CPlayerCard() = default;

void CPlayerCard::SetText(const std::string& newText) {
    if (newText == text) return;
    text = newText;
    // changed flips all its bits on each real change. Clearing the plane and m_rendered makes the
    // next GetPlane render the new text.
    changed = ~changed;
    m_plane.reset();
    m_rendered = false;
}

CFastPlane* CPlayerCard::GetPlane() {
    if (m_rendered) return m_plane.get();
    // m_rendered is set before rendering, so a missing background or a failed surface yields null
    // on every call until the text changes again, rather than retrying.
    m_rendered = true;
    CMarkupText markup(text, kLayoutWidth);
    CImageManager* images = CImageManager::Current();
    CFastPlane* background = images != nullptr ? images->Get(BACKGROUND_SET, 0, 0) : nullptr;
    int width = 0;
    int height = 0;
    if (background == nullptr || background->GetSize(width, height) != 0) return nullptr;
    auto card = std::make_unique<CFastPlane>();
    card->SetSystemMemory(true);
    if (card->CreateSurface(width, height, ARGB8888) != 0) return nullptr;
    card->SetFillColor(0);
    card->Clear();
    BlitPlaneAt(card.get(), background, BlitEffect::Copy, 0, 0);
    markup.DrawToPlane(card.get(), kTextInset, kTextInset);
    m_plane = std::move(card);
    return m_plane.get();
}

std::string CPlayerCard::ComposeText(const std::string& titleLines, const std::string& name,
                                     int32_t eastOnlyStreak, int32_t eastSouthStreak,
                                     const std::string& area, bool isMale, int32_t level,
                                     int32_t flags) {
    std::string lines[kTitleLines];
    size_t start = 0;
    for (int i = 0; i < kTitleLines; ++i) {
        // A further line only when it starts before the end of the text.
        if (i > 0 && start >= titleLines.size()) break;
        const size_t end = titleLines.find('\n', start);
        lines[i] =
            titleLines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const std::string first = FirstTitles(lines[0], true);
    const std::string second = FirstTitles(lines[1], false);
    const std::string third = ThirdTitle(lines[2]);

    std::string out = "<c><g><l0><s23><u>" + name + "</u></s>\n";
    out += "<c><g><l0><s16>(";
    // The area is tinted one colour when IsPrefectureName accepts it and another otherwise.
    out += IsPrefectureName(area) ? "<#ff9999>" : "<#9999ff>";
    out += area + SjisText("</#>・");
    out += isMale ? SjisText("<#ff6666>男</#>") : SjisText("<#6666ff>女</#>");
    out += ") </s><s20> Lv." + std::to_string(level) + SjisText(" 旗×") + std::to_string(flags) +
           "</s>\n";
    // Streaks of one or less are not shown, and the slash appears only when both streaks are
    // shown.
    const bool streakLine = eastOnlyStreak > 1 || eastSouthStreak > 1;
    if (streakLine) {
        out += "<c><l0><s16><g><#0099ff>";
        if (eastOnlyStreak > 1)
            out += SjisText("東風戦 ") + std::to_string(eastOnlyStreak) + SjisText("連勝");
        if (eastOnlyStreak > 1 && eastSouthStreak > 1) out += "/";
        if (eastSouthStreak > 1)
            out += SjisText("東南戦 ") + std::to_string(eastSouthStreak) + SjisText("連勝");
        out += "</#></s>\n";
    }
    out += "<l0><s18>" + first + "</s>\n";
    // With a streak line and a non-empty third title, the second title is left out, so the card
    // has five text lines either way.
    if (!streakLine || lines[2].empty()) out += "<l0><s18>" + second + "</s>\n";
    out += "<l0><s18>" + third + "\n";
    return out;
}

void CPlayerCard::Build(CPlayerCard& card, const std::string& titleLines, const std::string& name,
                        int32_t eastOnlyStreak, int32_t eastSouthStreak, const std::string& area,
                        bool isMale, int32_t level, int32_t flags) {
    // SetText ignores an unchanged text, so rebuilding with the same profile keeps the cached
    // picture.
    card.SetText(
        ComposeText(titleLines, name, eastOnlyStreak, eastSouthStreak, area, isMale, level, flags));
}
