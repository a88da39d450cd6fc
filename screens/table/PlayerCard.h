#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFastPlane;

// One seat's player profile as a picture: the markup text of the profile rendered over the
// card background into a plane of its own, so a screen can show the card as one sprite. The
// picture is rendered when it is first asked for: the scene switch builds the cards on the
// title, where nothing shows them.
class CPlayerCard {
public:
    static constexpr int BACKGROUND_SET = 44;
    static constexpr int kLayoutWidth = 240;
    static constexpr int kTextInset = 8;

    // Sets the initial text (an empty one leaves the card without a plane).
    explicit CPlayerCard(const std::string& initialText);
    ~CPlayerCard();
    CPlayerCard(const CPlayerCard&) = delete;
    CPlayerCard& operator=(const CPlayerCard&) = delete;

    // Stores a new markup text, to be rendered again; the same text changes nothing.
    void SetText(const std::string& newText);
    // The card's picture, rendered now if its text changed since; null for an empty text or
    // without the card background.
    CFastPlane* GetPlane();

    // Composes the card text of a player's profile (Shift-JIS texts) and sets it.
    static void Build(CPlayerCard& card, const std::string& titleLines, const std::string& name,
                      int32_t eastOnlyStreak, int32_t eastSouthStreak, const std::string& area,
                      bool isMale, int32_t level, int32_t flags);
    // The card text Build composes.
    static std::string ComposeText(const std::string& titleLines, const std::string& name,
                                   int32_t eastOnlyStreak, int32_t eastSouthStreak,
                                   const std::string& area, bool isMale, int32_t level,
                                   int32_t flags);

    std::string text;
    uint32_t changed = 0;

private:
    std::unique_ptr<CFastPlane> m_plane;
    bool m_rendered = true;
};

// The four cards by table position; null until the first title scene builds them.
std::array<CPlayerCard*, 4>& PlayerCardArray();
// The scene switch's placeholder cards, built once while entry 0 is null.
void BuildPlaceholderPlayerCards();
// Deletes every card (the scene manager does so when it goes).
void DeletePlayerCards();
